// picture_decoding.cpp — platform::DecodePictureFile on POSIX: read, tell the format, decode.
//
// The file is read whole through ReadRegularFile, so FIFOs, sockets, devices and folders are
// refused by their type before anything is opened for reading. The format is told by the
// first bytes, as a picture loader that opens files by content would.
#include <malloc.h>

#include "platform/platform.h"
#include "platform/posix/picture_decoders.h"

namespace platform {

namespace {

// No BMP or JPEG of at most 100,000,000 pixels comes near this; larger files are never read.
constexpr std::size_t kMaxPictureFileBytes = std::size_t{1} << 30;

bool StartsWith(const std::vector<std::uint8_t>& bytes, std::initializer_list<std::uint8_t> head) {
  if (bytes.size() < head.size()) return false;
  std::size_t i = 0;
  for (const std::uint8_t byte : head) {
    if (bytes[i++] != byte) return false;
  }
  return true;
}

// A decode allocates and frees blocks of many megabytes (the file, libjpeg's buffers, a BMP's
// pixels), on several threads. glibc would raise its threshold for mapping such blocks after
// the first is freed and then keep them in per-thread heaps, so that a page of large photos
// left a hundred megabytes resident for good. With the threshold fixed, every large block is
// mapped for its decode and given back when freed.
void GiveLargeBlocksBack() {
  static const bool fixed = mallopt(M_MMAP_THRESHOLD, 256 * 1024) == 1;
  (void)fixed;
}

enum class PictureFormat { unknown, jpeg, bmp };

PictureFormat FormatOf(const std::vector<std::uint8_t>& bytes) {
  if (StartsWith(bytes, {0xFF, 0xD8, 0xFF})) return PictureFormat::jpeg;
  if (StartsWith(bytes, {'B', 'M'})) return PictureFormat::bmp;
  return PictureFormat::unknown;
}

}  // namespace

bool DecodePictureFile(const char* path, std::uint64_t maxPixels, PixelStore& rgba,
                       std::uint32_t& width, std::uint32_t& height) {
  width = height = 0;
  GiveLargeBlocksBack();
  std::vector<std::uint8_t> file;
  if (ReadRegularFile(path, kMaxPictureFileBytes, file) != FileReadResult::ok) return false;
  bool decoded = false;
  switch (FormatOf(file)) {
    case PictureFormat::jpeg:
      decoded = posix::DecodeJpeg(file.data(), file.size(), maxPixels, rgba, width, height);
      break;
    case PictureFormat::bmp:
      decoded = posix::DecodeBmp(file.data(), file.size(), maxPixels, rgba, width, height);
      break;
    case PictureFormat::unknown:
      break;
  }
  if (!decoded) width = height = 0;
  return decoded;
}

bool DecodePictureRows(const char* path, std::uint64_t maxPixels, PictureRowSink& sink) {
  GiveLargeBlocksBack();
  std::vector<std::uint8_t> file;
  if (ReadRegularFile(path, kMaxPictureFileBytes, file) != FileReadResult::ok) return false;
  switch (FormatOf(file)) {
    case PictureFormat::jpeg:
      return posix::DecodeJpegRows(file.data(), file.size(), maxPixels, sink);
    case PictureFormat::bmp:
      return posix::DecodeBmpRows(file.data(), file.size(), maxPixels, sink);
    case PictureFormat::unknown:
      break;
  }
  return false;
}

}  // namespace platform
