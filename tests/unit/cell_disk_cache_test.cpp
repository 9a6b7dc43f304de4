// The thumbnail cells kept on disk between runs: a page seen in an earlier run comes from the
// disk without a decode and draws the same frame; a changed file, a damaged entry or a cache
// that cannot be used never shows a wrong picture, and the program goes on without it.
#ifndef _WIN32
#include <unistd.h>  // access, chown, geteuid
#endif

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bmp_fixture.h"
#include "browse/entry_table.h"
#include "display/screen_planes.h"
#include "launcher/command_line.h"
#include "launcher_fixture.h"
#include "picture_files.h"
#include "pictures/cell_disk_tier.h"
#include "pictures/cell_entry.h"
#include "pictures/cell_workers.h"
#include "pictures/thumbnail_cells.h"
#include "pictures/thumbnail_grid.h"
#include "platform/platform.h"
#include "platform/scripted/scripted.h"
#include "state/launcher_state.h"

namespace {

namespace fs = std::filesystem;

// Cell width and height in pixels; the same value goes into CellKeyOf and CountCellSamples, so
// keys and sample counts built here match those of the drawn cells.
constexpr int kCell = 140;

// One colour over 40 × 30; {200, 0, 0} reads back through ColourOf as 0xC80000, since 200 is 0xC8.
TestPicture Plain(Rgb colour) {
  return MakePicture(40, 30, [colour](int, int) { return colour; });
}

TestPicture Detailed() {
  // The casts wrap each channel to a byte: at x = 30, y = 5 red is 215, and at y = 60 green is 780
  // mod 256 = 12.
  return MakePicture(97, 61, [](int x, int y) {
    return Rgb{std::uint8_t(x * 7 + y), std::uint8_t(y * 13), std::uint8_t(x ^ y)};
  });
}

// Decoded samples of a width × height picture in a kCell cell, every byte value.
CellSamples Filled(std::uint32_t width, std::uint32_t height, std::uint8_t value) {
  CellSamples samples;
  samples.decoded = true;
  samples.width = width;
  samples.height = height;
  // The counts come from the same walk a decode uses, so ParseCellEntry accepts these samples for
  // this width and height.
  const CellSampleCounts counts = CountCellSamples(width, height, kCell);
  samples.columns = counts.columns;
  samples.rows = counts.rows;
  // The std::size_t first operand makes the product size_t-wide before it is multiplied by 3.
  samples.rgb.assign(std::size_t{counts.columns} * counts.rows * 3, value);
  return samples;
}

std::vector<fs::path> EntriesIn(const fs::path& folder) {
  std::vector<fs::path> entries;
  std::error_code ignored;
  // With the error code a missing folder lists as empty instead of throwing.
  for (const auto& item : fs::directory_iterator(folder, ignored)) {
    // Only .cell files count, so other files in the folder do not change the totals.
    if (item.path().extension() == ".cell") entries.push_back(item.path());
  }
  return entries;
}

class CellDiskCacheTest : public LauncherTest {
 protected:
  void SetUp() override {
    LauncherTest::SetUp();
    GivePictureBuffer();
    AllocateEntryTable();
    ResizeScreenPlanes(960, 540);
    screenPlanes.zoom = 1;
    launcherState.thumbnailCellWidth = launcherState.thumbnailCellHeight = kCell;
    launcherState.firstThumbnail = 1;
    photos_ = folder_ / "photos";
    // The cache's last folder name is the one the unusable-cache message names.
    cache_ = folder_ / "cache" / "tundralux";
    fs::create_directory(photos_);
    // The tier is set up last, so it exists before any test draws a page.
    StartRun();
  }

  void TearDown() override {
    // Workers finish and stop, and the tier is detached, before the base teardown runs, so no cell
    // is still being written then.
    ThumbnailWorkers().WaitUntilIdle();
    StopThumbnailWork();
    ThumbnailWorkers().UseDiskTier(nullptr);
    ThumbnailWorkers().ClearCache();
    LauncherTest::TearDown();
  }

  // A new run: the workers ended, the memory cache empty, a tier of its own over the folder.
  void StartRun(std::uint64_t limit = kCellDiskBytes) {
    // The workers stop and the memory cache empties before the new tier is used, so each cell
    // afterwards comes from disk or from a decode.
    StopThumbnailWork();
    ThumbnailWorkers().ClearCache();
    tier_ = std::make_shared<CellDiskTier>(
        cache_.string(), limit, [this](const std::string& line) { said_.push_back(line); });
    ThumbnailWorkers().UseDiskTier(tier_);
  }

  // Draws the page of the photos folder and waits until every cell is written.
  void Redraw() {
    BrowseFolder(photos_);
    // Marked pending so DrawThumbnailGrid draws the cells; waiting afterwards lets every decode
    // and disk write end before a test checks them.
    launcherState.thumbnailsPending = 1;
    DrawThumbnailGrid();
    ThumbnailWorkers().WaitUntilIdle();
  }

