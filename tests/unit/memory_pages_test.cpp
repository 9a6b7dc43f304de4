#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/platform.h"

namespace {

// Pages made ready for writing keep what they hold, whatever part of a block is named: the
// picture buffer is prepared while it still holds the picture on screen.
TEST(PreparePagesForWritingTest, KeepsEveryByteOfTheBlock) {
  constexpr std::size_t kBlock = std::size_t{9} << 20;  // spans several large pages
  std::vector<std::uint8_t> block(kBlock);
  for (std::size_t i = 0; i < kBlock; ++i) block[i] = static_cast<std::uint8_t>(i * 7 + i / 4096);
  const std::vector<std::uint8_t> before = block;
  const struct {
    std::size_t from, bytes;
    const char* what;
  } cases[] = {
      {0, kBlock, "the whole block"},
      {3, kBlock - 5, "ragged ends inside pages"},
      {4096 * 3 + 1, 4096, "less than a whole page"},
      {100, 0, "nothing"},
  };
  for (const auto& c : cases) {
    platform::PreparePagesForWriting(block.data() + c.from, c.bytes);
    EXPECT_EQ(block, before) << c.what;
  }
  platform::PreparePagesForWriting(nullptr, kBlock);
  // And the pages take writes as before.
  block[kBlock / 2] ^= 0xff;
  EXPECT_NE(block, before);
}

}  // namespace
