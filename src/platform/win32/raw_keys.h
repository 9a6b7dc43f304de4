// raw_keys.h — what a raw keyboard report names, as the bindings name keys. Free of Windows'
// headers, so that it is tested in every build; raw_input.cpp checks the codes against them.
#pragma once

#include <optional>

namespace win32 {

// The codes of a raw keyboard report this needs (winuser.h's values; raw_input.cpp checks them).
namespace raw_codes {
constexpr unsigned kShift = 0x10;           // VK_SHIFT
constexpr unsigned kLeftShift = 0xA0;       // VK_LSHIFT
constexpr unsigned kRightShift = 0xA1;      // VK_RSHIFT
constexpr unsigned kNoKey = 0xFF;           // part of an escaped sequence, no key of its own
constexpr unsigned kRightShiftMake = 0x36;  // the right Shift's scan code
constexpr unsigned kBreakFlag = 0x01;       // RI_KEY_BREAK: a release
constexpr unsigned kExtendedFlag = 0x02;    // RI_KEY_E0
}  // namespace raw_codes

struct RawKey {
  int key = 0;   // the virtual-key code the bindings poll
  int side = 0;  // 1 for the right one of a pair
  bool released = false;
};

// What a raw keyboard report says, as the bindings name keys: both Shifts are Shift (whether
// the report names it VK_SHIFT with a scan code or VK_LSHIFT / VK_RSHIFT), and the Shift the
// keyboard adds around an extended key (E0) is no key. Nothing for a report of no key.
constexpr std::optional<RawKey> RawKeyOf(unsigned virtualKey, unsigned makeCode, unsigned flags) {
  using namespace raw_codes;
  const bool released = (flags & kBreakFlag) != 0;
  if (virtualKey == 0 || virtualKey >= kNoKey) return std::nullopt;
  if (virtualKey == kShift) {
    if ((flags & kExtendedFlag) != 0) return std::nullopt;
    return RawKey{static_cast<int>(kShift), makeCode == kRightShiftMake ? 1 : 0, released};
  }
  if (virtualKey == kLeftShift || virtualKey == kRightShift) {
    return RawKey{static_cast<int>(kShift), virtualKey == kRightShift ? 1 : 0, released};
  }
  return RawKey{static_cast<int>(virtualKey), 0, released};
}

}  // namespace win32
