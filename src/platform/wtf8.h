// wtf8.h — names as the program keeps them (UTF-8) and as Windows keeps them (UTF-16 units).
//
// A Windows file name is any sequence of 16-bit units, not necessarily valid UTF-16: a lone
// surrogate is a legal name there. Such a unit is written as the three bytes UTF-8 would give
// its code point (WTF-8), so that every name the system lists comes back to the very same units
// and the file opens again. Valid text is plain UTF-8 both ways.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Every unit kept: a surrogate pair becomes its four-byte character, a lone surrogate three
// bytes of its own.
std::string Wtf8FromUtf16(std::u16string_view units);
// The units back; a byte sequence that is neither UTF-8 nor a WTF-8 surrogate becomes U+FFFD
// for each byte that cannot start a character.
std::u16string Utf16FromWtf8(std::string_view text);

}  // namespace platform
