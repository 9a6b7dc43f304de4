// The thumbnail cache on disk with the real program: a second run shows the grid from the
// entries the first one wrote, a cache that cannot be made is said once and the program ends
// well, and --no-cache writes nothing.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "browse/list_view.h"
#include "launcher_window.h"
#include "state/launcher_state.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// The grid as T shows it after the list.
void ShowGrid() {
  DrawListView();
  launcherState.listShown = 0;
  launcherState.pictureShown = 0;
  launcherState.thumbnailsPending = 1;
  launcherState.firstThumbnail = launcherState.selectedEntry;
}

// A 32 × 24 24-bit BMP, left half one colour, right half another.
void WriteTwoColourBmp(const fs::path& path, std::uint32_t left, std::uint32_t right) {
  const int width = 32, height = 24, stride = width * 3;
  std::string bytes(54 + std::size_t(stride) * height, '\0');
  const auto put32 = [&](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
  };
  bytes[0] = 'B';
  bytes[1] = 'M';
  put32(2, static_cast<std::uint32_t>(bytes.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, width);
  put32(22, height);
  bytes[26] = 1;
  bytes[28] = 24;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t colour = x < width / 2 ? left : right;
      char* pixel = bytes.data() + 54 + std::size_t(y) * stride + std::size_t(x) * 3;
      pixel[0] = static_cast<char>(colour & 0xFF);
      pixel[1] = static_cast<char>((colour >> 8) & 0xFF);
      pixel[2] = static_cast<char>(colour >> 16);
    }
  }
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<fs::path> EntriesIn(const fs::path& folder) {
  std::vector<fs::path> entries;
  std::error_code ignored;
  for (const auto& item : fs::directory_iterator(folder, ignored)) {
    if (item.path().extension() == ".cell") entries.push_back(item.path());
  }
  return entries;
}

std::size_t CountOf(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    count += 1;
  }
  return count;
}

class CellCacheRunTest : public LauncherWindowTest {
 protected:
  void SetUp() override {
    LauncherWindowTest::SetUp();
    WriteTwoColourBmp(folder_ / "a.bmp", 0xE02020u, 0x2020E0u);
    WriteTwoColourBmp(folder_ / "b.bmp", 0x20E020u, 0xE0E020u);
  }

  // Starts the program, shows the grid, checks it pixel for pixel and ends with Escape.
  void RunShowingTheGrid() {
    PointAt(1801, 1001);
    Launch();
    WaitForFirstFrame();
    TapKey(XK_t);
    EXPECT_TRUE(WaitForFrame(kHalfDesktop, ExpectedFrame(folder_, pointerX_, pointerY_, ShowGrid)));
    HeldKey escape(*driver_, XK_Escape);
    ExpectExitStatus(0);
  }

  std::string Log() const {
    std::ifstream in(logPath_);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

TEST_F(CellCacheRunTest, ASecondRunShowsTheGridFromTheEntriesOfTheFirst) {
  const auto browsed = std::vector<fs::path>(fs::directory_iterator(folder_), {});
  RunShowingTheGrid();
  const fs::path cache = cacheHome_ / "tundralux";
  const std::vector<fs::path> entries = EntriesIn(cache);
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(fs::status(cache).permissions() & fs::perms::all, fs::perms::owner_all);
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(folder_), {}).size(), browsed.size())
      << "nothing written inside the browsed folder";

  // Marked used long ago: a run that reads an entry marks it used now.
  const auto longAgo = fs::file_time_type::clock::now() - std::chrono::hours(5);
  for (const fs::path& entry : entries) fs::last_write_time(entry, longAgo);
  RunShowingTheGrid();
  for (const fs::path& entry : entries) {
    EXPECT_GT(fs::last_write_time(entry), longAgo + std::chrono::hours(4))
        << entry << " was not read by the second run";
  }
  EXPECT_EQ(Log().find("cannot use"), std::string::npos) << Log();
}

TEST_F(CellCacheRunTest, ACacheThatCannotBeMadeIsSaidOnceAndTheProgramEndsWell) {
  std::ofstream(cacheHome_ / "tundralux") << "a file in the way";
  RunShowingTheGrid();
  EXPECT_EQ(CountOf(Log(), "tundralux: cannot use the thumbnail cache '"), 1u) << Log();
}

TEST_F(CellCacheRunTest, NoCacheWritesNothing) {
  command_ = {TUNDRALUX_BINARY, "--no-cache"};
  RunShowingTheGrid();
  EXPECT_FALSE(fs::exists(cacheHome_ / "tundralux"));
}

}  // namespace
}  // namespace e2e
