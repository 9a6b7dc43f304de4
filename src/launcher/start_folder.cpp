/*
 * Runs the entering of the start folder and the reading of its assets as an AnsweredTask, which
 * StartedTask starts at construction. The caller can poll EndedWithin without a window or Wait
 * with one. Reads is shared between the task and the accessors.
 */
#include "launcher/start_folder.h"

#include <thread>

#include "platform/platform.h"

struct StartFolderReading::Reads final : AnsweredTask {
  explicit Reads(std::optional<std::string> folderToEnter) : folder(std::move(folderToEnter)) {}

  void Run() override {
    if (folder) {
      char why[512] = {};
      entered = platform::EnterFolder(folder->c_str(), why, sizeof why);
      reason = why;
    }
    if (entered && !cancelled()) assets = ReadAssetFiles();
  }

  std::optional<std::string> folder;
  // Starts true so that, with no folder given, the asset files are still read.
  bool entered = true;
  std::string reason;
  AssetFiles assets;
};

StartFolderReading::StartFolderReading(std::optional<std::string> folder)
    : begun_(std::chrono::steady_clock::now()),
      reads_(std::make_shared<Reads>(std::move(folder))),
      started_(reads_) {}

bool StartFolderReading::EndedWithin(std::chrono::milliseconds patience) const {
  const auto end = begun_ + patience;
  // Polls every millisecond, and the deadline counts from construction rather than from this call.
  while (!started_.Ended()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool StartFolderReading::Wait() {
  if (!waited_) waited_ = started_.Wait();
  return *waited_;
}

bool StartFolderReading::Entered() const {
  return reads_->entered;
}

const std::string& StartFolderReading::Reason() const {
  return reads_->reason;
}

const AssetFiles& StartFolderReading::Assets() const {
  return reads_->assets;
}
