// Opening a picture at once: the decode started under a resting pointer and taken by the
// click, the cell's samples shown enlarged while the click's decode runs, and the last
// picture shown opened again without a decode. Whatever the way, the click leaves the buffer,
// the record, the flags and the pause as its own decode would.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "browse/entry_table.h"
#include "browse/folder_navigation.h"
#include "display/answered_task.h"
#include "display/element_ids.h"
#include "display/screen_planes.h"
#include "display/window_answer.h"
#include "grid_window_fixture.h"
#include "launcher/main_loop.h"
#include "launcher/startup.h"
#include "launcher_fixture.h"
#include "picture_files.h"
#include "pictures/answered_decode.h"
#include "pictures/decode_ahead.h"
#include "pictures/decode_budget.h"
#include "pictures/picture_view.h"
#include "pictures/texture_loader.h"
#include "pictures/thumbnail_cells.h"
#include "pictures/thumbnail_grid.h"
#include "platform/platform.h"

namespace {

constexpr Rgb kRed{200, 0, 0};
constexpr Rgb kBlue{0, 0, 200};

// Left half red, right half blue, with a grey stripe every ninth row: a cell reduces it.
TestPicture Halves(int width, int height) {
  return MakePicture(width, height, [width](int x, int y) {
    if (y % 9 == 4) return Rgb{90, 90, 90};
    return x < width / 2 ? kRed : kBlue;
  });
}

// What a click leaves: the picture buffer's pixels of the picture, the record and the flags.
struct ClickOutcome {
  std::vector<std::uint8_t> pixels;
  std::uint32_t width, height;
  std::int32_t kind, format;
  std::uint32_t bitsPerPixel;
  int decodeCount, pictureLoaded, pictureShown, shownEntry, panGain, overlayShown;
  std::vector<int> pauses;

  static ClickOutcome Now() {
    const PictureInfo& picture = launcherState.currentPicture;
    const std::size_t bytes = std::size_t{picture.width} * picture.height * 4;
    return {{textureLoader.pixels, textureLoader.pixels + bytes},
            picture.width,
            picture.height,
            picture.kind,
            picture.format,
            picture.bitsPerPixel,
            textureLoader.decodeCount,
            launcherState.pictureLoaded,
            launcherState.pictureShown,
            launcherState.shownEntry,
            textureLoader.panGain,
            textureLoader.overlayShown,
            scripted::Pauses()};
  }
  bool operator==(const ClickOutcome&) const = default;
};

class DecodeAheadTest : public GridWindowTest {
 protected:
  void SetUp() override {
    GridWindowTest::SetUp();
    textureLoader.zoomStep = 2.0f;
  }

  void Browse(std::initializer_list<std::pair<std::string, TestPicture>> pictures) {
    for (const auto& [file, picture] : pictures) WriteBmp(folder_ / file, picture, 24, false);
    BrowseFolder(folder_);
    ListLikeTheLauncher();
  }

  // The grid drawn afresh, then the records as a test starts from: nothing decoded before.
  static void ShowGrid() {
    DrawFirstPage();
    textureLoader.decodeCount = 0;
    scripted::ClearPauses();
  }

