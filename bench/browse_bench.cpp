// The browse costs of a folder of 2999 entries: listing it again, and one redraw of the list
// view at 960 × 540.
//
// BM_ListingOf2999BesideTodays: a folder of 2992 files and 5 sub-folders ("." and ".." make
// 2999), listed the way the launcher did before its listings moved off the main thread (a
// reference copy here: the folder made current, opened, and every entry lstat'ed) beside
// platform::ListFolderEntries alone and beside RelistFolder (the listing on a thread of its
// own while the window is answered), interleaved in one run. Per listing: the metadata calls
// made (the reference's own lstat count; the new path's entry lookups as the scripted backend
// counts them) and the median time of each, with the ratios to the reference. The folder is
// made in the temporary folder; TUNDRALUX_BENCH_LISTING=<folder> lists that folder instead (a
// slow mirror's mount point, say), with a pause of 1.1 s before each listing so that no
// attribute the kernel cached from the listing before is reused.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench_timing.h"
#include "browse/entry_table.h"
#include "browse/folder_listing.h"
#include "browse/list_view.h"
#include "display/screen_planes.h"
#include "platform/platform.h"
#include "platform/scripted/scripted.h"
#include "state/launcher_state.h"

namespace {

namespace fs = std::filesystem;

// A temporary folder of 2999 entries, "." and ".." included: the given number of sub-folders
// and files for the rest, removed at the end; the start directory is the one the benchmark was
// started in.
class BigFolder {
 public:
  explicit BigFolder(int subFolders = 1) {
    std::string pattern = (fs::temp_directory_path() / "tundralux-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    path_ = pattern;
    for (int i = 0; i < subFolders; ++i) {
      fs::create_directory(path_ / ("sub-folder " + std::to_string(i + 1)));
    }
    for (int i = 1; i < kMaxEntries - 1 - subFolders; ++i) {
      std::ofstream(path_ / ("picture_" + std::to_string(i) + ".jpg")).put('x');
    }
    AllocateEntryTable();
    platform::GetWorkingDirectory(launcherState.startDirectory,
                                  sizeof launcherState.startDirectory);
    std::snprintf(launcherState.currentFolder, sizeof launcherState.currentFolder, "%s/",
                  path_.c_str());
  }
  ~BigFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  BigFolder(const BigFolder&) = delete;
  BigFolder& operator=(const BigFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

void BM_RelistFolderOf2999(benchmark::State& state) {
  ResetLauncherState();
  BigFolder folder;
  for (auto _ : state) RelistFolder();
  state.counters["entries"] = entryTable.count;
}
BENCHMARK(BM_RelistFolderOf2999)->Unit(benchmark::kMicrosecond);

// The launcher's listing before it moved off the main thread, kept here as the yardstick: the
// folder made current, read through ".", every entry lstat'ed (links not followed), an entry a
// folder when it is a real, non-hidden directory with a write bit, the start directory made
// current again. Returns the lstat calls made.
int ListAsBefore(const char* folder, const char* startDirectory) {
  int lookups = 0;
  if (chdir(folder) != 0) return lookups;
  if (DIR* listing = opendir(".")) {
    int stored = 0;
    while (const dirent* entry = readdir(listing)) {
      struct stat info {};
      lookups += 1;
      const bool looked = lstat(entry->d_name, &info) == 0;
      const bool hidden = entry->d_name[0] == '.' && std::strcmp(entry->d_name, ".") != 0 &&
                          std::strcmp(entry->d_name, "..") != 0;
      const bool plainFolder = looked && S_ISDIR(info.st_mode) && !hidden &&
                               (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
      stored += 1;
      std::snprintf(entryTable.names[stored], kEntryNameSize, "%s", entry->d_name);
      entryTable.kinds[stored] = plainFolder ? kEntryFolder : kEntryOther;
      if (stored >= kMaxEntries) break;
    }
    entryTable.count = stored;
    closedir(listing);
  }
  if (chdir(startDirectory) != 0) return lookups;
  return lookups;
}

// The folder TUNDRALUX_BENCH_LISTING names, or nullptr.
const char* ListingElsewhere() {
  const char* given = std::getenv("TUNDRALUX_BENCH_LISTING");
  return given != nullptr && *given != '\0' ? given : nullptr;
}

void BM_ListingOf2999BesideTodays(benchmark::State& state) {
  ResetLauncherState();
  scripted::Reset();
  BigFolder made(5);
  const bool elsewhere = ListingElsewhere() != nullptr;
  if (elsewhere) {
    std::snprintf(launcherState.currentFolder, sizeof launcherState.currentFolder, "%s/",
                  ListingElsewhere());
  }
  const std::string folder = launcherState.currentFolder;
  const auto settle = [elsewhere] {
    if (elsewhere) std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  };
  std::vector<double> before, listed, relisted;
  int beforeCalls = 0, newCalls = 0, entries = 0, entriesBefore = 0;
  for (auto _ : state) {
    settle();
    before.push_back(MillisecondsOf(
        [&] { beforeCalls = ListAsBefore(folder.c_str(), launcherState.startDirectory); }));
    entriesBefore = entryTable.count;
    settle();
    scripted::ClearMetadataCalls();
    int visited = 0;
    listed.push_back(MillisecondsOf([&] {
      platform::ListFolderEntries(folder.c_str(), [&visited](const platform::FolderEntry&) {
        return ++visited < kMaxEntries;
      });
    }));
    newCalls =
        static_cast<int>(scripted::MetadataCalls(platform::MetadataCall::entryLookup).size());
    settle();
    relisted.push_back(MillisecondsOf([] { RelistFolder(); }));
    entries = entryTable.count;
    state.SetIterationTime(relisted.back() / 1000.0);
  }
  const double base = MedianOf(before);
  state.counters["entries"] = entries;
  state.counters["entries_before"] = entriesBefore;
  state.counters["calls_before"] = beforeCalls;
  state.counters["calls_new"] = newCalls;
  state.counters["before_ms"] = base;
  state.counters["list_ms"] = MedianOf(listed);
  state.counters["relist_ms"] = MedianOf(relisted);
  state.counters["list/before"] = MedianOf(listed) / base;
  state.counters["relist/before"] = MedianOf(relisted) / base;
}
// Fewer listings of a folder elsewhere: on a slow mirror each takes seconds.
const bool listingRegistered = [] {
  benchmark::RegisterBenchmark("BM_ListingOf2999BesideTodays", BM_ListingOf2999BesideTodays)
      ->Iterations(ListingElsewhere() != nullptr ? 3 : 15)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  return true;
}();

void BM_DrawListViewOf2999At960x540(benchmark::State& state) {
  ResetLauncherState();
  scripted::Reset();
  BigFolder folder;
  RelistFolder();
  ResizeScreenPlanes(960, 540);
  screenPlanes.zoom = 2;
  launcherState.windowMode = 1;
  launcherState.selectedEntry = 1;
  for (auto _ : state) DrawListView();
  state.counters["entries"] = entryTable.count;
  ReleaseScreenPlanes();
}
BENCHMARK(BM_DrawListViewOf2999At960x540)->Unit(benchmark::kMicrosecond);

}  // namespace
