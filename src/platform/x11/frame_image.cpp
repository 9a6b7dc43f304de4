#include "platform/x11/frame_image.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/x11/x11_session.h"

namespace x11 {
namespace {

// Shared memory only helps a server on this machine: one reached over the network (a display
// forwarded through ssh, "host:0") would look for the segment on its own machine.
bool ServerIsLocal(Display* display) {
  const std::string_view name = DisplayString(display);
  return name.starts_with(':') || name.starts_with("unix:") || name.starts_with('/');
}

bool ServerSharesMemory(Display* display) {
  if (!ServerIsLocal(display)) return false;
  int major = 0;
  int minor = 0;
  Bool pixmaps = False;
  return XShmQueryVersion(display, &major, &minor, &pixmaps) == True;
}

}  // namespace

std::optional<platform::PixelFormat> PixelFormatOf(Display* display, const XVisualInfo& visual) {
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
  int bitsPerPixel = 0;
  for (int i = 0; formats != nullptr && i < count; ++i) {
    if (formats[i].depth == visual.depth) bitsPerPixel = formats[i].bits_per_pixel;
  }
  if (formats != nullptr) XFree(formats);
  platform::PixelFormat format;
  format.redMask = static_cast<std::uint32_t>(visual.red_mask);
  format.greenMask = static_cast<std::uint32_t>(visual.green_mask);
  format.blueMask = static_cast<std::uint32_t>(visual.blue_mask);
  format.bytesPerPixel = bitsPerPixel / 8;
  format.mostSignificantByteFirst = ImageByteOrder(display) == MSBFirst;
  if (bitsPerPixel % 8 != 0 || !platform::FrameConverter(format).Usable()) return std::nullopt;
  return format;
}

void FrameImage::Attach(Display* display, Window window, const XVisualInfo& visual,
                        const platform::PixelFormat& format) {
  Release();
  display_ = display;
  window_ = window;
  visual_ = visual;
  converter_.emplace(format);
  XGCValues values{};
  values.graphics_exposures = False;
  gc_ = XCreateGC(display, window, GCGraphicsExposures, &values);
}

void FrameImage::Release() {
  if (display_ == nullptr) return;
  DropBands();
  if (gc_ != nullptr) XFreeGC(display_, gc_);
  gc_ = nullptr;
  converter_.reset();
  display_ = nullptr;
  window_ = 0;
}

void FrameImage::Drop(Band& band) {
  if (band.image == nullptr) return;
  if (band.segment.shmaddr != nullptr) {
    XShmDetach(display_, &band.segment);
    // The server lets go of the segment before this process does.
    XSync(display_, False);
    shmdt(band.segment.shmaddr);
  }
  // The pixels are not Xlib's to free.
  band.image->data = nullptr;
  XDestroyImage(band.image);
  band = Band{};
}

void FrameImage::DropBands() {
  for (Band& band : bands_) Drop(band);
  bandCount_ = bandWidth_ = bandRows_ = bandZoom_ = nextBand_ = 0;
}

bool FrameImage::MakeShared(Band& band, int width, int rows) {
  XShmSegmentInfo& segment = band.segment;
  band.image =
      XShmCreateImage(display_, visual_.visual, static_cast<unsigned>(visual_.depth), ZPixmap,
                      nullptr, &segment, static_cast<unsigned>(width), static_cast<unsigned>(rows));
  if (band.image == nullptr) return false;
  const std::size_t bytes =
      static_cast<std::size_t>(band.image->bytes_per_line) * static_cast<std::size_t>(rows);
  segment.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (segment.shmid >= 0) {
    void* address = shmat(segment.shmid, nullptr, 0);
    segment.shmaddr =
        address == reinterpret_cast<void*>(-1) ? nullptr : static_cast<char*>(address);
  }
  bool attached = false;
  if (segment.shmaddr != nullptr) {
    segment.readOnly = False;
    band.image->data = segment.shmaddr;
    SyncAndTakeError();
    attached = XShmAttach(display_, &segment) == True && SyncAndTakeError() == 0;
  }
  // Marked for removal at once: it goes away with the last of the two attachments, even
  // when the process ends without detaching.
  if (segment.shmid >= 0) shmctl(segment.shmid, IPC_RMID, nullptr);
  if (attached) return true;
  if (segment.shmaddr != nullptr) shmdt(segment.shmaddr);
  band.image->data = nullptr;
  XDestroyImage(band.image);
  band = Band{};
  return false;
}

bool FrameImage::MakePlain(Band& band, int width, int rows) {
  band.image =
      XCreateImage(display_, visual_.visual, static_cast<unsigned>(visual_.depth), ZPixmap, 0,
                   nullptr, static_cast<unsigned>(width), static_cast<unsigned>(rows), 32, 0);
  if (band.image == nullptr) return false;
  band.plainPixels.assign(
      static_cast<std::size_t>(band.image->bytes_per_line) * static_cast<std::size_t>(rows), 0);
  band.image->data = reinterpret_cast<char*>(band.plainPixels.data());
  return true;
}

bool FrameImage::Make(int width, int zoom) {
  if (bandCount_ > 0 && bandWidth_ == width && bandZoom_ == zoom) return true;
  DropBands();
  constexpr std::size_t kBandBytes = 1 << 20;
  const std::size_t rowBytes =
      static_cast<std::size_t>(width) * static_cast<std::size_t>(converter_->BytesPerPixel());
  const int rows = static_cast<int>(std::max<std::size_t>(1, kBandBytes / rowBytes / zoom));
  const bool shared = ServerSharesMemory(display_) && MakeShared(bands_[0], width, rows * zoom);
  if (shared) {
    // Without a second shared band, the one band serves alone.
    bandCount_ = MakeShared(bands_[1], width, rows * zoom) ? 2 : 1;
  } else {
    if (!MakePlain(bands_[0], width, rows * zoom)) return false;
    bandCount_ = 1;
  }
  bandWidth_ = width;
  bandRows_ = rows;
  bandZoom_ = zoom;
  return true;
}

void FrameImage::AwaitPut(const Band& band) {
  // Any answer to a request after the put means the server is done with it; the loop's own
  // polls have usually given one already.
  if (LastKnownRequestProcessed(display_) < band.putRequest) XSync(display_, False);
}

void FrameImage::Put(const std::uint8_t* rgba, int width, int height, int zoom,
                     platform::FrameRows changed) {
  if (display_ == nullptr || gc_ == nullptr || rgba == nullptr || width <= 0 || height <= 0 ||
      zoom < 1) {
    return;
  }
  if (!Make(width * zoom, zoom)) return;
  changed.first = std::max(changed.first, 0);
  changed.end = std::min(changed.end, height);
  const auto columns = static_cast<unsigned>(width * zoom);
  // From the top of the window down: logical row 0 is its bottom row.
  for (int end = changed.end; end > changed.first; end -= bandRows_) {
    const int first = std::max(changed.first, end - bandRows_);
    Band& band = bands_[nextBand_];
    nextBand_ = (nextBand_ + 1) % bandCount_;
    const bool shared = band.segment.shmaddr != nullptr;
    if (shared) AwaitPut(band);
    // Rows [first, end) as if the frame ended at row end: row end - 1 lands on the band's top.
    converter_->ConvertRows(rgba, width, end, zoom, first, end,
                            reinterpret_cast<std::uint8_t*>(band.image->data),
                            static_cast<std::size_t>(band.image->bytes_per_line));
    const int top = (height - end) * zoom;
    const auto rows = static_cast<unsigned>((end - first) * zoom);
    band.putRequest = NextRequest(display_);
    if (shared) {
      XShmPutImage(display_, window_, gc_, band.image, 0, 0, 0, top, columns, rows, False);
    } else {
      XPutImage(display_, window_, gc_, band.image, 0, 0, 0, top, columns, rows);
    }
  }
  XFlush(display_);
}

}  // namespace x11
