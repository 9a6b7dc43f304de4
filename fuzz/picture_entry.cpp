// picture_entry.cpp — picture files through the launcher's own path: the grid lists the
// folder and decodes the file for its cell, a thumbnail click decodes it again, and the
// viewer samples it at the largest and smallest zoom steps. The cell's row-sampled decode
// must agree with the full decode: the same files accepted, the same samples; for a BMP, every
// row the row-sampled decode gives holds the full decode's bytes.
#include <cstring>
#include <string>
#include <vector>

#include "browse/entry_table.h"
#include "cell_reference.h"
#include "fuzz_entries.h"
#include "fuzz_scene.h"
#include "picture_files.h"
#include "pictures/picture_view.h"
#include "pictures/texture_loader.h"
#include "pictures/thumbnail_grid.h"
#include "platform/binary_layout.h"
#include "platform/platform.h"
#include "platform/scripted/scripted.h"
#include "state/launcher_state.h"

namespace fuzz {

namespace {

constexpr float kViewerSteps[] = {0.25f, 4.0f};

void CheckShownPicture() {
  const PictureInfo& picture = launcherState.currentPicture;
  if (picture.format != kPictureFormatRgba || picture.bitsPerPixel != 32) {
    Breach("a decoded picture is not recorded as 32-bit RGBA");
  }
  if (picture.width == 0 || picture.height == 0 ||
      std::uint64_t{picture.width} * picture.height > kMaxPicturePixels) {
    Breach("a decoded picture's size does not fit the picture buffer");
  }
  if (textureLoader.width != static_cast<std::int32_t>(picture.width) ||
      textureLoader.height != static_cast<std::int32_t>(picture.height)) {
    Breach("the loader's size and the record's size disagree");
  }
}

// Every pixel of a decodable uncompressed BMP is stored in the file, at least one bit of it: a
// larger picture was made up from bytes that are not there. (A run-length coded picture may
// skip any number of pixels, which show black.)
void CheckBmpBackedByFile(const std::uint8_t* data, std::size_t size) {
  const PictureInfo& picture = launcherState.currentPicture;
  if (size < 34 || data[0] != 'B' || data[1] != 'M') return;
  const std::uint32_t infoSize = platform::ReadLittleEndian32(data + 14);
  const std::uint32_t compression = platform::ReadLittleEndian32(data + 30);
  if (infoSize > 16 && (compression == 1 || compression == 2)) return;
  if (std::uint64_t{picture.width} * picture.height > std::uint64_t{size} * 8) {
    Breach("a BMP decoded to more pixels than its file holds");
  }
}

constexpr int kCellWidths[] = {140, 200};

// Wants every row and compares each with the full decode's.
class EveryRowSink final : public platform::PictureRowSink {
 public:
  EveryRowSink(const std::uint8_t* full, std::uint32_t width, std::uint32_t height)
      : full_(full), width_(width), height_(height), seen_(height, false) {}
  void WantRows(std::uint32_t width, std::uint32_t height, std::vector<std::uint32_t>& rows,
                std::vector<std::uint32_t>&) override {
    if (full_ == nullptr) return;  // the full decode refused the file: no rows to compare
    if (width != width_ || height != height_) Breach("the decodes disagree on the size");
    for (std::uint32_t y = 0; y < height; ++y) rows.push_back(y);
  }
  void TakeRow(std::uint32_t row, const std::uint8_t* rgba) override {
    if (row >= height_ || seen_[row]) Breach("a row-sampled decode gave a row twice");
    seen_[row] = true;
    ++taken_;
    // Our BMP reader sets the fourth byte too, so whole rows compare.
    if (std::memcmp(full_ + std::size_t{row} * width_ * 4, rgba, std::size_t{width_} * 4) != 0) {
      Breach("a row-sampled row differs from the full decode's");
    }
  }
  bool Cancelled() const override { return false; }
  bool Reserve(std::uint64_t) override { return true; }
  std::uint32_t taken() const { return taken_; }

 private:
  const std::uint8_t* full_;
  std::uint32_t width_;
  std::uint32_t height_;
  std::vector<bool> seen_;
  std::uint32_t taken_ = 0;
};

// One full decode, against which the row-sampled cells and, for a BMP, every row of a
// row-sampled decode are checked. (A picture of the largest size costs its time in each full
// decode, so there is one.)
void CheckRowSampledAgainstFullDecode(const std::filesystem::path& file, bool bmp) {
  const std::string path = file.string();
  platform::PixelStore full;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  const bool decoded =
      platform::DecodePictureFile(path.c_str(), kMaxPicturePixels, full, width, height);
  for (const int cellWidth : kCellWidths) {
    const CellSamples sampled = CellFromSampledRows(path.c_str(), cellWidth);
    if (sampled.decoded != decoded) {
      Breach("the row-sampled decode and the full decode disagree on accepting the file");
    }
    if (decoded && sampled != CellFromPixels(full.data(), width, height, cellWidth)) {
      Breach("a cell's samples differ from the full decode's");
    }
  }
  if (!bmp) return;
  EveryRowSink sink(decoded ? full.data() : nullptr, width, height);
  const bool rowsDecoded = platform::DecodePictureRows(path.c_str(), kMaxPicturePixels, sink) ==
                           platform::DecodeResult::ok;
  if (rowsDecoded != decoded) {
    Breach("the row-sampled decode and the full decode disagree on accepting the file");
  }
  if (decoded && sink.taken() != height) Breach("a row-sampled decode left rows out");
}

void RunPictureFile(const std::uint8_t* data, std::size_t size, const char* name) {
  const KeptWorkingDirectory kept;
  const std::string folderName = std::string("grid-") + name;
  const std::filesystem::path folder = ScratchFolder(folderName.c_str());
  WriteInput(folder / name, data, size);
  CheckRowSampledAgainstFullDecode(folder / name, size >= 2 && data[0] == 'B' && data[1] == 'M');

  scripted::Reset();
  ResetLauncherState();
  UseSmallScreen();
  GivePictureBuffer();
  BrowseFolder(folder);
  platform::SetWorkingDirectory(launcherState.startDirectory);
  launcherState.thumbnailCellWidth = launcherState.thumbnailCellHeight = 140;
  launcherState.firstThumbnail = 1;
  launcherState.thumbnailsPending = 1;
  AllocateEntryTable();
  DrawThumbnailGrid();

  const int entry = EntryNumber(name);
  if (entry == 0) Breach("the grid's listing lost the picture file");
  OpenPicture(entry);
  if (launcherState.pictureShown != 1) return;
  CheckShownPicture();
  CheckBmpBackedByFile(data, size);
  for (const float step : kViewerSteps) {
    textureLoader.zoomStep = step;
    DrawPictureView();
  }
}

}  // namespace

void PictureJpeg(const std::uint8_t* data, std::size_t size) {
  RunPictureFile(data, size, "input.jpg");
}

void PictureBmp(const std::uint8_t* data, std::size_t size) {
  RunPictureFile(data, size, "input.bmp");
}

}  // namespace fuzz
