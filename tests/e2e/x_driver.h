// x_driver.h — the tests' own connection to the X server: finding the launcher's window,
// reading it back, and injecting keys, pointer moves and clicks through XTest.
//
// Keys pressed through XTest stay held after the injecting client leaves, so every press is
// an object that releases its key (or button) when it goes out of scope.
#pragma once

#include <X11/Xlib.h>

#include <string>

#include "x_image.h"

namespace e2e {

struct WindowGeometry {
  Window window = 0;
  int x = 0;  // top-left corner on the root window
  int y = 0;
  int width = 0;
  int height = 0;
  bool viewable = false;
};

class XDriver {
 public:
  explicit XDriver(const std::string& displayName);
  ~XDriver();
  XDriver(const XDriver&) = delete;
  XDriver& operator=(const XDriver&) = delete;

  Display* display() const { return display_; }
  // The top-level window with this exact name (WM_NAME), or window 0.
  WindowGeometry FindWindow(const std::string& title);
  Image CaptureWindow(const WindowGeometry& window);
  void MovePointer(int x, int y);
  void SetKey(unsigned long keysym, bool down);
  void SetButton(unsigned button, bool down);
  // What a window manager's close box sends.
  void SendDeleteWindow(Window window);

 private:
  Display* display_ = nullptr;
};

// A key held from construction to destruction.
class HeldKey {
 public:
  HeldKey(XDriver& driver, unsigned long keysym) : driver_(driver), keysym_(keysym) {
    driver_.SetKey(keysym_, true);
  }
  ~HeldKey() { driver_.SetKey(keysym_, false); }
  HeldKey(const HeldKey&) = delete;
  HeldKey& operator=(const HeldKey&) = delete;

 private:
  XDriver& driver_;
  unsigned long keysym_;
};

}  // namespace e2e
