// Whole presented frames, each compared with a stored reference in tests/golden: a shifted
// block, a wrong clip or a line in the wrong row shows here where a probe of a few pixels
// would miss it. Each case is a small set-up on a fresh launcher over the scripted backend,
// driven by keys and clicks as a person would; its frame is the last one presented.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "browse/entry_table.h"
#include "display/element_ids.h"
#include "golden_image.h"
#include "launcher/main_loop.h"
#include "launcher/startup.h"
#include "launcher_fixture.h"
#include "picture_files.h"
#include "platform/platform.h"
#include "state/launcher_state.h"

namespace {

namespace fs = std::filesystem;
using platform::kKey0;
using platform::kKeyF6;
using platform::kKeyM;
using platform::kKeyRightButton;
using platform::kKeyT;

class GoldenFrameTest;

struct GoldenCase {
  const char* name;  // the test's name and its reference, tests/golden/<name>.ppm
  void (*setUp)(GoldenFrameTest&);
};

// A failing case is reported by its name.
void PrintTo(const GoldenCase& goldenCase, std::ostream* out) {
  *out << goldenCase.name;
}

class GoldenFrameTest : public LauncherTest, public testing::WithParamInterface<GoldenCase> {
 public:
  using LauncherTest::PassHolding;
  using LauncherTest::PointAt;
  const fs::path& Folder() const { return folder_; }
  // The frame compared, where it is not the last one presented.
  std::optional<scripted::Frame> compared;
};

// ---- Listings without a folder behind them ----

struct ListedEntry {
  std::string name;
  EntryKind kind;
};

// The entry table and the caption of a folder that need not exist: the list view draws the
// table as it stands, and nothing in these cases lists again.
void ShowListing(const std::string& folder, const std::vector<ListedEntry>& entries) {
  std::snprintf(launcherState.currentFolder, sizeof launcherState.currentFolder, "%s",
                folder.c_str());
  entryTable.count = 0;
  for (const ListedEntry& entry : entries) {
    ++entryTable.count;
    std::snprintf(entryTable.names[entryTable.count], kEntryNameSize, "%s", entry.name.c_str());
    entryTable.kinds[entryTable.count] = entry.kind;
  }
}

const std::vector<ListedEntry> kSmallFolder = {{".", kEntryFolder},
                                               {"..", kEntryFolder},
                                               {"holiday", kEntryFolder},
                                               {"clip one.avi", kEntryOther},
                                               {"Photo_01.jpg", kEntryOther}};

// ---- Real folders in a fixed listing order ----

// The order of a listing is the filesystem's own: on ext4 it follows a hash of each name,
// "." and ".." included; tmpfs lists the newest entry first; others list in the order of
// creation or of the names. So each entry is made with a number past what its label shows,
// tried until the folder lists "." and ".." and then the entries made so far in the order
// given. The entries are made from the first on, or where the newest lists first, from the
// last on. The stems are in alphabetical order, for filesystems that list sorted.
struct MadeEntry {
  const char* stem;       // at least as long as a label shows, so the number stays hidden
  const char* extension;  // "" for a folder
  void (*make)(const fs::path&);
};

bool IsDot(const std::string& name) {
  return name == "." || name == "..";
}

// Whether the working directory lists "." and ".." (either way round), then these names.
bool ListsAs(const std::vector<std::string>& names) {
  std::vector<std::string> listed;
  platform::ListFolderEntries(".", [&listed](const platform::FolderEntry& entry) {
    listed.emplace_back(entry.name);
    return true;
  });
  return listed.size() == names.size() + 2 && IsDot(listed[0]) && IsDot(listed[1]) &&
         std::equal(names.begin(), names.end(), listed.begin() + 2);
}

// Fills names[i] for each entry made; false when an entry found no number that lists in order.
bool MakeEachInOrder(const std::vector<MadeEntry>& entries, bool lastFirst,
                     std::vector<std::string>& names) {
  names.assign(entries.size(), "");
  for (std::size_t made = 0; made < entries.size(); ++made) {
    const std::size_t i = lastFirst ? entries.size() - 1 - made : made;
    for (int number = 0; names[i].empty(); ++number) {
      if (number == 500) return false;
      std::string candidate = entries[i].stem;
      candidate.append("_").append(std::to_string(number)).append(entries[i].extension);
      entries[i].make(candidate);
      names[i] = candidate;
      std::vector<std::string> madeSoFar;
      for (const std::string& name : names) {
        if (!name.empty()) madeSoFar.push_back(name);
      }
      if (!ListsAs(madeSoFar)) {
        fs::remove_all(candidate);
        names[i].clear();
      }
    }
  }
  return true;
}

// Makes the entries in the working directory; their names, which list in this order.
std::vector<std::string> MakeEntriesInListingOrder(const std::vector<MadeEntry>& entries) {
  std::vector<std::string> names;
  for (const bool lastFirst : {false, true}) {
    if (MakeEachInOrder(entries, lastFirst, names)) return names;
    for (const std::string& name : names) {
      if (!name.empty()) fs::remove_all(name);
    }
  }
  ADD_FAILURE() << "no names found that this filesystem lists in the order wanted";
  return names;
}

void MakeFolder(const fs::path& path) {
  fs::create_directory(path);
}

// ---- Pictures ----

// Sky with a sun, sea with a boat: 56 × 32, wider than high.
TestPicture Boats() {
  return MakePicture(56, 32, [](int x, int y) {
    if (x >= 10 && x < 26 && y >= 17 && y < 21) return Rgb{200, 40, 30};  // hull
    if (x == 17 && y >= 6 && y < 17) return Rgb{240, 240, 240};           // mast
    if ((x - 44) * (x - 44) + (y - 6) * (y - 6) <= 16) return Rgb{250, 220, 40};
    if (y < 16) return Rgb{static_cast<std::uint8_t>(90 + 2 * x), 160, 230};
    return Rgb{20, static_cast<std::uint8_t>(60 + 3 * (y - 16)), 140};
  });
}

// Sky over a rock face over grass: 24 × 40, higher than wide.
TestPicture Cliff() {
  return MakePicture(24, 40, [](int x, int y) {
    if (y < 8) return Rgb{150, 190, 230};
    if (x < 10 + y / 4) return Rgb{120, 110, 100};
    return Rgb{40, static_cast<std::uint8_t>(150 + y), 60};
  });
}

// Stripes 7 pixels wide, a blue band and a diagonal: 210 × 150, larger than a cell, so the
// reduction skips pixels.
TestPicture Garden() {
  return MakePicture(210, 150, [](int x, int y) {
    if (x - y >= -1 && x - y <= 1) return Rgb{250, 230, 0};
    if (y >= 60 && y < 80) return Rgb{50, 80, 200};
    return (x / 7) % 2 == 1 ? Rgb{230, 90, 120} : Rgb{60, 160, 70};
  });
}

// Every pixel of its own colour (red rising with x, green with the row counted from the
// bottom), a white border and a dark square near the top-left corner, so that a shifted,
// flipped or wrongly stepped sample shows. Width and height are multiples of 8.
TestPicture Harbour(int width, int height) {
  return MakePicture(width, height, [width, height](int x, int yFromTop) {
    if (x == 0 || x == width - 1 || yFromTop == 0 || yFromTop == height - 1) {
      return Rgb{255, 255, 255};
    }
    const int square = width / 8;
    if (x >= 2 && x < 2 + square && yFromTop >= 2 && yFromTop < 2 + square) {
      return Rgb{30, 30, 30};
    }
    const int y = height - 1 - yFromTop;
    return Rgb{static_cast<std::uint8_t>(x * 256 / width),
               static_cast<std::uint8_t>(y * 240 / height), 160};
  });
}

// ---- The cases ----

// The first pass after start-up: the list of a small folder with entry 1 selected, the
// overlay and the crosshair.
void ListOfASmallFolder(GoldenFrameTest& test) {
  scripted::SetDesktopSize(960, 300);  // a 480 × 150 logical screen
  ASSERT_TRUE(StartUp());
  ShowListing("/home/ada/media", kSmallFolder);
  test.PointAt(150, 50);
  RunPass();
}

// A page of four columns and two rows of 140-pixel cells: three pictures, one file with a
// picture's name that does not decode, a folder and two other files, and one empty cell.
void GridPage(GoldenFrameTest& test) {
  scripted::SetDesktopSize(1280, 684);  // 640 × 342: labels keep 19 characters
  const std::vector<std::string> names = MakeEntriesInListingOrder({
      {"boats_in_the_harbour", ".bmp",
       [](const fs::path& path) { WriteBmp(path, Boats(), 24, false); }},
      {"cliff_path_in_spring", ".bmp",
       [](const fs::path& path) { WriteBmp(path, Cliff(), 24, false); }},
      {"damaged_scan_of_a_page", ".bmp",
       [](const fs::path& path) {
         WriteBytes(path, {'n', 'o', 't', ' ', 'B', 'M'});
       }},
      {"family_letters_from_home", "", MakeFolder},
      {"garden_after_the_rain", ".bmp",
       [](const fs::path& path) { WriteBmp(path, Garden(), 24, false); }},
      {"movie_of_the_wedding_day", ".avi",
       [](const fs::path& path) {
         WriteBytes(path, {'R', 'I', 'F', 'F'});
       }},
      {"shopping_list_for_saturday", ".txt",
       [](const fs::path& path) {
         WriteBytes(path, {'m', 'i', 'l', 'k'});
       }},
  });
  ASSERT_FALSE(test.HasFailure());
  ASSERT_TRUE(StartUp());
  launcherState.selectedEntry = 3;  // "." and ".." list first: the page starts after them
  test.PassHolding({kKeyT});
  test.PointAt(500, 101);  // in the empty cell
  RunPass();               // the page is drawn
  ASSERT_EQ(launcherState.firstThumbnail, 3);
  ASSERT_EQ(entryTable.count, 2 + static_cast<int>(names.size()));
  for (std::size_t i = 0; i < names.size(); ++i) {
    ASSERT_EQ(entryTable.names[3 + i], names[i]);
  }
  // The caption would show the test's temporary folder, whose name changes from run to run:
  // the next pass shows the saved page under a fixed caption.
  std::snprintf(launcherState.currentFolder, sizeof launcherState.currentFolder, "%s",
                "/home/ada/pictures");
  RunPass();
}

// The picture viewer after a click on the picture's thumbnail, at the zoom step of a digit
// key, with the cursor at (x, y): the pan gain of 3 that the grid sets puts the picture
// partly off the screen.
void ViewerAt(GoldenFrameTest& test, const TestPicture& picture, int digit, int x, int y) {
  scripted::SetDesktopSize(640, 404);  // 320 × 202: one row of cells
  WriteBmp(test.Folder() / "harbour_at_night.bmp", picture, 24, false);
  ASSERT_TRUE(StartUp());
  const int k = EntryNumber("harbour_at_night.bmp");
  ASSERT_GT(k, 0);
  launcherState.selectedEntry = k;  // the page starts with the picture
  test.PassHolding({kKeyT});
  RunPass();
  test.PointAt(40, 100);  // inside the reduced picture of the first cell
  ASSERT_EQ(PickAt(40, 100), kThumbnailIdBase + k);
  test.PassHolding({kKeyRightButton});
  ASSERT_EQ(launcherState.pictureShown, 1);
  test.PassHolding({kKey0 + digit});
  test.PointAt(x, y);
  RunPass();
}

// Step 0.25: each pixel of a 64 × 40 picture an 8 × 8 block, the picture 512 × 320 from
// (45, −155), cut by the right and bottom edges.
void ViewerAtStepQuarter(GoldenFrameTest& test) {
  ViewerAt(test, Harbour(64, 40), 6, 207, 69);
}

// Step 4.0: every fourth pixel of a 192 × 120 picture, 96 × 60 from (259, 71), cut by the
// right edge.
void ViewerAtStepFour(GoldenFrameTest& test) {
  ViewerAt(test, Harbour(192, 120), 4, 209, 101);
}

// The click's stand-in while the picture's read is held: the cell's samples enlarged to where
// the picture will stand at the zoom step of a digit key and the pan gain 3 the click sets
// (the gain key pressed before it is replaced), with the pointer at (x, y) on the cell.
void StandInAt(GoldenFrameTest& test, int stepDigit, int gainDigit, int x, int y) {
  scripted::SetDesktopSize(640, 404);  // 320 × 202: one row of cells
  WriteBmp(test.Folder() / "harbour_at_night.bmp", Harbour(192, 120), 24, false);
  ASSERT_TRUE(StartUp());
  const int k = EntryNumber("harbour_at_night.bmp");
  ASSERT_GT(k, 0);
  launcherState.selectedEntry = k;
  test.PassHolding({kKeyT});
  RunPass();
  test.PassHolding({kKey0 + stepDigit});
  test.PassHolding({kKey0 + gainDigit});
  // The caption would show the test's temporary folder; the picture is read from the start
  // directory all the same.
  std::snprintf(launcherState.currentFolder, sizeof launcherState.currentFolder, "%s",
                "/home/ada/pictures");
  scripted::HoldFileReads("harbour_at_night.bmp");
  scripted::OnMessagePoll([&test] {
    if (scripted::HeldReaders() == 0) return;
    if (!test.compared) test.compared = scripted::LastFrame();
    scripted::ReleaseFileReads();
  });
  test.PointAt(x, y);
  ASSERT_EQ(PickAt(x, y), kThumbnailIdBase + k);
  test.PassHolding({kKeyRightButton});
  scripted::OnMessagePoll(nullptr);
  ASSERT_TRUE(test.compared.has_value());
  ASSERT_EQ(launcherState.pictureShown, 1);
}

// Step 4.0 after gain 9: 96 × 60 blocks of the cell's samples from (52, 68).
void StandInAtStepFour(GoldenFrameTest& test) {
  StandInAt(test, 4, 9, 140, 100);
}

// Step 0.25 after gain 0: each source pixel 8 × 8, the stand-in 1536 × 960 around (40, −42).
void StandInAtStepQuarter(GoldenFrameTest& test) {
  StandInAt(test, 6, 7, 120, 60);
}

// Names in many scripts, in a folder whose path has accents too: Latin letters with their
// marks, Latin, Greek and Cyrillic letters of their own, and '?' for each character outside
// them (日本) and for a stray byte (a Latin-1 é). The names fill a column and part of the
// second, which cuts them by characters.
void NamesInManyScripts(GoldenFrameTest& test) {
  scripted::SetDesktopSize(960, 300);  // a 480 × 150 logical screen
  ASSERT_TRUE(StartUp());
  std::vector<ListedEntry> names = {
      {".", kEntryFolder},
      {"..", kEntryFolder},
      {"Été 2019", kEntryFolder},
      {"naïve café.txt", kEntryOther},
      {"Ångström ñandú ça.bmp", kEntryOther},
      {"őszi levél ŐŰ.jpg", kEntryOther},
      {"Łódź straße Æø.jpg", kEntryOther},
      {"Ελλάδα Ωμέγα.jpg", kEntryOther},
      {"Москва Ёжик Щука.txt", kEntryOther},
      {"日本.txt", kEntryOther},
      {"caf\xE9.txt", kEntryOther},  // a Latin-1 é: a stray byte
  };
  for (int i = 0; i < 9; ++i) names.push_back({"éèêëàâäôöüû", kEntryOther});
  ShowListing("/home/ada/Téléchargements/Фото", names);
  launcherState.selectedEntry = 4;
  test.PointAt(400, 40);
  RunPass();
}

// A grid caption cut inside a run of accented letters: it keeps as many characters as an
// ASCII name would, never a part of one.
void CaptionCutInAccents(GoldenFrameTest& test) {
  scripted::SetDesktopSize(640, 404);  // 320 × 202: one row of cells
  // (A UTF-8 path on either system.)
  WriteBmp(test.Folder() / fs::path(u8"été_à_ééééééééééééééééé.bmp"), Boats(), 24, false);
  ASSERT_TRUE(StartUp());
  launcherState.selectedEntry = 3;  // "." and ".." list first
  test.PassHolding({kKeyT});
  test.PointAt(300, 20);
  RunPass();
  std::snprintf(launcherState.currentFolder, sizeof launcherState.currentFolder, "%s",
                "/home/ada/pictures");
  RunPass();
}

// Key 0 hides the overlay from the next pass on: title, buttons, caption, notice line and
// crosshair are gone, the list stays.
void OverlayOff(GoldenFrameTest& test) {
  ListOfASmallFolder(test);
  test.PassHolding({kKey0});
  test.PassHolding({});
}

// The 1280 × 960 size at zoom 1 on a 1080-high desktop, the window dragged by M to y = 300:
// 180 rows hang below the desktop, so the notice line rises to y = 194 and a column of the
// list holds 90 rows.
void WideWindowAfterM(GoldenFrameTest& test) {
  scripted::SetDesktopSize(1920, 1080);
  ASSERT_TRUE(StartUp());
  std::vector<ListedEntry> tracks = {{".", kEntryFolder}, {"..", kEntryFolder}};
  for (int i = 1; i <= 98; ++i) {
    char name[48];
    if (i % 10 == 0) {
      std::snprintf(name, sizeof name, "session_%02d", i / 10);
      tracks.push_back({name, kEntryFolder});
    } else {
      std::snprintf(name, sizeof name, "track_%03d_recorded_live_at_the_old_hall.ogg", i);
      tracks.push_back({name, kEntryOther});
    }
  }
  ShowListing("/home/ada/music/live", tracks);
  test.PassHolding({kKeyF6});
  scripted::SetCursor(400, 300);
  test.PassHolding({kKeyM});
  test.PointAt(700, 480);
  RunPass();
}

// A folder path longer than the text buffer: the caption keeps its end behind "...".
void LongCaption(GoldenFrameTest& test) {
  scripted::SetDesktopSize(2080, 200);  // 1040 × 100: wide enough for the whole caption
  ASSERT_TRUE(StartUp());
  std::string path = "/home/ada/archive";
  for (const char* folder :
       {"photographs",    "2019",           "summer",           "holiday_in_the_north",
        "day_three",      "the_harbour",    "boats_at_dawn",    "raw_files",
        "exported",       "for_printing",   "large_format",     "selected",
        "final_versions", "second_pass",    "colour_corrected", "cropped_square",
        "ready_to_send",  "to_the_printer", "in_town",          "on_monday_morning"}) {
    path += "/";
    path += folder;
  }
  ASSERT_GT(path.size(), 255u);
  ShowListing(path, kSmallFolder);
  test.PointAt(700, 40);
  RunPass();
}

const GoldenCase kGoldenCases[] = {
    {"list_frame", ListOfASmallFolder},
    {"grid_page", GridPage},
    {"viewer_step_quarter", ViewerAtStepQuarter},
    {"viewer_step_four", ViewerAtStepFour},
    {"overlay_off", OverlayOff},
    {"wide_window_after_m", WideWindowAfterM},
    {"long_caption", LongCaption},
    {"stand_in_step_four", StandInAtStepFour},
    {"stand_in_step_quarter", StandInAtStepQuarter},
    {"names_in_many_scripts", NamesInManyScripts},
    {"caption_cut_in_accents", CaptionCutInAccents},
};

TEST_P(GoldenFrameTest, MatchesItsReference) {
  GetParam().setUp(*this);
  if (!HasFailure()) {
    EXPECT_TRUE(MatchesGolden(GetParam().name, compared ? *compared : scripted::LastFrame()));
  }
  RunExitSteps();
}

INSTANTIATE_TEST_SUITE_P(Golden, GoldenFrameTest, testing::ValuesIn(kGoldenCases),
                         [](const testing::TestParamInfo<GoldenCase>& param) {
                           return std::string(param.param.name);
                         });

// A rewrite asked for by a name that no case has would rewrite nothing, unnoticed.
TEST(GoldenFrameUpdate, NamesACaseWhenAsked) {
  const char* update = std::getenv("TUNDRALUX_UPDATE_GOLDEN");
  if (update == nullptr || *update == '\0') return;
  bool known = false;
  for (const GoldenCase& c : kGoldenCases) known = known || update == std::string(c.name);
  EXPECT_TRUE(known) << "TUNDRALUX_UPDATE_GOLDEN=" << update << " names no golden case";
}

}  // namespace
