// The tap-vs-hold rule both desktop backends keep (portable, so it runs in every build): raw
// presses and releases against polls of the key state, pass by pass; and how a Windows raw
// keyboard report names the bindings' keys.
#include "platform/key_taps.h"
#include "platform/win32/raw_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kKey = 0x54;    // T
constexpr int kShift = 0x10;  // VK_SHIFT

// Each kind maps to one KeyTaps call in the loop below: press to Pressed, release to Released,
// poll to Polled (whose answer is checked), seen to SeenHeld and pass to BeginPass.
enum class Do { press, release, poll, seen, pass };

// Fields a step's kind does not use keep their defaults. Time is ignored for releases and passes.
struct Step {
  Do what;
  int key = kKey;
  std::uint64_t time = 0;
  bool held = false;    // poll: the key state read
  bool expect = false;  // poll: what KeyDown answers
  // Tells apart two physical keys with one code. The Shift cases use 0 and 1 for the two sides.
  int side = 0;
};

Step Press(std::uint64_t time, int key = kKey, int side = 0) {
  return {Do::press, key, time, false, false, side};
}
Step Release(int key = kKey, int side = 0) {
  return {Do::release, key, 0, false, false, side};
}
// held is what the key state read reports, and expect is what Polled must return. side stays 0.
Step Poll(std::uint64_t time, bool held, bool expect, int key = kKey) {
  return {Do::poll, key, time, held, expect};
}
// held is set true here, but the loop passes only key and time to SeenHeld.
Step SeenHeld(std::uint64_t time, int key = kKey) {
  return {Do::seen, key, time, true, false, 0};
}
Step Pass() {
  return {Do::pass, kKey, 0, false, false, 0};
}

struct Case {
  std::string name;
  std::vector<Step> steps;
};

TEST(KeyTapsTest, ATapCountsForOnePassAndAHoldIsNeverCountedAgain) {
  // In the first case, the poll at 10 finds T up and answers false. The press at 12 and its
  // release then make the polls at 20 and 21 answer true, since both fall in the same pass. After
  // the next pass the poll at 30 answers false.
  const Case cases[] = {
      {"a tap between two polls holds the whole pass that meets it, and no other",
       {Poll(10, false, false), Press(12), Release(), Poll(20, false, true), Poll(21, false, true),
        Pass(), Poll(30, false, false)}},
      {"two taps between two polls count for one pass",
       {Press(10), Release(), Press(14), Release(), Poll(20, false, true), Pass(),
        Poll(30, false, false)}},
      {"a hold a poll saw is no tap once released",
       {Press(10), Poll(20, true, true), Release(), Pass(), Poll(30, false, false)}},
      {"a press read after the poll that saw it held, even of the poll's own tick, is that hold",
       {Poll(20, true, true), Press(20), Release(), Pass(), Poll(30, false, false)}},
      {"auto-repeat of a seen hold is no new press",
       {Poll(5, false, false), Press(10), Poll(20, true, true), Press(30), Press(40), Release(),
        Pass(), Poll(50, false, false)}},
      {"a tap after a seen hold is a tap of its own",
       {Press(10), Poll(20, true, true), Release(), Press(30), Release(), Pass(),
        Poll(40, false, true), Pass(), Poll(50, false, false)}},
      {"a tap and a new hold in one gap are one pass held, then the hold",
       {Press(10), Release(), Press(14), Poll(20, true, true), Pass(), Poll(30, true, true),
        Release(), Pass(), Poll(40, false, false)}},
      {"a repeat and its release read after a poll that found the key up are no tap",
       {Press(10), Poll(20, true, true), Pass(), Poll(30, false, false), Press(25), Release(),
        Pass(), Poll(40, false, false)}},
      {"a release never read is ended by the first poll that finds the key up",
       {Press(10), Poll(20, true, true), Pass(), Poll(30, false, false), Poll(60, false, false),
        Press(40), Release(), Pass(), Poll(70, false, true)}},
      {"a tap before a pass counts however late in it the key is polled",
       {Press(10), Release(), Pass(), Poll(30, false, true), Pass(), Poll(40, false, false)}},
      {"a tap no poll met by the end of the pass after it is forgotten",
       {Press(10), Release(), Pass(), Pass(), Poll(30, false, false)}},
      {"a key seen held by a look at the whole key state is no tap once released",
       {Press(10), SeenHeld(20), Release(), Pass(), Poll(30, false, false)}},
      {"either Shift holds Shift; a tap of one while the other is held is no tap",
       {Press(10, kShift, 0), Poll(20, true, true, kShift), Press(25, kShift, 1),
        Release(kShift, 1), Pass(), Poll(30, true, true, kShift), Release(kShift, 0), Pass(),
        Poll(40, false, false, kShift)}},
      {"Shift tapped with both sides overlapping is one tap",
       {Press(10, kShift, 0), Press(12, kShift, 1), Release(kShift, 0), Release(kShift, 1),
        Poll(20, false, true, kShift), Pass(), Poll(30, false, false, kShift)}},
      {"keys are apart: another key's tap counts for that key only",
       {Press(10, 0x1B), Release(0x1B), Poll(20, false, false), Poll(20, false, true, 0x1B)}},
      {"a code past the table reads the key state only",
       {Press(10, 300), Release(300), Poll(20, false, false, 300), Poll(21, true, true, 300)}},
  };
  // Each case gets a fresh KeyTaps, so no state carries over from one case to the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::KeyTaps taps;
    int stepNumber = 0;
    for (const Step& step : c.steps) {
      ++stepNumber;
      switch (step.what) {
        case Do::press:
          taps.Pressed(step.key, step.time, step.side);
          break;
        case Do::release:
          taps.Released(step.key, step.side);
          break;
        case Do::poll:
          // EXPECT rather than ASSERT lets the remaining steps of a case run after a wrong answer.
          // Steps are numbered from 1.
          EXPECT_EQ(taps.Polled(step.key, step.held, step.time), step.expect)
              << "step " << stepNumber;
          break;
        case Do::seen:
          taps.SeenHeld(step.key, step.time);
          break;
        case Do::pass:
          taps.BeginPass();
          break;
      }
    }
  }
}

