// frame_image.h — the display window's frame as the X server keeps pixels, and putting it.
//
// The launcher's RGBA frame is turned into the window visual's format on the processor
// (platform/frame_conversion.h), zoomed there, and put into the window: through shared memory
// where the server is on this machine and offers MIT-SHM (the server reads the pixels where
// they were written), else with a plain XPutImage (a forwarded display). Only the rows that
// changed are converted and put. The pixels go in bands of about a megabyte, two of them
// taking turns, so that one is filled while the server copies the other: fresh memory is slow
// to touch the first time, on either side of the connection, and a window-sized image would
// cost eight times as much of it and of resident memory for no faster a frame. The bands are
// made at the first put of a size and kept until the window closes.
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

  // The window the frames go to, with its visual; releases the bands of an earlier window.
  void Attach(Display* display, Window window, const XVisualInfo& visual,
              const platform::PixelFormat& format);
  // Gives back the bands and their shared segments (the window is closing).
  void Release();

  // Converts the changed rows of a width × height frame at the zoom and puts them.
  void Put(const std::uint8_t* rgba, int width, int height, int zoom, platform::FrameRows changed);

 private:
  struct Band {
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    std::vector<std::uint8_t> plainPixels;  // where the server shares no memory
    // The request that last put the band: it is not written again before the server has
    // answered a request after that one.
    unsigned long putRequest = 0;
  };

  // Bands for rows of the width, made afresh when those held are for another width or zoom.
  bool Make(int width, int zoom);
  bool MakeShared(Band& band, int width, int rows);
  bool MakePlain(Band& band, int width, int rows);
  void DropBands();
  // Returns once the server has done the band's last put and will read it no more.
  void AwaitPut(const Band& band);
  void Drop(Band& band);

  Display* display_ = nullptr;
  Window window_ = 0;
  GC gc_ = nullptr;
  XVisualInfo visual_{};
  std::optional<platform::FrameConverter> converter_;
  Band bands_[2];
  int bandCount_ = 0;  // two shared ones; one plain one, which XPutImage copies at once
  int bandWidth_ = 0;  // in window pixels
  int bandRows_ = 0;   // logical rows a band holds
  int bandZoom_ = 0;
  int nextBand_ = 0;
};

}  // namespace x11
