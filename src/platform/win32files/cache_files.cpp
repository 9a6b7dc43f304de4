// cache_files.cpp — the cache folder on Windows: under the user's local application data,
// never through reparse points, written by renaming whole files into place. Windows has no
// calls relative to a folder's handle: files are named by the folder's path, whose every use
// refuses a reparse point; the folder inherits the user's profile's permissions, which are the
// user's own. The folder is found through the known-folder API, as the system names it, never
// through an environment variable that may be relative or stale.
#include <windows.h>
// After windows.h, which they build on.
#include <shlobj.h>
// After shlobj.h.
#include <knownfolders.h>

#include <atomic>
#include <cstdlib>
#include <string>

#include "platform/platform.h"
#include "platform/win32files/regular_file.h"
#include "platform/win32files/system_path.h"
#include "platform/win32files/wide_text.h"

namespace platform {

struct CacheFolder::Held {
  std::string path;
};

namespace {

constexpr std::int64_t kNsPerTick = 100;
constexpr std::int64_t kTicksFrom1601To1970 = 116'444'736'000'000'000;

std::int64_t Nanoseconds(FILETIME time) {
  const std::int64_t ticks = static_cast<std::int64_t>((std::uint64_t{time.dwHighDateTime} << 32) |
                                                       std::uint64_t{time.dwLowDateTime});
  return (ticks - kTicksFrom1601To1970) * kNsPerTick;
}

std::wstring Joined(const char* folder, const char* name) {
  std::string path = folder;
  if (!path.empty() && path.back() != '\\') path += '\\';
  return win32files::SystemPath((path + name).c_str());
}

std::string LastError() {
  return "error " + std::to_string(GetLastError());
}

}  // namespace

bool CacheFolderPath(std::string& path) {
  wchar_t* local = nullptr;
  const HRESULT found =
      SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &local);
  if (SUCCEEDED(found) && local != nullptr) path = win32files::Utf8FromWide(local);
  CoTaskMemFree(local);  // allocated even when the call fails
  // Only an absolute folder: a drive's or a share's.
  if (FAILED(found) || path.size() < 3 || (path[1] != ':' && path.rfind("\\\\", 0) != 0)) {
    path.clear();
    return false;
  }
  if (!path.empty() && path.back() != '\\') path += '\\';
  path += "Tundralux";
  return true;
}

CacheFolder::CacheFolder() = default;
CacheFolder::~CacheFolder() = default;

bool CacheFolder::Open(const char* path, std::string& reason) {
  path_ = path;
  return Make(reason);
}

std::shared_ptr<const CacheFolder::Held> CacheFolder::Current() const {
  const std::lock_guard lock(mutex_);
  return held_;
}

bool CacheFolder::Make(std::string& reason) {
  // The parents first; a failure among them shows in the folder's own creation.
  const std::wstring wide = win32files::SystemPath(path_.c_str());
  // The parents after the root (a drive's, a share's, or the long form's).
  std::size_t first = 3;
  if (wide.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    first = wide.find(L'\\', wide.find(L'\\', 8) + 1);
  } else if (wide.rfind(L"\\\\?\\", 0) == 0) {
    first = 7;
  } else if (wide.rfind(L"\\\\", 0) == 0) {
    first = wide.find(L'\\', wide.find(L'\\', 2) + 1);
  }
  for (std::size_t slash = first == std::wstring::npos ? first : wide.find_first_of(L"\\/", first);
       slash != std::wstring::npos; slash = wide.find_first_of(L"\\/", slash + 1)) {
    CreateDirectoryW(wide.substr(0, slash).c_str(), nullptr);
  }
  if (CreateDirectoryW(wide.c_str(), nullptr) == 0 && GetLastError() != ERROR_ALREADY_EXISTS) {
    reason = LastError();
    return false;
  }
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    reason = "not a folder of the user's own";
    return false;
  }
  auto held = std::make_shared<const Held>(Held{path_});
  const std::lock_guard lock(mutex_);
  held_ = std::move(held);
  return true;
}

