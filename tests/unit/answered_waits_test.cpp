// Waiting for pictures without freezing: a page fills in while a file is held, the window is
// answered during every wait, Escape ends a wait; and what the picture buffer holds when the
// viewer reads it.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "browse/entry_table.h"
#include "browse/folder_listing.h"
#include "browse/list_view.h"
#include "display/answered_task.h"
#include "display/screen_planes.h"
#include "display/window_answer.h"
#include "grid_window_fixture.h"
#include "launcher/main_loop.h"
#include "launcher_fixture.h"
#include "picture_files.h"
#include "pictures/answered_decode.h"
#include "pictures/picture_view.h"
#include "pictures/texture_loader.h"
#include "pictures/thumbnail_cells.h"
#include "pictures/thumbnail_grid.h"
#include "platform/platform.h"

namespace {

constexpr Rgb kRed{200, 0, 0};
constexpr Rgb kGreen{0, 200, 0};
constexpr Rgb kBlue{0, 0, 200};

TestPicture Plain(int width, int height, Rgb colour) {
  return MakePicture(width, height, [colour](int, int) { return colour; });
}

// What a page leaves behind, to compare one run with another.
struct PageOutcome {
  std::vector<std::uint8_t> drawPlane;
  std::vector<ElementId> pickPlane;
  PictureInfo picture;
  int decodeCount, pictureLoaded, panGain, overlayShown, selectedEntry, nameCut, loaderWidth;

  static PageOutcome Now() {
    const std::size_t pixels = std::size_t(screenPlanes.width) * screenPlanes.height;
    PageOutcome outcome{{screenPlanes.drawPlane.get(), screenPlanes.drawPlane.get() + pixels * 4},
                        {screenPlanes.pickPlane.get(), screenPlanes.pickPlane.get() + pixels},
                        launcherState.currentPicture,
                        textureLoader.decodeCount,
                        launcherState.pictureLoaded,
                        textureLoader.panGain,
                        textureLoader.overlayShown,
                        launcherState.selectedEntry,
                        nameCutLength,
                        textureLoader.width};
    return outcome;
  }
  bool operator==(const PageOutcome& other) const {
    return drawPlane == other.drawPlane && pickPlane == other.pickPlane &&
           picture.kind == other.picture.kind && picture.width == other.picture.width &&
           picture.height == other.picture.height && picture.format == other.picture.format &&
           decodeCount == other.decodeCount && pictureLoaded == other.pictureLoaded &&
           panGain == other.panGain && overlayShown == other.overlayShown &&
           selectedEntry == other.selectedEntry && nameCut == other.nameCut &&
           loaderWidth == other.loaderWidth;
  }
};

bool FrameShows(const scripted::Frame& frame, Rgb colour) {
  for (std::size_t i = 0; i + 3 < frame.rgba.size(); i += 4) {
    if (frame.rgba[i] == colour.r && frame.rgba[i + 1] == colour.g &&
        frame.rgba[i + 2] == colour.b) {
      return true;
    }
  }
  return false;
}

std::vector<std::string> ListedNames() {
  std::vector<std::string> names;
  for (int k = 1; k <= entryTable.count; ++k) names.emplace_back(entryTable.names[k]);
  return names;
}

std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  platform::ListFolderEntries(folder.string().c_str(), [&](const platform::FolderEntry& entry) {
    names.emplace_back(entry.name);
    return true;
  });
  return names;
}

class AnsweredWaitTest : public GridWindowTest {
 protected:
  // Browses folder_/name, a new folder holding these pictures as 24-bit BMPs.
  void BrowsePictures(const std::string& name,
                      std::initializer_list<std::pair<std::string, TestPicture>> pictures) {
    std::filesystem::create_directory(folder_ / name);
    for (const auto& [file, picture] : pictures)
      WriteBmp(folder_ / name / file, picture, 24, false);
    BrowseFolder(folder_ / name);
    ListLikeTheLauncher();
  }

  static void RedrawGrid() { DrawFirstPage(); }

  // Back to before the page was drawn, for drawing it again: no cell cached, nothing decoded,
  // the loader's flags and picture record as they were (the prefetch after the page let end).
  static void ForgetThePage() {
    ThumbnailWorkers().WaitUntilIdle();
    ThumbnailWorkers().ClearCache();
    textureLoader.decodeCount = 0;
    textureLoader.panGain = textureLoader.overlayShown = 0;
    launcherState.currentPicture = {};
  }
};

