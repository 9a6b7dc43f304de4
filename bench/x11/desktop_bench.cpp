// The desktop program as a user meets it, on a virtual X server of the benchmark's own (Xvfb,
// 1920 × 1080), beside the floor and the peers it is compared with.
//
//   tundralux_desktop_bench startup [runs] [program...]
//     Process start to the first complete frame: the launcher and the bare MIT-SHM window
//     (tundralux_bare_window, one 960 × 540 frame at zoom 2), and any further programs given,
//     started in turn, runs times each; medians side by side and the launcher's ratio to the
//     bare window. "Complete" is the window's content at rest (captured after a settling run):
//     the time is when the server reported the drawing (XDamage) that made the window show it;
//     reports that follow within 5 ms (a frame put in parts) are taken before the capture, here
//     and in every mode that follows frames.
//   tundralux_desktop_bench idle [seconds] [program...]
//     CPU seconds per second of the program (all its threads) and of the X server while the
//     program shows its start-up view and nothing moves, over the given time (10 s).
//   tundralux_desktop_bench rest [runs] [program...]
//     Left alone in 20 photos on the whole desktop, pointer still: CPU seconds a second of the
//     program and the X server together over 10 s (TUNDRALUX_BENCH_REST_SECONDS) in the list
//     view, the complete grid and the viewer; and T tapped after the list's rest, from the tap
//     to the first change less T's 180 ms pause (rest_bench.cpp). Runs 3 times by default.
//   tundralux_desktop_bench memory [runs] [program...]
//     Resident memory (VmRSS) 3 s after start in a folder of 20 photos, the launcher in its
//     list view and "nsxiv" in thumbnail mode on the same files; medians of runs (3).
//   tundralux_desktop_bench grid [runs] [program...]
//     A page of 43 real photos on the whole desktop (F8, then T): from the T tap to the first
//     picture, a quarter of them and the complete page, and the main thread's processor time
//     meanwhile, medians side by side with ratios
//     (grid_fill_bench.cpp); "nsxiv" is timed in thumbnail mode on the same photos from its
//     start. Runs 5 times by default.
//   tundralux_desktop_bench escape [runs] [program...]
//     Escape tapped 2 s after the grid started waiting on a slow share, and 2 s into the
//     viewer's decode of one large photo there: tap to the process's end (escape_bench.cpp).
//     Runs 3 times by default.
//   tundralux_desktop_bench busy [runs] [program...]
//     Escape with every core busy: run it beside one busy loop a core (the shared tool
//     `loaded`); Escape is held 100 ms, or TUNDRALUX_BENCH_ESCAPE_HOLD_MS. The list view 0.3 s and
//     1 s after the window appears, the grid 0.2 s after T on 43 photos, the viewer 0.3 s into the
//     click's decode of the largest photo: tap to the process's end (a, b, c, d;
//     TUNDRALUX_BENCH_BUSY_PARTS picks some); "nsxiv" is timed on q while it shows that photo. Runs
//     3 times by default.
//   tundralux_desktop_bench open [runs] [program...]
//     The largest photo of the grid's page opened by a right click after the pointer rested on
//     its cell for 0, 300 and 1500 ms: press to the first change and to the viewer's final
//     frame beside the photo's pure decode, and the memory in the viewer beside the list
//     view's (open_bench.cpp). Runs 3 times by default.
//   tundralux_desktop_bench listing [runs] [program...]
//     Start-up in 3000 entries on a share slow to answer metadata, beside the same folder read
//     directly. Runs 3 times by default.
//   tundralux_desktop_bench bigfolder [runs] [program...]
//     Start-up in a folder of 20 files and in one of 100,000 (named out of order): the first
//     complete frame and the resident memory 3 s after start in each, and what the big folder
//     adds. Runs 3 times by default.
//   tundralux_desktop_bench share [runs] [program...]
//     The same folders on local disk and on a share whose every metadata call waits, shown at
//     one path (share_bench.cpp; needs root): a. start, T and ] in 2990 files and 5 folders at
//     2 ms a call, b. T on 43 photos at 20 ms, c. Escape during a listing at 50 ms, d. the
//     photos' page seen in an earlier run, on the same mount and after the share is mounted
//     again, e. the photos' page once the share's reads hang: 30 s of resting on cell after
//     cell, then Escape, f. Escape 1 s and 6 s after T on the photos at 50 ms a metadata call and 20 ms
//     a read: tap to the window's end and to the process's end; the share's extra cost beside
//     local disk. TUNDRALUX_BENCH_SHARE_PARTS picks parts (abcdef; abc by default), and
//     TUNDRALUX_BENCH_SLOWFS names a mirror script to use instead of tundralux_slow_mirror.
//     Runs 3 times by default.
//
// A program given as a path runs in a small folder of its own; "feh" and "nsxiv" are shown a
// picture of that folder. With TUNDRALUX_BENCH_STACKS set, a program that does not end on
// Escape has its threads' stacks written to /tmp/stacks-PID.txt (gdb) before it is killed. The
// photos of grid and escape are those scripts/bench fetches (TUNDRALUX_BENCH_PHOTOS, else
// build/bench-photos beside this program). Benchmarks measure and print; they never fail on time.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "desktop_modes.h"
#include "desktop_session.h"
#include "launcher_session.h"
#include "test_folder.h"
#include "x_image.h"
#include "xvfb_server.h"