// RawKeyOf maps a report's virtual key, make code and flags to a key, side and release state.
// Reports that name no binding's key give an empty result.
TEST(KeyTapsTest, RawKeyboardReportsNameTheKeysTheBindingsPoll) {
  struct Report {
    unsigned virtualKey, makeCode, flags;
    bool isKey;
    win32::RawKey expected;
  };
  // In these reports flags 1 mean a release, and flags 2 or 4 give no key. VK_SHIFT with make code
  // 0x36 and VK_RSHIFT both give Shift on side 1, so a binding polling Shift sees either side.
  const Report reports[] = {
      {0x10, 0x2A, 0, true, {kShift, 0, false}},  // VK_SHIFT, left scan code
      {0x10, 0x36, 1, true, {kShift, 1, true}},   // right Shift released
      {0xA0, 0x2A, 0, true, {kShift, 0, false}},  // VK_LSHIFT
      {0xA1, 0x36, 1, true, {kShift, 1, true}},   // VK_RSHIFT released
      {0x10, 0x2A, 2, false, {}},                 // the Shift an extended key brings (E0)
      {0xBE, 0x34, 0, true, {0xBE, 0, false}},    // full stop
      {0x1B, 0x01, 1, true, {0x1B, 0, true}},     // Escape released
      {0xFF, 0x1D, 4, false, {}},                 // part of the Pause key's sequence
      {0x00, 0x00, 0, false, {}},
  };
  for (const Report& report : reports) {
    // Only the virtual key labels the trace, so reports sharing 0x10 share a label.
    SCOPED_TRACE(report.virtualKey);
    const auto key = win32::RawKeyOf(report.virtualKey, report.makeCode, report.flags);
    // ASSERT stops the loop here, so the fields below are never read from an empty result.
    ASSERT_EQ(key.has_value(), report.isKey);
    if (!key) continue;
    EXPECT_EQ(key->key, report.expected.key);
    EXPECT_EQ(key->side, report.expected.side);
    EXPECT_EQ(key->released, report.expected.released);
  }
}

}  // namespace
