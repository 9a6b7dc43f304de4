// regular_file.h — opening a file of the disk for reading, shared by the file reader, the
// identity lookup and the picture loader of the Windows build.
//
// Only files on a disk are opened for good: folders are refused by their attributes before
// any open, and devices, pipes and consoles (which answer to names such as "NUL" or "CON")
// right after it, before anything is read. Opened read-only with OPEN_EXISTING, so nothing is
// ever created, and sharing reading, writing and deleting: while the program holds a file,
// another program may still rename, move, delete or save it, as it could on Linux.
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

// The sharing of every handle to a user's file or folder.
inline constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Opens path for reading into file: ok, missing (absent, no permission), notRegular, or failed
// (the system refused the open for its own sake: the file held without sharing by another
// program, no handle or memory left).
FileReadResult OpenRegularFile(const char* path, FileHandle& file);

// Opens path as OpenRegularFile does, then announces the read (BeforeFileRead) with the file
// already held: a read held there holds the file open, as a slow disk would. A fault named
// there ends the read: missing for a file gone, failed for the rest.
FileReadResult OpenFileToRead(const char* path, FileHandle& file);

}  // namespace platform::win32files
