/*
 * Turns two reference frames into a page description and measures later frames against it.
 * AnalysePage sorts each pixel by whether settled and empty agree: the equal ones become the rest,
 * and the differing ones are grouped into four-connected patches, keeping only patches big and
 * solid enough to be pictures. PlainBackground builds an empty frame from the commonest colour.
 * MeasurePage counts, for one frame, the pictures begun and shown and whether the rest matches
 * settled.
 */
#include "page_pictures.h"

#include <algorithm>
#include <map>

namespace desk {
namespace {

// Smaller patches are text or edges that differ, no picture (a cell of 200 has 40000 pixels, a
// thumbnail of 64 about 4000).
constexpr std::size_t kLeastPicturePixels = 1500;

// rgb holds three bytes per pixel, so the index is scaled by 3; pixel must lie inside both images.
bool SamePixel(const e2e::Image& a, const e2e::Image& b, std::uint32_t pixel) {
  const std::size_t at = std::size_t{pixel} * 3;
  return a.rgb[at] == b.rgb[at] && a.rgb[at + 1] == b.rgb[at + 1] && a.rgb[at + 2] == b.rgb[at + 2];
}

}  // namespace

PageReference AnalysePage(const e2e::Image& settled, const e2e::Image& empty) {
  PageReference page;
  page.settled = settled;
  page.empty = empty;
  // Returns with pictures and rest both empty.
  if (settled.rgb.empty() || settled.width != empty.width || settled.height != empty.height) {
    return page;
  }
  const int width = settled.width, height = settled.height;
  const std::uint32_t count = static_cast<std::uint32_t>(width) * height;
  // 0 means equal, 1 means differing and not yet in a patch, and 2 means already taken; marking 2
  // when a pixel is pushed keeps it from entering the stack twice.
  std::vector<std::uint8_t> differs(count, 0);
  for (std::uint32_t p = 0; p < count; ++p) {
    if (SamePixel(settled, empty, p)) {
      page.rest.push_back(p);
    } else {
      differs[p] = 1;
    }
  }
  // Patches of differing pixels, four-connected, found by a fill with a stack of its own.
  std::vector<std::uint32_t> stack;
  for (std::uint32_t start = 0; start < count; ++start) {
    if (differs[start] != 1) continue;
    std::vector<std::uint32_t> patch;
    differs[start] = 2;
    stack.push_back(start);
    while (!stack.empty()) {
      const std::uint32_t p = stack.back();
      stack.pop_back();
      patch.push_back(p);
      const int x = static_cast<int>(p % width), y = static_cast<int>(p / width);
      const auto visit = [&](int nx, int ny) {
        if (nx < 0 || ny < 0 || nx >= width || ny >= height) return;
        const std::uint32_t n = static_cast<std::uint32_t>(ny) * width + nx;
        if (differs[n] == 1) {
          differs[n] = 2;
          stack.push_back(n);
        }
      };
      visit(x - 1, y);
      visit(x + 1, y);
      visit(x, y - 1);
      visit(x, y + 1);
    }
    // A picture is solid; a frame drawn around one (a selection) is hollow.
    int left = width, right = -1, top = height, bottom = -1;
    for (const std::uint32_t p : patch) {
      const int x = static_cast<int>(p % width), y = static_cast<int>(p / width);
      left = std::min(left, x);
      right = std::max(right, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
    const std::size_t box = std::size_t(right - left + 1) * std::size_t(bottom - top + 1);
    // A 200 × 200 cell's one-pixel outline has 796 pixels in a 40000-pixel box, so it fails both
    // tests; a full 64 × 64 thumbnail, 4096 of 4096, passes.
    if (patch.size() >= kLeastPicturePixels && patch.size() * 10 >= box * 3) {
      page.pictures.push_back(std::move(patch));
    }
  }
  return page;
}

e2e::Image PlainBackground(const e2e::Image& settled) {
  std::map<std::uint32_t, std::size_t> counts;
  // Every fourth pixel each way is sampled, a sixteenth of the frame. On a tie the map's ascending
  // order and the strict > keep the lower colour value.
  for (int y = 0; y < settled.height; y += 4) {
    for (int x = 0; x < settled.width; x += 4) counts[settled.At(x, y)] += 1;
  }
  std::uint32_t colour = 0;
  std::size_t most = 0;
  for (const auto& [c, n] : counts) {
    if (n > most) {
      most = n;
      colour = c;
    }
  }
  e2e::Image plain = settled;
  for (int y = 0; y < plain.height; ++y) {
    for (int x = 0; x < plain.width; ++x) plain.Set(x, y, colour);
  }
  return plain;
}

PageProgress MeasurePage(const PageReference& page, const e2e::Image& frame) {
  PageProgress progress;
  if (frame.width != page.settled.width || frame.height != page.settled.height) return progress;
  std::size_t restWrong = 0;
  for (const std::uint32_t p : page.rest) restWrong += SamePixel(frame, page.settled, p) ? 0 : 1;
  // At most 1% of rest pixels may differ, e.g. 100 of 10000; an empty rest always passes.
  progress.restShown = restWrong * 100 <= page.rest.size();
  for (const auto& picture : page.pictures) {
    std::size_t final = 0, changed = 0;
    for (const std::uint32_t p : picture) {
      final += SamePixel(frame, page.settled, p) ? 1 : 0;
      changed += SamePixel(frame, page.empty, p) ? 0 : 1;
    }
    // For a 4000-pixel picture, shown needs 3960 pixels as settled; begun needs 200 as settled, or
    // 1200 off the empty frame once the rest is shown.
    if (final * 100 >= picture.size() * 99) progress.shown += 1;
    if (final * 100 >= picture.size() * 5 ||
        (progress.restShown && changed * 100 >= picture.size() * 30)) {
      progress.begun += 1;
    }
  }
  return progress;
}

}  // namespace desk
