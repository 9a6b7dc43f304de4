// frame_image.h — the display window's frame as the X server keeps pixels, and putting it.
//
// The launcher's RGBA frame is turned into the window visual's format on the processor
// (platform/frame_conversion.h), zoomed there, and put into the window: through a shared
// memory segment where the server is on this machine and offers MIT-SHM (the server reads the
// pixels where they were written), else with a plain XPutImage (a forwarded display). Only the
// rows that changed are converted and put. The image is made at the first put of a size and
// kept until the window closes.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/frame_conversion.h"
#include "platform/platform.h"

namespace x11 {

// The pixel format of a visual on this server; nullopt where the server stores the visual's
// pixels in a size the converter cannot write.
std::optional<platform::PixelFormat> PixelFormatOf(Display* display, const XVisualInfo& visual);

class FrameImage {
 public:
  FrameImage() = default;
  FrameImage(const FrameImage&) = delete;
  FrameImage& operator=(const FrameImage&) = delete;
  ~FrameImage() = default;

  // The window the frames go to, with its visual; releases an image of an earlier window.
  void Attach(Display* display, Window window, const XVisualInfo& visual,
              const platform::PixelFormat& format);
  // Gives back the image and the shared segment (the window is closing).
  void Release();

  // Converts the changed rows of a width × height frame at the zoom and puts them.
  void Put(const std::uint8_t* rgba, int width, int height, int zoom, platform::FrameRows changed);

  // True while frames go through shared memory (for the tests and benchmarks).
  bool Shared() const { return shared_; }

 private:
  // An image of the size, made afresh when the one held has another size.
  bool Make(int width, int height);
  void DropImage();
  bool MakeShared(int width, int height);
  bool MakePlain(int width, int height);

  Display* display_ = nullptr;
  Window window_ = 0;
  GC gc_ = nullptr;
  XVisualInfo visual_{};
  std::optional<platform::FrameConverter> converter_;
  XImage* image_ = nullptr;
  XShmSegmentInfo segment_{};
  bool shared_ = false;
  std::vector<std::uint8_t> plainPixels_;
  // The request that last put the shared image: the segment is not written again before the
  // server has answered a request after it.
  unsigned long putRequest_ = 0;
};

}  // namespace x11