namespace {

using namespace desk;
using namespace std::chrono_literals;

std::filesystem::path folder;

// A folder like a user's: a few files, a sub-folder and a small picture.
void MakeFolder() {
  folder = e2e::MakeTemporaryFolder("tundralux-desktop-bench");
  std::filesystem::create_directory(folder / "album");
  for (int i = 0; i < 12; ++i) std::ofstream(folder / ("notes-" + std::to_string(i) + ".txt"));
  // 64 × 48, 24-bit, bottom-up: a plain BMP every viewer reads.
  std::ofstream bmp(folder / "picture.bmp", std::ios::binary);
  const int width = 64, height = 48, row = width * 3, size = 54 + row * height;
  const auto put32 = [&](std::uint32_t v) {
    for (int b = 0; b < 4; ++b) bmp.put(static_cast<char>((v >> (8 * b)) & 0xFF));
  };
  const auto put16 = [&](std::uint16_t v) {
    bmp.put(static_cast<char>(v & 0xFF));
    bmp.put(static_cast<char>(v >> 8));
  };
  bmp.write("BM", 2);
  put32(size);
  put32(0);
  put32(54);
  put32(40);
  put32(width);
  put32(height);
  put16(1);
  put16(24);
  for (int i = 0; i < 6; ++i) put32(0);
  for (int i = 0; i < width * height; ++i) {
    bmp.put(static_cast<char>(i * 3));
    bmp.put(static_cast<char>(i / width * 5));
    bmp.put(static_cast<char>(0x90));
  }
}

std::unique_ptr<e2e::ChildProcess> Start(const Program& program,
                                         const std::filesystem::path& in = folder) {
  return desk::Start(program, in, folder / "program.log");
}

// The window at rest, once the program has settled.
e2e::Image SettledImage(Display* display, const Program& program,
                        const std::filesystem::path& in = folder) {
  auto child = Start(program, in);
  std::this_thread::sleep_for(3s);
  int width = 0, height = 0;
  const Window window = MainWindow(display, width, height);
  e2e::Image image;
  if (window != 0) image = e2e::Capture(display, window, width, height);
  Stop(child);
  return image;
}

// Milliseconds from the start to the damage after which the window showed the settled image.
std::optional<double> TimeToFirstFrame(Display* display, int damageEvent, const Program& program,
                                       const e2e::Image& settled,
                                       const std::filesystem::path& in = folder) {
  DamageWatch watch(display, damageEvent);
  const Clock::time_point start = Clock::now();
  auto child = Start(program, in);
  std::optional<double> result;
  const Clock::time_point limit = start + 20s;
  while (!result) {
    Clock::time_point reported;
    const Window damaged = watch.NextWhole(limit, reported);
    if (damaged == 0) break;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, damaged, &attributes) == 0) continue;
    if (attributes.width != settled.width || attributes.height != settled.height) continue;
    const e2e::Image shown = e2e::Capture(display, damaged, settled.width, settled.height);
    if (shown.rgb == settled.rgb) result = Milliseconds(start, reported);
  }
  Stop(child);
  return result;
}

