// page_pictures.h — how far a page of pictures has filled in, judged on the window's pixels
// alone, the same way for every program.
//
// Two frames of the page are the reference: the page at rest (every picture shown) and the
// page without pictures (frames, labels and background only). The pixels where they differ
// make up the pictures: each connected patch of them big enough and solid enough (not a
// frame drawn around a picture) to be a picture is one. A
// picture is shown once nearly all its pixels are as at rest; it has begun once some of them
// are (or, with the rest of the page already as at rest, once much of it has left the empty
// state, which a program that draws a coarse picture first would show).
#pragma once

#include <cstdint>
#include <vector>

#include "x_image.h"

namespace desk {

struct PageReference {
  e2e::Image settled;
  e2e::Image empty;
  std::vector<std::vector<std::uint32_t>> pictures;  // pixel indices of each picture
  std::vector<std::uint32_t> rest;                   // pixels equal in both frames
};

// The reference of settled and empty (same size); no pictures when they do not match in size.
PageReference AnalysePage(const e2e::Image& settled, const e2e::Image& empty);
// A frame filled with the colour most of settled shows: the empty page of a program that shows
// its pictures on a plain background.
e2e::Image PlainBackground(const e2e::Image& settled);

struct PageProgress {
  int begun = 0;           // pictures that show some of their final pixels
  int shown = 0;           // pictures as at rest
  bool restShown = false;  // the page around the pictures is as at rest
};

PageProgress MeasurePage(const PageReference& page, const e2e::Image& frame);

}  // namespace desk
