// picture_decoding.cpp — platform::DecodePictureFile and DecodePictureRows on POSIX: open,
// tell the format, decode.
//
// Files are opened through regular_file.h, so FIFOs, sockets, devices and folders are refused
// by their type before anything is opened for reading. The format is told by the first bytes,
// as a picture loader that opens files by content would.
#include <malloc.h>

#include "platform/platform.h"
#include "platform/posix/picture_decoders.h"
#include "platform/posix/regular_file.h"

namespace platform {

namespace {

// No BMP or JPEG of at most 100,000,000 pixels comes near this; larger files are never read.
constexpr std::size_t kMaxPictureFileBytes = std::size_t{1} << 30;

bool StartsWith(const std::uint8_t* bytes, std::size_t size,
                std::initializer_list<std::uint8_t> head) {
  if (size < head.size()) return false;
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

PictureFormat FormatOf(const std::uint8_t* bytes, std::size_t size) {
  if (StartsWith(bytes, size, {0xFF, 0xD8, 0xFF})) return PictureFormat::jpeg;
  if (StartsWith(bytes, size, {'B', 'M'})) return PictureFormat::bmp;
  return PictureFormat::unknown;
}

// Tells the open file's format by its first bytes; the file is left at its start.
PictureFormat FormatOfFile(const posix::OpenFile& file) {
  std::uint8_t head[3] = {};
  const std::size_t headSize = posix::ReadUpTo(file, head, sizeof head);
  if (!posix::Rewind(file)) return PictureFormat::unknown;
  return FormatOf(head, headSize);
}

}  // namespace

// Nothing to set up for a thread: the decoders keep no state between decodes.
DecodingThread::DecodingThread() = default;
DecodingThread::~DecodingThread() {
  (void)started_;
}

// A JPEG is read whole and decoded from memory; a BMP is read as it is decoded.
bool DecodePictureFile(const char* path, std::uint64_t maxPixels, PixelStore& rgba,
                       std::uint32_t& width, std::uint32_t& height) {
  width = height = 0;
  GiveLargeBlocksBack();
  posix::OpenFile file;
  std::size_t size = 0;
  bool decoded = false;
  if (posix::OpenRegularFile(path, kMaxPictureFileBytes, file, size) != FileReadResult::ok) {
    return false;
  }
  switch (FormatOfFile(file)) {
    case PictureFormat::jpeg: {
      std::vector<std::uint8_t> bytes(size);
      bytes.resize(posix::ReadUpTo(file, bytes.data(), bytes.size()));
      decoded = posix::DecodeJpeg(bytes.data(), bytes.size(), maxPixels, rgba, width, height);
      break;
    }
    case PictureFormat::bmp:
      decoded = posix::DecodeBmp(file, size, maxPixels, rgba, width, height);
      break;
    case PictureFormat::unknown:
      break;
  }
  if (!decoded) width = height = 0;
  return decoded;
}

// Both formats read the open file as they go, never the whole of it at once.
DecodeResult DecodePictureRows(const char* path, std::uint64_t maxPixels, PictureRowSink& sink) {
  GiveLargeBlocksBack();
  posix::OpenFile file;
  std::size_t size = 0;
  switch (posix::OpenRegularFile(path, kMaxPictureFileBytes, file, size)) {
    case FileReadResult::ok:
      break;
    case FileReadResult::notRegular:
    case FileReadResult::tooLarge:
      return DecodeResult::refused;
    case FileReadResult::missing:  // gone since it was listed, or kept from the user meanwhile
    case FileReadResult::failed:
      return DecodeResult::failed;
  }
  switch (FormatOfFile(file)) {
    case PictureFormat::jpeg:
      return posix::DecodeJpegRows(file, maxPixels, sink);
    case PictureFormat::bmp:
      return posix::DecodeBmpRows(file, size, maxPixels, sink);
    case PictureFormat::unknown:
      break;
  }
  return posix::FailureOf(file, sink);
}

}  // namespace platform
