// key_taps.h — telling a tap from a hold, from raw input and the polls of the key state.
//
// A poll of the key state says only what is held at that moment; raw input says every press
// and release, once the program reads it. A press followed by its release, both before any poll
// saw the key held, is a tap: it counts as held for the one pass whose poll first meets it, as
// if a poll had seen it, if that pass is the one after the tap or the pass the tap came in; a
// tap no poll met by then is forgotten (Shift let go long before a comma was pressed).
//
// Raw input may be read after a poll that already saw its press held (it was queued as the
// poll ran): each press carries a stamp of when it came, each poll the stamp up to which it saw,
// and a press no later than a poll that saw the key held is that hold. A press repeated while
// the key is down (auto-repeat) is no new press, but a press later than a poll that found the
// key up is one: the release before it was never read, and nothing stays stuck.
//
// Portable. Stamps only need to grow: the Windows message time in milliseconds (whose ticks are
// coarse, some 16 ms, so a whole tap within the tick of such a poll is taken for the hold or the
// repeat it follows), the X request serial. Keys are numbers 0 to 255 (virtual-key codes,
// keycodes, buttons).
#pragma once

#include <array>
#include <cstdint>

namespace platform {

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
    if (tracked->pressedUnseen) {
      tracked->tapped = true;
      tracked->tapAged = false;
    }
    tracked->pressedUnseen = false;
  }

  // A look at the whole key state found the key held at time, whether or not a binding asks for
  // it now: its press is no tap.
  void SeenHeld(int key, std::uint64_t time) {
    Tracked* tracked = Find(key);
    if (tracked == nullptr) return;
    tracked->seenHeld = true;
    tracked->seenHeldAt = time;
    tracked->pressedUnseen = false;
  }

  // A poll found the key held or not at time; what KeyDown answers for the pass.
  bool Polled(int key, bool held, std::uint64_t time) {
    Tracked* tracked = Find(key);
    if (tracked == nullptr) return held;
    if (held) {
      SeenHeld(key, time);
    } else if (tracked->downSides != 0 && !tracked->seenUpWhileDown) {
      // Its release is still to be read, or was lost: no later than this.
      tracked->seenUpWhileDown = true;
      tracked->seenUpAt = time;
    }
    if (tracked->tapped) {
      tracked->tapped = false;
      tracked->tapAged = false;
      tracked->countedThisPass = true;
    }
    return held || tracked->countedThisPass;
  }

  // A new pass: the taps counted for the last one are forgotten, and so are those that came
  // before the last pass began and that it never polled.
  void BeginPass() {
    for (Tracked& tracked : keys_) {
      tracked.countedThisPass = false;
      if (tracked.tapped && tracked.tapAged) tracked.tapped = false;
      tracked.tapAged = tracked.tapped;
    }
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
    bool tapAged = false;          // the tap was there when the last pass began
    bool countedThisPass = false;  // a tap a poll of this pass met
  };

  static unsigned SideBit(int side) { return side == 1 ? 2u : 1u; }

  Tracked* Find(int key) {
    if (key < 0 || key >= kKeys) return nullptr;
    return &keys_[static_cast<std::size_t>(key)];
  }

  std::array<Tracked, kKeys> keys_{};
};

}  // namespace platform
