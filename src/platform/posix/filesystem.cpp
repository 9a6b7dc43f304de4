// filesystem.cpp — working directory, paths, folder listing and file reading on POSIX.
//
// Shared by every Linux backend (the desktop and the scripted one): folders and files are
// always the real ones. Listing reads the whole folder through a descriptor of its own (no
// thread changes the working directory), keeps its first names in NTFS's order, and looks
// those up with lstat only where the folder reading leaves their type open, so links are
// never followed and special files are never opened; files are opened read-only,
// non-blocking, and read only when fstat says they are regular.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/name_order.h"
#include "platform/platform.h"
#include "platform/posix/regular_file.h"

namespace platform {

namespace {

bool IsHiddenName(const char* name) {
  return name[0] == '.' && std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}

// Whether a folder of the listing may be entered: a real directory (lstat does not follow
// links), not hidden and with at least one write bit, the equivalent of a folder with no
// further attribute. The folder reading's type spares the lookup for every entry it says is
// no directory (a file, a link, a device), which on a network share is one round trip each.
bool IsPlainFolder(int folder, const char* name, int type) {
  if (IsHiddenName(name)) return false;
  if (type != DT_DIR && type != DT_UNKNOWN) return false;
  BeforeMetadataCall(MetadataCall::entryLookup, name);
  struct stat info {};
  if (fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
  if (!S_ISDIR(info.st_mode)) return false;
  return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

// Opens the folder at path for reading its entries. entered says whether chdir into it would
// succeed: it is a directory and it may be passed into (search permission, as chdir asks).
// The descriptor, or -1 where it was not entered or, entered, cannot be read.
int OpenFolderToList(const char* path, bool& entered) {
  entered = false;
  const int probe = open(path, O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (probe < 0) return -1;
  entered = faccessat(AT_FDCWD, path, X_OK, AT_EACCESS) == 0;
  // Through the folder already found, so that a name swapped meanwhile is not read instead.
  const int folder = entered ? openat(probe, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
  close(probe);
  return folder;
}

}  // namespace

bool GetWorkingDirectory(char* out, std::size_t capacity) {
  if (capacity == 0) return false;
  if (getcwd(out, capacity) == nullptr) {
    out[0] = '\0';
    return false;
  }
  return true;
}

bool SetWorkingDirectory(const char* path) {
  return chdir(path) == 0;
}

bool EnterFolder(const char* path, char* reason, std::size_t capacity) {
  if (chdir(path) == 0) return true;
  if (capacity > 0) {
    const char* text = std::strerror(errno);
    const std::size_t length = std::min(std::strlen(text), capacity - 1);
    std::memcpy(reason, text, length);
    reason[length] = '\0';
  }
  return false;
}

char PathSeparator() {
  return '/';
}

std::size_t PathRootLength() {
  return 1;
}

FolderListing ListFolderEntries(const char* path,
                                const std::function<bool(const FolderEntry&)>& visit,
                                std::size_t limit) {
  BeforeMetadataCall(MetadataCall::folderListing, path);
  bool entered = false;
  const int descriptor = OpenFolderToList(path, entered);
  // A folder whose entries may not be read is one not entered, as on Windows: the start
  // directory is listed instead, whose ".." leads back up from it.
  if (!entered || descriptor < 0) return FolderListing::notEntered;
  DIR* folder = fdopendir(descriptor);
  if (folder == nullptr) {
    close(descriptor);
    return FolderListing::notEntered;
  }
  // The whole folder is read, for its first names in order may come last; only those are
  // kept, with the type the folder reading gives.
  FirstNamesInOrder first(limit);
  while (const dirent* entry = readdir(folder)) first.Offer(entry->d_name, entry->d_type);
  for (const FirstNamesInOrder::Kept& kept : first.Take()) {
    FolderEntry found;
    found.name = kept.name.c_str();
    found.plainFolder = IsPlainFolder(descriptor, kept.name.c_str(), kept.tag);
    if (!visit(found)) break;
  }
  closedir(folder);
  return FolderListing::listed;
}

bool GetFileIdentity(const char* path, FileIdentity& identity) {
  BeforeMetadataCall(MetadataCall::fileIdentity, path);
  struct stat info {};
  if (stat(path, &info) != 0) return false;
  constexpr std::int64_t kNsPerSecond = 1'000'000'000;
  identity.device = static_cast<std::uint64_t>(info.st_dev);
  identity.file = static_cast<std::uint64_t>(info.st_ino);
  identity.size = static_cast<std::uint64_t>(info.st_size);
  identity.modifiedNs = std::int64_t{info.st_mtim.tv_sec} * kNsPerSecond + info.st_mtim.tv_nsec;
  identity.changedNs = std::int64_t{info.st_ctim.tv_sec} * kNsPerSecond + info.st_ctim.tv_nsec;
  identity.regular = S_ISREG(info.st_mode);
  return true;
}

FileReadResult ReadRegularFile(const char* path, std::size_t maxBytes,
                               std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  posix::OpenFile file;
  std::size_t size = 0;
  const FileReadResult opened = posix::OpenRegularFile(path, maxBytes, file, size);
  if (opened != FileReadResult::ok) return opened;
  bytes.resize(size);
  // A file that shrank while being read keeps only what was read.
  bytes.resize(posix::ReadUpTo(file, bytes.data(), bytes.size()));
  if (file.ReadError()) {
    bytes.clear();
    return FileReadResult::failed;
  }
  return FileReadResult::ok;
}

namespace posix {

OpenFile::~OpenFile() {
  reset(-1);
}

void OpenFile::reset(int descriptor) {
  if (descriptor_ >= 0) close(descriptor_);
  descriptor_ = descriptor;
  size_ = 0;
  fault_ = ReadFault::none;
  position_ = 0;
  readError_ = cutShort_ = false;
}

void OpenFile::Expect(std::uint64_t size, ReadFault fault) {
  size_ = size;
  fault_ = fault;
}

long OpenFile::ReadOnce(std::uint8_t* into, std::size_t size, long long offset) const {
  const std::uint64_t from = offset < 0 ? position_ : static_cast<std::uint64_t>(offset);
  ssize_t got = 0;
  switch (fault_) {
    case ReadFault::ioError:
      errno = EIO;
      got = -1;
      break;
    case ReadFault::noMemory:
      errno = ENOMEM;
      got = -1;
      break;
    case ReadFault::cutShort:
      got = 0;
      break;
    default:
      got = offset < 0 ? read(descriptor_, into, size)
                       : pread(descriptor_, into, size, static_cast<off_t>(offset));
      break;
  }
  if (got < 0 && errno != EINTR) readError_ = true;
  if (got == 0 && size > 0 && from < size_) cutShort_ = true;
  if (got > 0 && offset < 0) position_ += static_cast<std::uint64_t>(got);
  return got;
}

FileReadResult OpenRegularFile(const char* path, std::size_t maxBytes, OpenFile& file,
                               std::size_t& size) {
  const ReadFault fault = BeforeFileRead(path);
  if (fault == ReadFault::vanished) return FileReadResult::missing;
  if (fault == ReadFault::tooManyFiles || fault == ReadFault::sharingViolation) {
    return FileReadResult::failed;
  }
  struct stat before {};
  if (stat(path, &before) != 0) return FileReadResult::missing;
  if (!S_ISREG(before.st_mode)) return FileReadResult::notRegular;
  const int descriptor = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  // Out of descriptors or memory is the system's failure; anything else leaves nothing to read.
  if (descriptor < 0) {
    return errno == EMFILE || errno == ENFILE || errno == ENOMEM ? FileReadResult::failed
                                                                 : FileReadResult::missing;
  }
  file.reset(descriptor);
  struct stat info {};
  if (fstat(file.descriptor(), &info) != 0) return FileReadResult::failed;
  if (!S_ISREG(info.st_mode)) return FileReadResult::notRegular;
  if (static_cast<std::uint64_t>(info.st_size) > maxBytes) return FileReadResult::tooLarge;
  size = static_cast<std::size_t>(info.st_size);
  file.Expect(size, fault);
  return FileReadResult::ok;
}

std::size_t ReadUpTo(const OpenFile& file, std::uint8_t* into, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const long got = file.ReadOnce(into + done, size - done, -1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

bool ReadAt(const OpenFile& file, std::uint64_t offset, std::uint8_t* into, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const long got = file.ReadOnce(into + done, size - done, static_cast<long long>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

bool Rewind(const OpenFile& file) {
  if (lseek(file.descriptor(), 0, SEEK_SET) != 0) return false;
  file.Rewound();
  return true;
}

}  // namespace posix

}  // namespace platform
