#include "pictures/decode_ahead.h"

#include <string>

#include "pictures/memory_return.h"

namespace {

using Clock = std::chrono::steady_clock;

// The cell the pointer rests on, and since when.
struct Rest {
  std::string path;
  platform::FileIdentity file;
  Clock::time_point since;
};
Rest rest;
// When the decode ahead of the cell rested on is to start; max() when none is.
Clock::time_point startDue = Clock::time_point::max();

// The one decode ahead, and the file it was started for.
struct Ahead {
  std::unique_ptr<PictureDecode> decode;
  platform::FileIdentity file;
};
Ahead ahead;
// A decode ahead dropped before it ended, told to stop: no other starts until it has, so that
// on storage whose reads hang, resting on cell after cell leaves at most this one behind.
std::unique_ptr<PictureDecode> stopping;

// Its memory goes back off the main thread, which has frames to draw.
void ReturnLater(std::unique_ptr<PictureDecode> decode) {
  ReturnMemoryLater(std::shared_ptr<PictureDecode>(std::move(decode)));
}

void Drop() {
  if (!ahead.decode) return;
  if (ahead.decode->Ended()) {
    ReturnLater(std::move(ahead.decode));
  } else {
    ahead.decode->Abandon();
    stopping = std::move(ahead.decode);
  }
  ahead = {};
}

bool AheadOf(const std::string& path, const platform::FileIdentity& file) {
  return ahead.decode && ahead.decode->Path() == path && ahead.file == file;
}

}  // namespace

bool PointerRestsOn(const char* path, const platform::FileIdentity& file, bool alreadyHeld,
                    std::span<std::uint8_t> pictureBuffer) {
  const std::string resting = path != nullptr ? path : "";
  const Clock::time_point now = Clock::now();
  if (resting != rest.path || !(file == rest.file)) rest = {resting, file, now};
  if (stopping && stopping->Ended()) ReturnLater(std::move(stopping));
  // Leaving the cell drops its decode, unless so little is left that it may as well end.
  if (ahead.decode && !AheadOf(rest.path, rest.file) && !ahead.decode->NearlyDone()) Drop();
  const bool due = !stopping && !rest.path.empty() && now - rest.since >= kRestBeforeDecode;
  if (due && !alreadyHeld && !AheadOf(rest.path, rest.file)) {
    Drop();
    ahead.decode =
        std::make_unique<PictureDecode>(rest.path.c_str(), kDecodeAheadMaxPixels,
                                        std::make_shared<platform::PixelStore>(), pictureBuffer);
    ahead.file = rest.file;
  }
  const bool waiting =
      !stopping && !rest.path.empty() && !alreadyHeld && !AheadOf(rest.path, rest.file);
  startDue = waiting ? rest.since + kRestBeforeDecode : Clock::time_point::max();
  return ahead.decode && !ahead.decode->Ended();
}

Clock::time_point DecodeAheadDue() {
  return startDue;
}

std::unique_ptr<PictureDecode> TakeDecodeAhead(const char* path,
                                               const platform::FileIdentity& file) {
  if (!AheadOf(path, file)) {
    Drop();
    return nullptr;
  }
  return std::move(ahead.decode);
}

bool DecodeAheadEnded() {
  return ahead.decode && ahead.decode->Ended();
}

void DropDecodeAhead() {
  Drop();
  rest = {};
  startDue = Clock::time_point::max();
}

void EndDecodeAhead() {
  Drop();
  rest = {};
  startDue = Clock::time_point::max();
  // Not waited for: one still running was counted as left behind when it was dropped.
  stopping.reset();
}