TEST_F(AnsweredWaitTest, APageFillsInAroundAHeldFileAndEndsAsIfNothingWaited) {
  BrowsePictures("photos", {{"a.bmp", Plain(40, 30, kRed)},
                            {"b.bmp", Plain(30, 40, kGreen)},
                            {"c.bmp", Plain(50, 20, kBlue)}});
  RedrawGrid();
  const PageOutcome unheld = PageOutcome::Now();
  ASSERT_EQ(launcherState.pictureLoaded, 1);

  ForgetThePage();
  scripted::HoldFileReads("c.bmp");
  int answers = 0;
  bool othersShownWhileHeld = false;
  scripted::OnMessagePoll([&] {
    ++answers;
    const scripted::Frame& frame = scripted::LastFrame();
    if (scripted::HeldReaders() == 1 && FrameShows(frame, kRed) && FrameShows(frame, kGreen)) {
      othersShownWhileHeld = !FrameShows(frame, kBlue);
      scripted::ReleaseFileReads();
    }
  });
  RedrawGrid();
  EXPECT_TRUE(othersShownWhileHeld);
  EXPECT_GE(answers, 1);
  EXPECT_EQ(launcherState.quitRequested, 0);
  EXPECT_TRUE(PageOutcome::Now() == unheld);
}

TEST_F(AnsweredWaitTest, EscapeEndsAPageWaitingForAHeldFile) {
  BrowsePictures("photos", {{"a.bmp", Plain(40, 30, kRed)}, {"held.bmp", Plain(8, 8, kBlue)}});
  scripted::HoldFileReads("held.bmp");
  scripted::OnMessagePoll([] {
    if (scripted::HeldReaders() == 1) scripted::HoldKeys({platform::kKeyEscape});
  });
  RedrawGrid();
  EXPECT_EQ(launcherState.quitRequested, 1);
  // The worker still in its read is not waited for.
  EXPECT_FALSE(StopThumbnailWork(kStopPatience));
  scripted::ReleaseFileReads();
  StopThumbnailWork();
}

