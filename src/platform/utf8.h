// utf8.h — reading names as characters.
//
// Names are UTF-8 on both platforms, and may hold any bytes (a Linux name is any byte string;
// a Windows name that is not valid UTF-16 comes as WTF-8). Text is read one character at a
// time: a valid sequence is one character, and a byte that starts none is one stray character
// of its own, so nothing is skipped and no read goes past the text's end.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// The sequence at text[at] (at < text.size()): true with its code point and length for a
// shortest-form sequence of at most U+10FFFF (a WTF-8 surrogate included); false, with length
// 1, for a stray byte (one that starts no sequence, a sequence cut short or overlong).
bool DecodeUtf8(std::string_view text, std::size_t at, char32_t& point, std::size_t& length);

// Bytes of the first `characters` characters of text (all of it where it has fewer), never
// more than maxBytes, and never ending inside a character.
std::size_t Utf8PrefixBytes(std::string_view text, std::size_t characters, std::size_t maxBytes);

}  // namespace platform
