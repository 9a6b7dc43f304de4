// picture_decoders.h — the two file formats behind platform::DecodePictureFile on POSIX.
//
// Each reads its header first and refuses a picture of
// more than maxPixels pixels before decoding or allocating anything for its pixels. On
// success rgba holds width × height pixels of 4 bytes (red, green, blue, fourth byte),
// bottom row first; on failure the caller discards whatever rgba holds. rgba grows when the
// picture needs more and is never cleared first, so no time goes into zero-filling it. The
// Rows forms hand only the sink's wanted rows over (platform.h, DecodePictureRows), accept
// and refuse the same files as the full ones, and tell a refusal from a failed read.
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
DecodeResult DecodeJpegRows(const OpenFile& file, std::uint64_t maxPixels, PictureRowSink& sink);

// BMP: every header from OS/2 1.x to version 5; palettes of 1, 4 and 8 bits, plain or
// run-length coded; 24 bits; 16 and 32 bits with any contiguous colour masks; rows stored
// bottom-up or top-down (bmp_layout.h).
// Both read the open file of size bytes. The full decode reads it from the pixels' start a
// block at a time.
bool DecodeBmp(const OpenFile& file, std::size_t size, std::uint64_t maxPixels, PixelStore& rgba,
               std::uint32_t& width, std::uint32_t& height);
// Reads only the wanted rows from the open file of size bytes where the rows are
// uncompressed, else the whole stream a block at a time; holds one row.
DecodeResult DecodeBmpRows(const OpenFile& file, std::size_t size, std::uint64_t maxPixels,
                           PictureRowSink& sink);

// What a row-sampled decode that did not succeed says about the file: nothing (failed) when a
// read of it failed or the sink cancelled, else that its content is refused.
inline DecodeResult FailureOf(const OpenFile& file, const PictureRowSink& sink) {
  return file.ReadFailed() || sink.Cancelled() ? DecodeResult::failed : DecodeResult::refused;
}

}  // namespace platform::posix