  // The colour a cell shows of the named entry, 0 when it shows no picture.
  unsigned ColourOf(const char* name) const {
    // The folder is listed as the launcher lists it to learn the entry's number, then folder_ is
    // made current again so the photos folder can be removed.
    fs::current_path(photos_);
    ListLikeTheLauncher();
    fs::current_path(folder_);
    const int k = EntryNumber(name);
    if (k == 0) return 0;
    // Entry k's cell is sampled 5 pixels inside its corner on the first row: for k = 1 on the 960
    // × 540 planes, x = 15 and y = 540 − 140 − 31 + 5 = 374.
    const int x = kCell * (k - 1) + 10 + 5;
    const int y = screenPlanes.height - kCell - 31 + 5;
    // The colour counts only where the pick plane holds 4000 + k, the value checked for entry k's
    // cell; elsewhere 0 is returned.
    return PickAt(x, y) == 4000 + k ? PixelAt(x, y) : 0u;
  }

  // The photos folder emptied; left first, as Windows removes no folder that is current.
  void EmptyPhotos() const {
    fs::current_path(folder_);
    fs::remove_all(photos_);
    fs::create_directory(photos_);
  }

  CellKey KeyOf(const char* name) const {
    const std::string path = (photos_ / name).string();
    platform::FileIdentity file;
    // The file's identity is read afresh on each call, so a key made after a rewrite carries the
    // new times.
    platform::GetFileIdentity(path.c_str(), file);
    return CellKeyOf(path, file, kCell);
  }

  // A running total; tests compare it before and after a step.
  static std::uint64_t Decodes() { return ThumbnailWorkers().DecodesFinished(); }

  fs::path photos_;
  fs::path cache_;
  std::shared_ptr<CellDiskTier> tier_;
  std::vector<std::string> said_;
};

TEST_F(CellDiskCacheTest, APageSeenInAnEarlierRunComesFromDiskUntilAFileChanges) {
  WriteBmp(photos_ / "a.bmp", Plain({200, 0, 0}), 24, false);
  WriteBmp(photos_ / "b.bmp", Plain({0, 200, 0}), 24, false);
  WriteJpeg(photos_ / "c.jpg", Detailed(), JpegKind::progressive);
  // Four entries go to disk after the first page: three pictures and this refusal.
  WriteBytes(photos_ / "d.jpg", {0xFF, 0xD8, 0xFF, 0x00});  // refused, and remembered so
  const auto photosBefore = std::vector<fs::path>(fs::directory_iterator(photos_), {});

  Redraw();
  const Planes first = PlanesNow();
  ASSERT_EQ(ColourOf("a.bmp"), 0xC80000u);
  EXPECT_EQ(EntriesIn(cache_).size(), 4u);
  EXPECT_TRUE(said_.empty());
#ifndef _WIN32
  // The cache folder is private: read, write and search for the owner only.
  EXPECT_EQ(fs::status(cache_).permissions() & fs::perms::all, fs::perms::owner_all);
#endif
  EXPECT_EQ(std::vector<fs::path>(fs::directory_iterator(photos_), {}).size(), photosBefore.size())
      << "nothing is written inside a browsed folder";

  StartRun();
  const std::uint64_t decodes = Decodes();
  // After a new run every cell of the page must come from disk: no decode, and four disk reads.
  const std::uint64_t read = ThumbnailWorkers().DiskCellsRead();
  Redraw();
  EXPECT_EQ(Decodes(), decodes) << "every cell, the refused one too, came from disk";
  EXPECT_EQ(ThumbnailWorkers().DiskCellsRead(), read + 4);
  EXPECT_TRUE(PlanesNow() == first) << "the frame from disk is the decoded one";

  // Rewritten in place: the same size, file number and modification time; only the change
  // time tells. The kernel's clock for it may tick only every few milliseconds.
  const fs::path a = photos_ / "a.bmp";
  // The modification time is kept to be put back, so the rewrite leaves only the change time
  // different.
  const auto modified = fs::last_write_time(a);
  const CellKey old = KeyOf("a.bmp");
  // The pause lets the change-time clock tick, so the rewrite gives a different changedNs.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  {
    const std::vector<std::uint8_t> bytes = ReadBytes(photos_ / "b.bmp");
    // Opened "r+b" so the bytes are overwritten in place, not truncated; b.bmp has the same size
    // and depth, so the size stays equal.
    std::FILE* file = std::fopen(a.string().c_str(), "r+b");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
  }
  fs::last_write_time(a, modified);
  ASSERT_EQ(KeyOf("a.bmp").size, old.size);
  ASSERT_NE(KeyOf("a.bmp").changedNs, old.changedNs);
  StartRun();
  Redraw();
  EXPECT_EQ(ColourOf("a.bmp"), 0x00C800u);
  // Only a.bmp is decoded again; b.bmp and the others still come from disk.
  EXPECT_EQ(Decodes(), decodes + 1);
}

