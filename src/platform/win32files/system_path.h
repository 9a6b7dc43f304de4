// system_path.h — a path as the system's file calls take it, whatever its length.
//
// The classic form of a path stops at 260 characters (248 for a folder to be made); beyond
// that, a file call reaches the file only through the \\?\ form (\\?\UNC\ for a share). That
// form turns the system's own tidying off, so such a path is made whole first: absolute, with
// '/' turned into '\' and "." and ".." resolved, as the classic form would have it.
#pragma once

#include <string>

namespace platform::win32files {

// The wide form of a UTF-8 (WTF-8) path for CreateFileW, FindFirstFileW and the like: as it is
// while short, in the \\?\ form when long.
std::wstring SystemPath(const char* path);
// The same for a path already wide.
std::wstring SystemPath(std::wstring path);

}  // namespace platform::win32files
