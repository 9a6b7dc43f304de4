/*
 * Converts between UTF-16 units and WTF-8 bytes. Wtf8FromUtf16 joins valid surrogate pairs into
 * code points and encodes every code point or lone surrogate with Append. Utf16FromWtf8 decodes
 * with DecodeUtf8 and splits code points above 0xFFFF back into pairs.
 */
#include "platform/wtf8.h"

#include <cstdint>

#include "platform/utf8.h"

namespace platform {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

void Append(std::string& text, char32_t point) {
  const auto byte = [](char32_t value) {
    return static_cast<char>(static_cast<std::uint8_t>(value));
  };
  // Standard UTF-8 lengths by value: 0xE9 gives C3 A9, and a lone 0xD800 gives ED A0 80.
  if (point < 0x80) {
    text += byte(point);
  } else if (point < 0x800) {
    text += byte(0xC0 | (point >> 6));
    text += byte(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    text += byte(0xE0 | (point >> 12));
    text += byte(0x80 | ((point >> 6) & 0x3F));
    text += byte(0x80 | (point & 0x3F));
  } else {
    text += byte(0xF0 | (point >> 18));
    text += byte(0x80 | ((point >> 12) & 0x3F));
    text += byte(0x80 | ((point >> 6) & 0x3F));
    text += byte(0x80 | (point & 0x3F));
  }
}

}  // namespace

std::string Wtf8FromUtf16(std::u16string_view units) {
  std::string text;
  // A single unit never needs more than three bytes; a pair takes four bytes for its two units.
  text.reserve(units.size() * 3);
  for (std::size_t i = 0; i < units.size(); ++i) {
    const char32_t unit = units[i];
    if (IsHighSurrogate(unit) && i + 1 < units.size() && IsLowSurrogate(units[i + 1])) {
      // Example: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      Append(text, 0x10000 + ((unit - 0xD800) << 10) + (char32_t{units[i + 1]} - 0xDC00));
      ++i;
    } else {
      Append(text, unit);  // a lone surrogate included
    }
  }
  return text;
}

std::u16string Utf16FromWtf8(std::string_view text) {
  std::u16string units;
  units.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t point = 0;
    std::size_t length = 0;
    // An undecodable byte yields one U+FFFD, and the scan moves on by a single byte.
    if (!DecodeUtf8(text, i, point, length)) {
      units += kReplacement;
      i += 1;
      continue;
    }
    i += length;
    if (point >= 0x10000) {
      units += static_cast<char16_t>(0xD800 + ((point - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((point - 0x10000) & 0x3FF));
    } else {
      units += static_cast<char16_t>(point);
    }
  }
  return units;
}

}  // namespace platform
