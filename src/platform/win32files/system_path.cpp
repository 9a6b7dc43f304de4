#include "platform/win32files/system_path.h"

#include <windows.h>

#include "platform/win32files/wide_text.h"

namespace platform::win32files {

namespace {

// Below this the classic form serves every call, folder creation included (MAX_PATH - 12).
constexpr std::size_t kClassicLimit = 248;

bool StartsWith(const std::wstring& text, const wchar_t* start) {
  return text.rfind(start, 0) == 0;
}

// The absolute, tidied form the classic path would be taken as; empty when the system cannot
// say (the call reports the failure then).
std::wstring FullPath(const std::wstring& path) {
  DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  for (int attempt = 0; attempt < 2 && size > 0; ++attempt) {
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (length > 0 && length < size) {
      full.resize(length);
      return full;
    }
    size = length;  // the folder changed meanwhile: the size it needs now
  }
  return {};
}

}  // namespace

std::wstring SystemPath(std::wstring path) {
  if (path.size() < kClassicLimit || StartsWith(path, L"\\\\?\\")) return path;
  std::wstring full = FullPath(path);
  if (full.empty()) return path;
  if (StartsWith(full, L"\\\\?\\")) return full;
  if (StartsWith(full, L"\\\\.\\")) return full;  // a device: never prefixed
  if (StartsWith(full, L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::wstring SystemPath(const char* path) {
  return SystemPath(WideFromUtf8(path));
}

}  // namespace platform::win32files