int RunStartup(Display* display, int runs, const std::vector<Program>& programs) {
  int damageEvent = 0, damageError = 0;
  if (!XDamageQueryExtension(display, &damageEvent, &damageError)) {
    std::puts("start-up benchmark skipped: the server has no DAMAGE extension");
    return 0;
  }
  std::vector<e2e::Image> settled;
  for (const Program& program : programs) settled.push_back(SettledImage(display, program));
  std::vector<std::vector<double>> times(programs.size());
  // In turn, so that a slower moment of the machine falls on every program alike.
  for (int run = 0; run < runs; ++run) {
    for (std::size_t p = 0; p < programs.size(); ++p) {
      if (settled[p].rgb.empty()) continue;
      const auto time = TimeToFirstFrame(display, damageEvent, programs[p], settled[p]);
      if (time) times[p].push_back(*time);
      std::this_thread::sleep_for(200ms);
    }
  }
  std::printf("process start to the first complete frame, %d runs each (ms):\n", runs);
  for (std::size_t p = 0; p < programs.size(); ++p) {
    if (times[p].empty()) {
      std::printf("  %-28s no complete frame seen\n", programs[p].label.c_str());
      continue;
    }
    const auto [low, high] = std::minmax_element(times[p].begin(), times[p].end());
    std::printf("  %-28s median %7.1f   min %7.1f   max %7.1f   (%zu runs)\n",
                programs[p].label.c_str(), Median(times[p]), *low, *high, times[p].size());
  }
  if (!times[0].empty() && !times[1].empty()) {
    std::printf("  ratio %s / %s: %.2f\n", programs[1].label.c_str(), programs[0].label.c_str(),
                Median(times[1]) / Median(times[0]));
  }
  return 0;
}

int RunIdle(double seconds, pid_t server, const std::vector<Program>& programs) {
  std::printf("idle, start-up view shown, pointer still: CPU s/s over %.0f s\n", seconds);
  std::printf("  %-28s %9s %9s %9s\n", "", "program", "X server", "together");
  for (const Program& program : programs) {
    auto child = Start(program);
    std::this_thread::sleep_for(3s);  // started and settled
    const double programBefore = CpuSeconds(child->Pid());
    const double serverBefore = CpuSeconds(server);
    const Clock::time_point from = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double programAfter = CpuSeconds(child->Pid());
    const double serverAfter = CpuSeconds(server);
    const double elapsed = std::chrono::duration<double>(Clock::now() - from).count();
    const bool running = child->Running();
    Stop(child);
    const double programRate = (programAfter - programBefore) / elapsed;
    const double serverRate = (serverAfter - serverBefore) / elapsed;
    std::printf("  %-28s %9.3f %9.3f %9.3f%s\n", program.label.c_str(), programRate, serverRate,
                programRate + serverRate, running ? "" : "   (ended early)");
  }
  return 0;
}

// A process's resident memory now, in megabytes (0 once it has gone).
double ResidentMegabytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0.0;
}

int RunMemory(int runs, const std::vector<Program>& programs, const BenchSetting& setting) {
  const std::vector<std::filesystem::path> photos = PhotosIn(setting.photos);
  if (photos.size() < 20) {
    std::printf("memory benchmark skipped: fewer than 20 photos in %s\n", setting.photos.c_str());
    return 0;
  }
  const std::filesystem::path album = setting.folder / "twenty";
  std::filesystem::create_directory(album);
  std::vector<std::string> names;
  for (std::size_t i = 0; i < 20; ++i) {
    std::filesystem::copy_file(photos[i], album / photos[i].filename());
    names.push_back((album / photos[i].filename()).string());
  }
  std::vector<std::vector<double>> megabytes(programs.size());
  // In turn, so that a slower moment of the machine falls on every program alike.
  for (int run = 0; run < runs; ++run) {
    for (std::size_t p = 0; p < programs.size(); ++p) {
      Program program = programs[p];
      if (program.label == "nsxiv") {
        program.arguments.push_back("-t");
        program.arguments.insert(program.arguments.end(), names.begin(), names.end());
      }
      auto child = desk::Start(program, album, setting.folder / "program.log");
      std::this_thread::sleep_for(3s);
      megabytes[p].push_back(ResidentMegabytes(child->Pid()));
      Stop(child);
    }
  }
  std::printf("resident memory 3 s after start, 20 photos, %d runs each (MB):\n", runs);
  for (std::size_t p = 0; p < programs.size(); ++p) {
    const auto [low, high] = std::minmax_element(megabytes[p].begin(), megabytes[p].end());
    std::printf("  %-28s median %7.1f   min %7.1f   max %7.1f\n", programs[p].label.c_str(),
                Median(megabytes[p]), *low, *high);
  }
  return 0;
}

