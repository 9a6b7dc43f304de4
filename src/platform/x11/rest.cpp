// Resting: the main loop sleeps in poll() on the display connection and a pipe of its own until
// the server has something for it (raw input, a window event), another thread or a signal
// writes to the pipe, or the deadline comes. Nothing is asked of the server meanwhile.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/platform.h"
#include "platform/x11/x11_session.h"

namespace {

// Written by any thread and by signal handlers, read by the main loop's thread.
int wakeRead = -1;
int wakeWrite = -1;

int MillisecondsUntil(std::chrono::steady_clock::time_point deadline) {
  using namespace std::chrono;
  if (deadline == steady_clock::time_point::max()) return -1;
  const auto left = deadline - steady_clock::now();
  if (left <= steady_clock::duration::zero()) return 0;
  // Rounded up, so that the deadline has passed when poll returns.
  const auto milliseconds = duration_cast<std::chrono::milliseconds>(left + 999us).count();
  return static_cast<int>(std::min<long long>(milliseconds, INT_MAX));
}

}  // namespace

namespace x11 {

bool OpenWakePipe() {
  if (wakeRead >= 0) return true;
  int ends[2] = {-1, -1};
  if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  wakeRead = ends[0];
  wakeWrite = ends[1];
  return true;
}

void WakeFromAnyThread() {
  if (wakeWrite < 0) return;
  const char byte = 1;
  // A full pipe wakes the loop already.
  const ssize_t written = write(wakeWrite, &byte, 1);
  (void)written;
}

bool TakeWakes() {
  if (wakeRead < 0) return false;
  bool woken = false;
  char bytes[64];
  while (read(wakeRead, bytes, sizeof bytes) > 0) woken = true;
  return woken;
}

}  // namespace x11

namespace platform {

void WakeMainLoop() {
  x11::WakeFromAnyThread();
}

void WaitForNews(std::chrono::steady_clock::time_point deadline) {
  Display* display = x11::Connection();
  // Without raw input a key or a move would go unnoticed: the loop polls instead.
  if (display == nullptr || !x11::RawInputWatched() || wakeRead < 0) return;
  x11::TakeQueuedRawInput();
  bool news = x11::TakeRawInputNews();
  news = x11::TakeWakes() || news;
  if (news || x11::TerminationSignalPending() || XEventsQueued(display, QueuedAfterFlush) > 0) {
    return;
  }
  pollfd watched[2] = {{ConnectionNumber(display), POLLIN, 0}, {wakeRead, POLLIN, 0}};
  // A signal cuts the wait short: it has written to the pipe, and the loop takes it.
  if (poll(watched, 2, MillisecondsUntil(deadline)) < 0 && errno != EINTR) return;
  x11::TakeWakes();
}

}  // namespace platform
