#include "desktop_session.h"

#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "test_folder.h"

namespace desk {

using namespace std::chrono_literals;

namespace {

int IgnoreError(Display*, XErrorEvent*) {
  return 0;
}

}  // namespace

std::string serverName;

// Every program started gets a thumbnail cache of its own that starts empty: every run is a
// first visit, and nothing is written to the home folder's cache.
std::filesystem::path FreshCacheHome() {
  struct Root {
    std::filesystem::path path = e2e::MakeTemporaryFolder("tundralux-bench-cache");
    ~Root() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  };
  static const Root root;
  static int started = 0;
  const std::filesystem::path folder = root.path / std::to_string(++started);
  std::filesystem::create_directory(folder);
  return folder;
}

std::unique_ptr<e2e::ChildProcess> Start(const Program& program,
                                         const std::filesystem::path& directory,
                                         const std::filesystem::path& logPath,
                                         const std::map<std::string, std::string>& environment) {
  e2e::ChildOptions options;
  options.arguments = program.arguments;
  // Software GL for a GL build given beside this one (an earlier one, a peer).
  options.setEnvironment = {{"DISPLAY", serverName},
                            {"LIBGL_ALWAYS_SOFTWARE", "1"},
                            {"XDG_CACHE_HOME", FreshCacheHome().string()}};
  for (const auto& [name, value] : environment) options.setEnvironment[name] = value;
  options.directory = directory.string();
  options.logPath = logPath.string();
  return std::make_unique<e2e::ChildProcess>(options);
}

void Stop(std::unique_ptr<e2e::ChildProcess>& child) {
  child->Signal(SIGTERM);
  if (!child->WaitForExit(10s)) child->Signal(SIGKILL);
  child.reset();
}

Window MainWindow(Display* display, int& width, int& height) {
  Window root = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  Window best = 0;
  width = height = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
    return 0;
  }
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, children[i], &attributes) == 0) continue;
    if (attributes.map_state != IsViewable || attributes.c_class != InputOutput) continue;
    if (attributes.width * attributes.height > width * height) {
      best = children[i];
      width = attributes.width;
      height = attributes.height;
    }
  }
  if (children != nullptr) XFree(children);
  return best;
}

bool NextEvent(Display* display, XEvent& event, Clock::time_point limit) {
  while (XPending(display) == 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(limit - Clock::now());
    if (left <= 0ms) return false;
    pollfd ready{ConnectionNumber(display), POLLIN, 0};
    poll(&ready, 1, static_cast<int>(left.count()));
  }
  XNextEvent(display, &event);
  return true;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double Milliseconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// User plus system CPU time of a process, all its threads, in seconds.
double CpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // Fields after the command name, which may hold spaces, closed by the last ')'.
  const std::size_t close = text.rfind(')');
  if (close == std::string::npos) return 0.0;
  std::vector<std::string> fields;
  std::size_t at = close + 2;
  while (at < text.size()) {
    const std::size_t end = text.find(' ', at);
    fields.push_back(text.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  if (fields.size() < 13) return 0.0;
  // utime and stime are fields 14 and 15 of the whole line, 12 and 13 after the name.
  const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
  return (std::stod(fields[11]) + std::stod(fields[12])) / ticks;
}

DamageWatch::DamageWatch(Display* display, int damageEvent)
    : display_(display), damageEvent_(damageEvent) {
  XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
  XSync(display_, True);
}

DamageWatch::~DamageWatch() {
  XSelectInput(display_, DefaultRootWindow(display_), NoEventMask);
  // A window destroyed took its damage object with it: destroying that one again is no fault.
  XSync(display_, False);
  auto previous = XSetErrorHandler(IgnoreError);
  for (const auto& [window, damage] : damages_) XDamageDestroy(display_, damage);
  XSync(display_, True);
  XSetErrorHandler(previous);
}

void DamageWatch::Add(Window window) {
  if (damages_.count(window) != 0) return;
  damages_[window] = XDamageCreate(display_, window, XDamageReportRawRectangles);
  XFlush(display_);
}

Window DamageWatch::Next(Clock::time_point limit) {
  Window damaged = 0;
  XEvent event{};
  // Blocks for the first report only; the rest already queued are taken with it.
  while (damaged == 0 ? NextEvent(display_, event, limit)
                      : (XPending(display_) > 0 && (XNextEvent(display_, &event), true))) {
    if (event.type == CreateNotify && event.xcreatewindow.parent == DefaultRootWindow(display_)) {
      Add(event.xcreatewindow.window);
    } else if (event.type == damageEvent_ + XDamageNotify) {
      damaged = reinterpret_cast<const XDamageNotifyEvent&>(event).drawable;
    }
  }
  return damaged;
}

Window DamageWatch::NextWhole(Clock::time_point limit, Clock::time_point& lastPart) {
  Window damaged = Next(limit);
  lastPart = Clock::now();
  if (damaged == 0) return 0;
  while (const Window more = Next(Clock::now() + std::chrono::milliseconds(5))) {
    damaged = more;
    lastPart = Clock::now();
  }
  return damaged;
}

}  // namespace desk
