#include "browse/folder_listing.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "browse/entry_table.h"
#include "display/answered_task.h"
#include "platform/platform.h"
#include "platform/utf8.h"
#include "state/launcher_state.h"

namespace {

// A listing as the worker reads it: the first kMaxEntries names and kinds in the order
// Windows lists them, and the folder they came from.
class ListingTask final : public AnsweredTask {
 public:
  ListingTask(std::string folder, std::string fallback)
      : folder_(std::move(folder)), fallback_(std::move(fallback)) {}

  void Run() override {
    for (const std::string* path : {&folder_, &fallback_}) {
      names_.clear();
      kinds_.clear();
      const platform::FolderListing result = platform::ListFolderEntries(
          path->c_str(),
          [this](const platform::FolderEntry& entry) {
            if (cancelled()) return false;
            names_.emplace_back(entry.name);
            kinds_.push_back(entry.plainFolder ? kEntryFolder : kEntryOther);
            return true;
          },
          static_cast<std::size_t>(kMaxEntries));
      listed_ = *path;
      if (result == platform::FolderListing::listed || cancelled() || folder_ == fallback_) {
        return;
      }
    }
    // Neither can be entered (the start directory removed): an empty listing.
  }

  const std::vector<std::string>& names() const { return names_; }
  const std::vector<std::int32_t>& kinds() const { return kinds_; }
  const std::string& listed() const { return listed_; }

 private:
  std::string folder_;
  std::string fallback_;
  std::vector<std::string> names_;
  std::vector<std::int32_t> kinds_;
  std::string listed_;
};

// Main thread only: where the table's names came from.
std::string listedFolder;

// Main thread only: the listing begun ahead of the RelistFolder that will want it.
struct ListingAhead {
  std::string folder;
  std::string fallback;
  std::shared_ptr<ListingTask> task;
  std::unique_ptr<StartedTask> started;  // dropped unfinished, it is told to stop
};
std::unique_ptr<ListingAhead> listingAhead;

// Copies a name into its slot. Every name a file system lists fits whole; anything longer is cut
// before a whole character, never inside one.
void StoreName(char (&slot)[kEntryNameSize], const std::string& name) {
  const std::size_t length = name.size() < kEntryNameSize
                                 ? name.size()
                                 : platform::Utf8PrefixBytes(name, name.size(), kEntryNameSize - 1);
  std::memcpy(slot, name.data(), length);
  slot[length] = '\0';
}

}  // namespace

void RelistFolder() {
  const std::unique_ptr<ListingAhead> ahead = std::move(listingAhead);
  std::shared_ptr<ListingTask> task;
  bool listed = false;
  if (ahead && ahead->folder == launcherState.currentFolder &&
      ahead->fallback == launcherState.startDirectory) {
    task = ahead->task;
    // Once the program is ending nothing more is waited for, as with RunWhileAnswering.
    listed = launcherState.quitRequested == 0 && ahead->started->Wait();
  } else {
    task = std::make_shared<ListingTask>(launcherState.currentFolder, launcherState.startDirectory);
    listed = RunWhileAnswering(task);
  }
  if (!listed) return;
  AllocateEntryTable();  // start-up's storage; allocates only where nothing has yet
  const auto& names = task->names();
  for (std::size_t i = 0; i < names.size(); ++i) {
    StoreName(entryTable.names[i + 1], names[i]);
    entryTable.kinds[i + 1] = task->kinds()[i];
  }
  entryTable.count = static_cast<int>(names.size());
  listedFolder = task->listed();
}

void ListFolderAhead() {
  auto ahead = std::make_unique<ListingAhead>();
  ahead->folder = launcherState.currentFolder;
  ahead->fallback = launcherState.startDirectory;
  ahead->task = std::make_shared<ListingTask>(ahead->folder, ahead->fallback);
  ahead->started = std::make_unique<StartedTask>(ahead->task);
  listingAhead = std::move(ahead);
}

const char* ListedFolder() {
  return listedFolder.empty() ? launcherState.currentFolder : listedFolder.c_str();
}
