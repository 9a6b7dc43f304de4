// The order a folder is listed in: NTFS's, as Windows users see it.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/name_order.h"

namespace {

// Names in the order they list, each with why it stands where it does.
const struct {
  const char* name;
  const char* why;
} kListed[] = {
    {".", "the dots come first"},
    {"..", ""},
    {"!readme", "punctuation before digits, by its code"},
    {"#1", ""},
    {"(copy)", ""},
    {"-dash", ""},
    {"0.jpg", ""},
    {"10.jpg", "digits compare one by one: 10 before 9"},
    {"9.jpg", ""},
    {"a", "a name before any longer name it starts"},
    {"A.jpg", "equal but for case: by the bytes, capital first"},
    {"a.jpg", ""},
    {"IMG_10.jpg", "no natural order"},
    {"IMG_9.jpg", ""},
    {"Zebra", "case is ignored: E before Z"},
    {"zz", ""},
    {"[x]", "'[' lies after the uppercase letters"},
    {"_under", ""},
    {"~tilde", ""},
    {"\xC3\x85ngstr\xC3\xB6m", "Å and É after Z and ~, by their code"},
    {"\xC3\x89"
     "dith",
     "É"},
    {"\xC3\xA9lan", "é is É"},
    {"\xC3\x9F", "ß has no one-character uppercase and stays"},
    {"\xCE\xA9mega", "Ω"},
    {"\xD0\xBC\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0", "москва is МОСКВА"},
    {"\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0.txt", "Москва.txt"},
    {"\xE6\x97\xA5\xE6\x9C\xAC", "日本"},
    {"\xF0\x9F\x98\x80", "beyond the BMP: its surrogates, 0xD83D"},
    {"\xFF", "a stray byte is 0xDC00 + byte"},
};

std::vector<std::string> ListedNames() {
  std::vector<std::string> names;
  for (const auto& listed : kListed) names.emplace_back(listed.name);
  return names;
}

TEST(NameOrderTest, EachNameListsBeforeTheNext) {
  for (std::size_t i = 0; i + 1 < std::size(kListed); ++i) {
    SCOPED_TRACE(std::string(kListed[i].name) + " before " + kListed[i + 1].name + ": " +
                 kListed[i + 1].why);
    EXPECT_TRUE(platform::ListsBefore(kListed[i].name, kListed[i + 1].name));
    EXPECT_FALSE(platform::ListsBefore(kListed[i + 1].name, kListed[i].name));
  }
  EXPECT_FALSE(platform::ListsBefore("same", "same"));
}

TEST(NameOrderTest, KeysAreUppercaseUnits) {
  const struct {
    const char* name;
    std::u16string key;
  } cases[] = {
      {"abc", u"ABC"},
      {"\xC3\xA9\xC3\x9F\xC3\xBF", u"\u00C9\u00DF\u0178"},  // é ß ÿ: É, ß stays, Ÿ
      {"\xC4\xB1i", u"II"},                                 // dotless ı, like i, is I
      {"\xCF\x82\xD1\x91", u"\u03A3\u0401"},                // final ς is Σ, ё is Ё
      {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
      {"a\xE9z", u"A\xDCE9Z"},        // a Latin-1 é is a stray byte
      {"\xE6\x97", u"\xDCE6\xDC97"},  // a sequence cut short: two stray bytes
  };
  std::u16string key;
  for (const auto& c : cases) {
    platform::NameOrderKey(c.name, key);
    EXPECT_EQ(key, c.key) << c.name;
  }
}

// The keeper of the first names gives the same names as sorting everything and cutting, for
// any order they are offered in and any limit.
TEST(NameOrderTest, FirstNamesAreTheSortedPrefix) {
  const std::vector<std::string> sorted = ListedNames();
  std::mt19937 random(7);
  for (const std::size_t limit :
       {std::size_t{0}, std::size_t{1}, std::size_t{5}, sorted.size(), sorted.size() + 10}) {
    std::vector<std::string> offered = sorted;
    std::shuffle(offered.begin(), offered.end(), random);
    platform::FirstNamesInOrder first(limit);
    for (std::size_t i = 0; i < offered.size(); ++i) first.Offer(offered[i], static_cast<int>(i));
    const std::vector<platform::FirstNamesInOrder::Kept> kept = first.Take();
    ASSERT_EQ(kept.size(), std::min(limit, sorted.size())) << "limit " << limit;
    for (std::size_t i = 0; i < kept.size(); ++i) {
      EXPECT_EQ(kept[i].name, sorted[i]) << "limit " << limit;
      EXPECT_EQ(offered[static_cast<std::size_t>(kept[i].tag)], kept[i].name);  // tags follow
    }
  }
}

}  // namespace
