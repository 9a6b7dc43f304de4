// start_folder.h — the start folder's own reads, begun before start-up on a thread of their own.
//
// Entering the folder the command line names and reading the asset bitmaps below it are the
// only calls start-up makes on that folder, and on a share that does not answer they never
// return. So they run on a thread of their own (display/answered_task.h): start-up waits
// kStartFolderPatience for them without a window, far more than they take on a disk or a share
// that answers, and otherwise opens the window first and waits with it answered, so that Escape
// and the close box end the program. Once they are done, start-up goes on as it would have, and
// shows the same first frame.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "display/answered_task.h"
#include "world/asset_bitmaps.h"

inline constexpr std::chrono::milliseconds kStartFolderPatience{300};

class StartFolderReading {
 public:
  // Begins entering folder (none: the working directory stays the start folder), then reading
  // the asset files below it.
  explicit StartFolderReading(std::optional<std::string> folder);
  StartFolderReading(const StartFolderReading&) = delete;
  StartFolderReading& operator=(const StartFolderReading&) = delete;

  // Whether the reads have ended within patience of their beginning, waiting until then at
  // most; nothing is answered meanwhile (there may be no window yet).
  bool EndedWithin(std::chrono::milliseconds patience) const;
  // Waits for the end with the window answered; false when the program was asked to end first.
  // Later calls give the first one's answer.
  bool Wait();
  // Once Wait returned true: whether the folder was entered (and why not), and the asset files.
  bool Entered() const;
  const std::string& Reason() const;
  const AssetFiles& Assets() const;

  struct Reads;

 private:
  std::chrono::steady_clock::time_point begun_;
  std::shared_ptr<Reads> reads_;
  StartedTask started_;
  std::optional<bool> waited_;
};
