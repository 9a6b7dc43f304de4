// thumbnail_cells.h — the grid's cells as jobs for the decoding workers.
//
// The grid asks for a page's cells before it draws them, so that the workers look its files up
// and decode while the main thread draws each cell as soon as it is ready; once the page is
// drawn, idle workers decode the next page and then the previous one. A job names its file by
// the path of the folder the listing read (the start directory when the browsed folder cannot
// be entered) joined with the entry's name, and is keyed by that path, the file's size and
// times and the cell size, so a page seen before comes from the cache unless a file changed. The
// main thread makes no file-system call for any of it.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pictures/cell_samples.h"
#include "pictures/cell_workers.h"

// The path entry k's cell is decoded from, or empty where a decode would be refused without
// reading the file (not a picture name, a path that does not fit).
std::string CellPathOf(int k);
// Asks the workers to look up the files of entries first to last (their sizes and times are in
// the cache's keys) and then to decode the page's cells; entries whose decode would be refused
// without reading the file (not a picture name, a path that does not fit) are not looked up.
std::shared_ptr<CellLookup> BeginPageOfCells(int first, int last);
// The same before the page is drawn (during the pause that comes first), so that its cells are
// decoded meanwhile: the BeginPageOfCells that asks for the very same files takes that work
// over, and any other starts afresh.
void AskForPageOfCellsEarly(int first, int last);
// While one lives, the workers start no lookup of a file; those under way end, decodes go on.
// A listing the page's frames and names wait for goes first so: on a share that answers one
// call at a time, every lookup started meanwhile would stand in front of the listing's calls.
class LookupsHeldBack {
 public:
  LookupsHeldBack();
  ~LookupsHeldBack();
  LookupsHeldBack(const LookupsHeldBack&) = delete;
  LookupsHeldBack& operator=(const LookupsHeldBack&) = delete;
};
// Once the page's files are looked up: one job for each entry from first to last, none where
// nothing is decoded (nothing there, or not a plain file). Nothing before.
std::optional<std::vector<std::optional<CellJob>>> PageJobsIfLookedUp(
    const std::shared_ptr<CellLookup>& page);
// The samples of one of the page's jobs if they are ready, else null.
std::shared_ptr<const CellSamples> TakeCellIfReady(const CellJob& job);
// A count that grows whenever a cell's decode ends, and a wait of at most timeout until it
// differs from seen.
std::uint64_t CellProgress();
void WaitForCellProgress(std::uint64_t seen, std::chrono::milliseconds timeout);
// Has the next page of pageSize entries, then the previous one, looked up and queued, as the
// paging keys would move to them.
void PrefetchAroundPage(int pageSize);

// Drops the prefetch queued and running (for work that goes before it).
void DropPrefetch();
// Once a pass: drops the prefetch when the browsed folder or the cell size has changed.
void KeepPrefetchCurrent();
// The page waited for was cut short: nothing of it is written to the disk cache.
void DropUnwrittenCells();
// Cancels all decoding and ends the workers (at exit; a later page starts them again).
void StopThumbnailWork();
// The same, waiting at most patience for them; false when a worker was still busy (a read
// that does not return), which is then left to end with the process.
bool StopThumbnailWork(std::chrono::milliseconds patience);
// Keeps cells on disk between runs, in the platform's cache folder, or (off) in memory only.
// The folder is made and read by the workers, when they first need it; a home that names no
// cache folder says so once and keeps memory only.
void UseCellDiskCache(bool on);
// The workers and their cache, for tests and benchmarks.
CellWorkers& ThumbnailWorkers();
