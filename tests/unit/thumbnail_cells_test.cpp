// The thumbnail cells: decoded from only the rows they show, on worker threads, kept in a
// cache. Whatever the path, a cell must show what the walk over the whole decoded picture
// shows, and the launcher's records must end as decoding every file of the page leaves them.
#ifndef _WIN32
#include <sys/stat.h>  // mkfifo
#endif

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "browse/entry_table.h"
#include "cell_reference.h"
#include "display/screen_planes.h"
#include "launcher_fixture.h"
#include "picture_files.h"
#include "pictures/cell_cache.h"
#include "pictures/cell_workers.h"
#include "pictures/picture_sampling.h"
#include "pictures/texture_loader.h"
#include "pictures/thumbnail_cells.h"
#include "pictures/thumbnail_grid.h"
#include "platform/platform.h"
#include "state/launcher_state.h"

namespace {

// Fine detail everywhere, so that a sample taken from a neighbouring row or column differs.
Rgb Detailed(int x, int y) {
  const unsigned h = static_cast<unsigned>(x) * 2654435761u ^ static_cast<unsigned>(y) * 40503u;
  return Rgb{std::uint8_t(x * 3 + (h >> 28)), std::uint8_t(y * 5 + (h >> 24)),
             std::uint8_t((x ^ y) + (h >> 20))};
}

// At most 16 colours, for the palette BMP.
Rgb FewColours(int x, int y) {
  return Rgb{std::uint8_t((x / 3 % 4) * 60), std::uint8_t((y / 2 % 4) * 60), 90};
}

enum class Format { jpeg, bmp24, bmp24TopDown, bmp8, bmp32Masks };

struct Fixture {
  const char* name;
  Format format;
  JpegKind kind;
  int width;
  int height;
};

void WriteFixture(const std::filesystem::path& path, const Fixture& f) {
  const TestPicture picture =
      MakePicture(f.width, f.height, f.format == Format::bmp8 ? FewColours : Detailed);
  switch (f.format) {
    case Format::jpeg:
      WriteJpeg(path, picture, f.kind);
      break;
    case Format::bmp24:
    case Format::bmp24TopDown:
      WriteBmp(path, picture, 24, f.format == Format::bmp24TopDown);
      break;
    case Format::bmp8:
      WriteBmp(path, picture, 8, false);
      break;
    case Format::bmp32Masks:
      WriteBmpWithMasks(path, picture);
      break;
  }
}

// The first sample where two cells differ, for the failure message.
std::string FirstDifference(const CellSamples& a, const CellSamples& b) {
  if (a.decoded != b.decoded) return "one refused the file";
  if (a.width != b.width || a.height != b.height) return "picture sizes differ";
  if (a.columns != b.columns || a.rows != b.rows) return "sample counts differ";
  for (std::size_t i = 0; i < a.rgb.size() && i < b.rgb.size(); ++i) {
    if (a.rgb[i] != b.rgb[i]) {
      const std::size_t sample = i / 3;
      return "sample (" + std::to_string(sample % a.columns) + ", " +
             std::to_string(sample / a.columns) + ") differs";
    }
  }
  return "the same";
}

class ThumbnailCellsTest : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    GivePictureBuffer();
    BrowseFolder(folder_);
    ResizeScreenPlanes(960, 540);
    screenPlanes.zoom = 1;
    state.thumbnailCellWidth = state.thumbnailCellHeight = 140;
    state.firstThumbnail = 1;
  }

  // Draws the page, then waits for the prefetch it asked for: the workers look the files up,
  // and a test that changes a file next must not race them (Windows opens a file to look it
  // up, and a file open there cannot be removed).
  static void Redraw() {
    launcherState.thumbnailsPending = 1;
    DrawThumbnailGrid();
    ThumbnailWorkers().WaitUntilIdle();
  }

  static std::uint64_t Decodes() { return ThumbnailWorkers().DecodesFinished(); }

  LauncherState& state = launcherState;
};

