/*
 * Produces the picture files and launcher setup the tests need: BMPs written byte by byte (palette
 * or direct colour, bottom-up or top-down, or 32-bit with colour masks), and JPEGs encoded with
 * stb_image_write on Windows or with TurboJPEG, and libjpeg for restart intervals and
 * one-scan-per-component files, elsewhere. Every encoder returns bytes that WriteBytes stores, and
 * ReadBytes reads them back. The remaining helpers point the launcher state at a folder, list it
 * the way the launcher does, find an entry's number, draw the first grid page, and give the
 * texture loader a picture buffer that lasts the whole run. Helpers that touch the launcher work
 * on its shared global state, so a test calls BrowseFolder before ListLikeTheLauncher and lists
 * before drawing.
 */
#include "picture_files.h"

#ifdef _WIN32
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
#else
#include <turbojpeg.h>
// After turbojpeg.h, which declares what jpeglib.h needs (FILE, size_t).
#include <jpeglib.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "browse/entry_table.h"
#include "browse/folder_listing.h"
#include "pictures/texture_loader.h"
#include "pictures/thumbnail_grid.h"
#include "platform/platform.h"
#include "state/launcher_state.h"

namespace {

// Little-endian, as BMP headers are stored: 0x1234 goes out as 0x34, 0x12; only the low 16 bits of
// value are written.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(value & 0xFF);
  out.push_back((value >> 8) & 0xFF);
}

// Low half first, so 0x12345678 becomes the bytes 78 56 34 12.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

}  // namespace

void WriteBmp(const std::filesystem::path& path, const TestPicture& picture, int bits,
              bool topDown) {
  std::vector<Rgb> palette;
  // Palettes are built from the picture's distinct colours in the order they first appear, so a
  // colour's index is its first-seen position; with more colours than 2^bits the file cannot be
  // written and the call throws.
  if (bits <= 8) {
    for (const Rgb& colour : picture.pixels) {
      if (std::find(palette.begin(), palette.end(), colour) == palette.end()) {
        palette.push_back(colour);
      }
    }
    if (palette.size() > (1u << bits)) throw std::invalid_argument("palette too small");
  }
  // Each row is rounded up to a multiple of 4 bytes: 5 pixels at 24 bits is 120 bits, (120 + 31) /
  // 32 = 4 words, 16 bytes, of which 15 hold pixels.
  const std::uint32_t stride = ((picture.width * bits + 31) / 32) * 4;
  // The pixels start after the 14-byte file header, the 40-byte info header and 4 bytes per
  // palette entry.
  const std::uint32_t offset = 14 + 40 + static_cast<std::uint32_t>(palette.size()) * 4;
  const std::uint32_t size = offset + stride * picture.height;
  std::vector<std::uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  Put32(out, size);
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(picture.width));
  // A negative height tells readers the rows are stored top row first.
  Put32(out, static_cast<std::uint32_t>(topDown ? -picture.height : picture.height));
  Put16(out, 1);
  Put16(out, static_cast<std::uint32_t>(bits));
  Put32(out, 0);  // BI_RGB
  Put32(out, stride * picture.height);
  Put32(out, 2835);
  Put32(out, 2835);
  // The number of palette entries written, 0 for direct colour.
  Put32(out, static_cast<std::uint32_t>(palette.size()));
  Put32(out, 0);
  for (const Rgb& colour : palette) {
    out.insert(out.end(), {colour.b, colour.g, colour.r, 0});
  }
  // Stored rows run from the bottom of the picture up unless topDown is set, so stored row 0 is
  // yFromTop = height − 1 for a bottom-up file.
  for (int stored = 0; stored < picture.height; ++stored) {
    const int yFromTop = topDown ? stored : picture.height - 1 - stored;
    std::vector<std::uint8_t> row(stride, 0);
    for (int x = 0; x < picture.width; ++x) {
      const Rgb colour = picture.At(x, yFromTop);
      // Direct colour is stored blue, green, red; 32-bit pixels also get an opaque fourth byte.
      if (bits == 24 || bits == 32) {
        const int at = x * bits / 8;
        row[at] = colour.b;
        row[at + 1] = colour.g;
        row[at + 2] = colour.r;
        if (bits == 32) row[at + 3] = 255;
      } else {
        const auto index = static_cast<std::uint8_t>(
            std::find(palette.begin(), palette.end(), colour) - palette.begin());
        // Indices are packed from the high bits of each byte: at 4 bits, x = 0 shifts by 8 − 4 − 0
        // = 4 into the high nibble, x = 1 by 0 into the low one.
        const int bit = x * bits;
        row[bit / 8] |= static_cast<std::uint8_t>(index << (8 - bits - bit % 8));
      }
    }
    out.insert(out.end(), row.begin(), row.end());
  }
  WriteBytes(path, out);
}

