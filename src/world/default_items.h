// default_items.h — the item templates and starting items that start-up writes.
//
// Templates sit at the index equal to their type code. None of these check an index:
// callers pass indices below itemCapacity into an existing item table.
#pragma once

#include <cstdint>

// Writes the 144 default records: record 0 all zero, 31 weapon and other types, and eight
// armour sets of fourteen pieces.
void FillDefaultItems();
// Makes record destination a copy of record template, with instanceRating = rating.
void InstantiateItem(std::int32_t destination, std::int32_t templateIndex);
// The five starting instances: unit 0's first carrying place and records 9000 to 9003.
void PlaceStartingItems();
