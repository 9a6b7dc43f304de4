// raw_input.cpp — raw input of the keyboard and the mouse, sent to the display window whatever
// window has the focus (RIDEV_INPUTSINK). The polled key state stays what a binding reads; raw
// input adds what a poll cannot see: a tap that came and went between two polls
// (platform/key_taps.h), and that anything happened at all, which ends a rest. WM_INPUT is read
// wherever it is taken from the queue: by the message pump, and before every poll of the key state.
#include <windows.h>

#include "platform/key_taps.h"
#include "platform/win32/raw_keys.h"
#include "platform/win32/win32_session.h"

namespace {

static_assert(win32::raw_codes::kShift == VK_SHIFT);
static_assert(win32::raw_codes::kLeftShift == VK_LSHIFT);
static_assert(win32::raw_codes::kRightShift == VK_RSHIFT);
static_assert(win32::raw_codes::kBreakFlag == RI_KEY_BREAK);
static_assert(win32::raw_codes::kExtendedFlag == RI_KEY_E0);

// Owned by the main thread, which owns the window and reads its queue.
platform::KeyTaps taps;
bool registered = false;
bool news = false;  // raw input arrived since the last TakeRawInputNews

constexpr USHORT kUsagePageGeneric = 1;
constexpr USHORT kUsageMouse = 2;
constexpr USHORT kUsageKeyboard = 6;

struct ButtonFlags {
  USHORT down;
  USHORT up;
  int key;
};

constexpr ButtonFlags kButtons[] = {
    {RI_MOUSE_LEFT_BUTTON_DOWN, RI_MOUSE_LEFT_BUTTON_UP, VK_LBUTTON},
    {RI_MOUSE_RIGHT_BUTTON_DOWN, RI_MOUSE_RIGHT_BUTTON_UP, VK_RBUTTON},
    {RI_MOUSE_MIDDLE_BUTTON_DOWN, RI_MOUSE_MIDDLE_BUTTON_UP, VK_MBUTTON},
};

bool RegisterDevices(DWORD flags, HWND target) {
  const RAWINPUTDEVICE devices[] = {
      {kUsagePageGeneric, kUsageKeyboard, flags, target},
      {kUsagePageGeneric, kUsageMouse, flags, target},
  };
  return RegisterRawInputDevices(devices, 2, sizeof devices[0]) != 0;
}

// A message's time (the low 32 bits of the tick count when it was posted) on the 64-bit tick
// count of the polls.
std::uint64_t TickOf(DWORD messageTime) {
  const ULONGLONG now = GetTickCount64();
  const DWORD age = static_cast<DWORD>(now) - messageTime;
  // A time a little ahead of the tick read after it is now.
  if (age > 0x7FFFFFFFu || age > now) return now;
  return now - age;
}

void TakeKeyboard(const RAWKEYBOARD& keyboard, std::uint64_t time) {
  const auto key = win32::RawKeyOf(keyboard.VKey, keyboard.MakeCode, keyboard.Flags);
  if (!key) return;
  if (key->released) {
    taps.Released(key->key, key->side);
  } else {
    taps.Pressed(key->key, time, key->side);
  }
}

void TakeMouse(const RAWMOUSE& mouse, std::uint64_t time) {
  for (const ButtonFlags& button : kButtons) {
    // A report with both is a click shorter than one report: the press came first.
    if ((mouse.usButtonFlags & button.down) != 0) taps.Pressed(button.key, time);
    if ((mouse.usButtonFlags & button.up) != 0) taps.Released(button.key);
  }
}

}  // namespace

namespace win32 {

void WatchRawInput(HWND window) {
  registered = window != nullptr && RegisterDevices(RIDEV_INPUTSINK, window);
}

void StopWatchingRawInput() {
  if (!registered) return;
  // What came before the window goes is still counted.
  TakeQueuedRawInput();
  RegisterDevices(RIDEV_REMOVE, nullptr);
  registered = false;
}

bool RawInputWatched() {
  return registered;
}

void TakeRawInput(const MSG& message) {
  if (message.message != WM_INPUT) return;
  news = true;
  RAWINPUT raw{};
  UINT size = sizeof raw;
  const UINT read = GetRawInputData(reinterpret_cast<HRAWINPUT>(message.lParam), RID_INPUT, &raw,
                                    &size, sizeof(RAWINPUTHEADER));
  if (read == static_cast<UINT>(-1) || read < sizeof(RAWINPUTHEADER)) return;
  const std::uint64_t time = TickOf(static_cast<DWORD>(message.time));
  if (raw.header.dwType == RIM_TYPEKEYBOARD) {
    TakeKeyboard(raw.data.keyboard, time);
  } else if (raw.header.dwType == RIM_TYPEMOUSE) {
    TakeMouse(raw.data.mouse, time);
  }
}

void TakeQueuedRawInput() {
  if (!registered) return;
  MSG message{};
  while (PeekMessageA(&message, nullptr, WM_INPUT, WM_INPUT, PM_REMOVE) != 0) {
    TakeRawInput(message);
    // The default procedure frees what the system keeps for the message.
    DispatchMessageA(&message);
  }
}

bool TakeRawInputNews() {
  const bool had = news;
  news = false;
  return had;
}

bool ReadKeyTaps(int key, bool held, std::uint64_t time) {
  return taps.Polled(key, held, time);
}

void BeginKeyPass() {
  taps.BeginPass();
}

}  // namespace win32