// A 32-bit bottom-up BMP whose masks put red in the lowest byte, so each pixel is written red,
// green, blue, 0 rather than the blue-first order WriteBmp uses; four bytes a pixel need no row
// padding.
void WriteBmpWithMasks(const std::filesystem::path& path, const TestPicture& picture) {
  const std::uint32_t stride = static_cast<std::uint32_t>(picture.width) * 4;
  const std::uint32_t offset = 14 + 40 + 12;  // the three masks follow the header
  std::vector<std::uint8_t> out{'B', 'M'};
  Put32(out, offset + stride * picture.height);
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(picture.width));
  Put32(out, static_cast<std::uint32_t>(picture.height));
  Put16(out, 1);
  Put16(out, 32);
  Put32(out, 3);  // BI_BITFIELDS
  Put32(out, stride * picture.height);
  Put32(out, 2835);
  Put32(out, 2835);
  // No palette, so the colours-used count is 0.
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0x000000FF);  // red
  Put32(out, 0x0000FF00);  // green
  Put32(out, 0x00FF0000);  // blue
  for (int stored = 0; stored < picture.height; ++stored) {
    for (int x = 0; x < picture.width; ++x) {
      const Rgb colour = picture.At(x, picture.height - 1 - stored);
      out.insert(out.end(), {colour.r, colour.g, colour.b, 0});
    }
  }
  WriteBytes(path, out);
}

namespace {

// The picture's samples row after row: one grey byte (its green) or red, green and blue.
std::vector<std::uint8_t> PackedSamples(const TestPicture& picture, bool grey) {
  // Greyscale keeps only the green channel, so one byte per pixel; colour gives three, matching
  // the component counts the encoders are given.
  std::vector<std::uint8_t> samples;
  for (const Rgb& colour : picture.pixels) {
    if (grey) {
      samples.push_back(colour.g);
    } else {
      samples.insert(samples.end(), {colour.r, colour.g, colour.b});
    }
  }
  return samples;
}

}  // namespace

