// filesystem.cpp — working directory, paths, folder listing and file reading on Windows.
//
// Shared by the Windows desktop program and the Windows build of the tests: folders and files
// are always the real ones. A folder is one the launcher may enter only when its attributes
// are exactly FILE_ATTRIBUTE_DIRECTORY (16): hidden, system, read-only or reparse-point
// folders are not. Files are opened read-only, never created, shared with other programs, and
// read only when they are files on a disk (regular_file.h). Every path reaches the system in a
// form without the 260-character limit (system_path.h).
#include <windows.h>

#include <iterator>
#include <string>

#include "platform/platform.h"
#include "platform/win32files/regular_file.h"
#include "platform/win32files/system_path.h"
#include "platform/win32files/wide_text.h"

namespace platform {

namespace {

constexpr DWORD kPlainFolderAttributes = FILE_ATTRIBUTE_DIRECTORY;  // 16

// The system's text for an error, without its closing full stop and line break.
std::string SystemMessage(DWORD error) {
  wchar_t text[512] = {};
  const DWORD length =
      FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                     text, static_cast<DWORD>(std::size(text)), nullptr);
  std::string message =
      length == 0 ? "error " + std::to_string(error) : win32files::Utf8FromWide(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                              message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  return message;
}

std::wstring CurrentDirectoryWide() {
  const DWORD size = GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return {};
  std::wstring path(size, L'\0');
  const DWORD length = GetCurrentDirectoryW(size, path.data());
  path.resize(length < size ? length : 0);
  return path;
}

// Whether the folder at path (wide, classic or long form) has exactly the plain folder's
// attributes.
bool IsPlainFolderAt(const std::wstring& path) {
  return GetFileAttributesW(win32files::SystemPath(path).c_str()) == kPlainFolderAttributes;
}

// The folder above folder (as ListFolderEntries holds it: no trailing backslash but at a root).
// The long form is taken literally by the system, so its ".." is resolved here; the root's
// parent is the root.
std::wstring ParentOf(const std::wstring& folder) {
  if (folder.rfind(L"\\\\?\\", 0) != 0) return folder + L"\\..";
  const std::size_t cut = folder.find_last_of(L'\\');
  // "\\?\C:\x": the root keeps its backslash; "\\?\UNC\server\share" has no parent.
  const std::size_t rootEnd = folder.find(L'\\', 4);
  if (cut == std::wstring::npos || cut <= rootEnd) return folder.substr(0, rootEnd + 1);
  return folder.substr(0, cut);
}

// "." and ".." are looked up on their own, as on Linux: the attributes a search reports with
// them are not those of the folders they name (a read-only folder would make ".." a file).
bool IsPlainFolderEntry(const std::wstring& folder, const WIN32_FIND_DATAW& found) {
  const std::wstring name = found.cFileName;
  if (name != L"." && name != L"..") return found.dwFileAttributes == kPlainFolderAttributes;
  BeforeMetadataCall(MetadataCall::entryLookup, name == L"." ? "." : "..");
  return IsPlainFolderAt(name == L"." ? folder : ParentOf(folder));
}

}  // namespace

// Paths and names are UTF-8 inside the program and wide at the system, so that folders and
// files in every script are listed, entered and read (the ANSI calls would turn what the code
// page lacks into '?').
bool GetWorkingDirectory(char* out, std::size_t capacity) {
  if (capacity == 0) return false;
  out[0] = '\0';
  const std::wstring wide = CurrentDirectoryWide();
  if (wide.empty()) return false;
  // A folder entered in the long form is reported in it: the program keeps the classic form,
  // which every call turns back into the long one where needed.
  std::wstring classic = wide;
  if (classic.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    classic = L"\\\\" + classic.substr(8);
  } else if (classic.rfind(L"\\\\?\\", 0) == 0) {
    classic = classic.substr(4);
  }
  const std::string path = win32files::Utf8FromWide(classic.c_str());
  if (path.empty() || path.size() >= capacity) return false;
  path.copy(out, path.size());
  out[path.size()] = '\0';
  return true;
}

// The long form needs a folder path that ends in a backslash.
std::wstring FolderToEnter(const char* path) {
  std::wstring wide = win32files::SystemPath(path);
  if (wide.rfind(L"\\\\?\\", 0) == 0 && !wide.empty() && wide.back() != L'\\') wide += L'\\';
  return wide;
}

bool SetWorkingDirectory(const char* path) {
  return SetCurrentDirectoryW(FolderToEnter(path).c_str()) != 0;
}

bool EnterFolder(const char* path, char* reason, std::size_t capacity) {
  if (SetCurrentDirectoryW(FolderToEnter(path).c_str()) != 0) return true;
  if (capacity > 0) {
    const std::string text = SystemMessage(GetLastError());
    const std::size_t length = text.size() < capacity ? text.size() : capacity - 1;
    text.copy(reason, length);
    reason[length] = '\0';
  }
  return false;
}

char PathSeparator() {
  return '\\';
}

std::size_t PathRootLength() {
  return 3;  // "C:\"
}

FolderListing ListFolderEntries(const char* path,
                                const std::function<bool(const FolderEntry&)>& visit,
                                std::size_t limit) {
  BeforeMetadataCall(MetadataCall::folderListing, path);
  std::wstring folder = win32files::WideFromUtf8(path);
  if (folder.empty()) return FolderListing::notEntered;
  // The folder made whole (absolute, long form where long) before ".." is put after it.
  folder = win32files::SystemPath(std::move(folder));
  while (folder.size() > 3 && folder.back() == L'\\') folder.pop_back();
  std::wstring pattern = folder;
  if (pattern.back() != L'\\') pattern += L'\\';
  pattern += L"*.*";
  // The attributes come with each name: no further call per entry but for "." and "..".
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(win32files::SystemPath(std::move(pattern)).c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    // An empty folder (a drive root) was entered; any other failure, a folder absent or one
    // whose entries may not be read, is a folder not entered, as on Linux.
    return GetLastError() == ERROR_FILE_NOT_FOUND ? FolderListing::listed
                                                  : FolderListing::notEntered;
  }
  // NTFS lists a folder sorted: its first entries are the ones a sorted listing keeps.
  for (std::size_t visited = 0; visited < limit; ++visited) {
    const std::string name = win32files::Utf8FromWide(found.cFileName);
    FolderEntry entry;
    entry.name = name.c_str();
    entry.plainFolder = IsPlainFolderEntry(folder, found);
    if (!visit(entry) || FindNextFileW(search, &found) == 0) break;
  }
  FindClose(search);
  return FolderListing::listed;
}

bool GetFileIdentity(const char* path, FileIdentity& identity) {
  identity = {};
  win32files::FileHandle file;
  const FileReadResult opened = win32files::OpenRegularFile(path, file);
  // Announced with the file held, as a slow lookup holds it.
  BeforeMetadataCall(MetadataCall::fileIdentity, path);
  if (opened == FileReadResult::notRegular) return true;  // there, but never read
  if (opened != FileReadResult::ok) return false;
  BY_HANDLE_FILE_INFORMATION information{};
  FILE_BASIC_INFO times{};
  if (GetFileInformationByHandle(file.get(), &information) == 0 ||
      GetFileInformationByHandleEx(file.get(), FileBasicInfo, &times, sizeof times) == 0) {
    return false;
  }
  // File times count 100 ns ticks from 1601; in nanoseconds from 1970 they fit 64 bits.
  constexpr std::int64_t kNsPerTick = 100;
  constexpr std::int64_t kTicksFrom1601To1970 = 116'444'736'000'000'000;
  const auto join = [](DWORD high, DWORD low) {
    return (std::uint64_t{high} << 32) | std::uint64_t{low};
  };
  const auto nanoseconds = [&](LARGE_INTEGER ticks) {
    return (ticks.QuadPart - kTicksFrom1601To1970) * kNsPerTick;
  };
  identity.device = information.dwVolumeSerialNumber;
  identity.file = join(information.nFileIndexHigh, information.nFileIndexLow);
  identity.size = join(information.nFileSizeHigh, information.nFileSizeLow);
  identity.modifiedNs = nanoseconds(times.LastWriteTime);
  identity.changedNs = nanoseconds(times.ChangeTime);
  identity.regular = true;
  return true;
}

FileReadResult ReadRegularFile(const char* path, std::size_t maxBytes,
                               std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  win32files::FileHandle file;
  const FileReadResult opened = win32files::OpenFileToRead(path, file);
  if (opened != FileReadResult::ok) return opened;
  LARGE_INTEGER fileSize{};
  if (GetFileSizeEx(file.get(), &fileSize) == 0) return FileReadResult::failed;
  const auto size = static_cast<std::uint64_t>(fileSize.QuadPart);
  if (size > maxBytes) return FileReadResult::tooLarge;
  bytes.resize(static_cast<std::size_t>(size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const std::size_t left = bytes.size() - done;
    const DWORD chunk = left > (DWORD{1} << 30) ? (DWORD{1} << 30) : static_cast<DWORD>(left);
    DWORD got = 0;
    if (ReadFile(file.get(), bytes.data() + done, chunk, &got, nullptr) == 0) {
      bytes.clear();
      return FileReadResult::failed;
    }
    if (got == 0) break;
    done += got;
  }
  // A file that shrank while being read keeps only what was read.
  bytes.resize(done);
  return FileReadResult::ok;
}

}  // namespace platform
