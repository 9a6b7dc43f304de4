// child_process.h — starting the programs under test (Xvfb, the launcher) and waiting for
// them with a limit.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace e2e {

struct ChildOptions {
  std::vector<std::string> arguments;  // arguments[0] is the program's path
  std::map<std::string, std::string> setEnvironment;
  std::vector<std::string> unsetEnvironment;
  std::string directory;    // empty: the harness's own
  std::string logPath;      // standard output and error; empty: inherited
  std::string errorPath;    // standard error alone, when not empty
  int keepDescriptor = -1;  // one more descriptor passed on as it is
};

class ChildProcess {
 public:
  ChildProcess() = default;
  explicit ChildProcess(const ChildOptions& options);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // Ends a child still running (SIGTERM, then SIGKILL) and collects it.
  ~ChildProcess();

  bool Started() const { return pid_ > 0; }
  pid_t Pid() const { return pid_; }
  // The exit status once the child has ended within the limit (-signal when killed by one).
  std::optional<int> WaitForExit(std::chrono::milliseconds limit);
  bool Running();
  void Signal(int signal);

 private:
  pid_t pid_ = -1;
  std::optional<int> status_;
};

// Polls condition every few milliseconds until it holds or the limit passes.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds limit = std::chrono::seconds(30));

}  // namespace e2e