#ifdef _WIN32
std::vector<std::uint8_t> EncodeJpeg(const TestPicture& picture, JpegKind kind) {
  const bool grey = kind == JpegKind::greyscale;
  const std::vector<std::uint8_t> source = PackedSamples(picture, grey);
  // stb subsamples the chroma at quality 90 and below, and writes baseline files only.
  const int quality = kind == JpegKind::baseline420 ? 90 : 100;
  std::vector<std::uint8_t> bytes;
  // stb hands the output over in pieces; each is appended to the vector passed as the context.
  const auto append = [](void* context, void* data, int size) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* from = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), from, from + size);
  };
  if (stbi_write_jpg_to_func(append, &bytes, picture.width, picture.height, grey ? 1 : 3,
                             source.data(), quality) == 0) {
    throw std::runtime_error("stbi_write_jpg_to_func failed");
  }
  return bytes;
}
#else
namespace {

// libjpeg's own compressor over rows of components samples each, top row first; configure
// sets what the defaults do not (colour space, quality, restart intervals).
template <typename Configure>
std::vector<std::uint8_t> CompressWithLibjpeg(int width, int height, int components,
                                              J_COLOR_SPACE inColorSpace,
                                              const std::vector<std::uint8_t>& samples,
                                              Configure configure) {
  // The compressor writes into memory that libjpeg allocates through jpeg_mem_dest; it is copied
  // into the returned vector and released with free.
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &jpeg, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = components;
  info.in_color_space = inColorSpace;
  // Defaults are set before configure runs so that configure's settings override them rather than
  // being reset.
  jpeg_set_defaults(&info);
  configure(info);
  jpeg_start_compress(&info, TRUE);
  const std::size_t stride = static_cast<std::size_t>(components) * static_cast<std::size_t>(width);
  // One row is fed per call; jpeg_write_scanlines advances next_scanline, which also locates the
  // next row in samples, and the const_cast only meets libjpeg's non-const row pointer type.
  while (info.next_scanline < info.image_height) {
    auto* row = const_cast<JSAMPLE*>(samples.data() + std::size_t{info.next_scanline} * stride);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<std::uint8_t> bytes(jpeg, jpeg + size);
  std::free(jpeg);
  return bytes;
}

// For what TurboJPEG's compressor cannot write: restart intervals.
std::vector<std::uint8_t> EncodeWithRestarts(const TestPicture& picture) {
  return CompressWithLibjpeg(picture.width, picture.height, 3, JCS_RGB,
                             PackedSamples(picture, false), [](jpeg_compress_struct& info) {
                               jpeg_set_quality(&info, 95, TRUE);
                               // A restart marker after every two MCU rows.
                               info.restart_in_rows = 2;
                             });
}

std::vector<std::uint8_t> EncodeInScanPerComponent(const TestPicture& picture) {
  // Sequential (every coefficient in one pass), but not interleaved: a decoder reads all of Y
  // before any of Cb.
  static const jpeg_scan_info kScans[] = {
      {1, {0, 0, 0, 0}, 0, 63, 0, 0},
      {1, {1, 0, 0, 0}, 0, 63, 0, 0},
      {1, {2, 0, 0, 0}, 0, 63, 0, 0},
  };
  return CompressWithLibjpeg(picture.width, picture.height, 3, JCS_RGB,
                             PackedSamples(picture, false), [](jpeg_compress_struct& info) {
                               jpeg_set_quality(&info, 95, TRUE);
                               info.scan_info = kScans;
                               info.num_scans = 3;
                             });
}

}  // namespace

// cmyk holds four samples per pixel, row after row; ycck chooses whether the file stores YCCK or
// plain CMYK.
std::vector<std::uint8_t> EncodeCmykJpeg(int width, int height,
                                         const std::vector<std::uint8_t>& cmyk, bool ycck) {
  return CompressWithLibjpeg(width, height, 4, JCS_CMYK, cmyk, [ycck](jpeg_compress_struct& info) {
    jpeg_set_colorspace(&info, ycck ? JCS_YCCK : JCS_CMYK);  // both write the Adobe marker
    jpeg_set_quality(&info, 100, TRUE);
  });
}

namespace {

// Any kind not listed in a case, baseline444 included, leaves the switch and gets 4:4:4.
int SubsamplingOf(JpegKind kind) {
  switch (kind) {
    case JpegKind::greyscale:
      return TJSAMP_GRAY;
    case JpegKind::baseline422:
      return TJSAMP_422;
    case JpegKind::baseline420:
    case JpegKind::progressive:
    case JpegKind::restartIntervals:
    case JpegKind::multiScan:
      return TJSAMP_420;
    case JpegKind::baseline440:
      return TJSAMP_440;
    case JpegKind::baseline444:
      break;
  }
  return TJSAMP_444;
}

}  // namespace

std::vector<std::uint8_t> EncodeJpeg(const TestPicture& picture, JpegKind kind) {
  // TurboJPEG cannot write these two kinds, so they go to libjpeg before a TurboJPEG handle is
  // made.
  if (kind == JpegKind::restartIntervals) return EncodeWithRestarts(picture);
  if (kind == JpegKind::multiScan) return EncodeInScanPerComponent(picture);
  const bool grey = kind == JpegKind::greyscale;
  const std::vector<std::uint8_t> source = PackedSamples(picture, grey);
  const int flags = kind == JpegKind::progressive ? TJFLAG_PROGRESSIVE : 0;
  tjhandle handle = tjInitCompress();
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  // A pitch of 0 tells TurboJPEG the rows are packed with no gap, matching PackedSamples.
  const int result =
      tjCompress2(handle, source.data(), picture.width, 0, picture.height,
                  grey ? TJPF_GRAY : TJPF_RGB, &jpeg, &size, SubsamplingOf(kind), 100, flags);
  std::vector<std::uint8_t> bytes;
  // Bytes are copied only on success, and the buffer and handle are released before any throw.
  if (result == 0) bytes.assign(jpeg, jpeg + size);
  tjFree(jpeg);
  tjDestroy(handle);
  if (result != 0) throw std::runtime_error("tjCompress2 failed");
  return bytes;
}
#endif

void WriteJpeg(const std::filesystem::path& path, const TestPicture& picture, JpegKind kind) {
  WriteBytes(path, EncodeJpeg(picture, kind));
}

void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  // trunc replaces an earlier file of the same name completely.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened yields an empty vector.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void ListLikeTheLauncher() {
  AllocateEntryTable();
  // The count is reset so the listing starts from an empty table.
  entryTable.count = 0;
  RelistFolder();
}

int EntryNumber(const std::string& name) {
  // Entries are numbered from 1; 0 means no entry has that name.
  for (int k = 1; k <= entryTable.count; ++k) {
    if (name == entryTable.names[k]) return k;
  }
  return 0;
}

void BrowseFolder(const std::filesystem::path& folder) {
  // Both folders are set to the same path; snprintf cuts a longer path to kFolderPathCapacity − 1
  // characters and terminates it.
  std::snprintf(launcherState.startDirectory, kFolderPathCapacity, "%s", folder.string().c_str());
  std::snprintf(launcherState.currentFolder, kFolderPathCapacity, "%s", folder.string().c_str());
}

void DrawFirstPage() {
  // These settings ask for the grid, starting at entry 1, drawn now.
  launcherState.listShown = launcherState.pictureShown = 0;
  launcherState.firstThumbnail = 1;
  launcherState.thumbnailsPending = 1;
  DrawThumbnailGrid();
}

void GivePictureBuffer() {
  // The buffer is allocated once and reused by every later call; make_unique_for_overwrite leaves
  // its bytes uninitialised.
  static std::unique_ptr<std::uint8_t[]> buffer;
  if (!buffer) buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kPictureBufferBytes);
  textureLoader.pixels = buffer.get();
}
