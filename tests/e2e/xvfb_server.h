// xvfb_server.h — a virtual X server of the tests' own, on a display it picks itself.
//
// Started with -noreset (else it resets, pointer to the centre and keys released, whenever
// its last client leaves) and -displayfd (it chooses a free display and says which once it
// accepts clients). 1920 × 1080 at 24 bits unless told another screen, with every extension it
// has unless told to leave some out.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "child_process.h"

namespace e2e {

class XvfbServer {
 public:
  // Starts the server; DisplayName() is empty when it could not be started.
  // Extensions named in withoutExtensions are left out ("GLX", "MIT-SHM"); screen is the
  // screen's width × height × depth ("3200x1136x24").
  explicit XvfbServer(const std::string& logPath,
                      const std::vector<std::string>& withoutExtensions = {},
                      const std::string& screen = "1920x1080x24");
  const std::string& DisplayName() const { return displayName_; }
  pid_t Pid() const { return process_ ? process_->Pid() : -1; }

 private:
  std::unique_ptr<ChildProcess> process_;
  std::string displayName_;
};

}  // namespace e2e
