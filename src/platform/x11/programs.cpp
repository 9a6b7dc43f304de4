// Other programs: starting one without waiting for it (each is collected as it ends, by the
// handler of SIGCHLD, so none stays a zombie even while the loop rests or pauses), and finding
// another program's window by its title to move it, frame included.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/x11/x11_session.h"

extern char** environ;

namespace {

// The started programs not collected yet, in slots that the signal handler reads and clears
// without a lock; only those are ever waited for, never a child another part of the process
// started. Programs beyond the slots (a player started on every pass while P is held) are kept
// by the main thread, which the handler wakes to collect them.
constexpr int kChildSlots = 64;
static_assert(std::atomic<pid_t>::is_always_lock_free);
std::atomic<pid_t> childSlots[kChildSlots];
std::vector<pid_t> moreChildren;  // the main thread's
std::atomic<bool> moreChildrenHeld{false};

// Collects every slot's program that has ended. Safe in a signal handler, and on any thread at
// once with it: of two waits for one program, one collects it, the other finds it gone.
void CollectEndedInSlots() {
  for (std::atomic<pid_t>& slot : childSlots) {
    pid_t child = slot.load();
    if (child <= 0) continue;
    int status = 0;
    if (waitpid(child, &status, WNOHANG) != 0) slot.compare_exchange_strong(child, 0);
  }
}

extern "C" void OnChildEnded(int) {
  const int savedErrno = errno;
  CollectEndedInSlots();
  if (moreChildrenHeld.load()) x11::WakeFromAnyThread();
  errno = savedErrno;
}

void KeepChild(pid_t child) {
  for (std::atomic<pid_t>& slot : childSlots) {
    pid_t free = 0;
    if (slot.compare_exchange_strong(free, child)) return;
  }
  moreChildren.push_back(child);
  moreChildrenHeld.store(true);
}

std::vector<std::string> SplitAtSpaces(const char* text) {
  std::vector<std::string> words;
  std::string word;
  for (const char* c = text; c != nullptr && *c != '\0'; ++c) {
    if (*c == ' ') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word.push_back(*c);
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// The window's title: _NET_WM_NAME where set, else WM_NAME.
std::string WindowTitle(Display* display, Window window) {
  std::string title;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, x11::InternedAtom("_NET_WM_NAME"), 0, 1024, False,
                         x11::InternedAtom("UTF8_STRING"), &type, &format, &count, &after,
                         &data) == Success &&
      data != nullptr && format == 8) {
    title.assign(reinterpret_cast<const char*>(data), count);
    XFree(data);
    return title;
  }
  if (data != nullptr) XFree(data);
  char* name = nullptr;
  if (XFetchName(display, window, &name) != 0 && name != nullptr) {
    title = name;
    XFree(name);
  }
  return title;
}

std::vector<Window> Children(Display* display, Window parent) {
  Window root = 0;
  Window grandParent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  std::vector<Window> result;
  if (XQueryTree(display, parent, &root, &grandParent, &children, &count) != 0 &&
      children != nullptr) {
    result.assign(children, children + count);
    XFree(children);
  }
  return result;
}

// The top-level windows and their direct children (where a window manager has put a frame
// around a program's window), top of the stacking order first.
Window FindWindowByTitle(Display* display, const char* title) {
  std::vector<Window> topLevel = Children(display, DefaultRootWindow(display));
  std::reverse(topLevel.begin(), topLevel.end());
  for (Window window : topLevel) {
    if (WindowTitle(display, window) == title) return window;
    for (Window child : Children(display, window)) {
      if (WindowTitle(display, child) == title) return child;
    }
  }
  return 0;
}

// A 32-bit property of the window as longs (Xlib's form of format 32); empty when absent.
std::vector<long> LongsProperty(Display* display, Window window, const char* name, Atom type) {
  std::vector<long> values;
  Atom actualType = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, x11::InternedAtom(name), 0, 1024, False, type,
                         &actualType, &format, &count, &after, &data) == Success &&
      data != nullptr && format == 32) {
    const long* longs = reinterpret_cast<const long*>(data);
    values.assign(longs, longs + count);
  }
  if (data != nullptr) XFree(data);
  return values;
}