// Start-up in a folder of 20 files and in one of 100,000: the first complete frame and the
// resident memory 3 s after start in each, in turn, with the big folder's cost over the small.
int RunBigFolder(Display* display, int damageEvent, int runs,
                 const std::vector<Program>& programs) {
  const std::filesystem::path small = folder / "small";
  const std::filesystem::path big = folder / "big";
  std::filesystem::create_directory(small);
  std::filesystem::create_directory(big);
  for (int i = 0; i < 20; ++i) std::ofstream(small / ("IMG_" + std::to_string(4000 + i) + ".JPG"));
  for (int i = 0; i < 100000; ++i) {
    std::ofstream(big / ("IMG_" + std::to_string(100000 + (i * 7919) % 100000) + ".JPG"));
  }
  const std::filesystem::path folders[] = {small, big};
  struct Figures {
    e2e::Image settled;
    std::vector<double> frame, memory;
  };
  std::vector<std::array<Figures, 2>> figures(programs.size());
  for (std::size_t p = 0; p < programs.size(); ++p) {
    for (int f = 0; f < 2; ++f)
      figures[p][f].settled = SettledImage(display, programs[p], folders[f]);
  }
  for (int run = 0; run < runs; ++run) {
    for (std::size_t p = 0; p < programs.size(); ++p) {
      for (int f = 0; f < 2; ++f) {
        Figures& into = figures[p][f];
        if (into.settled.rgb.empty()) continue;
        const auto time =
            TimeToFirstFrame(display, damageEvent, programs[p], into.settled, folders[f]);
        if (time) into.frame.push_back(*time);
        auto child = Start(programs[p], folders[f]);
        std::this_thread::sleep_for(3s);
        into.memory.push_back(ResidentMegabytes(child->Pid()));
        Stop(child);
      }
    }
  }
  std::printf(
      "start-up in 20 files and in 100,000, %d runs each: first complete frame (ms) and "
      "resident memory 3 s after start (MB), medians\n",
      runs);
  std::printf("  %-28s %9s %9s %9s   %8s %8s %8s\n", "", "20", "100,000", "more", "20", "100,000",
              "more");
  for (std::size_t p = 0; p < programs.size(); ++p) {
    const Figures& few = figures[p][0];
    const Figures& many = figures[p][1];
    if (few.frame.empty() || many.frame.empty()) {
      std::printf("  %-28s no complete frame seen\n", programs[p].label.c_str());
      continue;
    }
    std::printf("  %-28s %9.1f %9.1f %+9.1f   %8.1f %8.1f %+8.1f\n", programs[p].label.c_str(),
                Median(few.frame), Median(many.frame), Median(many.frame) - Median(few.frame),
                Median(few.memory), Median(many.memory), Median(many.memory) - Median(few.memory));
  }
  return 0;
}

// The programs' windows come and go while the benchmark asks about them: an error about one
// that is gone is no reason to end (Xlib's own handler would exit, past every destructor, and
// leave the server and any mount behind).
int IgnoreError(Display*, XErrorEvent*) {
  return 0;
}