TEST_F(CellDiskCacheTest, OnlyTheContentIsARefusalKeptAFailedReadIsTriedAgainAtTheNextRedraw) {
  // What the file holds decides a refusal, kept in memory and on disk like a picture.
  struct Refusal {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  const Refusal refusals[] = {
      {"not a picture", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'}},
      {"corrupt", {0xFF, 0xD8, 0xFF, 0x00}},
#ifndef _WIN32  // on Windows the platform's loader decides which kinds and sizes it shows
      {"a kind not shown (2 bits a pixel)",
       bmp_fixture::BitmapBytes({.width = 4, .height = 2, .bitsPerPixel = 2})},
      {"more pixels than a decode accepts",
       [] {
         std::vector<std::uint8_t> bytes =
             bmp_fixture::HeaderBytes({.width = 20000, .height = 10000, .bitsPerPixel = 8});
         // The 0, 1 appended ends an RLE8 bitmap, so the stream is whole and only the 20000 ×
         // 10000 size can refuse it.
         bytes[30] = 1;  // RLE8: the size alone refuses it
         bytes.insert(bytes.end(), {0, 1});
         return bytes;
       }()},
#endif
  };
  for (const Refusal& c : refusals) {
    SCOPED_TRACE(c.what);
    EmptyPhotos();
    fs::remove_all(cache_);
    WriteBytes(photos_ / "x.bmp", c.bytes);
    StartRun();
    const std::uint64_t decodes = Decodes();
    Redraw();
    // A second redraw in the same run must not decode again: the refusal answers from memory.
    Redraw();
    EXPECT_EQ(Decodes(), decodes + 1) << "kept in memory";
    EXPECT_EQ(EntriesIn(cache_).size(), 1u) << "kept on disk";
    StartRun();
    Redraw();
    EXPECT_EQ(Decodes(), decodes + 1) << "read from disk in a new run";
  }

  // A failure of the system says nothing about the file: the picture shows once reads work.
  const platform::ReadFault faults[] = {
      platform::ReadFault::ioError,  platform::ReadFault::tooManyFiles,
      platform::ReadFault::noMemory, platform::ReadFault::cutShort,
      platform::ReadFault::vanished, platform::ReadFault::sharingViolation,
  };
  for (const platform::ReadFault fault : faults) {
    SCOPED_TRACE(static_cast<int>(fault));
    EmptyPhotos();
    fs::remove_all(cache_);
    WriteBmp(photos_ / "a.bmp", Plain({200, 0, 0}), 24, false);
    WriteJpeg(photos_ / "c.jpg", Detailed(), JpegKind::progressive);
    StartRun();
    const std::uint64_t decodes = Decodes();
    // Every read of a .bmp fails with this fault until the call further down clears it.
    scripted::FailFileReads(".bmp", fault);
    Redraw();
    EXPECT_EQ(ColourOf("a.bmp"), 0u);
    EXPECT_NE(ColourOf("c.jpg"), 0u);
    Redraw();
    // The first redraw decodes a.bmp and c.jpg; the second only a.bmp, as c.jpg is in memory:
    // three decodes in all.
    EXPECT_EQ(Decodes(), decodes + 3) << "the failed cell is decoded again at the next redraw";
    EXPECT_EQ(EntriesIn(cache_).size(), 1u) << "only the decoded cell is on disk";
    StartRun();
    Redraw();
    // The new run reads c.jpg from disk and decodes a.bmp again, adding one more.
    EXPECT_EQ(Decodes(), decodes + 4) << "a new run tries the file again, the other from disk";
    // An empty suffix with ReadFault::none stops the failing reads.
    scripted::FailFileReads("", platform::ReadFault::none);
    Redraw();
    EXPECT_EQ(ColourOf("a.bmp"), 0xC80000u) << "shown once its reads work";
    EXPECT_EQ(EntriesIn(cache_).size(), 2u);
  }
}

TEST_F(CellDiskCacheTest, DamagedEntriesAreIgnoredDecodedAfreshAndWrittenAgain) {
  // A file outside the cache folder, the target of the planted link; the test checks it is never
  // written.
  const fs::path elsewhere = folder_ / "elsewhere.cell";
  struct Case {
    const char* name;
    bool rewritten;  // the entry reads back whole after the decode
    void (*damage)(const fs::path& entry, const fs::path& elsewhere, const CellKey& key);
  };
  const Case cases[] = {
      {"cut short", true,
       [](const fs::path& entry, const fs::path&, const CellKey&) {
         fs::resize_file(entry, fs::file_size(entry) / 2);
       }},
      {"empty", true,
       [](const fs::path& entry, const fs::path&, const CellKey&) { fs::resize_file(entry, 0); }},
      {"a flipped bit in the samples", true,
       [](const fs::path& entry, const fs::path&, const CellKey&) {
         std::vector<std::uint8_t> bytes = ReadBytes(entry);
         bytes[bytes.size() - 20] ^= 0x10;
         // Each damaged entry is written as a new file at the same path.
         fs::remove(entry);
         WriteBytes(entry, bytes);
       }},
      {"another format version", true,
       [](const fs::path& entry, const fs::path&, const CellKey&) {
         std::vector<std::uint8_t> bytes = ReadBytes(entry);
         bytes[8] += 1;
         fs::remove(entry);
         WriteBytes(entry, bytes);
       }},
      {"another key's entry under the name (a hash collision)", true,
       [](const fs::path& entry, const fs::path&, const CellKey& key) {
         // A key differing only by a suffix on the path, encoded whole under this key's name, so
         // the name matches but the key inside does not.
         CellKey other = key;
         other.path += ".jpg";
         fs::remove(entry);
         WriteBytes(entry, EncodeCellEntry(other, Filled(40, 30, 255)));
       }},
      {"counts whose product wraps in 64 bits, under a correct checksum", true,
       [](const fs::path& entry, const fs::path&, const CellKey& key) {
         CellSamples lie = Filled(40, 30, 255);
         lie.columns = 2900561549u;
         lie.rows = 4239809835u;
         // Counts far beyond the picture's 40 × 30 with 13 bytes of samples; the entry is encoded
         // afresh, so the checksum holds and only a check of the counts can refuse it.
         lie.rgb.resize(13);
         fs::remove(entry);
         WriteBytes(entry, EncodeCellEntry(key, lie));
       }},
      {"a folder where the file should be", false,
       [](const fs::path& entry, const fs::path&, const CellKey&) {
         // A folder at the entry's name cannot be replaced by the write, so the next run decodes
         // again.
         fs::remove(entry);
         fs::create_directory(entry);
       }},
#ifndef _WIN32
      {"a link planted to a whole entry", true,
       [](const fs::path& entry, const fs::path& target, const CellKey&) {
         // The whole entry moves to elsewhere and a link takes its name, so a read through the
         // link would find valid bytes.
         fs::rename(entry, target);
         fs::create_symlink(target, entry);
       }},
#endif
  };
  WriteBmp(photos_ / "a.bmp", Plain({200, 0, 0}), 24, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(cache_);
    fs::remove(elsewhere);
    StartRun();
    Redraw();
    const std::vector<fs::path> entries = EntriesIn(cache_);
    ASSERT_EQ(entries.size(), 1u);
    c.damage(entries[0], elsewhere, KeyOf("a.bmp"));
    // Kept to compare after the run, to show nothing was written through a link.
    const std::vector<std::uint8_t> elsewhereBefore =
        fs::exists(elsewhere) ? ReadBytes(elsewhere) : std::vector<std::uint8_t>{};

    StartRun();
    const std::uint64_t decodes = Decodes();
    Redraw();
    EXPECT_EQ(ColourOf("a.bmp"), 0xC80000u);
    EXPECT_EQ(Decodes(), decodes + 1);
    EXPECT_TRUE(said_.empty());
    if (c.rewritten) {
      // symlink_status looks at the name itself, so a link still at the name fails this.
      ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(entries[0])));
      EXPECT_TRUE(ParseCellEntry(ReadBytes(entries[0]), KeyOf("a.bmp")).has_value());
    }
    if (fs::exists(elsewhere)) {
      EXPECT_EQ(ReadBytes(elsewhere), elsewhereBefore) << "a link's target is never written";
    }
    // The page after: from disk again where the entry was written anew.
    StartRun();
    Redraw();
    EXPECT_EQ(ColourOf("a.bmp"), 0xC80000u);
    // A rewritten entry is read from disk; the folder case is decoded a second time.
    EXPECT_EQ(Decodes(), decodes + (c.rewritten ? 1 : 2));
  }
}

