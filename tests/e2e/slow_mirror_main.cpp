// slow_mirror_main.cpp — a folder mirrored read-only through FUSE, slowly: the slow network share
// or failing USB stick the tests and benchmarks put the launcher in front of.
//
//   tundralux_slow_mirror SOURCE MOUNTPOINT [--read-delay-ms N] [--meta-delay-ms M]
//                         [--hold-while FILE]
//
// Every read waits N ms (50 when not given) and returns at most 64 KiB, about 1.3 MB/s for one
// reader; getattr, readdir and open wait M ms (0 when not given). With --hold-while, every
// readdir and read also waits as long as FILE exists: a share that stops answering, and comes
// back. Runs in the foreground until unmounted (fusermount3 -u MOUNTPOINT) or signalled (SIGINT,
// SIGTERM, SIGHUP unmount too).
//
// Files are opened for direct I/O and the kernel keeps no attributes or names, so that every
// read and every lookup reaches the delays, also on the second run of a benchmark. A waiting
// read whose reader ends is answered at once (the kernel's interrupt), so a killed reader never
// holds up the unmount.
#define FUSE_USE_VERSION 31

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <fuse.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr std::size_t kMostPerRead = 64 * 1024;

struct Settings {
  std::string source;  // absolute, without a trailing slash
  int readDelayMs = 50;
  int metaDelayMs = 0;
  std::string holdWhile;  // empty: nothing is held
};
Settings settings;

// The mirrored file's path: FUSE hands paths that start with '/'.
std::string SourcePath(const char* path) {
  return settings.source + path;
}

// Waits in short steps, so that a reader that ends is let go at once: the kernel then sends an
// interrupt for its request, which the library marks on it. False when it was interrupted.
bool Wait(int milliseconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < until) {
    if (fuse_interrupted() != 0) return false;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
        5ms, until - std::chrono::steady_clock::now()));
  }
  return fuse_interrupted() == 0;
}

// Waits while the hold file exists; false when the reader went away meanwhile.
bool WaitWhileHeld() {
  while (!settings.holdWhile.empty() && access(settings.holdWhile.c_str(), F_OK) == 0) {
    if (!Wait(5)) return false;
  }
  return true;
}

void* Init(fuse_conn_info* connection, fuse_config* config) {
  // Nothing cached by the kernel: every stat and lookup asks again, every read comes here.
  config->entry_timeout = 0;
  config->attr_timeout = 0;
  config->negative_timeout = 0;
  config->direct_io = 1;
  config->kernel_cache = 0;
  config->use_ino = 1;
  connection->max_read = kMostPerRead;
  connection->max_readahead = 0;
  return nullptr;
}

int GetAttr(const char* path, struct stat* info, fuse_file_info*) {
  if (!Wait(settings.metaDelayMs)) return -EINTR;
  return lstat(SourcePath(path).c_str(), info) == 0 ? 0 : -errno;
}

int ReadLink(const char* path, char* into, std::size_t size) {
  if (size == 0) return -EINVAL;
  const ssize_t length = readlink(SourcePath(path).c_str(), into, size - 1);
  if (length < 0) return -errno;
  into[length] = '\0';
  return 0;
}

int Open(const char* path, fuse_file_info* file) {
  if (!Wait(settings.metaDelayMs)) return -EINTR;
  if ((file->flags & O_ACCMODE) != O_RDONLY) return -EROFS;
  const int descriptor = open(SourcePath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return -errno;
  file->fh = static_cast<std::uint64_t>(descriptor);
  file->direct_io = 1;
  return 0;
}

int Read(const char*, char* into, std::size_t size, off_t offset, fuse_file_info* file) {
  if (!Wait(settings.readDelayMs) || !WaitWhileHeld()) return -EINTR;
  const ssize_t got = pread(static_cast<int>(file->fh), into, std::min(size, kMostPerRead), offset);
  return got < 0 ? -errno : static_cast<int>(got);
}

int Release(const char*, fuse_file_info* file) {
  close(static_cast<int>(file->fh));
  return 0;
}

int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*,
            fuse_readdir_flags) {
  if (!Wait(settings.metaDelayMs) || !WaitWhileHeld()) return -EINTR;
  DIR* folder = opendir(SourcePath(path).c_str());
  if (folder == nullptr) return -errno;
  while (const dirent* entry = readdir(folder)) {
    struct stat info {};
    info.st_ino = entry->d_ino;
    info.st_mode = static_cast<mode_t>(DTTOIF(entry->d_type));
    if (fill(buffer, entry->d_name, &info, 0, static_cast<fuse_fill_dir_flags>(0)) != 0) break;
  }
  closedir(folder);
  return 0;
}

