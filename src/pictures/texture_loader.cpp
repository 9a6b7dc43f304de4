// texture_loader.cpp — classification by extension and decoding into the picture buffer.
//
// The platform decodes the file into a picture of its own (the scratch "bitmap"); only a
// complete decode is keyed and copied into the picture buffer, so a refused, corrupt or
// truncated file leaves the previous picture, its size and the record's size untouched.
#include "pictures/texture_loader.h"

#include <cstring>
#include <memory>
#include <vector>

#include "pictures/answered_decode.h"
#include "pictures/decode_ahead.h"
#include "pictures/memory_return.h"
#include "platform/binary_layout.h"
#include "platform/path_join.h"
#include "platform/platform.h"

TextureLoader textureLoader;

namespace {

struct PictureKindRow {
  const char* extension;
  std::int32_t kind;
  bool decoded;
};

// Tested in this order; kinds 3 and 4 are never produced.
constexpr PictureKindRow kPictureKinds[] = {
    {"bmp", 1, true},  {"jpg", 2, true},  {"jpeg", 2, true}, {"gif", 5, false},
    {"ico", 6, false}, {"emf", 7, false}, {"wmf", 8, false},
};

char LowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualIgnoringCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    if (LowerAscii(*a) != LowerAscii(*b)) return false;
  }
  return *a == *b;
}

// A file a decode was made of, as it was when the decode began, and the size it gave.
struct DecodedFile {
  std::string path;
  platform::FileIdentity identity;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The file whose pixels the picture buffer holds, and the file of the last accepted decode,
// which the record describes; the same identity when the buffer is up to date.
DecodedFile heldInBuffer;
DecodedFile described;
// Whether the buffer really holds heldInBuffer's pixels, keyed with keyOfBuffer (a fill that
// failed names the file all the same, so that it is not tried on every pass).
bool bufferFilled = false;
std::uint8_t keyOfBuffer[4] = {};

// Every decode lands in memory of its own first, so that a failed one leaves the picture
// buffer as it was; that memory is given back after it.
std::shared_ptr<platform::PixelStore> NewDecodeMemory() {
  return std::make_shared<platform::PixelStore>();
}

}  // namespace

TextureLoader::TextureLoader() {
  SetColorKey(1, 0, 0, 0);
}

TextureLoader::~TextureLoader() = default;

void TextureLoader::SetColorKey(std::uint8_t on, std::uint8_t red, std::uint8_t green,
                                std::uint8_t blue) {
  colorKeyOn = on;
  if (on == 1) {
    colorKey[0] = red;
    colorKey[1] = green;
    colorKey[2] = blue;
  }
}

void TextureLoader::GetExtension(const char* name, char (&extension)[kMaxExtensionLength + 1]) {
  extension[0] = '\0';
  const char* dot = std::strrchr(name, '.');
  if (dot == nullptr) return;
  const std::size_t length = std::strlen(dot + 1);
  if (length > kMaxExtensionLength) return;
  std::memcpy(extension, dot + 1, length + 1);
}

std::int32_t TextureLoader::KindOf(const char* name, bool& decoded) {
  char extension[kMaxExtensionLength + 1];
  GetExtension(name, extension);
  decoded = false;
  for (const PictureKindRow& row : kPictureKinds) {
    if (EqualIgnoringCase(extension, row.extension)) {
      decoded = row.decoded;
      return row.kind;
    }
  }
  return 0;
}

std::int32_t TextureLoader::ClassifyPicture(const char* name, PictureInfo& info) {
  bool decoded = false;
  info.kind = KindOf(name, decoded);
  decodable = decoded ? 1 : 0;
  return 1;
}

std::int32_t TextureLoader::LoadPicture(const char* name, PictureInfo& info) {
  char folder[kFullPathCapacity];
  if (!platform::GetWorkingDirectory(folder, sizeof folder)) {
    ClassifyPicture(name, info);
    return 0;
  }
  return LoadPictureFrom(folder, name, info);
}

std::int32_t TextureLoader::LoadPictureFrom(const char* folder, const char* name,
                                            PictureInfo& info) {
  ClassifyPicture(name, info);
  if (decodable != 1) return 0;
  char path[kFullPathCapacity];
  if (!PathToDecode(folder, name, path)) return 0;
  return DecodePicture(path, info);
}

bool TextureLoader::PathToDecode(const char* folder, const char* name,
                                 char (&path)[kFullPathCapacity]) const {
  // A listing never yields such a name; it is refused rather than fetched from the network.
  if (std::strstr(name, "http://") != nullptr) return false;
  // Without the picture buffer no decode is ever accepted.
  if (pixels == nullptr) return false;
  return platform::JoinPath(path, folder, name);
}

void TextureLoader::RecordDecode(const char* path, const platform::FileIdentity& file,
                                 std::uint32_t decodedWidth, std::uint32_t decodedHeight,
                                 PictureInfo& info) {
  AdoptSize(decodedWidth, decodedHeight, info);
  decodeCount += 1;
  described = {path, file};
}

void TextureLoader::ForgetDecodedFiles() {
  heldInBuffer = described = {};
  bufferFilled = false;
}

bool TextureLoader::BufferHolds(const char* path, const platform::FileIdentity& file) const {
  const std::uint8_t key[4] = {colorKeyOn, colorKey[0], colorKey[1], colorKey[2]};
  return bufferFilled && heldInBuffer.path == path && heldInBuffer.identity == file &&
         std::memcmp(key, keyOfBuffer, sizeof key) == 0;
}