TEST_F(ThumbnailCellsTest, RowSampledCellsEqualTheWalkOverTheFullDecode) {
  const Fixture fixtures[] = {
      {"baseline444.jpg", Format::jpeg, JpegKind::baseline444, 333, 197},
      {"baseline422.jpg", Format::jpeg, JpegKind::baseline422, 333, 197},
      {"baseline420.jpg", Format::jpeg, JpegKind::baseline420, 1603, 907},
      {"baseline440.jpg", Format::jpeg, JpegKind::baseline440, 197, 333},
      {"progressive.jpg", Format::jpeg, JpegKind::progressive, 1603, 907},
      {"greyscale.jpg", Format::jpeg, JpegKind::greyscale, 301, 451},
      {"restarts.jpg", Format::jpeg, JpegKind::restartIntervals, 777, 555},
      {"tall.jpg", Format::jpeg, JpegKind::baseline420, 61, 1999},
      {"smaller-than-its-cell.jpg", Format::jpeg, JpegKind::baseline420, 37, 23},
      {"one-pixel.jpg", Format::jpeg, JpegKind::progressive, 1, 1},
      {"bottom-up.bmp", Format::bmp24, JpegKind::baseline444, 333, 197},
      {"top-down.bmp", Format::bmp24TopDown, JpegKind::baseline444, 197, 333},
      {"palette.bmp", Format::bmp8, JpegKind::baseline444, 150, 91},
      {"masks.bmp", Format::bmp32Masks, JpegKind::baseline444, 141, 77},
  };
  for (const Fixture& f : fixtures) {
    const std::filesystem::path path = folder_ / f.name;
    WriteFixture(path, f);
    platform::PixelStore full;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    ASSERT_TRUE(
        platform::DecodePictureFile(path.string().c_str(), kMaxPicturePixels, full, width, height))
        << f.name;
    for (const int cellWidth : {140, 200}) {
      const std::string what = std::string(f.name) + " in a cell of " + std::to_string(cellWidth);
      const CellSamples sampled = CellFromSampledRows(path.string().c_str(), cellWidth);
      const CellSamples expected = CellFromFullDecode(path.string().c_str(), cellWidth);
      EXPECT_TRUE(sampled.decoded) << what;
      EXPECT_EQ(sampled, expected) << what << ": " << FirstDifference(sampled, expected);
      // Drawn, partly off the left edge: the same pixels and ids as the walk over the picture.
      const int x = -7;
      const int y = screenPlanes.height - 150;
      ClearScreen();
      DrawCellSamples(sampled, x, y, 4007);
      const Planes fromCell = PlanesNow();
      ClearScreen();
      DrawSampledPicture({full.data(), width, height, 4},
                         ReducedPictureStep(width, height, cellWidth), x, y, 4007);
      EXPECT_TRUE(fromCell == PlanesNow()) << what;
    }
  }
}

TEST_F(ThumbnailCellsTest, RowSampledAndFullDecodesRefuseTheSameFiles) {
  const TestPicture picture = MakePicture(640, 480, Detailed);
  const std::vector<std::uint8_t> baseline = EncodeJpeg(picture, JpegKind::baseline420);
  const std::vector<std::uint8_t> progressive = EncodeJpeg(picture, JpegKind::progressive);
  const std::vector<std::uint8_t> restarts = EncodeJpeg(picture, JpegKind::restartIntervals);
  const auto cut = [](const std::vector<std::uint8_t>& bytes, double kept) {
    return std::vector<std::uint8_t>(bytes.begin(),
                                     bytes.begin() + static_cast<long>(bytes.size() * kept));
  };
  const auto withoutEnd = [](std::vector<std::uint8_t> bytes) {
    bytes.resize(bytes.size() - 2);  // no end-of-image marker
    return bytes;
  };
  WriteBmp(folder_ / "short.bmp", MakePicture(50, 40, Detailed), 24, false);
  std::vector<std::uint8_t> shortBmp = ReadBytes(folder_ / "short.bmp");
  shortBmp.resize(shortBmp.size() - 7);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"whole.jpg", baseline},
      {"cut-at-a-tenth.jpg", cut(baseline, 0.1)},
      {"cut-in-the-middle.jpg", cut(baseline, 0.5)},
      // The bottom rows are missing: the last wanted row is all a cell shows of them.
      {"cut-near-the-end.jpg", cut(baseline, 0.97)},
      {"without-end-marker.jpg", withoutEnd(baseline)},
      {"progressive-cut.jpg", cut(progressive, 0.8)},
      {"progressive-without-end-marker.jpg", withoutEnd(progressive)},
      {"restarts-cut.jpg", cut(restarts, 0.9)},
      {"short.bmp", shortBmp},
      {"empty.jpg", {}},
      {"text.jpg", {'h', 'e', 'l', 'l', 'o'}},
  };
  for (const Case& c : cases) {
    WriteBytes(folder_ / c.name, c.bytes);
    const std::string path = (folder_ / c.name).string();
    for (const int cellWidth : {140, 200}) {
      const CellSamples sampled = CellFromSampledRows(path.c_str(), cellWidth);
      const CellSamples expected = CellFromFullDecode(path.c_str(), cellWidth);
      EXPECT_EQ(sampled, expected) << c.name << ": " << FirstDifference(sampled, expected);
    }
  }
}

