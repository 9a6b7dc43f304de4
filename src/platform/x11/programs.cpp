// Other programs: starting one without waiting for it (finished ones are collected so none
// stays a zombie), and finding another program's window by its title to move it.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/x11/x11_session.h"

extern char** environ;

namespace {

std::vector<pid_t> runningChildren;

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

}  // namespace

namespace x11 {

void ReapFinishedChildren() {
  std::erase_if(runningChildren, [](pid_t child) {
    int status = 0;
    return waitpid(child, &status, WNOHANG) != 0;
  });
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
  runningChildren.push_back(child);
  return true;
}

bool MoveWindowByTitle(const char* title, int left, int top, int width, int height) {
  Display* display = x11::Connection();
  if (display == nullptr || title == nullptr || width <= 0 || height <= 0) return false;
  const Window window = FindWindowByTitle(display, title);
  if (window == 0) return false;
  XMoveResizeWindow(display, window, left, top, static_cast<unsigned>(width),
                    static_cast<unsigned>(height));
  XFlush(display);
  return true;
}

}  // namespace platform
