// name_entry.cpp — arbitrary entry names through the extension rule and the classification.
//
// The expected extension and kind are worked out here from the rule itself (text after the
// last dot, at most 15 characters, compared ignoring ASCII case against the kind table), and
// LoadPicture must refuse every name that is not decodable without touching the size.
#include <algorithm>
#include <cstring>
#include <string>

#include "fuzz_entries.h"
#include "fuzz_scene.h"
#include "picture_files.h"
#include "pictures/texture_loader.h"
#include "platform/platform.h"

namespace fuzz {

namespace {

// Longest name tried: past any path the launcher builds.
constexpr std::size_t kMaxNameBytes = 8192;

struct ExpectedKind {
  std::int32_t kind;
  bool decodable;
};

ExpectedKind KindOf(std::string extension) {
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; });
  if (extension == "bmp") return {1, true};
  if (extension == "jpg" || extension == "jpeg") return {2, true};
  if (extension == "gif") return {5, false};
  if (extension == "ico") return {6, false};
  if (extension == "emf") return {7, false};
  if (extension == "wmf") return {8, false};
  return {0, false};
}

}  // namespace

void PictureName(const std::uint8_t* data, std::size_t size) {
  const KeptWorkingDirectory kept;
  const char* text = reinterpret_cast<const char*>(data);
  const std::string name(text, strnlen(text, std::min(size, kMaxNameBytes)));

  const std::size_t dot = name.rfind('.');
  std::string expected = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (expected.size() > static_cast<std::size_t>(kMaxExtensionLength)) expected.clear();
  char extension[kMaxExtensionLength + 1];
  TextureLoader::GetExtension(name.c_str(), extension);
  if (expected != extension) Breach("GetExtension disagrees with the extension rule");

  PictureInfo info;
  info.width = 7;
  info.height = 9;
  if (textureLoader.ClassifyPicture(name.c_str(), info) != 1) Breach("ClassifyPicture gave 0");
  const ExpectedKind kind = KindOf(expected);
  if (info.kind != kind.kind || textureLoader.decodable != (kind.decodable ? 1 : 0)) {
    Breach("ClassifyPicture disagrees with the kind table");
  }
  if (info.width != 7 || info.height != 9) Breach("ClassifyPicture touched the size");

  // From an empty folder: only a name that is itself a path can reach a file.
  GivePictureBuffer();
  platform::SetWorkingDirectory(ScratchFolder("names").c_str());
  const std::int32_t loaded = textureLoader.LoadPicture(name.c_str(), info);
  if (!kind.decodable && (loaded != 0 || info.width != 7 || info.height != 9)) {
    Breach("LoadPicture decoded a name that is not decodable");
  }
}

}  // namespace fuzz
