/*
 * Turns what an X drawable shows into a packed 8-bit RGB buffer and saves such buffers as PNG.
 * Capture silences X errors around XGetImage, so a window that is gone or unreadable yields an
 * empty 0×0 Image. It then rebuilds each pixel from the XImage's channel masks. At and Set use the
 * same row-major index, 3 bytes a pixel, and do not check bounds.
 */
#include "x_image.h"

#include <X11/Xutil.h>
#include <stb/stb_image_write.h>

namespace e2e {
namespace {

// Extracts one 8-bit channel from a pixel by its mask.
std::uint8_t Channel(unsigned long pixel, unsigned long mask) {
  if (mask == 0) return 0;
  // The value is scaled to 0–255 by the mask's own width. For example, a red mask of 0xF800 gives
  // a shift of 11 and a maximum of 31, so a value of 16 becomes 16*255/31 = 131.
  int shift = 0;
  while (((mask >> shift) & 1) == 0) ++shift;
  const unsigned long value = (pixel & mask) >> shift;
  const unsigned long maximum = mask >> shift;
  return static_cast<std::uint8_t>(value * 255 / maximum);
}

int IgnoreError(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace

std::uint32_t Image::At(int x, int y) const {
  const std::size_t index = (static_cast<std::size_t>(y) * width + x) * 3;
  return (std::uint32_t{rgb[index]} << 16) | (std::uint32_t{rgb[index + 1]} << 8) | rgb[index + 2];
}

void Image::Set(int x, int y, std::uint32_t colour) {
  const std::size_t index = (static_cast<std::size_t>(y) * width + x) * 3;
  rgb[index] = static_cast<std::uint8_t>(colour >> 16);
  rgb[index + 1] = static_cast<std::uint8_t>(colour >> 8);
  rgb[index + 2] = static_cast<std::uint8_t>(colour);
}

Image Capture(Display* display, Drawable drawable, int width, int height) {
  Image image;
  if (width <= 0 || height <= 0) return image;
  // A window that vanished between finding and reading is no failure of the harness.
  XSync(display, False);
  auto previous = XSetErrorHandler(IgnoreError);
  XImage* shot = XGetImage(display, drawable, 0, 0, static_cast<unsigned>(width),
                           static_cast<unsigned>(height), AllPlanes, ZPixmap);
  // This sync lets any error from the request reach IgnoreError before the previous handler is put
  // back.
  XSync(display, False);
  XSetErrorHandler(previous);
  if (shot == nullptr) return image;
  // The dimensions are set only after a successful read, so every failure path returns a 0×0
  // image.
  image.width = width;
  image.height = height;
  image.rgb.resize(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // XGetPixel hides the image's depth and byte order, so the masks alone decide the channels.
      const unsigned long pixel = XGetPixel(shot, x, y);
      const std::size_t index = (static_cast<std::size_t>(y) * width + x) * 3;
      image.rgb[index] = Channel(pixel, shot->red_mask);
      image.rgb[index + 1] = Channel(pixel, shot->green_mask);
      image.rgb[index + 2] = Channel(pixel, shot->blue_mask);
    }
  }
  XDestroyImage(shot);
  return image;
}

bool SavePng(const std::string& path, const Image& image) {
  if (image.width == 0) return false;
  // The stride of width * 3 matches the packing used by Capture.
  return stbi_write_png(path.c_str(), image.width, image.height, 3, image.rgb.data(),
                        image.width * 3) != 0;
}

}  // namespace e2e