void TextureLoader::MarkBufferHolds(const std::string& path, const platform::FileIdentity& file,
                                    std::uint32_t decodedWidth, std::uint32_t decodedHeight) {
  heldInBuffer = {path, file, decodedWidth, decodedHeight};
  bufferFilled = true;
  const std::uint8_t key[4] = {colorKeyOn, colorKey[0], colorKey[1], colorKey[2]};
  std::memcpy(keyOfBuffer, key, sizeof key);
}

void TextureLoader::FillBufferWithDescribed(const PictureInfo& info) {
  if (pixels == nullptr || described.identity == heldInBuffer.identity) return;
  // Tried once, whatever comes of it: a file that fails now is not decoded on every pass.
  heldInBuffer = described;
  bufferFilled = false;
  std::uint32_t decodedWidth = 0;
  std::uint32_t decodedHeight = 0;
  auto bits = NewDecodeMemory();
  if (DecodeWhileAnswering(described.path.c_str(), kMaxPicturePixels, bits, PictureBuffer(),
                           decodedWidth, decodedHeight) &&
      decodedWidth == info.width && decodedHeight == info.height) {
    CopyKeyed(std::size_t{decodedWidth} * decodedHeight, bits->data());
    MarkBufferHolds(described.path, described.identity, decodedWidth, decodedHeight);
  }
  ReturnMemoryLater(std::move(bits));
}

void TextureLoader::AdoptSize(std::uint32_t decodedWidth, std::uint32_t decodedHeight,
                              PictureInfo& info) {
  width = static_cast<std::int32_t>(decodedWidth);
  height = static_cast<std::int32_t>(decodedHeight);
  info.width = decodedWidth;
  info.height = decodedHeight;
  info.format = kPictureFormatRgba;
  info.bitsPerPixel = 32;
}

std::int32_t TextureLoader::DecodePicture(const char* path, PictureInfo& info) {
  if (pixels == nullptr) return 0;
  // What the file is now, looked up off the main thread: the picture shown last, unchanged,
  // is in the buffer already, and a decode started ahead of the click is of this file.
  platform::FileIdentity now;
  if (!LookUpIdentityWhileAnswering(path, now)) return 0;
  if (BufferHolds(path, now)) {
    decodeCount += 1;
    AdoptSize(heldInBuffer.width, heldInBuffer.height, info);
    described = heldInBuffer;
    return 1;
  }
  std::uint32_t decodedWidth = 0;
  std::uint32_t decodedHeight = 0;
  std::unique_ptr<PictureDecode> decode = TakeDecodeAhead(path, now);
  bool decoded = decode && decode->Finish(decodedWidth, decodedHeight);
  if (decode && decode->GivenUp()) return 0;
  // One ahead that failed may have been refused for its size alone, and one whose file
  // changed as it began is of other bytes: the file is decoded again.
  if (!decoded || !(decode->Identity() == now)) {
    decode = std::make_unique<PictureDecode>(path, kMaxPicturePixels, NewDecodeMemory(),
                                             PictureBuffer());
    decoded = decode->Finish(decodedWidth, decodedHeight);
  }
  std::int32_t result = 0;
  if (decoded) {
    PictureInfo picture = info;
    picture.width = decodedWidth;
    picture.height = decodedHeight;
    picture.format = kPictureFormatRgba;
    picture.bitsPerPixel = 32;
    result = CopyPixels(picture, decode->Pixels()->data());
    if (result == 1) {
      AdoptSize(decodedWidth, decodedHeight, info);
      MarkBufferHolds(path, decode->Identity(), decodedWidth, decodedHeight);
      described = heldInBuffer;
    }
  }
  ReturnMemoryLater(std::shared_ptr<PictureDecode>(std::move(decode)));
  return result;
}

std::int32_t TextureLoader::CopyPixels(const PictureInfo& info, const std::uint8_t* bits) {
  const auto bytes =
      platform::PixelRowBytes(info.width, info.height, info.bitsPerPixel, 1, kPictureBufferBytes);
  if (pixels == nullptr || !bytes) return 0;
  CopyKeyed(static_cast<std::size_t>(*bytes / 4), bits);
  decodeCount += 1;
  return 1;
}

// Copies decoded pixels into the picture buffer, setting each fourth byte from the colour key
// on the way: 0 where red, green and blue equal the key, 255 elsewhere. A pixel is handled as
// one 32-bit word whose masks are made from bytes, so the loop is the same in either byte order
// and the compiler does many pixels a step.
void TextureLoader::CopyKeyed(std::size_t pixelCount, const std::uint8_t* bits) {
  const auto word = [](std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3) {
    const std::uint8_t bytes[4] = {b0, b1, b2, b3};
    std::uint32_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  };
  const std::uint32_t colour = word(255, 255, 255, 0);
  const std::uint32_t opaque = word(0, 0, 0, 255);
  const std::uint32_t key = word(colorKey[0], colorKey[1], colorKey[2], 0);
  // With the key off no colour matches: a key outside the colour bits never equals one.
  const std::uint32_t match = colorKeyOn == 1 ? key : ~colour;
  for (std::size_t i = 0; i < pixelCount; ++i) {
    std::uint32_t pixel = 0;
    std::memcpy(&pixel, bits + i * 4, sizeof pixel);
    const std::uint32_t rgb = pixel & colour;
    const std::uint32_t keyed = rgb | (rgb == match ? 0u : opaque);
    std::memcpy(pixels + i * 4, &keyed, sizeof keyed);
  }
}
