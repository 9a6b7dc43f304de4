// cache_files.cpp — the cache folder on Linux: private, never through links, written by
// renaming whole files into place.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "platform/posix/regular_file.h"

namespace platform {

namespace {

constexpr std::int64_t kNsPerSecond = 1'000'000'000;

std::int64_t ModifiedNs(const struct stat& info) {
  return std::int64_t{info.st_mtim.tv_sec} * kNsPerSecond + info.st_mtim.tv_nsec;
}

std::string Joined(const char* folder, const char* name) {
  std::string path = folder;
  if (!path.empty() && path.back() != '/') path += '/';
  return path + name;
}

}  // namespace

bool CacheFolderPath(std::string& path) {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache != nullptr && cache[0] == '/') {
    path = Joined(cache, "tundralux");
    return true;
  }
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return false;
  path = Joined(Joined(home, ".cache").c_str(), "tundralux");
  return true;
}

bool MakePrivateFolder(const char* path, std::string& reason) {
  // Missing parents are made private too, as the base folders of a home should be.
  std::string parent = path;
  for (std::size_t slash = parent.find('/', 1); slash != std::string::npos;
       slash = parent.find('/', slash + 1)) {
    const std::string part = parent.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      reason = std::strerror(errno);
      return false;
    }
  }
  if (mkdir(path, 0700) != 0 && errno != EEXIST) {
    reason = std::strerror(errno);
    return false;
  }
  struct stat info {};
  if (lstat(path, &info) != 0) {
    reason = std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid()) {
    reason = "not a folder of the user's own";
    return false;
  }
  return true;
}

bool ReadCacheFile(const char* path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  posix::OpenFile file;
  file.reset(open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (file.descriptor() < 0) return false;
  struct stat info {};
  if (fstat(file.descriptor(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
  if (static_cast<std::uint64_t>(info.st_size) > maxBytes) return false;
  bytes.resize(static_cast<std::size_t>(info.st_size));
  bytes.resize(posix::ReadUpTo(file, bytes.data(), bytes.size()));
  // Used now: the least recently used files are the first removed. A read-only cache keeps
  // its old times, which only makes its order less exact.
  futimens(file.descriptor(), nullptr);
  return true;
}

CacheWriteResult WriteCacheFile(const char* folder, const char* name,
                                std::span<const std::uint8_t> bytes, std::string& reason) {
  // A name no other writer uses: this process, and a count within it.
  static std::atomic<unsigned> written{0};
  const std::string temporary = Joined(folder, name) + "." + std::to_string(getpid()) + "." +
                                std::to_string(written.fetch_add(1)) + ".tmp";
  const int descriptor =
      open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (descriptor < 0) {
    reason = std::strerror(errno);
    return CacheWriteResult::failed;
  }
  std::size_t done = 0;
  bool whole = true;
  while (done < bytes.size()) {
    const ssize_t wrote = write(descriptor, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      reason = wrote < 0 ? std::strerror(errno) : "nothing written";
      whole = false;
      break;
    }
    done += static_cast<std::size_t>(wrote);
  }
  if (close(descriptor) != 0 && whole) {
    reason = std::strerror(errno);
    whole = false;
  }
  if (!whole) {
    unlink(temporary.c_str());
    return CacheWriteResult::failed;
  }
  // rename replaces a link itself, never its target; a folder in the way stays.
  if (rename(temporary.c_str(), Joined(folder, name).c_str()) != 0) {
    unlink(temporary.c_str());
    return CacheWriteResult::notReplaced;
  }
  return CacheWriteResult::ok;
}

std::vector<CacheFileInfo> ListCacheFiles(const char* folder) {
  std::vector<CacheFileInfo> files;
  const int folderDescriptor = open(folder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (folderDescriptor < 0) return files;
  DIR* listing = fdopendir(folderDescriptor);
  if (listing == nullptr) {
    close(folderDescriptor);
    return files;
  }
  while (const dirent* entry = readdir(listing)) {
    struct stat info {};
    if (fstatat(folderDescriptor, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(info.st_mode)) continue;
    files.push_back({entry->d_name, static_cast<std::uint64_t>(info.st_size), ModifiedNs(info)});
  }
  closedir(listing);
  return files;
}

bool RemoveCacheFile(const char* path) {
  return unlink(path) == 0;
}

}  // namespace platform
