// cell_file_key.h — the key the cell entry fuzzer reads its inputs as, and its seeds are
// written for.
#pragma once

#include "pictures/cell_cache.h"

namespace fuzz {

inline CellKey FuzzCellKey() {
  const platform::FileIdentity file{
      2049, 1311768, 48122, 1'700'000'000'123'456'789, 1'700'000'100'987'654'321, true};
  return CellKeyOf("/home/u/photos/IMG_0001.jpg", file, 140);
}

}  // namespace fuzz
