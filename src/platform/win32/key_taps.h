// key_taps.h — telling a tap from a hold, from raw input and the polls of the key state.
//
// A poll of the key state (GetAsyncKeyState) says only what is held at that moment; raw input
// says every press and release, once the program reads its message. A press followed by its
// release, both before any poll saw the key held, is a tap: it counts as held for the one pass
// whose poll first meets it, as if a poll had seen it.
//
// Raw input may be read after a poll that already saw its press held (the message was queued as
// the poll ran): each press carries its message's time, and a press no later than a poll that
// saw the key held is that hold. A make repeated while the key is down (auto-repeat) is no new
// press, but a press later than a poll that found the key up is one: the release before it was
// never read (no window took raw input meanwhile), and nothing stays stuck. The message time's
// ticks are coarse (some 16 ms on Windows), so a whole tap within the tick of such a poll is
// taken for the hold, or the repeat, it follows.
//
// Portable: times are milliseconds of one monotonic clock; keys are virtual-key codes, 0 to 255.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace win32 {

class KeyTaps {
 public:
  static constexpr int kKeys = 256;

  // Raw input, in the order it came. A key of two physical keys (Shift) names the side: it is
  // down while either side is.
  void Pressed(int key, std::uint64_t time, int side = 0) {
    Tracked* tracked = Find(key);
    if (tracked == nullptr) return;
    // Down already: an auto-repeat or the other side, unless a poll found the key up after it
    // went down and this press is later still: the release between never came.
    if (tracked->downSides != 0 && !(tracked->seenUpWhileDown && time > tracked->seenUpAt)) {
      tracked->downSides |= SideBit(side);
      return;
    }
    tracked->downSides = SideBit(side);
    tracked->seenUpWhileDown = false;
    // The hold a poll saw.
    if (tracked->seenHeld && time <= tracked->seenHeldAt) return;
    tracked->pressedUnseen = true;
  }

  void Released(int key, int side = 0) {
    Tracked* tracked = Find(key);
    if (tracked == nullptr) return;
    tracked->downSides &= ~SideBit(side);
    if (tracked->downSides != 0) return;  // the other side is still held
    if (tracked->pressedUnseen) tracked->tapped = true;
    tracked->pressedUnseen = false;
  }

  // A poll found the key held or not at time; what KeyDown answers for the pass.
  bool Polled(int key, bool held, std::uint64_t time) {
    Tracked* tracked = Find(key);
    if (tracked == nullptr) return held;
    if (held) {
      tracked->seenHeld = true;
      tracked->seenHeldAt = time;
      tracked->pressedUnseen = false;
    } else if (tracked->downSides != 0 && !tracked->seenUpWhileDown) {
      // Its release is still to be read, or was lost: no later than this.
      tracked->seenUpWhileDown = true;
      tracked->seenUpAt = time;
    }
    if (tracked->tapped) {
      tracked->tapped = false;
      tracked->countedThisPass = true;
    }
    return held || tracked->countedThisPass;
  }

  // A new pass: the taps counted for the last one are forgotten.
  void BeginPass() {
    for (Tracked& tracked : keys_) tracked.countedThisPass = false;
  }

 private:
  struct Tracked {
    std::uint64_t seenHeldAt = 0;  // time of the last poll that saw it held
    bool seenHeld = false;         // seenHeldAt is one
    std::uint64_t seenUpAt = 0;    // time of a poll that saw it up while raw input had it down
    bool seenUpWhileDown = false;  // seenUpAt is one, for the press that made it down
    unsigned downSides = 0;        // the sides raw input says are down
    bool pressedUnseen = false;    // pressed since, and no poll saw it held yet
    bool tapped = false;           // released again before any poll saw it: a tap to count
    bool countedThisPass = false;  // a tap a poll of this pass met
  };

  static unsigned SideBit(int side) { return side == 1 ? 2u : 1u; }

  Tracked* Find(int key) {
    if (key < 0 || key >= kKeys) return nullptr;
    return &keys_[static_cast<std::size_t>(key)];
  }

  std::array<Tracked, kKeys> keys_{};
};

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
