// text_entry.cpp — arbitrary bytes drawn as text.
//
// Input: pen x and y (32-bit, little-endian), red, green, blue, one byte of flags (bit 0:
// picture viewer shown), then the text. The text fills TextBuffer and is drawn plain and
// pickable; the whole text, longer than the buffer or not, also goes through both formatting
// calls, a cut to a number of characters and the label button. The buffer must stay terminated
// within its 256 bytes; a cut text is a prefix of its text. Its two halves, as names, are
// ordered one way.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "display/text.h"
#include "fuzz_entries.h"
#include "fuzz_scene.h"
#include "platform/name_order.h"
#include "state/launcher_state.h"

namespace fuzz {

namespace {

constexpr std::size_t kHeaderBytes = 12;
constexpr ElementId kTextId = 12001;

std::int32_t Read32(const std::uint8_t* at) {
  return static_cast<std::int32_t>(std::uint32_t{at[0]} | (std::uint32_t{at[1]} << 8) |
                                   (std::uint32_t{at[2]} << 16) | (std::uint32_t{at[3]} << 24));
}

void CheckTerminated() {
  if (std::memchr(TextBuffer, '\0', kTextBufferSize) == nullptr) {
    Breach("TextBuffer lost its terminator");
  }
}

}  // namespace

void TextDrawing(const std::uint8_t* data, std::size_t size) {
  if (size < kHeaderBytes) return;
  const int x = Read32(data);
  const int y = Read32(data + 4);
  const int red = data[8];
  const int green = data[9];
  const int blue = data[10];
  const std::string text(reinterpret_cast<const char*>(data + kHeaderBytes), size - kHeaderBytes);
  UseSmallScreen();

  const std::size_t copied = std::min(text.size(), kTextBufferSize - 1);
  std::memcpy(TextBuffer, text.data(), copied);
  TextBuffer[copied] = '\0';
  DrawText(x, y, red, green, blue);
  DrawPickableText(x, y, red, green, blue, kTextId);
  if (TextBufferWidth() < 0) Breach("a text has a negative width");

  FormatTextKeepingEnd(text.c_str());
  CheckTerminated();
  DrawText(x, y, red, green, blue);
  FormatText("%s", text.c_str());
  CheckTerminated();
  DrawPickableText(x, y, red, green, blue, kTextId);
  // Cut to as many characters as the flags byte says: a whole prefix of the text.
  FormatTextCut(text.c_str(), data[11]);
  CheckTerminated();
  if (text.compare(0, std::strlen(TextBuffer), TextBuffer) != 0) {
    Breach("a cut text is no prefix of its text");
  }
  // Two names never each list before the other.
  const std::string_view first(text.data(), text.size() / 2);
  const std::string_view second(text.data() + text.size() / 2, text.size() - text.size() / 2);
  if (platform::ListsBefore(first, second) && platform::ListsBefore(second, first)) {
    Breach("two names each list before the other");
  }

  launcherState.pictureShown = data[11] & 1;
  // The overlay offset only ever holds positions on the screen.
  launcherState.panX = static_cast<std::int16_t>(x);
  launcherState.panY = static_cast<std::int16_t>(y);
  DrawLabelButton(text.c_str(), 260, kTextId);
  CheckTerminated();
}

}  // namespace fuzz
