// The display connection, the X error handler and the termination signals.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "platform/platform.h"
#include "platform/x11/x11_session.h"

namespace {

Display* display = nullptr;
int firstError = 0;
volatile sig_atomic_t terminationSignals = 0;

int RecordError(Display*, XErrorEvent* event) {
  if (firstError == 0) firstError = event->error_code;
  return 0;
}

// The server went away (killed, or the connection broke): no X call can succeed any more,
// and Xlib would otherwise end the process from inside whichever call noticed. Say so and end
// at once, skipping the exit handlers, which would talk to the dead connection again. Nothing
// is lost: the only files the launcher writes are thumbnail cache entries, each renamed into
// place whole, and a cell not written yet is simply made again in a later run.
[[noreturn]] int OnConnectionLost(Display*) {
  static constexpr char kMessage[] = "tundralux: lost the connection to the X display\n";
  const ssize_t written = write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
  (void)written;
  _exit(1);
}

extern "C" void OnTerminationSignal(int) {
  terminationSignals = terminationSignals + 1;
  x11::WakeFromAnyThread();  // a resting loop takes it at once
}

void CopyReason(char* reason, std::size_t capacity, const std::string& text) {
  if (capacity == 0) return;
  const std::size_t length = std::min(text.size(), capacity - 1);
  std::memcpy(reason, text.data(), length);
  reason[length] = '\0';
}

}  // namespace

namespace x11 {

Display* Connection() {
  return display;
}

Atom InternedAtom(const char* name) {
  static std::map<std::string, Atom> atoms;
  if (display == nullptr) return None;
  const auto found = atoms.find(name);
  if (found != atoms.end()) return found->second;
  const Atom atom = XInternAtom(display, name, False);
  atoms.emplace(name, atom);
  return atom;
}

int SyncAndTakeError() {
  if (display != nullptr) XSync(display, False);
  const int error = firstError;
  firstError = 0;
  return error;
}

bool TakeTerminationSignal() {
  if (terminationSignals == 0) return false;
  terminationSignals = terminationSignals - 1;
  return true;
}

bool TerminationSignalPending() {
  return terminationSignals != 0;
}

}  // namespace x11

namespace platform {

bool StartPlatform(char* reason, std::size_t capacity) {
  CopyReason(reason, capacity, "");
  if (display != nullptr) return true;
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || name[0] == '\0') {
    CopyReason(reason, capacity, "no X display: DISPLAY is not set");
    return false;
  }
  display = XOpenDisplay(name);
  if (display == nullptr) {
    CopyReason(reason, capacity, std::string("cannot open the X display \"") + name + "\"");
    return false;
  }
  XSetErrorHandler(RecordError);
  XSetIOErrorHandler(OnConnectionLost);
  // Started programs must not inherit the connection.
  fcntl(ConnectionNumber(display), F_SETFD, FD_CLOEXEC);

  x11::OpenWakePipe();
  // An interrupt or termination becomes a close message, so the exit steps still run.
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  x11::WatchChildren();
  x11::WatchKeyboardLayout();
  x11::WatchRawInput();
  return true;
}

}  // namespace platform
