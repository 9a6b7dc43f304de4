// targets.cpp — the table of fuzz targets.
#include "fuzz_entries.h"

namespace fuzz {

namespace {

constexpr Target kTargets[] = {
    {"picture_jpeg", PictureJpeg}, {"picture_bmp", PictureBmp},   {"asset_bitmap", AssetBitmap},
    {"picture_name", PictureName}, {"text_drawing", TextDrawing}, {"cell_entry", CellEntry},
};

}  // namespace

std::span<const Target> Targets() {
  return kTargets;
}

}  // namespace fuzz
