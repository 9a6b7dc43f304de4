// jpeg_decoder.cpp — JPEG files through libjpeg-turbo's libjpeg interface.
//
// libjpeg reports fatal errors through error_exit, which must not return: it jumps back to
// Decode. Only C objects and references live between the setjmp and the jumps, so no
// destructor is skipped; every buffer a decode writes belongs to its caller. A row-sampled
// decode skips the scanlines between the wanted ones (their entropy data is still read, so a
// file cut short fails as its full decode does) and may be cancelled between rows, or
// between the scans a progressive file is read in. CMYK and YCCK files (Adobe's, with their
// channels stored inverted) are decoded to CMYK and turned into RGB row by row.
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>  // jpeglib.h needs FILE and size_t declared before it

#include <jerror.h>
#include <jpeglib.h>

#include "platform/posix/picture_decoders.h"
#include "platform/posix/regular_file.h"

namespace platform::posix {

namespace {

struct ErrorManager {
  jpeg_error_mgr standard;
  std::jmp_buf jump;
  const PictureRowSink* sink;  // asked whether to stop, or null
  bool outOfMemory;            // the system had no memory for libjpeg: not the file's fault
};

ErrorManager& ErrorsOf(j_common_ptr info) {
  return *reinterpret_cast<ErrorManager*>(info->err);
}

[[noreturn]] void JumpOnError(j_common_ptr info) {
  if (info->err->msg_code == JERR_OUT_OF_MEMORY) ErrorsOf(info).outOfMemory = true;
  std::longjmp(ErrorsOf(info).jump, 1);
}

// Warnings are kept silent. The ones that say the file ended before its pixels did stop the
// decode: libjpeg would fill the rest with grey and call it a picture.
void StopWhereDataIsMissing(j_common_ptr info, int level) {
  if (level >= 0) return;  // trace messages
  const int code = info->err->msg_code;
  if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER) std::longjmp(ErrorsOf(info).jump, 1);
}

// Called by libjpeg between rows and while it reads a progressive file's scans.
void StopWhenCancelled(j_common_ptr info) {
  const PictureRowSink* sink = ErrorsOf(info).sink;
  if (sink != nullptr && sink->Cancelled()) std::longjmp(ErrorsOf(info).jump, 1);
}

// What libjpeg holds for a decode, known once the header is read (before it allocates any of
// it): the coefficients of the whole picture when the file comes in several scans (progressive,
// or sequential with a scan per component), 64 of 2 bytes a block of every component, blocks
// counted as libjpeg pads them to whole sampling units; its working rows, at most ten rows of
// blocks a sampling unit of every component (eight, and two more where the upsampling looks at
// the rows around), and the rows the upsampling widens each small component into; and its
// tables and buffers of a fixed size.
std::uint64_t LibraryBytes(jpeg_decompress_struct& info) {
  constexpr std::uint64_t kFixedBytes = 256 << 10;
  const auto roundUp = [](std::uint64_t value, std::uint64_t unit) {
    return unit == 0 ? value : (value + unit - 1) / unit * unit;
  };
  // libjpeg's sampling factors are small positive ints, checked as the header was read.
  const auto factor = [](int value) { return static_cast<std::uint64_t>(value); };
  const bool wholePicture = jpeg_has_multiple_scans(&info) != 0;
  std::uint64_t bytes = kFixedBytes;
  const std::uint64_t paddedWidth =
      roundUp(info.image_width, DCTSIZE * factor(info.max_h_samp_factor));
  for (int c = 0; c < info.num_components; ++c) {
    const jpeg_component_info& component = info.comp_info[c];
    const std::uint64_t blocksAcross =
        roundUp(component.width_in_blocks, factor(component.h_samp_factor));
    if (wholePicture) {
      const std::uint64_t blocksUp =
          roundUp(component.height_in_blocks, factor(component.v_samp_factor));
      bytes += blocksAcross * blocksUp * DCTSIZE2 * sizeof(JCOEF);
    }
    bytes += blocksAcross * DCTSIZE * factor(component.v_samp_factor) * (DCTSIZE + 2);
    if (component.h_samp_factor != info.max_h_samp_factor ||
        component.v_samp_factor != info.max_v_samp_factor) {
      bytes += paddedWidth * factor(info.max_v_samp_factor);
    }
  }
  return bytes;
}

// Adobe stores C, M, Y and K inverted (255 is no ink), so red = C × K / 255 and so on, rounded;
// the fourth byte becomes 255. In place: a CMYK pixel takes as many bytes as an RGBA one.
void CmykToRgba(std::uint8_t* pixels, JDIMENSION width) {
  const auto scaled = [](unsigned channel, unsigned black) {
    const unsigned product = channel * black + 128;
    return static_cast<std::uint8_t>((product + (product >> 8)) >> 8);
  };
  for (JDIMENSION x = 0; x < width; ++x, pixels += 4) {
    const unsigned black = pixels[3];
    pixels[0] = scaled(pixels[0], black);
    pixels[1] = scaled(pixels[1], black);
    pixels[2] = scaled(pixels[2], black);
    pixels[3] = 255;
  }
}

// Gives a scanline just read the layout every caller wants.
void ToRgba(const jpeg_decompress_struct& info, std::uint8_t* line) {
  if (info.out_color_space == JCS_CMYK) CmykToRgba(line, info.output_width);
}

// Reads the header from the source setSource sets, refuses a picture of no or too many
// pixels, lets reserve wait for the memory the decode will hold, starts decompressing to RGBA and
// lets readRows read the scanlines; true when all of them were read and the file ended well.
// outOfMemory tells a failure for want of memory. readRows runs inside the error handling: it
// may own nothing with a destructor.
template <typename SetSource, typename ReadRows, typename Reserve>
bool Decode(SetSource setSource, std::uint64_t maxPixels, const PictureRowSink* sink,
            std::uint32_t& width, std::uint32_t& height, ReadRows readRows, Reserve reserve,
            bool& outOfMemory) {
  jpeg_decompress_struct info{};
  ErrorManager errors{};
  jpeg_progress_mgr progress{};
  progress.progress_monitor = StopWhenCancelled;
  info.err = jpeg_std_error(&errors.standard);
  errors.standard.error_exit = JumpOnError;
  errors.standard.emit_message = StopWhereDataIsMissing;
  errors.sink = sink;
  outOfMemory = false;
  if (setjmp(errors.jump) != 0) {
    outOfMemory = errors.outOfMemory;
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  if (sink != nullptr) info.progress = &progress;
  setSource(info);
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  const std::uint64_t pixels = std::uint64_t{info.image_width} * info.image_height;
  if (pixels == 0 || pixels > maxPixels) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  if (!reserve(info)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  const bool inked = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = inked ? JCS_CMYK : JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  if (info.output_components != 4 || info.output_width != info.image_width ||
      info.output_height != info.image_height) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  readRows(info);
  const bool complete = info.output_scanline == info.output_height;
  if (complete) jpeg_finish_decompress(&info);
  width = info.image_width;
  height = info.image_height;
  jpeg_destroy_decompress(&info);
  return complete;
}

// The scanlines, stored from the last row of the buffer upwards so that row 0 is the bottom.
void ReadRowsBottomUp(jpeg_decompress_struct& info, std::uint8_t* rgba) {
  const std::size_t stride = static_cast<std::size_t>(info.output_width) * 4;
  while (info.output_scanline < info.output_height) {
    const std::size_t row = info.output_height - 1 - info.output_scanline;
    JSAMPROW target = rgba + row * stride;
    if (jpeg_read_scanlines(&info, &target, 1) != 1) break;
    ToRgba(info, target);
  }
}

// Reads scanline (counted from the top) into line, skipping the ones before it.
bool ReadScanline(jpeg_decompress_struct& info, JDIMENSION scanline, std::uint8_t* line) {
  if (scanline > info.output_scanline) {
    jpeg_skip_scanlines(&info, scanline - info.output_scanline);
    if (info.output_scanline != scanline) return false;
  }
  JSAMPROW target = line;
  return jpeg_read_scanlines(&info, &target, 1) == 1;
}

// Every row wanted, each with a place of its own in the sink: read straight into those places,
// as many scanlines a call as libjpeg will give, top first.
void ReadRowsInPlace(jpeg_decompress_struct& info, PictureRowSink& sink) {
  constexpr JDIMENSION kRowsPerCall = 16;
  const JDIMENSION last = info.output_height - 1;
  JSAMPROW places[kRowsPerCall];
  while (info.output_scanline < info.output_height) {
    const JDIMENSION first = info.output_scanline;
    const JDIMENSION count = std::min(kRowsPerCall, info.output_height - first);
    for (JDIMENSION i = 0; i < count; ++i) places[i] = sink.RowInPlace(last - (first + i));
    const JDIMENSION read = jpeg_read_scanlines(&info, places, count);
    if (read == 0) return;
    for (JDIMENSION i = 0; i < read; ++i) {
      ToRgba(info, places[i]);
      sink.TakeRow(last - (first + i), places[i]);
    }
  }
}

// The wanted rows (counted from the bottom, ascending) read top first into line and handed to
// the sink, whole or (columns named) as their wanted columns gathered in picked; then the last
// scanline, so that the whole file is read as in a full decode. Every row wanted in place is
// read into its place instead.
void ReadWantedRows(jpeg_decompress_struct& info, const std::vector<std::uint32_t>& rows,
                    const std::vector<std::uint32_t>& columns, PictureRowSink& sink,
                    std::uint8_t* line, std::uint8_t* picked) {
  if (columns.empty() && rows.size() == info.output_height && !rows.empty() &&
      sink.RowInPlace(rows.front()) != nullptr) {
    ReadRowsInPlace(info, sink);
    return;
  }
  const JDIMENSION last = info.output_height - 1;
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    if (*row > last || last - *row < info.output_scanline) continue;  // out of order
    if (!ReadScanline(info, last - *row, line)) return;
    ToRgba(info, line);
    if (columns.empty()) {
      sink.TakeRow(*row, line);
      continue;
    }
    std::uint8_t* out = picked;
    for (const std::uint32_t x : columns) {
      std::memcpy(out, line + std::size_t{x} * 4, 4);
      out += 4;
    }
    sink.TakeRow(*row, picked);
  }
  if (info.output_scanline <= last) ReadScanline(info, last, line);
}

// The file read a block at a time, so that a decode never holds the whole file: what
// libjpeg's own sources do at the end of the data is done here too (a made-up end marker and
// the warning that the file ended, which stops the decode).
struct FileSource {
  jpeg_source_mgr manager;  // first: libjpeg sees only this
  const OpenFile* file;
  JOCTET block[64 * 1024];
};

boolean FillFromFile(j_decompress_ptr info) {
  FileSource& source = *reinterpret_cast<FileSource*>(info->src);
  std::size_t got = ReadUpTo(*source.file, source.block, sizeof source.block);
  if (got == 0) {
    WARNMS(info, JWRN_JPEG_EOF);
    source.block[0] = 0xFF;
    source.block[1] = JPEG_EOI;
    got = 2;
  }
  source.manager.next_input_byte = source.block;
  source.manager.bytes_in_buffer = got;
  return TRUE;
}

void SkipInFile(j_decompress_ptr info, long count) {
  jpeg_source_mgr& manager = *info->src;
  while (count > static_cast<long>(manager.bytes_in_buffer)) {
    count -= static_cast<long>(manager.bytes_in_buffer);
    FillFromFile(info);
  }
  if (count > 0) {
    manager.next_input_byte += count;
    manager.bytes_in_buffer -= static_cast<std::size_t>(count);
  }
}

}  // namespace

bool DecodeJpeg(const std::uint8_t* data, std::size_t size, std::uint64_t maxPixels,
                PixelStore& rgba, std::uint32_t& width, std::uint32_t& height) {
  const auto fromMemory = [&](jpeg_decompress_struct& info) {
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  };
  bool outOfMemory = false;
  return Decode(
      fromMemory, maxPixels, nullptr, width, height,
      [&](jpeg_decompress_struct& info) {
        const std::size_t bytes = std::size_t{info.output_width} * info.output_height * 4;
        ReadRowsBottomUp(info, rgba.Reserve(bytes));
      },
      [](jpeg_decompress_struct&) { return true; }, outOfMemory);
}

DecodeResult DecodeJpegRows(const OpenFile& file, std::uint64_t maxPixels, PictureRowSink& sink) {
  FileSource source{};
  source.file = &file;
  const auto fromFile = [&source](jpeg_decompress_struct& info) {
    source.manager.init_source = [](j_decompress_ptr) {};
    source.manager.fill_input_buffer = FillFromFile;
    source.manager.skip_input_data = SkipInFile;
    source.manager.resync_to_restart = jpeg_resync_to_restart;
    source.manager.term_source = [](j_decompress_ptr) {};
    info.src = &source.manager;
  };
  PixelStore line;
  PixelStore picked;
  std::vector<std::uint32_t> rows;
  std::vector<std::uint32_t> columns;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  // What the decode holds: libjpeg's own, a scanline and the wanted columns of it.
  const auto reserve = [&](jpeg_decompress_struct& info) {
    sink.WantRows(info.image_width, info.image_height, rows, columns);
    return sink.Reserve(LibraryBytes(info) + std::uint64_t{info.image_width} * 4 +
                        columns.size() * 4);
  };
  bool outOfMemory = false;
  const bool decoded = Decode(
      fromFile, maxPixels, &sink, width, height,
      [&](jpeg_decompress_struct& info) {
        ReadWantedRows(info, rows, columns, sink, line.Reserve(std::size_t{info.output_width} * 4),
                       picked.Reserve(columns.size() * 4));
      },
      reserve, outOfMemory);
  if (decoded) return DecodeResult::ok;
  return outOfMemory ? DecodeResult::failed : FailureOf(file, sink);
}

}  // namespace platform::posix
