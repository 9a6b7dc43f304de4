#include "platform/win32files/regular_file.h"

#include "platform/win32files/wide_text.h"

namespace platform::win32files {

FileHandle::~FileHandle() {
  reset(INVALID_HANDLE_VALUE);
}

void FileHandle::reset(HANDLE handle) {
  if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  handle_ = handle;
}

FileReadResult OpenRegularFile(const char* path, FileHandle& file) {
  file.reset(INVALID_HANDLE_VALUE);
  const std::wstring wide = WideFromUtf8(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return FileReadResult::missing;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FileReadResult::notRegular;
  file.reset(CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) return FileReadResult::missing;
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileType(file.get()) != FILE_TYPE_DISK ||
      GetFileInformationByHandle(file.get(), &information) == 0 ||
      (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    file.reset(INVALID_HANDLE_VALUE);
    return FileReadResult::notRegular;
  }
  return FileReadResult::ok;
}

}  // namespace platform::win32files
