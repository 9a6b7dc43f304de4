// entry_table.h — the browsed folder's entries.
//
// Slots 1 … count hold the entries of the last listing, in the platform's order; slot 0 is
// never used. Storage is allocated once at start-up and refilled in place by every listing.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/zeroed_memory.h"

inline constexpr int kEntrySlots = 3000;
inline constexpr int kMaxEntries = kEntrySlots - 1;
// Every name a file system holds fits whole: 255 UTF-16 units on Windows, up to 765 bytes as
// UTF-8 (WTF-8), and 255 bytes on Linux; and the terminator.
inline constexpr int kEntryNameSize = 766;

enum EntryKind : std::int32_t { kEntryFolder = 0, kEntryOther = 1 };

struct EntryTable {
  // Zeroed by the allocator: a folder of a few entries touches a few of the 2.3 MB.
  ZeroedTable<char[kEntryNameSize]> names;
  ZeroedTable<std::int32_t> kinds;
  int count = 0;
};

extern EntryTable entryTable;

// Allocates the 3000 name buffers and kinds once; later calls keep the storage.
void AllocateEntryTable();

// Whether slot k holds an entry of kind 1 (not a plain folder): a file the player can take.
bool EntryIsFile(int k);
// The name in slot k; slots outside the table (or no table) read as empty, which names
// nothing and classifies as no picture.
const char* EntryName(int k);
