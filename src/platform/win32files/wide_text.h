// wide_text.h — the program's UTF-8 names and paths to and from the system's UTF-16, through
// WTF-8 (platform/wtf8.h): a name that is not valid UTF-16 comes back to the same units.
#pragma once

#include <string>

namespace platform::win32files {

// A byte sequence that is neither UTF-8 nor WTF-8 becomes U+FFFD; empty on empty input.
std::wstring WideFromUtf8(const char* text);
std::string Utf8FromWide(const wchar_t* text);

}  // namespace platform::win32files
