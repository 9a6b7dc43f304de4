// picture_limits.h — the sizes every picture decode keeps within, wherever it runs.
//
// The loader, the thumbnail cells and the decode ahead all refuse what lies beyond these: a
// picture's pixels are checked against its header before anything is decoded, and a path that
// does not fit is refused rather than cut.
#pragma once

#include <cstdint>

// Bytes of the picture buffer every picture is decoded into.
inline constexpr std::uint64_t kPictureBufferBytes = 400'000'000;
// The most pixels a decode may hold: larger pictures are refused from their header.
inline constexpr std::uint64_t kMaxPicturePixels = kPictureBufferBytes / 4;
// Longest full path (folder, separator, name, terminator) a decode builds; longer is refused.
inline constexpr int kFullPathCapacity = 4096;
