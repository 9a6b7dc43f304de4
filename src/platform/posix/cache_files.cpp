// cache_files.cpp — the cache folder on Linux: private, held open by one descriptor through
// which every file is named (openat, renameat, unlinkat, never following a link), written by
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

// The folder's descriptor, closed once no operation uses it any more (a remade folder
// replaces it while others may still be reading through it).
struct CacheFolder::Held {
  explicit Held(int descriptor) : folder(descriptor) {}
  ~Held() { close(folder); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  int folder;
};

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

// A file another user put there (only the superuser could, once the folder is private) is
// not the cache's.
bool UsersOwn(const struct stat& info) {
  return info.st_uid == geteuid();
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

CacheFolder::CacheFolder() = default;
CacheFolder::~CacheFolder() = default;

bool CacheFolder::Open(const char* path, std::string& reason) {
  path_ = path;
  return Make(reason);
}

bool CacheFolder::Make(std::string& reason) {
  // Missing parents are made private too, as the base folders of a home should be.
  for (std::size_t slash = path_.find('/', 1); slash != std::string::npos;
       slash = path_.find('/', slash + 1)) {
    const std::string part = path_.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      reason = std::strerror(errno);
      return false;
    }
  }
  if (mkdir(path_.c_str(), 0700) != 0 && errno != EEXIST) {
    reason = std::strerror(errno);
    return false;
  }
  // Held from here on: whatever the name is made to point at later, this folder is the one
  // checked, and the one written.
  const int descriptor = open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (descriptor < 0) {
    reason = errno == ELOOP || errno == ENOTDIR ? "not a folder of the user's own"
                                                : std::strerror(errno);
    return false;
  }
  auto held = std::make_shared<const Held>(descriptor);
  struct stat info {};
  if (fstat(descriptor, &info) != 0) {
    reason = std::strerror(errno);
    return false;
  }
  if (!S_ISDIR(info.st_mode) || !UsersOwn(info)) {
    reason = "not a folder of the user's own";
    return false;
  }
  // Others could plant entries or read what the user looked at.
  if ((info.st_mode & 077) != 0 && fchmod(descriptor, 0700) != 0) {
    reason =
        std::string("others may use it and it cannot be made private: ") + std::strerror(errno);
    return false;
  }
  const std::lock_guard lock(mutex_);
  held_ = std::move(held);
  return true;
}

std::shared_ptr<const CacheFolder::Held> CacheFolder::Current() const {
  const std::lock_guard lock(mutex_);
  return held_;
}

bool CacheFolder::Read(const char* name, std::size_t maxBytes,
                       std::vector<std::uint8_t>& bytes) const {
  bytes.clear();
  const auto held = Current();
  if (!held) return false;
  posix::OpenFile file;
  file.reset(openat(held->folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (file.descriptor() < 0) return false;
  struct stat info {};
  if (fstat(file.descriptor(), &info) != 0 || !S_ISREG(info.st_mode) || !UsersOwn(info)) {
    return false;
  }
  if (static_cast<std::uint64_t>(info.st_size) > maxBytes) return false;
  bytes.resize(static_cast<std::size_t>(info.st_size));
  bytes.resize(posix::ReadUpTo(file, bytes.data(), bytes.size()));
  // Used now: the least recently used files are the first removed. A read-only cache keeps
  // its old times, which only makes its order less exact.
  futimens(file.descriptor(), nullptr);
  return true;
}

CacheWriteResult CacheFolder::Write(const char* name, std::span<const std::uint8_t> bytes,
                                    std::string& reason) {
  // A name no other writer uses: this process, and a count within it.
  static std::atomic<unsigned> written{0};
  const std::string temporary = std::string(name) + "." + std::to_string(getpid()) + "." +
                                std::to_string(written.fetch_add(1)) + ".tmp";
  auto held = Current();
  if (!held) {
    reason = "not opened";
    return CacheWriteResult::failed;
  }
  int descriptor = openat(held->folder, temporary.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  // Removed since it was opened (nothing can be made in a removed folder): made again.
  if (descriptor < 0 && errno == ENOENT) {
    if (!Make(reason)) return CacheWriteResult::failed;
    held = Current();
    descriptor = openat(held->folder, temporary.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  }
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
    unlinkat(held->folder, temporary.c_str(), 0);
    return CacheWriteResult::failed;
  }
  // renameat replaces a link itself, never its target; a folder in the way stays.
  if (renameat(held->folder, temporary.c_str(), held->folder, name) != 0) {
    unlinkat(held->folder, temporary.c_str(), 0);
    return CacheWriteResult::notReplaced;
  }
  return CacheWriteResult::ok;
}

std::vector<CacheFileInfo> CacheFolder::List() const {
  std::vector<CacheFileInfo> files;
  const auto held = Current();
  if (!held) return files;
  // A descriptor of its own: the listing moves through it and closes it.
  const int listed = openat(held->folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listed < 0) return files;
  DIR* listing = fdopendir(listed);
  if (listing == nullptr) {
    close(listed);
    return files;
  }
  while (const dirent* entry = readdir(listing)) {
    struct stat info {};
    if (fstatat(listed, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(info.st_mode) || !UsersOwn(info)) continue;
    files.push_back({entry->d_name, static_cast<std::uint64_t>(info.st_size), ModifiedNs(info)});
  }
  closedir(listing);
  return files;
}

bool CacheFolder::Remove(const char* name) const {
  const auto held = Current();
  return held && unlinkat(held->folder, name, 0) == 0;
}

}  // namespace platform
