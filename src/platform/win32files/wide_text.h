// wide_text.h — UTF-8 to and from the system's UTF-16, for the few calls that take names
// outside the ANSI code page: the command line, the folder it names, and the texts that
// answer it.
#pragma once

#include <string>

namespace platform::win32files {

// An invalid sequence becomes U+FFFD; empty on empty input.
std::wstring WideFromUtf8(const char* text);
std::string Utf8FromWide(const wchar_t* text);

}  // namespace platform::win32files
