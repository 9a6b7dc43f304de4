// desktop_session.h — what the desktop benchmarks share: the programs they start on their
// Xvfb, the programs' main windows, damage reports and medians.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"

namespace desk {

using Clock = std::chrono::steady_clock;

struct Program {
  std::string label;
  std::vector<std::string> arguments;
};

extern std::string serverName;  // the benchmark's Xvfb, set by main

// Starts program in directory on the benchmark's server, its output appended to logPath.
std::unique_ptr<e2e::ChildProcess> Start(
    const Program& program, const std::filesystem::path& directory,
    const std::filesystem::path& logPath,
    const std::map<std::string, std::string>& environment = {});
// SIGTERM, then SIGKILL when it does not end within 10 s.
void Stop(std::unique_ptr<e2e::ChildProcess>& child);
// The biggest viewable top-level window, the program's main one (0 when none).
Window MainWindow(Display* display, int& width, int& height);
// The next event, waiting at most until limit; false when none came.
bool NextEvent(Display* display, XEvent& event, Clock::time_point limit);
double Median(std::vector<double> values);
double Milliseconds(Clock::time_point from, Clock::time_point to);
// User plus system CPU time of a process, all its threads, in seconds.
double CpuSeconds(pid_t pid);

// Damage reports of windows: those added, and every top-level window created while it lives
// (no GL program draws before its window exists).
class DamageWatch {
 public:
  DamageWatch(Display* display, int damageEvent);
  ~DamageWatch();
  DamageWatch(const DamageWatch&) = delete;
  DamageWatch& operator=(const DamageWatch&) = delete;
  void Add(Window window);
  // Waits until a watched window is damaged (or limit passes: 0) and takes every damage
  // report already queued with it; the window last damaged.
  Window Next(Clock::time_point limit);
  // Next, and the reports that follow within 5 ms: a frame put in several requests is
  // reported in parts, and capturing after the first would count the capture's time for the
  // rest. lastPart is when the last of them came.
  Window NextWhole(Clock::time_point limit, Clock::time_point& lastPart);

 private:
  Display* display_;
  int damageEvent_;
  std::map<Window, unsigned long> damages_;
};

}  // namespace desk
