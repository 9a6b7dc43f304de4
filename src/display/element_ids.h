// element_ids.h — which element ids the pick plane carries, and who owns each range.
//
// A right click is resolved by the id under the cursor (PickIdUnderCursor), so every view
// that stamps ids and the loop that dispatches on them read the ranges from here. 0 is the
// background: nothing is clickable there.
#pragma once

#include "display/screen_planes.h"

// The four overlay buttons.
inline constexpr ElementId kThumbnailsButtonId = 1200000;
inline constexpr ElementId kPageBackButtonId = 1200001;
inline constexpr ElementId kPageOnButtonId = 1200002;
inline constexpr ElementId kCenterButtonId = 1200003;
// Thumbnail cells: base + the cell's entry slot, below the end.
inline constexpr ElementId kThumbnailIdBase = 4000;
inline constexpr ElementId kThumbnailIdEnd = 7000;
// List rows: base + the row's entry slot, below the end.
inline constexpr ElementId kListRowIdBase = 12000;
inline constexpr ElementId kListRowIdEnd = 15000;
