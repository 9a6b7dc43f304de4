// cell_entry.h — one thumbnail cell as the bytes of a file in the cell cache on disk.
//
// An entry holds a magic, its format version, the whole key it was made for, the samples (or
// the refusal) and a checksum over everything before it. A reader trusts nothing: the sample
// counts must be the walk's over the picture's size (a picture a decode accepts) and match the
// bytes there, the key the one asked for (two keys may share a file name), and the checksum
// last. Anything that does not check out reads as no entry.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pictures/cell_cache.h"
#include "pictures/cell_samples.h"

// 2: keyed by the file's path rather than its device and file numbers (version 1).
inline constexpr std::uint32_t kCellEntryVersion = 2;

// The entry's bytes for the samples of key.
std::vector<std::uint8_t> EncodeCellEntry(const CellKey& key, const CellSamples& samples);
// The samples an entry holds, when it is whole and made for key; else none.
std::optional<CellSamples> ParseCellEntry(std::span<const std::uint8_t> bytes, const CellKey& key);
// The entry's file name for key: a 64-bit hash of the key in hex, and ".cell".
std::string CellEntryName(const CellKey& key);
