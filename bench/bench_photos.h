// bench_photos.h — the photographs the picture benchmarks decode, and the launcher set up to
// browse them.
//
// Photos come from the folder named by TUNDRALUX_BENCH_PHOTOS (scripts/bench fills one with
// the JPEG wallpapers of two Debian packages: real photographs from 400 × 250 to 5640 × 3172,
// progressive and greyscale among them). Without it, 18 photos of 1920 × 1080 are generated
// once into a temporary folder: smooth gradients with fine texture at quality 90, 4:2:0.
#pragma once

#include <turbojpeg.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct Photo {
  std::string name;
  double pixels;
};

struct PhotoSet {
  std::filesystem::path folder;
  std::vector<Photo> photos;  // sorted by name
};

// Every .jpg of the folder with its pixel count, read from the header.
const PhotoSet& Photos();
// The photos among the first cells entries of the folder's listing: what a grid page of that
// many cells from the first entry decodes (the listing's order, "." and ".." included).
std::vector<Photo> PageOfPhotos(std::size_t cells);
// A picture buffer of the launcher's size, allocated once.
std::uint8_t* PictureBuffer();
// A fresh launcher whose start directory is the working directory, browsing the photos.
void SetUpBrowsing();
// libjpeg-turbo called directly on a photo: read and decompress bottom-up into RGBA, out
// grown as needed. Returns the photo's pixels.
double DecodeDirectly(tjhandle handle, const Photo& photo, std::vector<unsigned char>& out);