// The walk over every file of the page in order, as a decode of each whole file makes it.
void WalkPageByDecodingEveryFile(int first, int last) {
  LauncherState& state = launcherState;
  for (int k = first; k <= last; ++k) {
    platform::SetWorkingDirectory(state.currentFolder);
    textureLoader.ClassifyPicture(entryTable.names[k], state.currentPicture);
    state.pictureLoaded = 0;
    if (textureLoader.decodable == 1) {
      state.pictureLoaded = textureLoader.LoadPicture(entryTable.names[k], state.currentPicture);
      textureLoader.panGain = 3;
      textureLoader.overlayShown = 1;
    }
    platform::SetWorkingDirectory(state.startDirectory);
  }
}

struct Records {
  PictureInfo picture;
  int pictureLoaded, loaderWidth, loaderHeight, decodeCount, decodable, panGain, overlayShown;
  bool operator==(const Records& o) const {
    return std::memcmp(&picture, &o.picture, sizeof picture) == 0 &&
           std::tie(pictureLoaded, loaderWidth, loaderHeight, decodeCount, decodable, panGain,
                    overlayShown) == std::tie(o.pictureLoaded, o.loaderWidth, o.loaderHeight,
                                              o.decodeCount, o.decodable, o.panGain,
                                              o.overlayShown);
  }
};

Records RecordsNow() {
  return {launcherState.currentPicture, launcherState.pictureLoaded, textureLoader.width,
          textureLoader.height,         textureLoader.decodeCount,   textureLoader.decodable,
          textureLoader.panGain,        textureLoader.overlayShown};
}

void SetRecords(const Records& r) {
  launcherState.currentPicture = r.picture;
  launcherState.pictureLoaded = r.pictureLoaded;
  textureLoader.width = r.loaderWidth;
  textureLoader.height = r.loaderHeight;
  textureLoader.decodeCount = r.decodeCount;
  textureLoader.decodable = r.decodable;
  textureLoader.panGain = r.panGain;
  textureLoader.overlayShown = r.overlayShown;
}

TEST_F(ThumbnailCellsTest, RecordsAfterAPageAreThoseOfDecodingEveryFile) {
  struct Case {
    const char* folder;
    std::vector<std::pair<const char*, int>> files;  // name and width (0: not a picture)
  } cases[] = {
      {"last-decodes", {{"a.jpg", 30}, {"b.bmp", 20}, {"c.txt", 0}, {"d.jpg", 50}}},
      {"last-refused", {{"a.bmp", 30}, {"b.jpg", 40}, {"z.jpg", 0}, {"notes.txt", 0}}},
      {"no-pictures", {{"a.txt", 0}, {"b.gif", 0}, {"c.jpeg.txt", 0}}},
  };
  const Records before{{9, 7, 5, 6408, 32}, 1, 7, 5, 4, 0, 9, 0};
  for (const Case& c : cases) {
    const std::filesystem::path folder = folder_ / c.folder;
    std::filesystem::create_directory(folder);
    for (const auto& [name, width] : c.files) {
      const std::filesystem::path path = folder / name;
      if (width == 0) {
        WriteBytes(path, {'n', 'o'});
      } else if (path.extension() == ".bmp") {
        WriteBmp(path, MakePicture(width, 10, Detailed), 24, false);
      } else {
        WriteJpeg(path, MakePicture(width, 10, Detailed), JpegKind::baseline420);
      }
    }
    BrowseFolder(folder);
    std::snprintf(state.startDirectory, kFolderPathCapacity, "%s", folder_.string().c_str());
    std::filesystem::current_path(folder);
    ListLikeTheLauncher();
    std::filesystem::current_path(folder_);
    SetRecords(before);
    WalkPageByDecodingEveryFile(1, entryTable.count);
    const Records expected = RecordsNow();
    SetRecords(before);
    Redraw();
    EXPECT_TRUE(RecordsNow() == expected) << c.folder;
    EXPECT_EQ(state.selectedEntry, 1) << c.folder;
    EXPECT_EQ(std::filesystem::current_path(), folder_) << c.folder;
  }
}

