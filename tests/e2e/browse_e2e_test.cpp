// Browsing and pictures in the real window: folders opened and left by right clicks, the
// thumbnail grid, and a picture opened from it. Every expected frame is drawn by the
// launcher's portable code over the same folder, so the window must match it pixel for pixel.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include "browse/folder_listing.h"
#include "browse/list_view.h"
#include "display/screen_planes.h"
#include "launcher_window.h"
#include "pictures/thumbnail_grid.h"
#include "state/launcher_state.h"
#include "xvfb_server.h"

namespace e2e {
namespace {

void Touch(const std::filesystem::path& path) {
  std::ofstream(path) << "x";
}

void SetCurrentFolder(const std::string& path) {
  std::snprintf(launcherState.currentFolder, sizeof launcherState.currentFolder, "%s",
                path.c_str());
  RelistFolder();
}

// The grid as T shows it after the list: the list's redraws have left their name cut length,
// which the grid's labels use.
void ShowGrid() {
  DrawListView();
  launcherState.listShown = 0;
  launcherState.pictureShown = 0;
  launcherState.thumbnailsPending = 1;
  launcherState.firstThumbnail = launcherState.selectedEntry;
}

// A 64 × 48 24-bit BMP: four coloured quarters, so that a wrong row order or a shift shows.
void WriteQuarteredBmp(const std::filesystem::path& path) {
  const int width = 64, height = 48;
  const int stride = width * 3;
  std::string bytes(54 + std::size_t(stride) * height, '\0');
  auto put32 = [&](std::size_t at, std::uint32_t value) {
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
  for (int y = 0; y < height; ++y) {  // bottom row first
    for (int x = 0; x < width; ++x) {
      const std::uint32_t colour = y < height / 2 ? (x < width / 2 ? 0xE02020u : 0x20E020u)
                                                  : (x < width / 2 ? 0x2020E0u : 0xE0E020u);
      char* pixel = bytes.data() + 54 + std::size_t(y) * stride + std::size_t(x) * 3;
      pixel[0] = static_cast<char>(colour & 0xFF);  // blue, green, red
      pixel[1] = static_cast<char>((colour >> 8) & 0xFF);
      pixel[2] = static_cast<char>(colour >> 16);
    }
  }
  std::ofstream(path, std::ios::binary) << bytes;
}

class BrowsingTest : public LauncherWindowTest {
 protected:
  // Puts the pointer on the first glyph cell of list row `slot` (no scroll, no offsets).
  void PointAtRow(int slot) {
    const int text = kHalfDesktop.height - 26 - 8 * slot;
    PointAtLogical(kHalfDesktop, 11, text - 4);
  }

  Image Expected(const std::function<void()>& arrange = {},
                 const std::function<void()>& inspect = {}) {
    return ExpectedFrame(folder_, pointerX_, pointerY_, arrange, inspect);
  }
};

TEST_F(BrowsingTest, TwoRightClicksOnAFolderRowOpenItAndDotDotLeavesIt) {
  std::filesystem::create_directory(folder_ / "album");
  Touch(folder_ / "album" / "one.txt");
  Touch(folder_ / "album" / "two.txt");
  Touch(folder_ / "readme.txt");
  PointAt(1801, 1001);
  Launch();
  WaitForFirstFrame();
  ASSERT_TRUE(WaitForFrame(kHalfDesktop, Expected()));

  const int album = SlotOf(folder_, "album");
  ASSERT_GT(album, 0);
  PointAtRow(album);
  RightClick();
  ASSERT_TRUE(WaitForFrame(kHalfDesktop, Expected([&] { launcherState.selectedEntry = album; })))
      << "the first click selects the row";
  RightClick();
  const std::string inside = folder_.string() + "/album/";
  ASSERT_TRUE(WaitForFrame(kHalfDesktop, Expected([&] { SetCurrentFolder(inside); })))
      << "the second click opens the folder";

  const int up = SlotOf(folder_ / "album", "..");
  ASSERT_GT(up, 0);
  PointAtRow(up);
  RightClick();
  ASSERT_TRUE(WaitForFrame(kHalfDesktop, Expected([&] {
                             SetCurrentFolder(inside);
                             launcherState.selectedEntry = up;
                           })));
  RightClick();
  EXPECT_TRUE(
      WaitForFrame(kHalfDesktop, Expected([&] { SetCurrentFolder(folder_.string() + "/"); })))
      << "\"..\" leads back";
  HeldKey escape(*driver_, XK_Escape);
  ExpectExitStatus(0);
}

TEST_F(BrowsingTest, TOpensTheGridAndAThumbnailOpensThePictureAtTheCursor) {
  WriteQuarteredBmp(folder_ / "quarters.bmp");
  Touch(folder_ / "notes.txt");
  PointAt(1801, 1001);
  Launch();
  WaitForFirstFrame();
  TapKey(XK_t);
  ASSERT_TRUE(WaitForFrame(kHalfDesktop, Expected(ShowGrid)));

  // Where the grid stamped the picture's id, found in the expected planes.
  const int slot = SlotOf(folder_, "quarters.bmp");
  int thumbnailX = -1, thumbnailY = -1;
  Expected(ShowGrid, [&] {
    for (int y = 0; y < screenPlanes.height && thumbnailX < 0; ++y) {
      for (int x = 0; x < screenPlanes.width; ++x) {
        if (screenPlanes.pickPlane[std::size_t(y) * screenPlanes.width + x] == 4000 + slot) {
          thumbnailX = x + 10;
          thumbnailY = y + 10;
          break;
        }
      }
    }
  });
  ASSERT_GE(thumbnailX, 0) << "no thumbnail for the picture";
  PointAtLogical(kHalfDesktop, thumbnailX, thumbnailY);
  RightClick();
  ASSERT_TRUE(WaitForFrame(kHalfDesktop, Expected([&] {
                             ShowGrid();
                             DrawThumbnailGrid();
                             OpenPicture(slot);
                           })))
      << "the picture at the cursor";

  RightClick();
  EXPECT_TRUE(WaitForFrame(kHalfDesktop, Expected(ShowGrid))) << "back to the grid";
}

// What the program maps of shared memory and of GL, read from its memory map.
struct Mappings {
  bool sharedSegment = false;  // a System V segment, the frames' way to the server
  bool glLibrary = false;
};

Mappings MappingsOf(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  Mappings found;
  std::string line;
  while (std::getline(maps, line)) {
    if (line.find("/SYSV") != std::string::npos) found.sharedSegment = true;
    if (line.find("/libGL") != std::string::npos) found.glLibrary = true;
  }
  return found;
}

// Servers that lack what a GL window or shared memory would need: a VNC server, a forwarded
// display, a minimal Xvfb.
struct ServerKind {
  const char* what;
  std::vector<std::string> withoutExtensions;
  bool sharedMemory;
};

class ServerKindTest : public BrowsingTest, public ::testing::WithParamInterface<ServerKind> {
 protected:
  void SetUp() override {
    const std::string log = (ArtifactFolder() / (TestName() + ".xvfb.log")).string();
    server_ = std::make_unique<XvfbServer>(log, GetParam().withoutExtensions);
    ASSERT_FALSE(server_->DisplayName().empty()) << "Xvfb did not start";
    sharedDisplay_ = std::exchange(serverDisplay, server_->DisplayName());
    BrowsingTest::SetUp();
  }
  void TearDown() override {
    BrowsingTest::TearDown();
    if (!sharedDisplay_.empty()) serverDisplay = sharedDisplay_;
    // The connections to the server go before the server does.
    program_.reset();
    driver_.reset();
    server_.reset();
  }

  std::unique_ptr<XvfbServer> server_;
  std::string sharedDisplay_;
};

TEST_P(ServerKindTest, ShowsTheSameFramesAndAnswersTTheGridAndEscape) {
  WriteQuarteredBmp(folder_ / "quarters.bmp");
  Touch(folder_ / "notes.txt");
  PointAt(1801, 1001);
  Launch();
  ASSERT_TRUE(WaitForWindow(1920, 1080));
  ASSERT_TRUE(WaitForFrame(kHalfDesktop, Expected())) << "the first frame";
  const Mappings mappings = MappingsOf(program_->Pid());
  EXPECT_FALSE(mappings.glLibrary) << "no GL library in the program";
  EXPECT_EQ(mappings.sharedSegment, GetParam().sharedMemory);

  TapKey(XK_t);
  ASSERT_TRUE(WaitForFrame(kHalfDesktop, Expected(ShowGrid))) << "the grid";
  HeldKey escape(*driver_, XK_Escape);
  ExpectExitStatus(0);
}

INSTANTIATE_TEST_SUITE_P(Servers, ServerKindTest,
                         ::testing::Values(ServerKind{"full", {}, true},
                                           ServerKind{"without GLX", {"GLX"}, true},
                                           ServerKind{"without shared memory", {"MIT-SHM"}, false},
                                           ServerKind{"with neither", {"GLX", "MIT-SHM"}, false}),
                         [](const ::testing::TestParamInfo<ServerKind>& kind) {
                           std::string name = kind.param.what;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

}  // namespace
}  // namespace e2e
