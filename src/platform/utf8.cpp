/*
 * Decodes one UTF-8 sequence at a time and treats any byte that starts no valid shortest-form
 * sequence as a one-byte stray. Measures a prefix of characters under a byte limit with that
 * decoder.
 */
#include "platform/utf8.h"

#include <cstdint>

namespace platform {

bool DecodeUtf8(std::string_view text, std::size_t at, char32_t& point, std::size_t& length) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(text[k]); };
  const std::uint8_t lead = byte(at);
  point = lead;
  length = 1;
  if (lead < 0x80) return true;
  char32_t minimum = 0;
  std::size_t wanted = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    point = lead & 0x1F;
    wanted = 2;
    minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    point = lead & 0x0F;
    wanted = 3;
    minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    point = lead & 0x07;
    wanted = 4;
    minimum = 0x10000;
  } else {
    return false;
  }
  // Checked before any continuation byte is read, so a sequence cut off by the text's end never
  // reads past it.
  if (text.size() - at < wanted) {
    point = lead;
    return false;
  }
  for (std::size_t k = 1; k < wanted; ++k) {
    if ((byte(at + k) & 0xC0) != 0x80) {
      point = lead;
      return false;
    }
    // For E2 82 AC, point goes 0x2, then 0x82, then 0x20AC, which is above the 0x800 minimum.
    point = (point << 6) | (byte(at + k) & 0x3F);
  }
  // Catches overlong forms such as E0 80 80 (point 0), and F4 90 80 80, which gives 0x110000;
  // surrogates pass.
  if (point < minimum || point > 0x10FFFF) {
    point = lead;
    return false;
  }
  length = wanted;
  return true;
}

std::size_t Utf8PrefixBytes(std::string_view text, std::size_t characters, std::size_t maxBytes) {
  std::size_t bytes = 0;
  for (std::size_t taken = 0; taken < characters && bytes < text.size(); ++taken) {
    char32_t point = 0;
    std::size_t length = 0;
    DecodeUtf8(text, bytes, point, length);
    // A stray byte counts as one character of length 1. With text 61 C3 A9, 2 characters and
    // maxBytes 2, the second sequence would end at byte 3, so 1 is returned.
    if (bytes + length > maxBytes) break;
    bytes += length;
  }
  return bytes;
}

}  // namespace platform
