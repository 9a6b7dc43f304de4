/*
 * Builds an ICO file in memory: a 6-byte header, one 16-byte directory entry per image, then every
 * image's PNG bytes back to back in the same order. Each entry's offset counts from the start of
 * the file, so the first PNG begins right after the last entry.
 */
#include "ico_writer.h"

namespace icon {
namespace {

void AppendLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back((value >> (8 * i)) & 0xFF);
}

}  // namespace

std::vector<std::uint8_t> EncodeIco(const std::vector<IcoImage>& images) {
  constexpr std::uint32_t kHeaderBytes = 6;
  constexpr std::uint32_t kEntryBytes = 16;
  std::vector<std::uint8_t> out;
  AppendLittleEndian(out, 0, 2);  // reserved
  AppendLittleEndian(out, 1, 2);  // type: icon
  AppendLittleEndian(out, static_cast<std::uint32_t>(images.size()), 2);
  // The first image starts after the header and all entries; with three images that is 6 + 16 × 3
  // = 54.
  auto offset = static_cast<std::uint32_t>(kHeaderBytes + kEntryBytes * images.size());
  for (const IcoImage& image : images) {
    // A width or height of 256 is written as 0.
    out.push_back(image.size & 0xFF);
    out.push_back(image.size & 0xFF);
    out.push_back(0);                // no palette
    out.push_back(0);                // reserved
    AppendLittleEndian(out, 1, 2);   // colour planes
    AppendLittleEndian(out, 32, 2);  // bits per pixel
    AppendLittleEndian(out, static_cast<std::uint32_t>(image.png.size()), 4);
    AppendLittleEndian(out, offset, 4);
    // Each later offset moves on by the previous PNG's length, which matches the order the second
    // loop appends them in.
    offset += static_cast<std::uint32_t>(image.png.size());
  }
  for (const IcoImage& image : images) out.insert(out.end(), image.png.begin(), image.png.end());
  return out;
}

}  // namespace icon
