// The browse costs of a folder of 2999 entries: listing it again (every entry's lstat
// included), and one redraw of the list view at 960 × 540.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "browse/entry_table.h"
#include "browse/folder_listing.h"
#include "browse/list_view.h"
#include "display/screen_planes.h"
#include "platform/platform.h"
#include "platform/scripted/scripted.h"
#include "state/launcher_state.h"

namespace {

namespace fs = std::filesystem;

// A temporary folder of 2997 files and a sub-folder ("." and ".." make 2999), removed at the
// end; the start directory is the one the benchmark was started in.
class BigFolder {
 public:
  BigFolder() {
    std::string pattern = (fs::temp_directory_path() / "tundralux-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    path_ = pattern;
    fs::create_directory(path_ / "a sub-folder");
    for (int i = 1; i < kMaxEntries - 2; ++i) {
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