TEST_F(AnsweredWaitTest, TheViewersDecodeAnswersTheWindowAndEndsOnEscapeOrClose) {
  BrowsePictures("photos", {{"held.bmp", Plain(8, 8, kBlue)}});
  const int held = EntryNumber("held.bmp");
  struct Case {
    const char* what;
    platform::WindowMessage ending;  // closeRequested, or nothing and Escape instead
  } cases[] = {{"Escape", {}}, {"close box", {true, -1, false}}};
  for (const Case& c : cases) {
    launcherState.quitRequested = 0;
    scripted::ClearPauses();
    scripted::ReleaseAllKeys();
    scripted::HoldFileReads("held.bmp");
    PresentScreen();
    const int framesBefore = scripted::FrameCount();
    int polls = 0;
    scripted::OnMessagePoll([&] {
      if (scripted::HeldReaders() != 1) return;
      ++polls;
      // The window lost its contents: the last frame goes out again.
      if (polls == 1) scripted::QueueWindowMessage({false, -1, true});
      if (polls == 3) {
        if (c.ending.closeRequested) {
          scripted::QueueWindowMessage(c.ending);
        } else {
          scripted::HoldKeys({platform::kKeyEscape});
        }
      }
    });
    OpenPicture(held);
    scripted::OnMessagePoll(nullptr);
    EXPECT_EQ(launcherState.quitRequested, 1) << c.what;
    EXPECT_EQ(launcherState.pictureShown, 0) << c.what;
    EXPECT_EQ(scripted::FrameCount(), framesBefore + 1) << c.what;
    // Nothing is held back once the program is ending.
    EXPECT_TRUE(scripted::Pauses().empty()) << c.what;
    EXPECT_EQ(TasksLeftBehind(), 1) << c.what;
    scripted::ReleaseFileReads();
    for (int i = 0; i < 500 && TasksLeftBehind() > 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(TasksLeftBehind(), 0) << c.what;
  }
}

// A listing held in the file system (a share that does not answer) keeps the window answered:
// the last frame goes out again when the window lost it, and Escape or the close box end the
// wait with the table as it was. Let go, the whole new listing is installed.
TEST_F(AnsweredWaitTest, AHeldListingAnswersTheWindowAndIsInstalledWholeOrNotAtAll) {
  BrowsePictures("share", {{"old.bmp", Plain(4, 4, kRed)}});
  const std::vector<std::string> before = ListedNames();
  for (int i = 0; i < 40; ++i) WriteBytes(folder_ / "share" / ("new" + std::to_string(i)), {});
  const std::vector<std::string> after = NamesIn(folder_ / "share");
  struct Case {
    const char* what;
    bool release;
    platform::WindowMessage ending;  // closeRequested, or nothing and Escape instead
  } cases[] = {
      {"let go", true, {}}, {"Escape", false, {}}, {"close box", false, {true, -1, false}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    launcherState.quitRequested = 0;
    scripted::ReleaseAllKeys();
    scripted::HoldMetadataCalls("share");
    PresentScreen();
    const int framesBefore = scripted::FrameCount();
    int polls = 0;
    scripted::OnMessagePoll([&] {
      if (scripted::HeldMetadataCalls() != 1) return;
      ++polls;
      if (polls == 1) scripted::QueueWindowMessage({false, -1, true});
      if (polls != 3) return;
      if (c.release) {
        scripted::ReleaseMetadataCalls();
      } else if (c.ending.closeRequested) {
        scripted::QueueWindowMessage(c.ending);
      } else {
        scripted::HoldKeys({platform::kKeyEscape});
      }
    });
    RelistFolder();
    scripted::OnMessagePoll(nullptr);
    EXPECT_GE(polls, 3);
    EXPECT_EQ(scripted::FrameCount(), framesBefore + 1);
    EXPECT_EQ(launcherState.quitRequested, c.release ? 0 : 1);
    EXPECT_EQ(ListedNames(), c.release ? after : before);
    EXPECT_EQ(TasksLeftBehind(), c.release ? 0 : 1);
    scripted::ReleaseMetadataCalls();
    for (int i = 0; i < 500 && TasksLeftBehind() > 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Back to the old listing for the next case.
    if (c.release) {
      for (int i = 0; i < 40; ++i) {
        std::filesystem::remove(folder_ / "share" / ("new" + std::to_string(i)));
      }
      RelistFolder();
      ASSERT_EQ(ListedNames(), before);
      for (int i = 0; i < 40; ++i) WriteBytes(folder_ / "share" / ("new" + std::to_string(i)), {});
    }
  }
}

// A page whose files are slow to look up (their identities are the cache's keys) shows its
// frames and names without waiting for them, and ends as if nothing had waited.
TEST_F(AnsweredWaitTest, APageShowsItsFramesWhileItsFilesAreLookedUp) {
  BrowsePictures("photos", {{"a.bmp", Plain(40, 30, kRed)}, {"c.bmp", Plain(50, 20, kBlue)}});
  RedrawGrid();
  const PageOutcome unheld = PageOutcome::Now();
  ForgetThePage();
  scripted::HoldMetadataCalls("c.bmp");
  bool framesShownWhileHeld = false;
  const int framesBefore = scripted::FrameCount();
  scripted::OnMessagePoll([&] {
    const scripted::Frame& frame = scripted::LastFrame();
    if (scripted::HeldMetadataCalls() == 1 && scripted::FrameCount() > framesBefore &&
        FrameShows(frame, {255, 255, 255})) {
      framesShownWhileHeld = !FrameShows(frame, kRed) && !FrameShows(frame, kBlue);
      scripted::ReleaseMetadataCalls();
    }
  });
  RedrawGrid();
  EXPECT_TRUE(framesShownWhileHeld);
  EXPECT_TRUE(PageOutcome::Now() == unheld);
}

// The page's files are looked up on the same share as the grid's listing, which may answer
// one call at a time: every lookup made while the drawing waits for the listing would stand in
// front of the listing's calls. So none is begun until the listing is in (a page asked for
// meanwhile waits), and the frames and names are shown then, while the share still keeps the
// lookups waiting.
TEST_F(AnsweredWaitTest, ThePagesLookupsWaitForTheGridsListingAndItsFramesWaitForNeither) {
  BrowsePictures("photos", {{"a.bmp", Plain(40, 30, kRed)},
                            {"b.bmp", Plain(30, 40, kBlue)},
                            {"c.bmp", Plain(50, 20, kGreen)}});
  RedrawGrid();
  const PageOutcome unheld = PageOutcome::Now();
  ForgetThePage();

  scripted::HoldMetadataCalls("photos");  // the listing of the folder, not its files
  bool asked = false;
  int pollsSinceAsked = 0;
  std::size_t lookedUpWhileListing = 0;
  bool listingLetGo = false;
  bool framesShownWhileLookupsHeld = false;
  const int framesBefore = scripted::FrameCount();
  scripted::OnMessagePoll([&] {
    if (!asked) {
      if (scripted::HeldMetadataCalls() != 1) return;
      scripted::ClearMetadataCalls();
      AskForPageOfCellsEarly(1, entryTable.count);
      asked = true;
    } else if (!listingLetGo) {
      // Some answers of the window later, any worker free to would have looked every file up.
      if (++pollsSinceAsked < 10) return;
      lookedUpWhileListing = scripted::MetadataCalls(platform::MetadataCall::fileIdentity).size();
      scripted::ReleaseMetadataCalls();
      scripted::HoldMetadataCalls(".bmp");
      listingLetGo = true;
    } else if (scripted::HeldMetadataCalls() > 0 && scripted::FrameCount() > framesBefore &&
               FrameShows(scripted::LastFrame(), {255, 255, 255})) {
      const scripted::Frame& frame = scripted::LastFrame();
      framesShownWhileLookupsHeld =
          !FrameShows(frame, kRed) && !FrameShows(frame, kBlue) && !FrameShows(frame, kGreen);
      scripted::ReleaseMetadataCalls();
    }
  });
  RedrawGrid();
  EXPECT_TRUE(listingLetGo);
  EXPECT_EQ(lookedUpWhileListing, 0u);
  EXPECT_TRUE(framesShownWhileLookupsHeld);
  EXPECT_TRUE(PageOutcome::Now() == unheld);
}

// The viewer shows the picture the record describes, from the file of the last accepted
// decode, whichever way it was decoded: a page drawn after a picture was opened leaves the
// record on the page's last decoded picture, and a picture that fails changes nothing.
TEST_F(AnsweredWaitTest, TheViewerDrawsThePictureTheRecordDescribes) {
  BrowsePictures("opened", {{"red.bmp", Plain(6, 4, kRed)}});
  OpenPicture(EntryNumber("red.bmp"));
  ASSERT_EQ(launcherState.pictureShown, 1);
  EXPECT_EQ(textureLoader.decodeCount, 1);

  BrowsePictures("page", {{"blue.bmp", Plain(10, 3, kBlue)}});
  RedrawGrid();
  BrowsePictures("broken", {});
  WriteBytes(folder_ / "broken" / "broken.bmp", {'B', 'M', 0, 0});
  ListLikeTheLauncher();
  RedrawGrid();
  EXPECT_EQ(launcherState.currentPicture.width, 10u);
  EXPECT_EQ(launcherState.currentPicture.height, 3u);
  EXPECT_EQ(textureLoader.decodeCount, 2);

  // Step 1, gain 0, cursor at (100, 100): the picture covers x 90..109 and y 97..102.
  textureLoader.zoomStep = 1.0f;
  textureLoader.panGain = 0;
  PointAt(100, 100);
  launcherState.pictureShown = 1;
  DrawPictureView();
  EXPECT_EQ(PixelAt(90, 97), 0x0000C8u);
  EXPECT_EQ(PixelAt(109, 102), 0x0000C8u);
  EXPECT_EQ(PixelAt(89, 100), 0u);
  EXPECT_EQ(PixelAt(100, 103), 0u);
  // The decode that filled the buffer is no decode of the launcher's: nothing is counted.
  EXPECT_EQ(textureLoader.decodeCount, 2);
  EXPECT_EQ(launcherState.currentPicture.width, 10u);
}

// A browsed folder that cannot be entered is listed from the start directory; its pictures
// are shown, carry ids and open, as the listing names them.
TEST_F(AnsweredWaitTest, AFolderThatCannotBeEnteredShowsTheStartDirectorysPictures) {
  WriteBmp(folder_ / "here.bmp", Plain(12, 6, kGreen), 24, false);
  BrowseFolder(folder_);
  std::snprintf(launcherState.currentFolder, kFolderPathCapacity, "%s",
                (folder_ / "gone").string().c_str());
  RelistFolder();
  const int here = EntryNumber("here.bmp");
  ASSERT_GT(here, 0);
  RedrawGrid();
  EXPECT_EQ(textureLoader.decodeCount, 1);
  EXPECT_EQ(launcherState.currentPicture.width, 12u);
  bool idShown = false;
  for (int y = 0; y < screenPlanes.height && !idShown; ++y) {
    for (int x = 0; x < screenPlanes.width && !idShown; ++x) idShown = PickAt(x, y) == 4000 + here;
  }
  EXPECT_TRUE(idShown);
  OpenPicture(here);
  EXPECT_EQ(launcherState.pictureShown, 1);
  EXPECT_EQ(launcherState.currentPicture.width, 12u);
  EXPECT_EQ(std::filesystem::current_path(), folder_);
}

}  // namespace