TEST_F(CellDiskCacheTest, ACacheThatCannotBeUsedIsSaidOnceAndThePagesStillDraw) {
  struct Case {
    const char* name;
    bool (*prepare)(const fs::path& cache);  // false: cannot be set up here
  };
  const Case cases[] = {
      {"a file where the folder should be",
       [](const fs::path& cache) {
         fs::create_directories(cache.parent_path());
         WriteBytes(cache, {1, 2, 3});
         return true;
       }},
      {"a file where a parent folder should be",
       [](const fs::path& cache) {
         // A file at folder_/cache stops the cache folder from being made below it.
         WriteBytes(cache.parent_path(), {1, 2, 3});
         return true;
       }},
#ifndef _WIN32
      {"the folder a link to another folder",
       [](const fs::path& cache) {
         fs::create_directories(cache.parent_path() / "other");
         // The cache path becomes a link to a folder beside it; the check at the end shows nothing
         // was written there.
         fs::create_directory_symlink(cache.parent_path() / "other", cache);
         return true;
       }},
      {"a read-only folder",
       [](const fs::path& cache) {
         fs::create_directories(cache);
         fs::permissions(cache, fs::perms::owner_read | fs::perms::owner_exec);
         // The superuser writes whatever the folder's permissions say.
         return fs::is_empty(cache) && access(cache.c_str(), W_OK) != 0;
       }},
#endif
  };
  WriteBmp(photos_ / "a.bmp", Plain({200, 0, 0}), 24, false);
  WriteBmp(photos_ / "b.bmp", Plain({0, 200, 0}), 24, false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ignored;
    // Gives back write permission a read-only case took, so remove_all can empty the folder; the
    // error is ignored when the folder is absent.
    fs::permissions(cache_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(folder_ / "cache");
    if (!c.prepare(cache_)) {
      std::printf("skipped '%s': permissions do not bind this user\n", c.name);
      continue;
    }
    said_.clear();
    StartRun();
    const std::uint64_t decodes = Decodes();
    Redraw();
    EXPECT_EQ(ColourOf("a.bmp"), 0xC80000u);
    EXPECT_EQ(ColourOf("b.bmp"), 0x00C800u);
    // With the memory cache emptied and no usable disk, the second page decodes both pictures
    // again: four decodes in all.
    ThumbnailWorkers().ClearCache();
    Redraw();
    EXPECT_EQ(ColourOf("b.bmp"), 0x00C800u);
    EXPECT_EQ(Decodes(), decodes + 4) << "memory only: every page decodes";
    // Two pages drawn, but the problem is reported only once.
    ASSERT_EQ(said_.size(), 1u);
    EXPECT_EQ(
        said_[0].rfind("tundralux: cannot use the thumbnail cache '" + cache_.string() + "': ", 0),
        0u)
        << said_[0];
    EXPECT_TRUE(EntriesIn(folder_ / "cache" / "other").empty());
  }
}

#ifndef _WIN32
TEST_F(CellDiskCacheTest, TheFolderIsMadePrivateHeldOpenAndMadeAgainWhenRemoved) {
  const fs::path moved = folder_ / "cache" / "moved";
  const fs::path elsewhere = folder_ / "cache" / "elsewhere";
  struct Case {
    const char* name;
    // Before the first page; false: cannot be set up here.
    std::function<bool()> before;
    // Between the first page (a.bmp written) and the second (b.bmp added).
    std::function<void()> between;
    std::function<void()> check;
  };
  // True only when the permissions are exactly read, write and search for the owner.
  const auto private_ = [](const fs::path& folder) {
    return (fs::status(folder).permissions() & fs::perms::all) == fs::perms::owner_all;
  };
  const Case cases[] = {
      {"an existing folder others may write",
       [&] {
         fs::create_directories(cache_);
         // Opened to all users before the run; the check expects owner-only access afterwards.
         fs::permissions(cache_, fs::perms::all);
         return true;
       },
       [] {},
       [&] {
         EXPECT_TRUE(private_(cache_));
         EXPECT_EQ(EntriesIn(cache_).size(), 2u);
       }},
      {"the folder swapped for a link after its first use", [] { return true; },
       [&] {
         fs::create_directories(elsewhere);
         // The folder in use moves aside and a link to another folder takes its path; writes must
         // still go to the moved folder.
         fs::rename(cache_, moved);
         fs::create_directory_symlink(elsewhere, cache_);
       },
       [&] {
         EXPECT_EQ(EntriesIn(moved).size(), 2u) << "written to the folder held open";
         EXPECT_TRUE(EntriesIn(elsewhere).empty()) << "never through the link";
       }},
      {"the folder removed between two writes", [] { return true; },
       [&] { fs::remove_all(cache_); },
       [&] {
         EXPECT_TRUE(private_(cache_)) << "made again, private";
         EXPECT_EQ(EntriesIn(cache_).size(), 1u);
         StartRun();
         const std::uint64_t decodes = Decodes();
         Redraw();
         // The second run decodes a.bmp, whose entry went with the removed folder, and reads b.bmp
         // from the new one.
         EXPECT_EQ(Decodes(), decodes + 1) << "only a.bmp, whose entry went with the folder";
       }},
      {"an entry another user owns, planted with a valid checksum",
       [&] {
         if (geteuid() != 0) return false;  // only the superuser can give a file away
         fs::create_directories(cache_);
         const fs::path entry = cache_ / CellEntryName(KeyOf("a.bmp"));
         WriteBytes(entry, EncodeCellEntry(KeyOf("a.bmp"), Filled(40, 30, 255)));
         // The planted entry is given to another user id; if chown fails the case is skipped.
         return chown(entry.c_str(), 65534, 65534) == 0;
       },
       [] {}, [&] { EXPECT_EQ(ColourOf("a.bmp"), 0xC80000u) << "the planted entry is not read"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder_ / "cache");
    EmptyPhotos();
    WriteBmp(photos_ / "a.bmp", Plain({200, 0, 0}), 24, false);
    if (!c.before()) {
      std::printf("skipped '%s': needs the superuser\n", c.name);
      continue;
    }
    said_.clear();
    StartRun();
    Redraw();
    c.between();
    WriteBmp(photos_ / "b.bmp", Plain({0, 200, 0}), 24, false);
    Redraw();
    EXPECT_EQ(ColourOf("b.bmp"), 0x00C800u);
    // The message, and so front(), is evaluated only on failure, when said_ holds a line.
    EXPECT_TRUE(said_.empty()) << said_.front();
    c.check();
  }
}
#endif

TEST(CellEntryTest, ReadsBackOnlyWholeEntriesOfTheKeyAskedFor) {
  const platform::FileIdentity file{
      7, 1234567, 999, 1'700'000'000'123'456'789, 1'700'000'001'000'000'001, true};
  const CellKey key = CellKeyOf("/home/u/photos/a.jpg", file, kCell);
  CellSamples samples = Filled(1400, 10, 0);  // 70 × 1 samples: a short entry

  // Each byte gets its own value, so a shifted or swapped byte fails the comparison.
  for (std::size_t i = 0; i < samples.rgb.size(); ++i) samples.rgb[i] = std::uint8_t(i * 7);
  const std::vector<std::uint8_t> entry = EncodeCellEntry(key, samples);
  ASSERT_EQ(ParseCellEntry(entry, key), samples);
  // A samples value with nothing decoded also round-trips, as refusals are stored.
  ASSERT_EQ(ParseCellEntry(EncodeCellEntry(key, CellSamples{}), key), CellSamples{});

  for (std::size_t length = 0; length < entry.size(); ++length) {
    // Every strict prefix, down to zero bytes, must be refused.
    EXPECT_FALSE(ParseCellEntry(std::span(entry).first(length), key)) << "cut to " << length;
  }
  std::vector<std::uint8_t> longer = entry;
  longer.push_back(0);
  EXPECT_FALSE(ParseCellEntry(longer, key));
  for (std::size_t bit = 0; bit < entry.size() * 8; ++bit) {
    std::vector<std::uint8_t> flipped = entry;
    // Every single flipped bit of the entry must be refused.
    flipped[bit / 8] ^= std::uint8_t(1u << (bit % 8));
    EXPECT_FALSE(ParseCellEntry(flipped, key)) << "bit " << bit << " flipped";
  }
  // Counts other than the walk's over the picture's size are refused, checksum or not: a
  // drawing would read outside the entry.
  struct Lie {
    const char* what;
    CellSamples samples;
  };
  const auto lying = [&](auto change) {
    CellSamples lie = samples;
    change(lie);
    return lie;
  };
  const Lie lies[] = {
      {"counts whose product wraps in 64 bits, with a 13-byte body", lying([](CellSamples& s) {
         s.columns = 2900561549u;
         s.rows = 4239809835u;
         s.rgb.resize(13);
       })},
      {"a column more than the walk, with its bytes", lying([](CellSamples& s) {
         s.columns += 1;
         // The body grows to match the extra column, so only the count check refuses it.
         s.rgb.resize(std::size_t{s.columns} * s.rows * 3);
       })},
      {"a picture of no pixels", lying([](CellSamples& s) { s.width = 0; })},
      {"a picture larger than a decode accepts", Filled(20000, 10000, 0)},
  };
  for (const Lie& lie : lies) {
    EXPECT_FALSE(ParseCellEntry(EncodeCellEntry(key, lie.samples), key)) << lie.what;
  }
  // Any other key, even one of the same name, reads nothing.
  const auto changed = [&](auto change) {
    CellKey other = key;
    change(other);
    return other;
  };
  const CellKey others[] = {
      changed([](CellKey& k) { k.path = "/home/u/photos/b.jpg"; }),
      changed([](CellKey& k) { k.path += "g"; }),
      changed([](CellKey& k) { k.path.pop_back(); }),
      changed([](CellKey& k) { k.size += 1; }),
      changed([](CellKey& k) { k.modifiedNs += 1; }),
      changed([](CellKey& k) { k.changedNs += 1; }),
      changed([](CellKey& k) { k.cellWidth += 1; }),
  };
  for (const CellKey& other : others) {
    EXPECT_FALSE(ParseCellEntry(entry, other));
    // Each changed key also gives a different entry name.
    EXPECT_NE(CellEntryName(other), CellEntryName(key));
  }
}

// An entry as the first layout wrote it: keyed by device and file numbers.
std::vector<std::uint8_t> FirstLayoutEntry(const platform::FileIdentity& file, int cellWidth,
                                           const CellSamples& samples) {
  // The first layout: an 8-byte magic, version 1 in 4 bytes, five 8-byte identity fields, the cell
  // width, a decoded flag, four counts, the samples, then a checksum.
  std::vector<std::uint8_t> out = {'T', 'L', 'X', 'C', 'E', 'L', 'L', 0};
  const auto put = [&out](std::uint64_t value, int bytes) {
    // Each value goes little-endian, lowest byte first, in the given number of bytes.
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  put(1, 4);
  for (const std::uint64_t field :
       {file.device, file.file, file.size, static_cast<std::uint64_t>(file.modifiedNs),
        static_cast<std::uint64_t>(file.changedNs)}) {
    put(field, 8);
  }
  put(static_cast<std::uint32_t>(cellWidth), 4);
  put(samples.decoded ? 1 : 0, 1);
  for (const std::uint32_t count : {samples.width, samples.height, samples.columns, samples.rows}) {
    put(count, 4);
  }
  out.insert(out.end(), samples.rgb.begin(), samples.rgb.end());
  std::uint64_t hash = 0xCBF29CE484222325u;
  // FNV-1a 64 over every byte so far, magic included, appended as the last 8 bytes.
  for (const std::uint8_t byte : out) hash = (hash ^ byte) * 0x100000001B3u;
  put(hash, 8);
  return out;
}

TEST_F(CellDiskCacheTest, ACellIsFoundAgainAfterANewMountAndNeverForAnotherFile) {
  // What a new mount keeps (path, size, times) finds the cell; what it hands out afresh
  // (device and file numbers) does not matter; any other file, or the same one rewritten,
  // finds nothing, in memory and on disk alike.
  const platform::FileIdentity seen{
      2049, 131077, 48213, 1'700'000'000'123'456'789, 1'700'000'050'000'000'001, true};
  const std::string path = "/media/u/CARD/DCIM/100/IMG_0001.JPG";
  const CellSamples samples = Filled(400, 300, 77);
  StartRun();
  // Written straight through the tier and into a separate memory cache, so both are checked with
  // the same keys.
  tier_->Write(CellKeyOf(path, seen, kCell), samples);
  CellCache memory(1 << 20);
  memory.Insert(CellKeyOf(path, seen, kCell), std::make_shared<const CellSamples>(samples));

  const auto changed = [&](auto change) {
    platform::FileIdentity file = seen;
    change(file);
    return file;
  };
  struct Case {
    const char* what;
    std::string path;
    platform::FileIdentity file;
    bool found;
  };
  const Case cases[] = {
      {"the same mount", path, seen, true},
      {"mounted again: another device and file number", path,
       changed([](platform::FileIdentity& f) {
         // New device and file numbers still find the cell: the key is built from path, size and
         // times.
         f.device = 66306;
         f.file = 9;
       }),
       true},
      {"rewritten in place: only the change time differs", path,
       changed([](platform::FileIdentity& f) { f.changedNs += 4'000'000; }), false},
      {"another file of the same size and times", "/media/u/CARD/DCIM/100/IMG_0002.JPG", seen,
       false},
      {"the same name in another folder", "/media/u/CARD/DCIM/101/IMG_0001.JPG", seen, false},
  };
  for (const Case& c : cases) {
    const CellKey key = CellKeyOf(c.path, c.file, kCell);
    EXPECT_EQ(memory.Find(key) != nullptr, c.found) << c.what << " (memory)";
    const std::optional<CellSamples> read = tier_->Read(key);
    EXPECT_EQ(read.has_value(), c.found) << c.what << " (disk)";
    if (read) {
      EXPECT_EQ(*read, samples) << c.what;
    }
  }

  // An entry of the first layout under the new name is passed over, not misread.
  WriteBytes(cache_ / CellEntryName(CellKeyOf(path, seen, kCell)),
             FirstLayoutEntry(seen, kCell, samples));
  // The old layout under the new name reads as nothing, not as samples.
  EXPECT_FALSE(tier_->Read(CellKeyOf(path, seen, kCell)));
}

TEST_F(CellDiskCacheTest, TheFolderKeepsToItsLimitRemovingTheLeastRecentlyUsedFirst) {
  const CellSamples samples = Filled(32, 32, 9);
  const auto keyNumber = [](int n) {
    CellKey key;
    key.path = std::to_string(n) + ".jpg";
    key.cellWidth = kCell;
    return key;
  };
  // Paths "0" to "5" are of the same length, so every entry has this size and the limit holds
  // five.
  const std::uint64_t entryBytes = EncodeCellEntry(keyNumber(0), samples).size();
  StartRun(entryBytes * 5);
  for (int n = 0; n < 4; ++n) tier_->Write(keyNumber(n), samples);
  // Used in the order 1, 2, 3, then 0 read again.
  const auto now = fs::file_time_type::clock::now();
  for (int n = 0; n < 4; ++n) {
    // Entry n is given a time 10 − n hours back, so 0 is the oldest and 3 the newest.
    fs::last_write_time(cache_ / CellEntryName(keyNumber(n)), now - std::chrono::hours(10 - n));
  }
  // Reading 0 makes it the most recently used, so it outlasts 1 and 2 when 4 and 5 are written.
  ASSERT_TRUE(tier_->Read(keyNumber(0)));
  for (int n = 4; n < 6; ++n) tier_->Write(keyNumber(n), samples);

  EXPECT_LE(tier_->CountedBytes(), entryBytes * 5);
  const auto kept = [&](int n) { return fs::exists(cache_ / CellEntryName(keyNumber(n))); };
  EXPECT_TRUE(kept(0)) << "read last of the old ones";
  EXPECT_FALSE(kept(1));
  EXPECT_FALSE(kept(2));
  EXPECT_TRUE(kept(5));
  EXPECT_LE(EntriesIn(cache_).size(), 4u);
}

TEST_F(CellDiskCacheTest, TwoProgramsWritingTheSameCellsAtOnceNeverReadAPart) {
  // Two tiers over one folder stand for two programs; each writes and reads the same cells.
  const auto samplesOf = [](int n) { return Filled(40, 40, static_cast<std::uint8_t>(n * 50)); };
  const auto keyNumber = [](int n) {
    CellKey key;
    key.path = std::to_string(n) + ".jpg";
    key.cellWidth = kCell;
    return key;
  };
  // The second tier has no reporter, so said_ holds only what tier_ says.
  const auto other = std::make_shared<CellDiskTier>(cache_.string(), kCellDiskBytes);
  std::atomic<int> wrong{0}, found{0};
  std::vector<std::thread> programs;
  for (CellDiskTier* tier : {tier_.get(), other.get()}) {
    programs.emplace_back([&, tier] {
      for (int round = 0; round < 150; ++round) {
        // Each round writes cell round mod 3 and reads the next one, so each thread reads cells
        // the other may be writing.
        const int n = round % 3;
        tier->Write(keyNumber(n), samplesOf(n));
        const std::optional<CellSamples> read = tier->Read(keyNumber((round + 1) % 3));
        if (!read) continue;
        found += 1;
        if (*read != samplesOf((round + 1) % 3)) wrong += 1;
      }
    });
  }
  for (std::thread& program : programs) program.join();
  EXPECT_EQ(wrong, 0);
  EXPECT_GT(found, 0);
  EXPECT_EQ(EntriesIn(cache_).size(), 3u);
  // Three cells and nothing else: every temporary file was renamed or removed.
  EXPECT_EQ(std::distance(fs::directory_iterator(cache_), {}), 3) << "no temporary file is left";
  EXPECT_TRUE(said_.empty());
}

TEST(CacheOptionTest, NoCacheKeepsTheFolderAndAppearsInTheHelp) {
  const std::vector<std::string> arguments = {"--no-cache", "pictures"};
  const CommandLine command = ReadCommandLine(arguments);
  EXPECT_EQ(command.request, CommandRequest::run);
  EXPECT_TRUE(command.noCache);
  EXPECT_EQ(command.folder, "pictures");
  EXPECT_FALSE(ReadCommandLine(std::vector<std::string>{"pictures"}).noCache);
  // The help lists the option at its usual indent.
  EXPECT_NE(HelpText().find("      --no-cache "), std::string::npos) << HelpText();
}

#ifndef _WIN32
TEST(CacheFolderPathTest, FollowsXdgCacheHomeElseTheHomeFolder) {
  // Saves a variable's value, or nothing when unset, to restore it after the cases.
  const auto keep = [](const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  const auto cacheHome = keep("XDG_CACHE_HOME");
  const auto home = keep("HOME");
  struct Case {
    const char* cacheHome;  // null: unset
    const char* home;
    const char* expected;  // null: none
  };
  const Case cases[] = {
      {"/tmp/c", "/home/u", "/tmp/c/tundralux"},
      {"/tmp/c/", "/home/u", "/tmp/c/tundralux"},
      {nullptr, "/home/u", "/home/u/.cache/tundralux"},
      {"", "/home/u", "/home/u/.cache/tundralux"},
      {"relative", "/home/u", "/home/u/.cache/tundralux"},
      {nullptr, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    c.cacheHome ? setenv("XDG_CACHE_HOME", c.cacheHome, 1) : unsetenv("XDG_CACHE_HOME");
    c.home ? setenv("HOME", c.home, 1) : unsetenv("HOME");
    std::string path;
    const bool found = platform::CacheFolderPath(path);
    EXPECT_EQ(found, c.expected != nullptr);
    if (c.expected) {
      EXPECT_EQ(path, c.expected);
    }
  }
  cacheHome ? setenv("XDG_CACHE_HOME", cacheHome->c_str(), 1) : unsetenv("XDG_CACHE_HOME");
  home ? setenv("HOME", home->c_str(), 1) : unsetenv("HOME");
}
#endif

}  // namespace