std::string Sibling(const char* self, const std::string& name) {
  return (std::filesystem::absolute(self).parent_path() / name).string();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "startup";
  const double amount = argc > 2 ? std::atof(argv[2]) : 0.0;
  const bool pictureMode = mode == "grid" || mode == "escape" || mode == "listing" ||
                           mode == "bigfolder" || mode == "open" || mode == "share" ||
                           mode == "busy" || mode == "memory" || mode == "rest";
  MakeFolder();
  std::vector<Program> programs;
  if (mode == "startup")
    programs.push_back({"bare MIT-SHM window", {Sibling(argv[0], "tundralux_bare_window")}});
  programs.push_back({"tundralux", {Sibling(argv[0], "tundralux")}});
  for (int a = 3; a < argc; ++a) {
    const std::string name = argv[a];
    if (name == "feh" || name == "nsxiv") {
      // The grid shows nsxiv the page's photos; the slow-share modes drive the launcher only.
      if ((mode == "grid" || mode == "busy" || mode == "memory") && name == "nsxiv") {
        programs.push_back({name, {"/usr/bin/" + name}});
      } else if (!pictureMode) {
        programs.push_back({name, {"/usr/bin/" + name, (folder / "picture.bmp").string()}});
      } else {
        std::printf("%s is not measured in the %s mode\n", name.c_str(), mode.c_str());
      }
    } else {
      programs.push_back({name, {std::filesystem::absolute(name).string()}});
    }
  }
  BenchSetting setting;
  setting.folder = folder;
  setting.binaries = std::filesystem::absolute(argv[0]).parent_path();
  const char* photos = std::getenv("TUNDRALUX_BENCH_PHOTOS");
  setting.photos = photos != nullptr && *photos != '\0' ? std::filesystem::path(photos)
                                                        : setting.binaries / "bench-photos";
  e2e::XvfbServer server((folder / "xvfb.log").string());
  serverName = server.DisplayName();
  Display* display = serverName.empty() ? nullptr : XOpenDisplay(serverName.c_str());
  int status = 0;
  int damageEvent = 0, damageError = 0;
  if (display == nullptr) {
    std::puts("desktop benchmark skipped: Xvfb could not be started");
  } else if (pictureMode && !XDamageQueryExtension(display, &damageEvent, &damageError)) {
    std::puts("desktop benchmark skipped: the server has no DAMAGE extension");
  } else {
    XSetErrorHandler(IgnoreError);
    // The pointer rests at one place for every run.
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, 1801, 1001);
    XSync(display, False);
    const int runs = static_cast<int>(amount);
    if (mode == "memory") {
      status = RunMemory(runs > 0 ? runs : 3, programs, setting);
    } else if (mode == "idle") {
      status = RunIdle(amount > 0 ? amount : 10.0, server.Pid(), programs);
    } else if (mode == "rest") {
      const char* seconds = std::getenv("TUNDRALUX_BENCH_REST_SECONDS");
      status = RunRest(display, damageEvent, runs > 0 ? runs : 3,
                       seconds != nullptr && std::atof(seconds) > 0 ? std::atof(seconds) : 10.0,
                       server.Pid(), programs, setting);
    } else if (mode == "open") {
      status = RunOpen(display, damageEvent, runs > 0 ? runs : 3, programs, setting);
    } else if (mode == "grid") {
      status = RunGrid(display, damageEvent, runs > 0 ? runs : 5, programs, setting);
    } else if (mode == "busy") {
      const char* parts = std::getenv("TUNDRALUX_BENCH_BUSY_PARTS");
      status = RunBusyEscape(display, runs > 0 ? runs : 3, programs, setting,
                             parts != nullptr && *parts != '\0' ? parts : "abcd");
    } else if (mode == "escape") {
      status = RunEscape(display, runs > 0 ? runs : 3, programs, setting);
    } else if (mode == "share") {
      const char* parts = std::getenv("TUNDRALUX_BENCH_SHARE_PARTS");
      status = RunShare(display, damageEvent, runs > 0 ? runs : 3, programs, setting,
                        parts != nullptr && *parts != '\0' ? parts : "abc");
    } else if (mode == "bigfolder") {
      status = RunBigFolder(display, damageEvent, runs > 0 ? runs : 3, programs);
    } else if (mode == "listing") {
      status = RunListing(display, damageEvent, runs > 0 ? runs : 3, programs, setting);
    } else {
      status = RunStartup(display, runs > 0 ? runs : 15, programs);
    }
    XCloseDisplay(display);
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return status;
}
