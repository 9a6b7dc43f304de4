// cell_file_entry.cpp — arbitrary bytes as a file of the thumbnail cell cache on disk.
//
// The bytes are read as the entry of a fixed key. Whatever they hold, the reader either
// refuses them or gives samples that are exactly what the bytes encode (written again for
// the same key, they are the same bytes) and that draw within themselves.
#include <algorithm>
#include <span>

#include "cell_file_key.h"
#include "fuzz_entries.h"
#include "fuzz_scene.h"
#include "pictures/cell_entry.h"

namespace fuzz {

void CellEntry(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const std::optional<CellSamples> samples = ParseCellEntry(bytes, FuzzCellKey());
  if (!samples) return;
  if (samples->rgb.size() != std::size_t{samples->columns} * samples->rows * 3) {
    Breach("the samples do not fill their columns and rows");
  }
  const std::vector<std::uint8_t> again = EncodeCellEntry(FuzzCellKey(), *samples);
  if (!std::equal(again.begin(), again.end(), bytes.begin(), bytes.end())) {
    Breach("an accepted entry does not encode back to its bytes");
  }
  UseSmallScreen();
  DrawCellSamples(*samples, 10, 69, 4001);
}

}  // namespace fuzz
