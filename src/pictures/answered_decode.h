// answered_decode.h — a whole picture decoded on a thread of its own while the main thread
// keeps the window answered (display/answered_task.h).
//
// The decode reads the file through the platform's row-by-row decode, so it stops between rows
// once cancelled. When the program is asked to end during the wait, the decode is cancelled
// and given up at once: it is left to end on its own (a read from a slow share, or one stuck
// in the kernel), holding nothing but what it was given, and the program ends without waiting
// for it.
//
// A decode may be started before anyone waits for it (the grid decodes the picture under a
// resting pointer ahead of the click) and finished later, or dropped: a decode dropped while
// it runs is cancelled and left to end on its own, and gives its memory back as it ends.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "platform/platform.h"

class DecodeTask;
class StartedTask;

class PictureDecode {
 public:
  // Starts decoding the file at path into pixels: width × height pixels of 4 bytes (red,
  // green, blue, a fourth byte left to the caller), bottom row first. The file's identity is
  // looked up first, on the same thread (default where nothing can be looked at), so that a
  // file changed during the decode differs from it later. copiedInto is the memory the caller
  // will copy the picture into: its pages are made ready for that on the decoding thread,
  // their contents untouched.
  PictureDecode(const char* path, std::uint64_t maxPixels,
                std::shared_ptr<platform::PixelStore> pixels,
                std::span<std::uint8_t> copiedInto = {});
  ~PictureDecode();
  PictureDecode(const PictureDecode&) = delete;
  PictureDecode& operator=(const PictureDecode&) = delete;

  const std::string& Path() const;
  const std::shared_ptr<platform::PixelStore>& Pixels() const;
  // Whether the decode has ended, and whether three quarters of its rows are in.
  bool Ended() const;
  bool NearlyDone() const;
  // Tells an unfinished decode to stop, without waiting; it counts among the tasks left behind
  // (TasksLeftBehind) until it has ended. It is not to be finished afterwards.
  void Abandon();
  // Waits for the end while the window stays answered; only once. False, with width and
  // height 0, when the file is refused, or when the wait was given up.
  bool Finish(std::uint32_t& width, std::uint32_t& height);
  // Once it has ended: whether the wait was given up (the program is to end), and the file's
  // identity as the decode began.
  bool GivenUp() const;
  const platform::FileIdentity& Identity() const;

 private:
  std::shared_ptr<DecodeTask> task_;
  std::unique_ptr<StartedTask> started_;
  bool givenUp_ = false;
};

// Decodes the file at path into pixels, waiting as PictureDecode::Finish does; with identity,
// also gives the file's identity as the decode began.
bool DecodeWhileAnswering(const char* path, std::uint64_t maxPixels,
                          const std::shared_ptr<platform::PixelStore>& pixels,
                          std::span<std::uint8_t> copiedInto, std::uint32_t& width,
                          std::uint32_t& height, platform::FileIdentity* identity = nullptr);

// Looks the file's identity up on a thread of its own while the window stays answered; false
// when the wait was given up (identity is then default, as where nothing can be looked at).
bool LookUpIdentityWhileAnswering(const char* path, platform::FileIdentity& identity);

// Something to show while the next decode is waited for (the grid's click shows the picture's
// cell enlarged): drawn into the draw plane once, before the first wait of the next Finish
// that has to wait, and shown. Kept until then or until it is set again (empty: nothing).
void ShowWhileNextDecodeRuns(std::function<void()> draw);
