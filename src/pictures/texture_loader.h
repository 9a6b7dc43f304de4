// texture_loader.h — the one picture loader and the members the viewer and overlay use.
//
// Classifies a name by its extension and decodes BMP and JPEG files (through the platform)
// into the picture buffer: width × height pixels of red, green, blue, alpha, bottom row first,
// alpha 0 where the colour key matches. A refused or failed decode changes nothing but the
// kind: the buffer, the loader's size and the record's size keep the previous picture.
//
// A decode runs on a thread of its own while the window stays answered (answered_decode.h),
// or was started ahead of the click (decode_ahead.h); the buffer keeps the last picture
// decoded into it, so decoding that file again, unchanged, costs nothing.
// Thumbnail cells are decoded elsewhere and only recorded here (RecordDecode), so the record
// can describe a picture the buffer does not hold; the loader remembers which file each holds
// and decodes the described one into the buffer before anything reads it
// (FillBufferWithDescribed).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "pictures/picture_limits.h"
#include "platform/platform.h"
#include "state/launcher_state.h"

// Characters an extension may have; a longer one matches no kind.
inline constexpr int kMaxExtensionLength = 15;
// GL_RGBA, the format every decoded picture is recorded with.
inline constexpr std::int32_t kPictureFormatRgba = 6408;

class TextureLoader {
 public:
  TextureLoader();
  virtual ~TextureLoader();

  void SetColorKey(std::uint8_t on, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
  // Sets decodable and info.kind from the name's extension; always 1.
  std::int32_t ClassifyPicture(const char* name, PictureInfo& info);
  // Classifies, then decodes a decodable name from the working directory: 1 on success.
  std::int32_t LoadPicture(const char* name, PictureInfo& info);
  // The same from folder, which the launcher's own decodes use: no thread changes the working
  // directory, and nothing but the decoding thread asks the file system.
  std::int32_t LoadPictureFrom(const char* folder, const char* name, PictureInfo& info);
  // The text after the name's last "."; empty when there is none or it is too long.
  static void GetExtension(const char* name, char (&extension)[kMaxExtensionLength + 1]);
  // The two steps of a decode, used only by LoadPicture.
  std::int32_t DecodePicture(const char* path, PictureInfo& info);
  std::int32_t CopyPixels(const PictureInfo& info, const std::uint8_t* bits);

  // The kind of a name by its extension, and whether such files are decoded; touches nothing.
  static std::int32_t KindOf(const char* name, bool& decoded);
  // For decodes made outside the loader (thumbnail cells, which read only the rows they show):
  // the path LoadPicture would read for name in folder; false where it would refuse the name
  // without reading anything.
  bool PathToDecode(const char* folder, const char* name, char (&path)[kFullPathCapacity]) const;
  // Records such a decode of the file at path, of that identity, as LoadPicture records its
  // own: the size, the format and the count.
  void RecordDecode(const char* path, const platform::FileIdentity& file,
                    std::uint32_t decodedWidth, std::uint32_t decodedHeight, PictureInfo& info);
  // Before the picture buffer is read: when the last accepted decode was recorded without
  // filling the buffer, decodes that file into it in full (counting nothing, changing no
  // record). A file that changed or fails since keeps the buffer as it is.
  void FillBufferWithDescribed(const PictureInfo& info);
  // Nothing decoded yet: the buffer and the record name no file (start-up).
  void ForgetDecodedFiles();
  // Whether the picture buffer holds a full decode of the file at path, of that identity,
  // keyed with the present colour key: its decode then costs nothing.
  bool BufferHolds(const char* path, const platform::FileIdentity& file) const;
  // The picture buffer as the memory a decode's picture is copied into (empty without one).
  std::span<std::uint8_t> PictureBuffer() const {
    return pixels != nullptr ? std::span<std::uint8_t>(pixels, kPictureBufferBytes)
                             : std::span<std::uint8_t>();
  }

  std::int32_t decodable = 0;
  std::uint8_t* pixels = nullptr;  // the picture buffer; owned by start-up, never freed here
  std::int32_t width = 0;
  std::int32_t height = 0;
  float zoomStep = 0.0f;
  std::int32_t panGain = 0;
  std::int32_t overlayShown = 0;
  std::int32_t decodeCount = 0;
  std::uint8_t colorKeyOn = 1;
  std::uint8_t colorKey[3] = {0, 0, 0};

 private:
  void MarkBufferHolds(const std::string& path, const platform::FileIdentity& file,
                       std::uint32_t decodedWidth, std::uint32_t decodedHeight);
  void AdoptSize(std::uint32_t decodedWidth, std::uint32_t decodedHeight, PictureInfo& info);
  void CopyKeyed(std::size_t pixelCount, const std::uint8_t* bits);
};

extern TextureLoader textureLoader;
