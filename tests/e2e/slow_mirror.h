// slow_mirror.h — a folder mounted through the slow mirror (tundralux_slow_mirror) for a test
// or a benchmark: reads and, if asked, metadata calls wait, as on a slow network share.
//
// The mount lives in a temporary folder of its own from construction to destruction (or
// Unmount); the daemon runs in the foreground as a child and is waited for.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "child_process.h"

namespace e2e {

struct SlowMirrorOptions {
  int readDelayMs = 50;  // every read, which returns at most 64 KiB
  int metaDelayMs = 0;   // every getattr, readdir and open
};

class SlowMirror {
 public:
  // Why no FUSE mount can be made on this machine (no usable /dev/fuse, no fusermount3), or
  // empty when one may be.
  static std::string Unavailable();

  // Mounts source with the daemon at program and waits until the mount is there (or the daemon
  // has given up).
  // With holdWhile, every readdir and read waits while that file exists: a share that stops
  // answering.
  SlowMirror(const std::filesystem::path& program, const std::filesystem::path& source,
             SlowMirrorOptions options = {}, const std::filesystem::path& holdWhile = {});
  // Unmounts, waits for the daemon and removes the temporary folder.
  ~SlowMirror();
  SlowMirror(const SlowMirror&) = delete;
  SlowMirror& operator=(const SlowMirror&) = delete;

  bool Mounted() const { return mounted_; }
  // The mirrored folder (valid while mounted).
  const std::filesystem::path& MountPoint() const { return mountPoint_; }
  // When not mounted: whether the system refused the mount (no permission, no FUSE device),
  // which a test may skip on, rather than a fault of the daemon; and the daemon's own words.
  bool Refused() const { return refused_; }
  std::string Problem() const;
  // Unmounts (fusermount3 -u, lazily when still busy after a while) and waits for the daemon
  // to end; false when the mount or the daemon could not be got rid of.
  bool Unmount();

 private:
  std::filesystem::path folder_;
  std::filesystem::path mountPoint_;
  std::filesystem::path logPath_;
  std::unique_ptr<ChildProcess> daemon_;
  bool mounted_ = false;
  bool refused_ = false;
};

// Whether a FUSE file system is mounted at path now (read from /proc/self/mountinfo).
bool FuseMountedAt(const std::filesystem::path& path);

}  // namespace e2e