int StatFs(const char* path, struct statvfs* info) {
  return statvfs(SourcePath(path).c_str(), info) == 0 ? 0 : -errno;
}

// Writes are refused by the read-only mount; these keep the answer the same without it.
int Refuse(const char*, mode_t) {
  return -EROFS;
}
int RefuseCreate(const char*, mode_t, fuse_file_info*) {
  return -EROFS;
}
int RefuseUnlink(const char*) {
  return -EROFS;
}

bool ParseMilliseconds(std::string_view text, int& into) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 0) return false;
  into = value;
  return true;
}

int Usage(const char* self) {
  std::fprintf(stderr,
               "usage: %s SOURCE MOUNTPOINT [--read-delay-ms N] [--meta-delay-ms M]\n"
               "       [--hold-while FILE]\n"
               "  mirrors SOURCE read-only at MOUNTPOINT; every read waits N ms (50) and returns\n"
               "  at most 64 KiB; getattr, readdir and open wait M ms (0); readdir and read also\n"
               "  wait while FILE exists\n",
               self);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> places;
  for (int a = 1; a < argc; ++a) {
    const std::string_view argument = argv[a];
    if ((argument == "--read-delay-ms" || argument == "--meta-delay-ms") && a + 1 < argc) {
      int& into = argument == "--read-delay-ms" ? settings.readDelayMs : settings.metaDelayMs;
      if (!ParseMilliseconds(argv[++a], into)) return Usage(argv[0]);
    } else if (argument == "--hold-while" && a + 1 < argc) {
      settings.holdWhile = argv[++a];
    } else if (!argument.empty() && argument[0] != '-') {
      places.emplace_back(argument);
    } else {
      return Usage(argv[0]);
    }
  }
  if (places.size() != 2) return Usage(argv[0]);
  char* source = realpath(places[0].c_str(), nullptr);
  if (source == nullptr) {
    std::fprintf(stderr, "%s: cannot open the source folder %s: %s\n", argv[0], places[0].c_str(),
                 std::strerror(errno));
    return 1;
  }
  settings.source = source;
  std::free(source);
  if (settings.source == "/") settings.source.clear();

  fuse_operations operations{};
  operations.init = Init;
  operations.getattr = GetAttr;
  operations.readlink = ReadLink;
  operations.open = Open;
  operations.read = Read;
  operations.release = Release;
  operations.readdir = ReadDir;
  operations.statfs = StatFs;
  operations.mkdir = Refuse;
  operations.create = RefuseCreate;
  operations.unlink = RefuseUnlink;
  operations.rmdir = RefuseUnlink;

  // In the foreground, read-only, named after what it is; the kernel asks for at most 64 KiB a
  // read; auto_unmount takes the mount away even if this process is killed.
  std::string self = argv[0];
  std::string foreground = "-f";
  std::string optionFlag = "-o";
  std::string mountOptions = "ro,fsname=slowmirror,subtype=slowmirror,max_read=65536,auto_unmount";
  std::vector<char*> fuseArguments = {self.data(), foreground.data(), optionFlag.data(),
                                      mountOptions.data(), places[1].data()};
  return fuse_main(static_cast<int>(fuseArguments.size()), fuseArguments.data(), &operations,
                   nullptr);
}
