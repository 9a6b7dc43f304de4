/*
 * Starts a program with posix_spawn, using a merged environment and redirected descriptors, then
 * tracks it through pid_ and a cached status_. Running reaps the child without blocking and
 * records its status once; WaitForExit polls Running through WaitUntil. Once status_ is set,
 * Signal and the destructor do nothing, so a reaped pid is never signalled. The destructor sends
 * SIGTERM, waits up to ten seconds, then sends SIGKILL and reaps.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <cstring>
#include <thread>

extern char** environ;

namespace e2e {

ChildProcess::ChildProcess(const ChildOptions& options) {
  std::map<std::string, std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const char* equals = std::strchr(*entry, '=');
    if (equals == nullptr) continue;
    environment[std::string(*entry, static_cast<std::size_t>(equals - *entry))] = equals + 1;
  }
  // Set entries are applied before unset ones, so a name in both lists ends up removed.
  for (const auto& [name, value] : options.setEnvironment) environment[name] = value;
  for (const std::string& name : options.unsetEnvironment) environment.erase(name);
  std::vector<std::string> environmentTexts;
  for (const auto& [name, value] : environment) environmentTexts.push_back(name + "=" + value);
  std::vector<char*> environmentPointers;
  // These pointers point into environmentTexts, which must stay unchanged until posix_spawn has
  // run.
  for (std::string& text : environmentTexts) environmentPointers.push_back(text.data());
  environmentPointers.push_back(nullptr);

  std::vector<std::string> arguments = options.arguments;
  std::vector<char*> argumentPointers;
  for (std::string& argument : arguments) argumentPointers.push_back(argument.data());
  argumentPointers.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!options.logPath.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, options.logPath.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    // Standard error follows standard output into the log. A later errorPath reopens descriptor 2,
    // so this order lets the two be separated.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  if (!options.errorPath.empty()) {
    posix_spawn_file_actions_addopen(&actions, 2, options.errorPath.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
  }
  if (!options.directory.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, options.directory.c_str());
  }
  if (options.keepDescriptor >= 0) {
    // Duplicating a descriptor onto itself clears its close-on-exec flag, so it stays open in the
    // child.
    posix_spawn_file_actions_adddup2(&actions, options.keepDescriptor, options.keepDescriptor);
  }
  // arguments[0] is used as a path; it is not looked up in PATH.
  if (posix_spawn(&pid_, argumentPointers[0], &actions, nullptr, argumentPointers.data(),
                  environmentPointers.data()) != 0) {
    pid_ = -1;
  }
  posix_spawn_file_actions_destroy(&actions);
}

ChildProcess::~ChildProcess() {
  if (pid_ <= 0 || status_) return;
  // Asked first, so that a server removes its lock file; forced when it does not go.
  kill(pid_, SIGTERM);
  if (WaitForExit(std::chrono::seconds(10))) return;
  kill(pid_, SIGKILL);
  int status = 0;
  waitpid(pid_, &status, 0);
}

std::optional<int> ChildProcess::WaitForExit(std::chrono::milliseconds limit) {
  WaitUntil([this] { return !Running(); }, limit);
  return status_;
}

bool ChildProcess::Running() {
  if (pid_ <= 0 || status_) return false;
  int status = 0;
  // Both 0 (still running) and -1 (error) count as running. Otherwise the status is cached: a
  // child killed by SIGKILL gives -9.
  if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  return false;
}

void ChildProcess::Signal(int signal) {
  if (pid_ > 0 && !status_) kill(pid_, signal);
}

bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    // The condition is tested before each deadline check, so a zero limit still reports a
    // condition that already holds.
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace e2e
