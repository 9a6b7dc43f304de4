#include "platform/x11/frame_image.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/mman.h>
#include <sys/shm.h>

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
  DropImage();
  if (gc_ != nullptr) XFreeGC(display_, gc_);
  gc_ = nullptr;
  converter_.reset();
  display_ = nullptr;
  window_ = 0;
}

void FrameImage::DropImage() {
  if (image_ != nullptr) {
    if (shared_) {
      XShmDetach(display_, &segment_);
      // The server lets go of the segment before this process does.
      XSync(display_, False);
      shmdt(segment_.shmaddr);
      segment_ = {};
    }
    // The pixels are not Xlib's to free.
    image_->data = nullptr;
    XDestroyImage(image_);
    image_ = nullptr;
  }
  std::vector<std::uint8_t>().swap(plainPixels_);
  shared_ = false;
}

bool FrameImage::MakeShared(int width, int height) {
  image_ = XShmCreateImage(display_, visual_.visual, static_cast<unsigned>(visual_.depth), ZPixmap,
                           nullptr, &segment_, static_cast<unsigned>(width),
                           static_cast<unsigned>(height));
  if (image_ == nullptr) return false;
  const std::size_t bytes =
      static_cast<std::size_t>(image_->bytes_per_line) * static_cast<std::size_t>(height);
  segment_.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  if (segment_.shmid >= 0) {
    void* address = shmat(segment_.shmid, nullptr, 0);
    segment_.shmaddr =
        address == reinterpret_cast<void*>(-1) ? nullptr : static_cast<char*>(address);
  }
#ifdef MADV_POPULATE_WRITE
  // The whole image is written at the first put: its pages are made in one call rather than
  // a fault each (a kernel without it makes them as they are written).
  if (segment_.shmaddr != nullptr) madvise(segment_.shmaddr, bytes, MADV_POPULATE_WRITE);
#endif
  bool attached = false;
  if (segment_.shmaddr != nullptr) {
    segment_.readOnly = False;
    image_->data = segment_.shmaddr;
    SyncAndTakeError();
    attached = XShmAttach(display_, &segment_) == True && SyncAndTakeError() == 0;
  }
  // Marked for removal at once: it goes away with the last of the two attachments, even
  // when the process ends without detaching.
  if (segment_.shmid >= 0) shmctl(segment_.shmid, IPC_RMID, nullptr);
  if (attached) return true;
  if (segment_.shmaddr != nullptr) shmdt(segment_.shmaddr);
  segment_ = {};
  image_->data = nullptr;
  XDestroyImage(image_);
  image_ = nullptr;
  return false;
}

bool FrameImage::MakePlain(int width, int height) {
  image_ =
      XCreateImage(display_, visual_.visual, static_cast<unsigned>(visual_.depth), ZPixmap, 0,
                   nullptr, static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
  if (image_ == nullptr) return false;
  plainPixels_.assign(
      static_cast<std::size_t>(image_->bytes_per_line) * static_cast<std::size_t>(height), 0);
  image_->data = reinterpret_cast<char*>(plainPixels_.data());
  return true;
}

bool FrameImage::Make(int width, int height) {
  if (image_ != nullptr && image_->width == width && image_->height == height) return true;
  DropImage();
  shared_ = ServerSharesMemory(display_) && MakeShared(width, height);
  return shared_ || MakePlain(width, height);
}

void FrameImage::Put(const std::uint8_t* rgba, int width, int height, int zoom,
                     platform::FrameRows changed) {
  if (display_ == nullptr || gc_ == nullptr || rgba == nullptr || width <= 0 || height <= 0 ||
      zoom < 1) {
    return;
  }
  if (!Make(width * zoom, height * zoom)) return;
  if (changed.first < 0) changed.first = 0;
  if (changed.end > height) changed.end = height;
  if (changed.first >= changed.end) return;
  // The server may still be reading the segment for the last put; any answer to a later
  // request means it is done. The loop's own polls usually gave that answer already.
  if (shared_ && LastKnownRequestProcessed(display_) < putRequest_) XSync(display_, False);
  converter_->ConvertRows(rgba, width, height, zoom, changed.first, changed.end,
                          reinterpret_cast<std::uint8_t*>(image_->data),
                          static_cast<std::size_t>(image_->bytes_per_line));
  // Logical row 0 is the window's bottom row.
  const int top = (height - changed.end) * zoom;
  const auto rows = static_cast<unsigned>((changed.end - changed.first) * zoom);
  const auto columns = static_cast<unsigned>(width * zoom);
  putRequest_ = NextRequest(display_);
  if (shared_) {
    XShmPutImage(display_, window_, gc_, image_, 0, top, 0, top, columns, rows, False);
  } else {
    XPutImage(display_, window_, gc_, image_, 0, top, 0, top, columns, rows);
  }
  XFlush(display_);
}

}  // namespace x11
