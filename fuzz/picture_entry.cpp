// picture_entry.cpp — picture files through the launcher's own path: the grid lists the
// folder and decodes the file for its cell, a thumbnail click decodes it again, and the
// viewer samples it at the largest and smallest zoom steps. The cell's row-sampled decode
// must agree with the full decode: the same files accepted, the same samples.
#include <string>

#include "browse/entry_table.h"
#include "cell_reference.h"
#include "fuzz_entries.h"
#include "fuzz_scene.h"
#include "picture_files.h"
#include "pictures/picture_view.h"
#include "pictures/texture_loader.h"
#include "pictures/thumbnail_grid.h"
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

// Every pixel of a decodable BMP is stored in the file, at least one bit of it: a larger
// picture was made up from bytes that are not there.
void CheckBmpBackedByFile(const std::uint8_t* data, std::size_t size) {
  const PictureInfo& picture = launcherState.currentPicture;
  if (size < 2 || data[0] != 'B' || data[1] != 'M') return;
  if (std::uint64_t{picture.width} * picture.height > std::uint64_t{size} * 8) {
    Breach("a BMP decoded to more pixels than its file holds");
  }
}

constexpr int kCellWidths[] = {140, 200};

void CheckCellsAgreeWithFullDecode(const std::filesystem::path& file) {
  for (const int cellWidth : kCellWidths) {
    const CellSamples sampled = CellFromSampledRows(file.string().c_str(), cellWidth);
    const CellSamples full = CellFromFullDecode(file.string().c_str(), cellWidth);
    if (sampled.decoded != full.decoded) {
      Breach("the row-sampled decode and the full decode disagree on accepting the file");
    }
    if (sampled != full) Breach("a cell's samples differ from the full decode's");
  }
}

void RunPictureFile(const std::uint8_t* data, std::size_t size, const char* name) {
  const KeptWorkingDirectory kept;
  const std::string folderName = std::string("grid-") + name;
  const std::filesystem::path folder = ScratchFolder(folderName.c_str());
  WriteInput(folder / name, data, size);
  CheckCellsAgreeWithFullDecode(folder / name);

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
