/*
 * Converts between the program's UTF-8 (WTF-8) text and Windows wide strings by copying units
 * through platform/wtf8.h; a null pointer gives an empty result.
 */
#include "platform/win32files/wide_text.h"

#include <string_view>

#include "platform/wtf8.h"

namespace platform::win32files {

// The unit-by-unit copies below rely on this width.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows' wide characters are UTF-16 units");

std::wstring WideFromUtf8(const char* text) {
  if (text == nullptr) return {};
  const std::u16string units = Utf16FromWtf8(text);
  return std::wstring(units.begin(), units.end());
}

std::string Utf8FromWide(const wchar_t* text) {
  if (text == nullptr) return {};
  const std::wstring_view wide(text);
  const std::u16string units(wide.begin(), wide.end());
  return Wtf8FromUtf16(units);
}

}  // namespace platform::win32files
