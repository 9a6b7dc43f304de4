#include "pictures/decode_ahead.h"

#include <string>

#include "pictures/texture_loader.h"

namespace {

using Clock = std::chrono::steady_clock;

// The cell the pointer rests on, and since when.
struct Rest {
  std::string path;
  platform::FileIdentity file;
  Clock::time_point since;
};
Rest rest;

// The one decode ahead, and the file it was started for.
struct Ahead {
  std::unique_ptr<PictureDecode> decode;
  platform::FileIdentity file;
};
Ahead ahead;

void Drop() {
  const bool held = ahead.decode != nullptr;
  ahead = {};
  // A finished decode's pixels were freed with it; a running one frees its own as it ends.
  if (held) platform::GiveBackFreeMemory();
}

bool AheadOf(const std::string& path, const platform::FileIdentity& file) {
  return ahead.decode && ahead.decode->Path() == path && ahead.file == file;
}

}  // namespace

bool PointerRestsOn(const char* path, const platform::FileIdentity& file) {
  const std::string resting = path != nullptr ? path : "";
  const Clock::time_point now = Clock::now();
  if (resting != rest.path || !(file == rest.file)) rest = {resting, file, now};
  // Leaving the cell drops its decode, unless so little is left that it may as well end.
  if (ahead.decode && !AheadOf(rest.path, rest.file) && !ahead.decode->NearlyDone()) Drop();
  const bool due = !rest.path.empty() && now - rest.since >= kRestBeforeDecode;
  if (due && !AheadOf(rest.path, rest.file) &&
      !textureLoader.BufferHolds(rest.path.c_str(), rest.file)) {
    Drop();
    ahead.decode = std::make_unique<PictureDecode>(rest.path.c_str(), kDecodeAheadMaxPixels,
                                                   std::make_shared<platform::PixelStore>(),
                                                   textureLoader.PictureBuffer());
    ahead.file = rest.file;
  }
  return ahead.decode && !ahead.decode->Ended();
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
}
