// x_image.h — reading what is on an X screen as an RGB image, and saving images as PNG.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // top row first, 3 bytes a pixel

  std::uint32_t At(int x, int y) const;  // 0xRRGGBB
  void Set(int x, int y, std::uint32_t colour);
};

// The drawable's area (width × height from its origin) as shown; an empty image when it
// cannot be read (a window partly off the screen, or gone).
Image Capture(Display* display, Drawable drawable, int width, int height);
bool SavePng(const std::string& path, const Image& image);

}  // namespace e2e
