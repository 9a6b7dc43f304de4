#include "pictures/thumbnail_cells.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "browse/entry_table.h"
#include "pictures/texture_loader.h"
#include "platform/platform.h"
#include "state/launcher_state.h"

namespace {

LauncherState& state = launcherState;

// Cells are decoded by the workers into a cache of at most this many bytes.
constexpr std::size_t kCellCacheBytes = std::size_t{64} << 20;
// What decodes side by side may hold in proportion to their whole pictures. For the page
// shown, two of the largest photos people keep (a progressive 5120 × 2880 holds 84 MB of
// coefficients, an 18-megapixel one in 4:2:2 68 MB) still decode together, as they must for
// a page to be ready in half the time of one thread; two larger still are decoded one after
// the other, so that the peak stays bounded whatever a folder holds. The prefetch, which
// nobody waits for, decodes such photos one at a time.
constexpr std::uint64_t kPageDecodeBytes = std::uint64_t{160} << 20;
constexpr std::uint64_t kPrefetchDecodeBytes = std::uint64_t{80} << 20;

CellWorkers& Workers() {
  static CellWorkers workers(kCellCacheBytes, kPageDecodeBytes, kPrefetchDecodeBytes);
  return workers;
}

// What the last prefetch was for: a change of folder or cell size makes it useless.
struct PrefetchContext {
  bool active = false;
  int cellWidth = 0;
  std::string folder;
};
PrefetchContext prefetchContext;

// The folder the entries are read from: the browsed folder, or the start directory when the
// browsed folder cannot be made current, which is then what the listing showed.
const char* FolderOfEntries() {
  const bool entered = platform::SetWorkingDirectory(state.currentFolder);
  platform::SetWorkingDirectory(state.startDirectory);
  return entered ? state.currentFolder : state.startDirectory;
}

// The job that decodes entry k's cell from folder; none where a decode would be refused
// without reading the file (not a picture name, a path that does not fit, nothing there, or
// not a plain file).
std::optional<CellJob> CellJobFor(int k, const char* folder) {
  bool decoded = false;
  TextureLoader::KindOf(EntryName(k), decoded);
  if (!decoded) return std::nullopt;
  char path[kFullPathCapacity];
  if (!textureLoader.PathToDecode(folder, EntryName(k), path)) return std::nullopt;
  platform::FileIdentity identity;
  if (!platform::GetFileIdentity(path, identity) || !identity.regular) return std::nullopt;
  return CellJob{{identity, state.thumbnailCellWidth}, path};
}

// The order a page's cells are decoded in: the smallest files first, so that the first
// pictures are on screen within a fraction of the page's time even when the page begins with
// its largest; then the rest from the largest down, so that the workers end together rather
// than one of them decoding a large file alone at the end.
void OrderForFillingIn(std::vector<CellJob>& jobs) {
  std::stable_sort(jobs.begin(), jobs.end(), [](const CellJob& a, const CellJob& b) {
    return a.key.file.size < b.key.file.size;
  });
  const std::size_t first = (jobs.size() + 3) / 4;
  std::reverse(jobs.begin() + static_cast<std::ptrdiff_t>(first), jobs.end());
}

void AddJobs(int first, int last, const char* folder, std::vector<CellJob>& jobs) {
  for (int k = first; k <= last; ++k) {
    if (std::optional<CellJob> job = CellJobFor(k, folder)) jobs.push_back(*job);
  }
}

}  // namespace

std::vector<std::optional<CellJob>> BeginPageOfCells(int first, int last) {
  const char* folder = FolderOfEntries();
  std::vector<std::optional<CellJob>> cellJobs;
  std::vector<CellJob> pageJobs;
  for (int k = first; k <= last; ++k) {
    cellJobs.push_back(CellJobFor(k, folder));
    if (cellJobs.back()) pageJobs.push_back(*cellJobs.back());
  }
  OrderForFillingIn(pageJobs);
  Workers().BeginPage(pageJobs);
  return cellJobs;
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
  const char* folder = FolderOfEntries();
  const int count = entryTable.count;
  const int next = std::min(state.firstThumbnail + pageSize, count);
  const int previous = std::max(state.firstThumbnail - pageSize, 1);
  std::vector<CellJob> jobs;
  AddJobs(next, std::min(next + pageSize - 1, count), folder, jobs);
  AddJobs(previous, std::min(previous + pageSize - 1, count), folder, jobs);
  Workers().Prefetch(jobs);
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