  // Passes of the pointer resting where it is, until until() or two seconds.
  template <typename Until>
  static void Rest(Until until) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!until() && std::chrono::steady_clock::now() < end) {
      DecodeAheadUnderPointer();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  // Counts the reads of files ending in name from now on; each is let go at once.
  static int* CountReads(const std::string& name) {
    static int reads;
    reads = 0;
    scripted::HoldFileReads(name);
    scripted::OnMessagePoll([] {
      if (scripted::HeldReaders() == 0) return;
      ++reads;
      scripted::ReleaseFileReads();
    });
    return &reads;
  }
};

// A click after a rest leaves exactly what a click without one leaves, without reading the
// file again: for a BMP and for a progressive JPEG.
TEST_F(DecodeAheadTest, AClickTakesTheDecodeAheadByteForByte) {
  Browse({{"halves.bmp", Halves(300, 200)}});
  WriteJpeg(folder_ / "photo.jpg", Halves(320, 240), JpegKind::progressive);
  ListLikeTheLauncher();
  for (const std::string name : {"halves.bmp", "photo.jpg"}) {
    const int k = EntryNumber(name);
    ShowGrid();
    textureLoader.ForgetDecodedFiles();
    OpenPicture(k);
    const ClickOutcome plain = ClickOutcome::Now();
    ASSERT_EQ(plain.pictureShown, 1) << name;

    ShowGrid();
    textureLoader.ForgetDecodedFiles();
    ASSERT_TRUE(PointAtCell(k)) << name;
    Rest(DecodeAheadEnded);
    ASSERT_TRUE(DecodeAheadEnded()) << name;
    // The decoded picture held beside the buffer counts in the decode budget.
    EXPECT_GE(ProgramDecodeBudget().Held(), std::uint64_t{plain.width} * plain.height * 4) << name;
    const int* reads = CountReads(name);
    OpenPicture(k);
    EXPECT_EQ(*reads, 0) << name;
    EXPECT_TRUE(ClickOutcome::Now() == plain) << name;
    EXPECT_EQ(scripted::Pauses(), std::vector<int>{350}) << name;
    EXPECT_FALSE(DecodeAheadEnded()) << name;  // taken, not held beside the buffer
    // Given back once the copy is made, off the main thread.
    for (int i = 0; i < 200 && ProgramDecodeBudget().Held() > 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(ProgramDecodeBudget().Held(), 0u) << name;
    scripted::OnMessagePoll(nullptr);
  }
}

// Leaving a cell drops its decode ahead; a click on another cell than the one decoded ahead
// opens that other picture, as its own decode would.
TEST_F(DecodeAheadTest, LeavingACellDropsItsDecodeAndAnotherCellOpensItsOwnPicture) {
  Browse({{"a.bmp", Halves(120, 80)}, {"b.bmp", Halves(60, 90)}});
  const int a = EntryNumber("a.bmp");
  const int b = EntryNumber("b.bmp");
  ShowGrid();
  OpenPicture(b);
  const ClickOutcome plainB = ClickOutcome::Now();

  ShowGrid();
  textureLoader.ForgetDecodedFiles();
  scripted::HoldFileReads("a.bmp");
  ASSERT_TRUE(PointAtCell(a));
  Rest([] { return scripted::HeldReaders() == 1; });
  ASSERT_EQ(scripted::HeldReaders(), 1);
  PointAt(2, 2);  // off every cell
  DecodeAheadUnderPointer();
  EXPECT_EQ(TasksLeftBehind(), 1);  // cancelled, ending on its own once its read returns
  scripted::ReleaseFileReads();
  for (int i = 0; i < 500 && TasksLeftBehind() > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(TasksLeftBehind(), 0);

  ASSERT_TRUE(PointAtCell(a));
  Rest(DecodeAheadEnded);
  ASSERT_TRUE(DecodeAheadEnded());
  OpenPicture(b);
  EXPECT_TRUE(ClickOutcome::Now() == plainB);
  EXPECT_FALSE(DecodeAheadEnded());
}

// Threads and open files of the process, where the system tells (none elsewhere).
struct ProcessCounts {
  int threads = -1;
  int files = -1;
  static ProcessCounts Now() {
    ProcessCounts counts;
#ifdef __linux__
    const auto entries = [](const char* folder) {
      int n = 0;
      for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
      return n;
    };
    counts.threads = entries("/proc/self/task");
    counts.files = entries("/proc/self/fd");
#endif
    return counts;
  }
};

// Storage whose reads hang once the page is shown: resting on cell after cell starts one
// decode ahead, which hangs; leaving it tells it to stop and counts it, and no other starts
// while it has not stopped, so threads and open files stay bounded. Escape still ends the
// program, leaving the stuck decode to the end of the process.
TEST_F(DecodeAheadTest, RestingOnCellAfterCellOfAHungShareLeavesOneDecodeBehind) {
  Browse({{"a.bmp", Halves(60, 40)},
          {"b.bmp", Halves(61, 40)},
          {"c.bmp", Halves(62, 40)},
          {"d.bmp", Halves(63, 40)},
          {"e.bmp", Halves(64, 40)}});
  ShowGrid();
  textureLoader.ForgetDecodedFiles();
  const ProcessCounts before = ProcessCounts::Now();
  scripted::HoldFileReads(".bmp");
  for (int round = 0; round < 2; ++round) {
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp", "e.bmp"}) {
      ASSERT_TRUE(PointAtCell(EntryNumber(name))) << name;
      const auto until = std::chrono::steady_clock::now() + kRestBeforeDecode * 2;
      Rest([&] { return std::chrono::steady_clock::now() >= until; });
    }
  }
  EXPECT_EQ(scripted::HeldReaders(), 1) << "one decode ahead, stuck in its read";
  EXPECT_EQ(TasksLeftBehind(), 1);
  const ProcessCounts after = ProcessCounts::Now();
  // The stuck decode, and the thread that gives decode memory back.
  EXPECT_LE(after.threads, before.threads + 2);
  EXPECT_LE(after.files, before.files + 1);

  scripted::HoldKeys({platform::kKeyEscape});
  RunPass();
  scripted::ReleaseAllKeys();
  EXPECT_EQ(launcherState.quitRequested, 1);
  EXPECT_FALSE(RunExitSteps()) << "the stuck decode is left to the end of the process";
}

// The last picture shown opens again without a read while its file is unchanged; a changed
// file is decoded afresh.
TEST_F(DecodeAheadTest, TheLastPictureShownOpensAgainWithoutADecodeUntilItsFileChanges) {
  Browse({{"a.bmp", Halves(40, 30)}, {"b.bmp", Halves(30, 40)}});
  const int a = EntryNumber("a.bmp");
  ShowGrid();
  OpenPicture(a);
  ASSERT_EQ(launcherState.pictureShown, 1);
  const ClickOutcome first = ClickOutcome::Now();
  ShowGrid();  // the page's last picture is b: the record describes b
  const int* reads = CountReads("a.bmp");
  OpenPicture(a);
  EXPECT_EQ(*reads, 0);
  EXPECT_TRUE(ClickOutcome::Now() == first);

  WriteBmp(folder_ / "a.bmp", MakePicture(41, 30, [](int, int) { return kBlue; }), 24, false);
  ShowGrid();
  reads = CountReads("a.bmp");
  OpenPicture(a);
  EXPECT_GE(*reads, 1);
  EXPECT_EQ(launcherState.currentPicture.width, 41u);
  EXPECT_EQ(textureLoader.pixels[2], kBlue.b);
}

// Colour of logical pixel (x, y) of a presented frame as 0xRRGGBB.
unsigned FramePixel(const scripted::Frame& frame, int x, int y) {
  const std::size_t at = (std::size_t(y) * frame.width + x) * 4;
  return unsigned(frame.rgba[at]) << 16 | unsigned(frame.rgba[at + 1]) << 8 | frame.rgba[at + 2];
}

// A click whose decode is not done shows the cell's samples where the picture will stand, in
// the same frame size and place; the exact picture follows once the decode is done. A decode
// that fails then puts the grid back.
TEST_F(DecodeAheadTest, AClickShowsTheCellEnlargedUntilThePictureIsDecoded) {
  Browse({{"halves.bmp", Halves(200, 100)}});
  const int k = EntryNumber("halves.bmp");
  ShowGrid();
  PointAt(480, 270);  // gain 3: the picture centred, 200 × 100 from (380, 220) at step 2
  scripted::HoldFileReads("halves.bmp");
  scripted::Frame provisional;
  scripted::OnMessagePoll([&] {
    if (scripted::HeldReaders() == 0) return;
    provisional = scripted::LastFrame();
    scripted::ReleaseFileReads();
  });
  OpenPicture(k);
  scripted::OnMessagePoll(nullptr);
  ASSERT_EQ(launcherState.pictureShown, 1);
  ASSERT_EQ(provisional.width, 960);
  RunPass();
  const scripted::Frame exact = scripted::LastFrame();
  int differing = 0;
  for (int y = 220; y < 320; ++y) {
    for (int x = 380; x < 580; ++x)
      differing += FramePixel(provisional, x, y) != FramePixel(exact, x, y);
  }
  // Only the rows and columns the cell did not sample may differ: its grey stripes.
  EXPECT_LT(differing, 200 * 100 / 4);
  for (const auto& [x, y] : {std::pair{381, 221}, {578, 318}, {379, 270}, {480, 219}}) {
    EXPECT_EQ(FramePixel(provisional, x, y), FramePixel(exact, x, y)) << x << "," << y;
  }
  EXPECT_EQ(FramePixel(provisional, 390, 262), 0xC80000u);
  EXPECT_EQ(FramePixel(provisional, 570, 262), 0x0000C8u);

  // The file breaks after its cell was made: the stand-in goes, the grid stays.
  ShowGrid();
  RestoreScreen();
  const Planes grid = PlanesNow();
  WriteBytes(folder_ / "halves.bmp", {'B', 'M', 0, 0});
  scripted::HoldFileReads("halves.bmp");
  bool standInShown = false;
  scripted::OnMessagePoll([&] {
    if (scripted::HeldReaders() == 0) return;
    standInShown = FramePixel(scripted::LastFrame(), 390, 262) == 0xC80000u;
    scripted::ReleaseFileReads();
  });
  OpenPicture(k);
  EXPECT_TRUE(standInShown);
  EXPECT_EQ(launcherState.pictureShown, 0);
  RestoreScreen();
  // The saved grid is back, and the page's ids stay (the overlay stamps its buttons as on
  // every pass).
  const Planes after = PlanesNow();
  EXPECT_TRUE(after.pixels == grid.pixels);
  int idsLost = 0;
  for (std::size_t i = 0; i < grid.ids.size(); ++i)
    idsLost += grid.ids[i] != 0 && after.ids[i] != grid.ids[i];
  EXPECT_EQ(idsLost, 0);
}

}  // namespace
