// picture_decoders.h — the two file formats behind platform::DecodePictureFile on POSIX.
//
// Each takes a whole file already in memory, reads its header first and refuses a picture of
// more than maxPixels pixels before decoding or allocating anything for its pixels. On
// success rgba holds width × height pixels of 4 bytes (red, green, blue, fourth byte),
// bottom row first; on failure the caller discards whatever rgba holds. rgba grows when the
// picture needs more and is never cleared first, so no time goes into zero-filling it. The
// Rows forms hand only the sink's wanted rows over (platform.h, DecodePictureRows) and accept
// and refuse the same files as the full ones.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "platform/posix/regular_file.h"

namespace platform::posix {

// Baseline and progressive JPEG, greyscale or colour, any chroma subsampling (libjpeg-turbo).
// A file cut short, whose missing part libjpeg would fill with grey, counts as corrupt.
bool DecodeJpeg(const std::uint8_t* data, std::size_t size, std::uint64_t maxPixels,
                PixelStore& rgba, std::uint32_t& width, std::uint32_t& height);

// Reads the open file a block at a time from its start.
bool DecodeJpegRows(const OpenFile& file, std::uint64_t maxPixels, PictureRowSink& sink);

// BMP of 1, 4, 8, 16, 24 or 32 bits per pixel, stored bottom-up or top-down (stb_image).
bool DecodeBmp(const std::uint8_t* data, std::size_t size, std::uint64_t maxPixels,
               PixelStore& rgba, std::uint32_t& width, std::uint32_t& height);
bool DecodeBmpRows(const std::uint8_t* data, std::size_t size, std::uint64_t maxPixels,
                   PictureRowSink& sink);

}  // namespace platform::posix
