// bare_shared_image.h — the floors of the benchmarks put an image of the default visual
// straight through MIT-SHM: the least a program does to share its pixels with the server,
// made and given back here for the bare window and the present benchmark alike.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstddef>

namespace desk {

struct BareSharedImage {
  XImage* image = nullptr;  // nullptr where the server has no MIT-SHM
  XShmSegmentInfo segment{};
};

// An image of the screen's default visual and depth in a segment the server has attached.
inline BareSharedImage MakeBareSharedImage(Display* display, int width, int height) {
  BareSharedImage shared;
  if (!XShmQueryExtension(display)) return shared;
  const int screen = DefaultScreen(display);
  shared.image =
      XShmCreateImage(display, DefaultVisual(display, screen),
                      static_cast<unsigned>(DefaultDepth(display, screen)), ZPixmap, nullptr,
                      &shared.segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
  shared.segment.shmid =
      shmget(IPC_PRIVATE, static_cast<std::size_t>(shared.image->bytes_per_line) * height,
             IPC_CREAT | 0600);
  shared.segment.shmaddr = shared.image->data =
      static_cast<char*>(shmat(shared.segment.shmid, nullptr, 0));
  shared.segment.readOnly = False;
  XShmAttach(display, &shared.segment);
  XSync(display, False);
  // Gone with the last attachment, however the program ends.
  shmctl(shared.segment.shmid, IPC_RMID, nullptr);
  return shared;
}

inline void ReleaseBareSharedImage(Display* display, BareSharedImage& shared) {
  if (shared.image == nullptr) return;
  XShmDetach(display, &shared.segment);
  XSync(display, False);
  shmdt(shared.segment.shmaddr);
  shared.image->data = nullptr;
  XDestroyImage(shared.image);
  shared = BareSharedImage{};
}

}  // namespace desk
