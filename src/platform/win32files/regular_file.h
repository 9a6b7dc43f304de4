// regular_file.h — opening a file of the disk for reading, shared by the file reader and the
// picture loader of the Windows build.
//
// Only files on a disk are opened for good: folders are refused by their attributes before
// any open, and devices, pipes and consoles (which answer to names such as "NUL" or "CON")
// right after it, before anything is read. Opened read-only with OPEN_EXISTING, so nothing is
// ever created.
#pragma once

#include <windows.h>

#include "platform/platform.h"

namespace platform::win32files {

// Owns a file handle and closes it on every path out.
class FileHandle {
 public:
  FileHandle() = default;
  ~FileHandle();
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  HANDLE get() const { return handle_; }
  void reset(HANDLE handle);

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

// Opens path for reading into file: ok, missing (absent, no permission) or notRegular.
FileReadResult OpenRegularFile(const char* path, FileHandle& file);

}  // namespace platform::win32files