TEST_F(ThumbnailCellsTest, ThePageSeenBeforeComesFromMemoryUntilAFileChanges) {
  const std::filesystem::path photos = folder_ / "photos";
  std::filesystem::create_directory(photos);
  std::filesystem::create_directory(folder_ / "elsewhere");
  const auto plain = [](Rgb colour) {
    return MakePicture(40, 30, [colour](int, int) { return colour; });
  };
  WriteBmp(photos / "a.bmp", plain({200, 0, 0}), 24, false);
  WriteBmp(photos / "b.bmp", plain({0, 200, 0}), 24, false);
  BrowseFolder(photos);
  const auto colourOf = [](const char* name) {
    std::filesystem::current_path(launcherState.currentFolder);
    ListLikeTheLauncher();
    std::filesystem::current_path(launcherState.startDirectory);
    const int k = EntryNumber(name);
    if (k == 0) return 0u;
    // The cells stand in one row from x = 10; a sample inside the picture, off the frame.
    const int x = 140 * (k - 1) + 10 + 5;
    const int y = screenPlanes.height - 140 - 31 + 5;
    return PickAt(x, y) == 4000 + k ? PixelAt(x, y) : 0u;
  };

  Redraw();
  EXPECT_EQ(colourOf("a.bmp"), 0xC80000u);
  EXPECT_EQ(colourOf("b.bmp"), 0x00C800u);
  const std::uint64_t afterFirst = Decodes();
  Redraw();
  EXPECT_EQ(Decodes(), afterFirst) << "an unchanged page is drawn from memory";

  // Rewritten in place: the same size, file number and modification time; only the change
  // time tells. The kernel's clock for it may tick only every few milliseconds.
  const std::string a = (photos / "a.bmp").string();
  platform::FileIdentity old;
  ASSERT_TRUE(platform::GetFileIdentity(a.c_str(), old));
  const auto modified = std::filesystem::last_write_time(photos / "a.bmp");
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  {
    std::vector<std::uint8_t> bytes = ReadBytes(photos / "b.bmp");
    std::FILE* file = std::fopen(a.c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  std::filesystem::last_write_time(photos / "a.bmp", modified);
  platform::FileIdentity now;
  ASSERT_TRUE(platform::GetFileIdentity(a.c_str(), now));
  ASSERT_EQ(now.file, old.file);
  ASSERT_EQ(now.size, old.size);
#ifndef _WIN32
  // (The Windows build's std::filesystem sets modification times to the second only.)
  ASSERT_EQ(now.modifiedNs, old.modifiedNs);
#endif
  ASSERT_NE(now.changedNs, old.changedNs);
  Redraw();
  EXPECT_EQ(colourOf("a.bmp"), 0x00C800u);
  EXPECT_EQ(Decodes(), afterFirst + 1);

  // One picture removed, another added.
  std::filesystem::remove(photos / "b.bmp");
  WriteBmp(photos / "c.bmp", plain({0, 0, 200}), 24, false);
  Redraw();
  EXPECT_EQ(colourOf("b.bmp"), 0u);
  EXPECT_EQ(colourOf("c.bmp"), 0x0000C8u);
  const std::uint64_t afterChanges = Decodes();

  // Leaving the folder and coming back decodes nothing again.
  BrowseFolder(folder_ / "elsewhere");
  std::snprintf(state.startDirectory, kFolderPathCapacity, "%s", folder_.string().c_str());
  Redraw();
  BrowseFolder(photos);
  std::snprintf(state.startDirectory, kFolderPathCapacity, "%s", folder_.string().c_str());
  Redraw();
  EXPECT_EQ(colourOf("a.bmp"), 0x00C800u);
  EXPECT_EQ(colourOf("c.bmp"), 0x0000C8u);
  EXPECT_EQ(Decodes(), afterChanges);
}

TEST_F(ThumbnailCellsTest, HostileEntriesNeitherBlockNorDrawAnything) {
  WriteJpeg(folder_ / "good.jpg", MakePicture(30, 20, Detailed), JpegKind::baseline420);
#ifndef _WIN32
  ASSERT_EQ(mkfifo((folder_ / "fifo.jpg").c_str(), 0600), 0);
  std::filesystem::create_symlink("good.jpg", folder_ / "link.jpg");
  std::filesystem::create_symlink("nowhere.jpg", folder_ / "dangling.jpg");
#endif
  std::filesystem::create_directory(folder_ / "folder.jpg");
  // A header for 20000 × 20000 pixels with nothing behind it.
  std::vector<std::uint8_t> huge = EncodeJpeg(MakePicture(8, 8, Detailed), JpegKind::baseline444);
  for (std::size_t i = 0; i + 8 < huge.size(); ++i) {
    if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
      huge[i + 5] = huge[i + 7] = 20000 >> 8;
      huge[i + 6] = huge[i + 8] = 20000 & 0xFF;
    }
  }
  WriteBytes(folder_ / "huge.jpg", huge);
  std::vector<std::uint8_t> cut =
      EncodeJpeg(MakePicture(300, 200, Detailed), JpegKind::progressive);
  cut.resize(cut.size() / 2);
  WriteBytes(folder_ / "cut.jpg", cut);
  ListLikeTheLauncher();
  Redraw();
  for (int k = 1; k <= entryTable.count; ++k) {
    const std::string name = entryTable.names[k];
    const bool shown = name == "good.jpg" || name == "link.jpg";  // a link is read through
    bool carriesId = false;
    for (int y = 0; y < screenPlanes.height && !carriesId; ++y) {
      for (int x = 0; x < screenPlanes.width && !carriesId; ++x)
        carriesId = PickAt(x, y) == 4000 + k;
    }
    EXPECT_EQ(carriesId, shown) << name;
  }
}

TEST_F(ThumbnailCellsTest, StoppingCancelsDecodesAndTheNextPageStartsAgain) {
  // A cancelled decode is a refusal that is not remembered.
  WriteJpeg(folder_ / "big.jpg", MakePicture(1200, 900, Detailed), JpegKind::progressive);
  const std::atomic<bool> cancelled{true};
  EXPECT_FALSE(SampleCell((folder_ / "big.jpg").string().c_str(), 140, cancelled, {}).decoded);

  ListLikeTheLauncher();
  Redraw();
  const int k = EntryNumber("big.jpg");
  StopThumbnailWork();
  ThumbnailWorkers().ClearCache();
  Redraw();  // the workers start again for the page
  EXPECT_EQ(PickAt(10 + 140 * (k - 1) + 4, screenPlanes.height - 171 + 4), 4000 + k);
}

// The page asked for before its drawing (during the pause that comes first) is decoded then,
// and drawn exactly as without it; a page asked for that is not the one drawn changes nothing.
TEST_F(ThumbnailCellsTest, APageAskedForEarlyIsDecodedBeforeItIsDrawnAndDrawnTheSame) {
  WriteJpeg(folder_ / "a.jpg", MakePicture(300, 200, Detailed), JpegKind::progressive);
  WriteJpeg(folder_ / "b.jpg", MakePicture(200, 300, Detailed), JpegKind::baseline420);
  WriteBmp(folder_ / "c.bmp", MakePicture(90, 60, FewColours), 8, false);
  ListLikeTheLauncher();
  Redraw();
  const Planes drawn = PlanesNow();
  const auto forget = [] {
    StopThumbnailWork();
    ThumbnailWorkers().ClearCache();
  };

  forget();
  const std::uint64_t before = Decodes();
  AskForThumbnailPageEarly(1);
  ThumbnailWorkers().WaitUntilIdle();
  EXPECT_EQ(Decodes(), before + 3) << "decoded before the drawing";
  Redraw();
  EXPECT_EQ(Decodes(), before + 3) << "nothing decoded twice";
  EXPECT_TRUE(PlanesNow() == drawn);

  // Asked from the wrong entry: the drawing asks for its own files.
  forget();
  AskForThumbnailPageEarly(3);
  Redraw();
  EXPECT_TRUE(PlanesNow() == drawn);
}

// A cell's decode allowed to give way stops at once where it would wait for the budget, taking
// nothing and saying nothing about the file; with the budget free it decodes as ever.
TEST_F(ThumbnailCellsTest, ACellDecodeThatWouldWaitForTheBudgetGivesWayWhenAllowedTo) {
  WriteJpeg(folder_ / "p.jpg", MakePicture(600, 400, Detailed), JpegKind::progressive);
  const std::string path = (folder_ / "p.jpg").string();
  DecodeBudget budget;
  const std::atomic<bool> going{false};
  ASSERT_TRUE(budget.Take(90, 100, going));  // another decode holds nearly all of it
  bool deferred = false;
  const CellSamples gaveWay = SampleCell(path.c_str(), 140, going, {&budget, 100}, &deferred);
  EXPECT_TRUE(deferred);
  EXPECT_FALSE(gaveWay.decoded);
  EXPECT_EQ(budget.Held(), 90u) << "took nothing";
  budget.Give(90);
  const CellSamples decoded = SampleCell(path.c_str(), 140, going, {&budget, 100}, &deferred);
  EXPECT_FALSE(deferred);
  EXPECT_TRUE(decoded == CellFromFullDecode(path.c_str(), 140));
  EXPECT_EQ(budget.Held(), 0u);
}

TEST(DecodeBudgetTest, LargeDecodesWaitForEachOtherButNeverForever) {
  DecodeBudget budget;
  const std::atomic<bool> going{false};
  ASSERT_TRUE(budget.Take(60, 100, going));
  ASSERT_TRUE(budget.Take(40, 100, going));  // exactly the limit
  // A third waits until enough is given back.
  std::atomic<bool> taken{false};
  std::thread third([&] { taken = budget.Take(50, 100, going); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(taken);
  budget.Give(40);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(taken) << "60 + 50 is over the limit";
  budget.Give(60);
  third.join();
  EXPECT_TRUE(taken);
  // A smaller limit (the prefetch's) waits where a larger one would not.
  EXPECT_TRUE(budget.Take(40, 100, going));
  std::atomic<bool> cancel{false};
  std::atomic<bool> gaveUp{false};
  std::thread prefetch([&] { gaveUp = !budget.Take(40, 80, cancel); });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(gaveUp);
  cancel = true;  // and gives up once its decode is cancelled
  prefetch.join();
  EXPECT_TRUE(gaveUp);
  budget.Give(90);
  // More than the whole limit is taken when nothing else is held.
  EXPECT_TRUE(budget.Take(500, 100, going));
  budget.Give(500);
}

TEST(CellCacheTest, DropsTheLeastRecentlyUsedCellsBeyondItsLimit) {
  const auto cell = [](std::size_t bytes) {
    auto samples = std::make_shared<CellSamples>();
    samples->rgb.resize(bytes);
    return samples;
  };
  const auto key = [](std::uint64_t file) {
    CellKey k;
    k.path = std::to_string(file) + "/";  // two bytes, held twice
    k.cellWidth = 140;
    return k;
  };
  CellCache cache(3 * (1000 + sizeof(CellSamples) + 2 * sizeof(CellKey) + 64 + 2 * 2));
  for (std::uint64_t file = 1; file <= 3; ++file) cache.Insert(key(file), cell(1000));
  EXPECT_NE(cache.Find(key(1)), nullptr);  // 1 is now the most recently used
  cache.Insert(key(4), cell(1000));
  EXPECT_TRUE(cache.Contains(key(1)));
  EXPECT_FALSE(cache.Contains(key(2)));
  EXPECT_TRUE(cache.Contains(key(3)));
  EXPECT_TRUE(cache.Contains(key(4)));
  // The same file in another cell size is another cell.
  CellKey wider = key(4);
  wider.cellWidth = 200;
  EXPECT_FALSE(cache.Contains(wider));
  // A cell larger than the whole limit still stays: it is about to be drawn.
  cache.Insert(key(5), cell(10'000));
  EXPECT_TRUE(cache.Contains(key(5)));
  EXPECT_FALSE(cache.Contains(key(4)));
  cache.Clear();
  EXPECT_EQ(cache.Bytes(), 0u);
}

}  // namespace
