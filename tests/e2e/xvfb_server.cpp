/*
 * Starts Xvfb as a child process and learns its display number through the -displayfd pipe. The
 * child writes the number followed by a newline. The parent reads it one byte at a time.
 * DisplayName stays empty if the pipe, the server start or the read fails.
 */
#include "xvfb_server.h"

#include <poll.h>
#include <unistd.h>

namespace e2e {

XvfbServer::XvfbServer(const std::string& logPath,
                       const std::vector<std::string>& withoutExtensions,
                       const std::string& screen) {
  int ends[2] = {-1, -1};
  if (pipe(ends) != 0) return;
  ChildOptions options;
  options.arguments = {"/usr/bin/Xvfb",         "-noreset", "-nolisten", "tcp", "-displayfd",
                       std::to_string(ends[1]), "-screen",  "0",         screen};
  for (const std::string& extension : withoutExtensions) {
    options.arguments.insert(options.arguments.end(), {"-extension", extension});
  }
  options.logPath = logPath;
  options.keepDescriptor = ends[1];
  process_ = std::make_unique<ChildProcess>(options);
  // Closing the parent's copy of the write end makes read return 0 if the server exits without
  // writing, so the loop ends instead of waiting out the timeout.
  close(ends[1]);
  std::string number;
  // Generous: a loaded machine may take a while to bring the server up.
  pollfd ready{ends[0], POLLIN, 0};
  // The 60 s limit applies to each byte, not to the whole read.
  while (poll(&ready, 1, 60000) > 0) {
    char c = 0;
    if (read(ends[0], &c, 1) != 1 || c == '\n') break;
    number.push_back(c);
  }
  close(ends[0]);
  // For example, "99\n" read from the pipe gives ":99".
  if (!number.empty()) displayName_ = ":" + number;
}

}  // namespace e2e
