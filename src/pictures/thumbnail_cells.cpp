#include "pictures/thumbnail_cells.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "browse/entry_table.h"
#include "browse/folder_listing.h"
#include "pictures/texture_loader.h"
#include "platform/platform.h"
#include "state/launcher_state.h"

namespace {

LauncherState& state = launcherState;

// Cells are decoded by the workers into a cache of at most this many bytes.
constexpr std::size_t kCellCacheBytes = std::size_t{64} << 20;
CellWorkers& Workers() {
  static CellWorkers workers(kCellCacheBytes, kShownDecodeBytes, kPrefetchDecodeBytes);
  return workers;
}

// What the last prefetch was for: a change of folder or cell size makes it useless.
struct PrefetchContext {
  bool active = false;
  int cellWidth = 0;
  std::string folder;
};
PrefetchContext prefetchContext;

// The page asked for before it is drawn, until the drawing takes it over.
std::shared_ptr<CellLookup> pageAskedEarly;

void AddPaths(int first, int last, std::vector<std::string>& paths) {
  for (int k = first; k <= last; ++k) paths.push_back(CellPathOf(k));
}

}  // namespace

// Files are read from the folder the listing was read from. Nothing here asks the file system:
// the workers look the files up.
std::string CellPathOf(int k) {
  bool decoded = false;
  TextureLoader::KindOf(EntryName(k), decoded);
  if (!decoded) return {};
  char path[kFullPathCapacity];
  if (!textureLoader.PathToDecode(ListedFolder(), EntryName(k), path)) return {};
  return path;
}

void AskForPageOfCellsEarly(int first, int last) {
  std::vector<std::string> paths;
  AddPaths(first, last, paths);
  // The page supersedes any prefetch, which its lookup drops.
  prefetchContext.active = false;
  pageAskedEarly = Workers().LookUp(std::move(paths), state.thumbnailCellWidth, false);
}

std::shared_ptr<CellLookup> BeginPageOfCells(int first, int last) {
  std::vector<std::string> paths;
  AddPaths(first, last, paths);
  const std::shared_ptr<CellLookup> early = std::move(pageAskedEarly);
  pageAskedEarly.reset();
  if (early && early->paths == paths && early->cellWidth == state.thumbnailCellWidth &&
      Workers().StillWanted(early)) {
    return early;
  }
  return Workers().LookUp(std::move(paths), state.thumbnailCellWidth, false);
}

LookupsHeldBack::LookupsHeldBack() {
  Workers().HoldLookups();
}

LookupsHeldBack::~LookupsHeldBack() {
  Workers().ResumeLookups();
}

std::optional<std::vector<std::optional<CellJob>>> PageJobsIfLookedUp(
    const std::shared_ptr<CellLookup>& page) {
  return Workers().LookedUp(page);
}

std::shared_ptr<const CellSamples> TakeCellIfReady(const CellJob& job) {
  return Workers().TryTake(job);
}

std::uint64_t CellProgress() {
  return Workers().Progress();
}

void WaitForCellProgress(std::uint64_t seen, std::chrono::milliseconds timeout) {
  Workers().WaitForProgress(seen, timeout);
}

void PrefetchAroundPage(int pageSize) {
  if (pageSize <= 0 || entryTable.count <= 0) return;
  const int count = entryTable.count;
  const int next = std::min(state.firstThumbnail + pageSize, count);
  const int previous = std::max(state.firstThumbnail - pageSize, 1);
  std::vector<std::string> paths;
  AddPaths(next, std::min(next + pageSize - 1, count), paths);
  AddPaths(previous, std::min(previous + pageSize - 1, count), paths);
  Workers().LookUp(std::move(paths), state.thumbnailCellWidth, true);
  prefetchContext = {true, state.thumbnailCellWidth, state.currentFolder};
}

void DropPrefetch() {
  Workers().CancelAll();
  prefetchContext.active = false;
}

void KeepPrefetchCurrent() {
  if (!prefetchContext.active) return;
  if (prefetchContext.cellWidth == state.thumbnailCellWidth &&
      prefetchContext.folder == state.currentFolder) {
    return;
  }
  Workers().CancelAll();
  prefetchContext.active = false;
}

void DropUnwrittenCells() {
  Workers().DropUnwrittenCells();
}

void StopThumbnailWork() {
  Workers().Stop();
  prefetchContext.active = false;
}

bool StopThumbnailWork(std::chrono::milliseconds patience) {
  prefetchContext.active = false;
  return Workers().Stop(patience);
}

void UseCellDiskCache(bool on) {
  std::string folder;
  if (on && !platform::CacheFolderPath(folder)) {
    std::fputs("tundralux: cannot use the thumbnail cache: no home folder is known\n", stderr);
    on = false;
  }
  Workers().UseDiskTier(on ? std::make_shared<CellDiskTier>(folder, kCellDiskBytes) : nullptr);
}

CellWorkers& ThumbnailWorkers() {
  return Workers();
}
