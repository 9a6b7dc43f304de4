// answered_decode.h — a whole picture decoded on a thread of its own while the main thread
// keeps the window answered (display/answered_task.h).
//
// The decode reads the file through the platform's row-by-row decode, so it stops between rows
// once cancelled. When the program is asked to end during the wait, the decode is cancelled
// and given up: one that does not stop within kStopPatience (a read stuck in the kernel) is
// left to end on its own, holding nothing but what it was given, and the program ends without
// waiting for it.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/platform.h"

// Decodes the file at path into pixels: width × height pixels of 4 bytes (red, green, blue,
// a fourth byte left to the caller), bottom row first. False, with width and height 0, when
// the file is refused, or when the wait was given up. With identity, the file's identity is
// looked up first, on the same thread (default where nothing can be looked at), so that a
// file changed during the decode differs from it later.
bool DecodeWhileAnswering(const char* path, std::uint64_t maxPixels,
                          const std::shared_ptr<platform::PixelStore>& pixels, std::uint32_t& width,
                          std::uint32_t& height, platform::FileIdentity* identity = nullptr);
