// decode_ahead.h — the picture under a resting pointer, decoded before it is clicked.
//
// While the grid is shown, a pointer that rests on a picture's cell for kRestBeforeDecode
// starts the picture's full decode on a thread of its own; moving to another cell or off the
// grid drops it, unless it is nearly done. The click's own decode (TextureLoader::DecodePicture)
// takes it when it is of the same file, unchanged since: finished, or still to be waited for.
// Nothing is started for the picture the picture buffer already holds, nor for one larger
// than kDecodeAheadMaxPixels, and at most one picture is held beside the buffer: its memory
// is given back, off the main thread, once it is dropped or taken. A decode dropped before it
// ended is told to stop and counted among the tasks left behind until it has; no other decode
// ahead starts meanwhile, so a share whose reads hang holds at most one.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <span>

#include "pictures/answered_decode.h"
#include "platform/platform.h"

// How long the pointer rests on a cell before its picture is decoded: longer than a sweep
// across the grid takes over one cell, far shorter than the way to a click.
inline constexpr std::chrono::milliseconds kRestBeforeDecode{120};
// The largest picture decoded ahead: one more of these beside the picture buffer is as much
// as the program may hold for a click that may not come.
inline constexpr std::uint64_t kDecodeAheadMaxPixels = std::uint64_t{32} << 20;

// Once a pass: the file of the picture cell under the pointer (path null: none), whether the
// picture buffer holds it already (then nothing is decoded), and the picture buffer, whose pages
// a decode ahead readies for the click's copy. True while a decode ahead runs.
bool PointerRestsOn(const char* path, const platform::FileIdentity& file, bool alreadyHeld,
                    std::span<std::uint8_t> pictureBuffer);
// When the pointer will have rested long enough for the next decode ahead to start, as the
// last PointerRestsOn left it; time_point::max() when none is to start (the pointer is on no
// picture, or its decode runs or is held already, or one dropped earlier has not stopped yet:
// its end wakes the loop).
std::chrono::steady_clock::time_point DecodeAheadDue();
// The decode ahead of the file at path, if it is of that identity; null otherwise. The caller
// finishes it; any other decode ahead is dropped.
std::unique_ptr<PictureDecode> TakeDecodeAhead(const char* path,
                                               const platform::FileIdentity& file);
// Whether a decode ahead has ended and waits to be taken (tests, benchmarks).
bool DecodeAheadEnded();
// Drops the decode ahead, if any (a view switch, tests).
void DropDecodeAhead();
// The same at the end of the program: one dropped earlier that has not stopped yet is let go
// too, left to end with the process.
void EndDecodeAhead();