bool CacheFolder::Read(const char* name, std::size_t maxBytes,
                       std::vector<std::uint8_t>& bytes) const {
  bytes.clear();
  const auto held = Current();
  if (!held) return false;
  const std::wstring wide = Joined(held->path.c_str(), name);
  const auto open = [&wide](DWORD access) {
    return CreateFileW(wide.c_str(), access, win32files::kShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  };
  win32files::FileHandle file;
  // A file whose time cannot be set (a read-only cache) is still read.
  file.reset(open(GENERIC_READ | FILE_WRITE_ATTRIBUTES));
  if (file.get() == INVALID_HANDLE_VALUE) file.reset(open(GENERIC_READ));
  if (file.get() == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION information{};
  if (GetFileInformationByHandle(file.get(), &information) == 0) return false;
  if ((information.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) !=
          0 ||
      GetFileType(file.get()) != FILE_TYPE_DISK) {
    return false;
  }
  if (information.nFileSizeHigh != 0 || information.nFileSizeLow > maxBytes) return false;
  bytes.resize(information.nFileSizeLow);
  DWORD read = 0;
  if (!bytes.empty() &&
      ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) == 0) {
    bytes.clear();
    return false;
  }
  bytes.resize(read);
  // Used now: the least recently used files are the first removed.
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  SetFileTime(file.get(), nullptr, nullptr, &now);
  return true;
}

CacheWriteResult CacheFolder::Write(const char* name, std::span<const std::uint8_t> bytes,
                                    std::string& reason) {
  static std::atomic<unsigned> written{0};
  const std::string temporaryName = std::string(name) + "." +
                                    std::to_string(GetCurrentProcessId()) + "." +
                                    std::to_string(written.fetch_add(1)) + ".tmp";
  const auto held = Current();
  if (!held) {
    reason = "not opened";
    return CacheWriteResult::failed;
  }
  const char* folder = held->path.c_str();
  const std::wstring temporary = Joined(folder, temporaryName.c_str());
  const auto create = [&temporary] {
    return CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  bool whole = true;
  {
    win32files::FileHandle file;
    file.reset(create());
    // Removed since it was opened: made again.
    if (file.get() == INVALID_HANDLE_VALUE && GetLastError() == ERROR_PATH_NOT_FOUND) {
      if (!Make(reason)) return CacheWriteResult::failed;
      file.reset(create());
    }
    if (file.get() == INVALID_HANDLE_VALUE) {
      reason = LastError();
      return CacheWriteResult::failed;
    }
    DWORD wrote = 0;
    if (!bytes.empty() && (WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()),
                                     &wrote, nullptr) == 0 ||
                           wrote != bytes.size())) {
      reason = LastError();
      whole = false;
    }
  }
  if (!whole) {
    DeleteFileW(temporary.c_str());
    return CacheWriteResult::failed;
  }
  if (MoveFileExW(temporary.c_str(), Joined(folder, name).c_str(), MOVEFILE_REPLACE_EXISTING) ==
      0) {
    DeleteFileW(temporary.c_str());
    return CacheWriteResult::notReplaced;
  }
  return CacheWriteResult::ok;
}

std::vector<CacheFileInfo> CacheFolder::List() const {
  std::vector<CacheFileInfo> files;
  const auto held = Current();
  if (!held) return files;
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(Joined(held->path.c_str(), "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return files;
  do {
    if ((found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
      continue;
    }
    files.push_back({win32files::Utf8FromWide(found.cFileName),
                     (std::uint64_t{found.nFileSizeHigh} << 32) | found.nFileSizeLow,
                     Nanoseconds(found.ftLastWriteTime)});
  } while (FindNextFileW(search, &found) != 0);
  FindClose(search);
  return files;
}

bool CacheFolder::Remove(const char* name) const {
  const auto held = Current();
  return held && DeleteFileW(Joined(held->path.c_str(), name).c_str()) != 0;
}

}  // namespace platform
