// rest.cpp — resting: the main thread sleeps in MsgWaitForMultipleObjectsEx until its queue
// has something (raw input from anywhere on the desktop, a message of its windows, the close
// message a termination sends), another thread sets the wake event, or the deadline comes.
#include <windows.h>

#include <algorithm>

#include "platform/platform.h"
#include "platform/win32/win32_session.h"

namespace {

// Auto-reset: each rest takes the wakes that came before it once. Made at its first use, on
// whichever thread that is.
HANDLE WakeEvent() {
  static const HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  return event;
}

DWORD MillisecondsUntil(std::chrono::steady_clock::time_point deadline) {
  using namespace std::chrono;
  if (deadline == steady_clock::time_point::max()) return INFINITE;
  const auto left = deadline - steady_clock::now();
  if (left <= steady_clock::duration::zero()) return 0;
  // Rounded up, so that the deadline has passed when the wait ends.
  const auto milliseconds = duration_cast<std::chrono::milliseconds>(left + 999us).count();
  return static_cast<DWORD>(std::min<long long>(milliseconds, INFINITE - 1));
}

}  // namespace

namespace platform {

void WakeMainLoop() {
  const HANDLE event = WakeEvent();
  if (event != nullptr) SetEvent(event);
}

void WaitForNews(std::chrono::steady_clock::time_point deadline) {
  const HANDLE wake = WakeEvent();
  // Without raw input a key or a move would go unnoticed: the loop polls instead.
  if (wake == nullptr || !win32::RawInputWatched()) return;
  win32::TakeQueuedRawInput();
  if (win32::TakeRawInputNews()) return;
  // A message already queued, even one a peek has seen, ends the wait at once, as does a wake
  // set since the last rest (the event stays set until a wait takes it).
  MsgWaitForMultipleObjectsEx(1, &wake, MillisecondsUntil(deadline), QS_ALLINPUT,
                              MWMO_INPUTAVAILABLE);
  // A wake that came with a message is taken now: the next pass sees what it announced.
  WaitForSingleObject(wake, 0);
}

}  // namespace platform
