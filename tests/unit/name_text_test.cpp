// Names between the system's UTF-16 units and the program's UTF-8: every unit sequence comes
// back whole, lone surrogates included, so that a file listed can be opened again.
#include <gtest/gtest.h>

#include <string>

#include "platform/wtf8.h"

namespace {

TEST(Wtf8Test, EveryUnitSequenceComesBackWhole) {
  const struct {
    const char* what;
    std::u16string units;
    std::string bytes;
  } cases[] = {
      {"ASCII", u"photo.jpg", "photo.jpg"},
      {"CJK", u"\u5199\u771f.bmp", "\xE5\x86\x99\xE7\x9C\x9F.bmp"},
      {"a pair: one character of four bytes", u"\U0001F600", "\xF0\x9F\x98\x80"},
      {"a lone high surrogate", std::u16string{0xD800, u'.', u'b'}, "\xED\xA0\x80.b"},
      {"a lone low surrogate at the end", std::u16string{u'a', 0xDFFF}, "a\xED\xBF\xBF"},
      {"a pair the wrong way round", std::u16string{0xDC00, 0xD800}, "\xED\xB0\x80\xED\xA0\x80"},
      {"the largest unit", std::u16string{0xFFFF}, "\xEF\xBF\xBF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(platform::Wtf8FromUtf16(c.units), c.bytes);
    EXPECT_EQ(platform::Utf16FromWtf8(c.bytes), c.units);
  }
  // The longest Windows name, 255 units of CJK, is 765 bytes.
  const std::u16string longest(255, u'\u4E00');
  const std::string bytes = platform::Wtf8FromUtf16(longest);
  EXPECT_EQ(bytes.size(), 765u);
  EXPECT_EQ(platform::Utf16FromWtf8(bytes), longest);
}

TEST(Wtf8Test, BytesThatAreNoCharacterBecomeReplacements) {
  const struct {
    const char* what;
    std::string bytes;
    std::u16string units;
  } cases[] = {
      {"a stray continuation byte", "a\x80z", u"a\uFFFDz"},
      {"a sequence cut short at the end", "a\xE5\x86", u"a\uFFFD\uFFFD"},
      {"an overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(platform::Utf16FromWtf8(c.bytes), c.units);
  }
}

}  // namespace
