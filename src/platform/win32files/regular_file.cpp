/*
 * Opens a path for reading only when it names a file on a disk, and sorts every other outcome into
 * missing, notRegular or failed. OpenRegularFile turns the path into its system form, refuses
 * folders by their attributes, opens the file, then checks the handle again. OpenFileToRead adds
 * the BeforeFileRead announcement once the file is held. FileHandle carries the handle out and
 * closes it when it is replaced or destroyed.
 */
#include "platform/win32files/regular_file.h"

#include "platform/win32files/system_path.h"

namespace platform::win32files {

FileHandle::~FileHandle() {
  reset(INVALID_HANDLE_VALUE);
}

void FileHandle::reset(HANDLE handle) {
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  handle_ = handle;
}

namespace {

// The open's failures that say nothing about whether the file is there to be read.
bool SystemRefusal(DWORD error) {
  switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_TOO_MANY_OPEN_FILES:
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
    case ERROR_NO_SYSTEM_RESOURCES:
      return true;
    default:
      return false;
  }
}

}  // namespace

FileReadResult OpenRegularFile(const char* path, FileHandle& file) {
  // Drops any handle left from an earlier open, so every refusal below leaves file holding none.
  file.reset(INVALID_HANDLE_VALUE);
  const std::wstring wide = SystemPath(path);
  if (wide.empty()) return FileReadResult::missing;
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return FileReadResult::missing;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FileReadResult::notRegular;
  file.reset(CreateFileW(wide.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) {
    // Only the refusals listed in SystemRefusal give failed; any other error, such as access
    // denied, counts as missing.
    return SystemRefusal(GetLastError()) ? FileReadResult::failed : FileReadResult::missing;
  }
  BY_HANDLE_FILE_INFORMATION information{};
  // Checked on the handle itself: a name such as NUL opens as a character device, and the path may
  // have become a folder since the attribute check.
  if (GetFileType(file.get()) != FILE_TYPE_DISK ||
      GetFileInformationByHandle(file.get(), &information) == 0 ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    file.reset(INVALID_HANDLE_VALUE);
    return FileReadResult::notRegular;
  }
  return FileReadResult::ok;
}

FileReadResult OpenFileToRead(const char* path, FileHandle& file) {
  const FileReadResult opened = OpenRegularFile(path, file);
  if (opened != FileReadResult::ok) return opened;
  const ReadFault fault = BeforeFileRead(path);
  if (fault == ReadFault::none) return FileReadResult::ok;
  file.reset(INVALID_HANDLE_VALUE);
  return fault == ReadFault::vanished ? FileReadResult::missing : FileReadResult::failed;
}

}  // namespace platform::win32files