// The running window manager's check window (EWMH), or 0. A manager that has gone leaves its
// properties behind, on the root and on the windows it framed; its check window goes with it.
Window WindowManagerCheck(Display* display) {
  const std::vector<long> check =
      LongsProperty(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  if (check.empty() || check.front() == 0) return 0;
  const Window window = static_cast<Window>(check.front());
  const std::vector<long> own =
      LongsProperty(display, window, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
  return !own.empty() && static_cast<Window>(own.front()) == window ? window : 0;
}

bool WindowManagerSupports(Display* display, const char* name) {
  const Atom wanted = x11::InternedAtom(name);
  const std::vector<long> supported =
      LongsProperty(display, DefaultRootWindow(display), "_NET_SUPPORTED", XA_ATOM);
  return std::find(supported.begin(), supported.end(), static_cast<long>(wanted)) !=
         supported.end();
}

// What the running window manager's frame adds around a client window on each side.
struct FrameExtents {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
};

// The frame around the client window, when a running window manager has put one there.
std::optional<FrameExtents> ManagedFrameExtents(Display* display, Window client) {
  const std::vector<long> sides = LongsProperty(display, client, "_NET_FRAME_EXTENTS", XA_CARDINAL);
  if (sides.size() != 4 || WindowManagerCheck(display) == 0) return std::nullopt;
  // A side is a few pixels; bound it so that nothing overflows on a broken property.
  const auto side = [](long value) { return static_cast<int>(std::clamp(value, 0L, 10000L)); };
  return FrameExtents{side(sides[0]), side(sides[1]), side(sides[2]), side(sides[3])};
}

// Asks the window manager to place the framed client so that the frame's outer corner is at
// (left, top). The client's own gravity (say StaticGravity) would otherwise place the client
// area there, so the request names NorthWest itself where the manager takes such requests.
void MoveFramedWindow(Display* display, Window client, int left, int top, unsigned width,
                      unsigned height) {
  if (!WindowManagerSupports(display, "_NET_MOVERESIZE_WINDOW")) {
    // ICCCM: under the default NorthWest gravity the position asked is the frame's corner.
    XMoveResizeWindow(display, client, left, top, width, height);
    return;
  }
  constexpr long kPositionAndSize = 0xF << 8;
  constexpr long kFromPager = 2L << 12;  // another program, acting for the user
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = client;
  event.xclient.message_type = x11::InternedAtom("_NET_MOVERESIZE_WINDOW");
  event.xclient.format = 32;
  event.xclient.data.l[0] = NorthWestGravity | kPositionAndSize | kFromPager;
  event.xclient.data.l[1] = left;
  event.xclient.data.l[2] = top;
  event.xclient.data.l[3] = static_cast<long>(width);
  event.xclient.data.l[4] = static_cast<long>(height);
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
}

}  // namespace

namespace x11 {

void WatchChildren() {
  struct sigaction action {};
  action.sa_handler = OnChildEnded;
  sigemptyset(&action.sa_mask);
  // Other threads' calls are not cut short by a child's end.
  action.sa_flags = SA_RESTART | SA_NOCLDSTOP;
  sigaction(SIGCHLD, &action, nullptr);
}

void ReapFinishedChildren() {
  CollectEndedInSlots();
  std::erase_if(moreChildren, [](pid_t child) {
    int status = 0;
    return waitpid(child, &status, WNOHANG) != 0;
  });
  moreChildrenHeld.store(!moreChildren.empty());
}

}  // namespace x11

namespace platform {

bool StartProgram(const char* file, const char* parameters, ParameterSplit split) {
  x11::ReapFinishedChildren();
  if (file == nullptr || file[0] == '\0') return false;
  std::vector<std::string> words;
  if (split == ParameterSplit::atSpaces) {
    words = SplitAtSpaces(parameters);
  } else if (parameters != nullptr && parameters[0] != '\0') {
    words.emplace_back(parameters);
  }
  std::vector<char*> arguments;
  std::string program = file;
  arguments.push_back(program.data());
  for (std::string& word : words) arguments.push_back(word.data());
  arguments.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Only standard input, output and error are passed on.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t child = 0;
  const int result = posix_spawnp(&child, file, &actions, nullptr, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (result != 0) return false;
  KeepChild(child);
  // One that ended before it was kept was passed over by the handler.
  x11::ReapFinishedChildren();
  return true;
}

bool MoveWindowByTitle(const char* title, int left, int top, int width, int height) {
  Display* display = x11::Connection();
  if (display == nullptr || title == nullptr || width <= 0 || height <= 0) return false;
  const Window window = FindWindowByTitle(display, title);
  if (window == 0) return false;
  // The rectangle counts from the primary screen's corner.
  const ScreenRect area = x11::DesktopArea();
  left += area.left;
  top += area.top;
  // The rectangle is the window's outside, as on Windows: a frame the window manager draws
  // around it (title bar, borders) is taken off the client's size.
  if (const std::optional<FrameExtents> frame = ManagedFrameExtents(display, window)) {
    const int clientWidth = std::max(1, width - frame->left - frame->right);
    const int clientHeight = std::max(1, height - frame->top - frame->bottom);
    MoveFramedWindow(display, window, left, top, static_cast<unsigned>(clientWidth),
                     static_cast<unsigned>(clientHeight));
  } else {
    XMoveResizeWindow(display, window, left, top, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
  }
  XFlush(display);
  return true;
}

}  // namespace platform
