/*
 * Defines the shared entry table, allocates its storage when first needed, and reads slots with
 * bounds checks.
 */
#include "browse/entry_table.h"

EntryTable entryTable;

void AllocateEntryTable() {
  if (!entryTable.names) entryTable.names = AllocateZeroedTable<char[kEntryNameSize]>(kEntrySlots);
  if (!entryTable.kinds) entryTable.kinds = AllocateZeroedTable<std::int32_t>(kEntrySlots);
}

bool EntryIsFile(int k) {
  // This checks against count, not capacity, so a slot left over from a longer earlier listing
  // reads as no file.
  return entryTable.kinds && k >= 1 && k <= entryTable.count && entryTable.kinds[k] == kEntryOther;
}

const char* EntryName(int k) {
  if (!entryTable.names || k < 1 || k > kMaxEntries) return "";
  return entryTable.names[k];
}
