#include "slow_mirror.h"

#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "test_folder.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr const char* kFusermount = "/usr/bin/fusermount3";

// mountinfo writes space, tab, newline and backslash in paths as \ and three octal digits.
std::string Unescape(const std::string& text) {
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 3 < text.size()) {
      const std::string digits = text.substr(i + 1, 3);
      if (digits.find_first_not_of("01234567") == std::string::npos) {
        plain.push_back(static_cast<char>(std::stoi(digits, nullptr, 8)));
        i += 3;
        continue;
      }
    }
    plain.push_back(text[i]);
  }
  return plain;
}

// Runs a helper program to its end (at most limit); its exit status, or nothing.
std::optional<int> RunToEnd(const std::vector<std::string>& arguments,
                            const std::filesystem::path& logPath,
                            std::chrono::milliseconds limit = 10s) {
  ChildOptions options;
  options.arguments = arguments;
  options.logPath = logPath.string();
  ChildProcess helper(options);
  if (!helper.Started()) return std::nullopt;
  return helper.WaitForExit(limit);
}

}  // namespace

bool FuseMountedAt(const std::filesystem::path& path) {
  std::ifstream mounts("/proc/self/mountinfo");
  std::string line;
  while (std::getline(mounts, line)) {
    std::istringstream fields(line);
    std::string id, parent, device, root, mountPoint;
    fields >> id >> parent >> device >> root >> mountPoint;
    // The file system's type follows the lone "-" after the optional fields.
    const std::size_t separator = line.find(" - ");
    if (separator == std::string::npos) continue;
    std::istringstream tail(line.substr(separator + 3));
    std::string type;
    tail >> type;
    if (type.rfind("fuse", 0) == 0 && Unescape(mountPoint) == path.string()) return true;
  }
  return false;
}

std::string SlowMirror::Unavailable() {
  if (access("/dev/fuse", R_OK | W_OK) != 0) {
    return "FUSE is not available here: /dev/fuse is missing or not open to this user";
  }
  if (access(kFusermount, X_OK) != 0) {
    return std::string("FUSE is not available here: ") + kFusermount +
           " is missing (Debian package fuse3)";
  }
  return {};
}

SlowMirror::SlowMirror(const std::filesystem::path& program, const std::filesystem::path& source,
                       SlowMirrorOptions options, const std::filesystem::path& holdWhile) {
  folder_ = MakeTemporaryFolder("tundralux-slow-mirror");
  if (folder_.empty()) return;
  mountPoint_ = folder_ / "mount";
  logPath_ = folder_ / "daemon.log";
  std::error_code error;
  std::filesystem::create_directory(mountPoint_, error);
  ChildOptions daemon;
  daemon.arguments = {program.string(),
                      std::filesystem::absolute(source).string(),
                      mountPoint_.string(),
                      "--read-delay-ms",
                      std::to_string(options.readDelayMs),
                      "--meta-delay-ms",
                      std::to_string(options.metaDelayMs)};
  if (!holdWhile.empty()) {
    daemon.arguments.push_back("--hold-while");
    daemon.arguments.push_back(std::filesystem::absolute(holdWhile).string());
  }
  daemon.logPath = logPath_.string();
  daemon_ = std::make_unique<ChildProcess>(daemon);
  if (!daemon_->Started()) return;
  WaitUntil([this] { return FuseMountedAt(mountPoint_) || !daemon_->Running(); }, 20s);
  mounted_ = FuseMountedAt(mountPoint_);
  if (!mounted_) {
    const std::string log = Problem();
    for (const char* refusal : {"not permitted", "Permission denied", "No such device",
                                "device not found", "fuse device"}) {
      if (log.find(refusal) != std::string::npos) refused_ = true;
    }
  }
}

SlowMirror::~SlowMirror() {
  const bool gone = Unmount();
  // Only an empty mount point is removed: never anything through a mount still there.
  if (!folder_.empty() && gone && !FuseMountedAt(mountPoint_)) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }
}

std::string SlowMirror::Problem() const {
  std::string log = ReadText(logPath_);
  if (log.empty() && daemon_ && !daemon_->Started()) log = "the daemon could not be started";
  return log;
}

bool SlowMirror::Unmount() {
  if (!daemon_) return true;
  const std::filesystem::path helperLog = folder_ / "unmount.log";
  // A reader that was just killed may still hold a file open for a moment: asked again, then
  // detached lazily (the mount goes once its last file is closed).
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (FuseMountedAt(mountPoint_)) {
    if (RunToEnd({kFusermount, "-u", "-q", mountPoint_.string()}, helperLog) == 0) break;
    if (std::chrono::steady_clock::now() > deadline) {
      RunToEnd({kFusermount, "-u", "-z", "-q", mountPoint_.string()}, helperLog);
      break;
    }
    std::this_thread::sleep_for(100ms);
  }
  // The daemon ends by itself once unmounted; a signal unmounts and ends it otherwise.
  if (!daemon_->WaitForExit(10s)) {
    daemon_->Signal(SIGTERM);
    if (!daemon_->WaitForExit(10s)) daemon_->Signal(SIGKILL);
    daemon_->WaitForExit(10s);
  }
  daemon_.reset();
  mounted_ = false;
  return !FuseMountedAt(mountPoint_);
}

}  // namespace e2e
