// screen_planes.h — the logical screen in memory and the primitives that draw into it.
//
// The interface is drawn pixel by pixel into the draw plane (RGBA, row 0 at the bottom),
// saved into the saved plane once a view is finished, restored under the overlay on every
// pass and presented scaled by a whole-number zoom. Beside the colour, the pick plane keeps
// one ElementId per pixel, through which every click is resolved.
//
// Every write goes through PlotPixel or WritePickId, which clip to the plane: no caller
// touches plane memory directly.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/zeroed_memory.h"

using ElementId = std::int32_t;

struct ScreenPlanes {
  int width = 0;
  int height = 0;
  int zoom = 0;
  ZeroedTable<std::uint8_t> drawPlane;
  ZeroedTable<std::uint8_t> savedPlane;
  ZeroedTable<ElementId> pickPlane;
};

extern ScreenPlanes screenPlanes;

// Sets the size and allocates new planes, zero bytes, so that a frame presented before the
// first view is drawn is black rather than whatever the memory held. They come zeroed from the
// allocator: no page is touched before something is drawn.
void ResizeScreenPlanes(int width, int height);
// Releases the three planes.
void ReleaseScreenPlanes();

// Clears the window's buffers, the draw plane and the pick plane; the saved plane stays.
void ClearScreen();
void SaveScreen();
void RestoreScreen();
// Clears the draw plane alone: for a drawing shown a while over a view whose ids stay.
void ClearDrawPlane();
// A copy of the saved image, and putting it back: the view under a drawing saved over it for a
// while, restored where that drawing is given up.
std::vector<std::uint8_t> CopySavedImage();
void PutBackSavedImage(const std::vector<std::uint8_t>& image);
// Hands the draw plane to the window at the current zoom when it differs from the frame last
// handed over, or when the window must be shown again (display/frame_presentation.h). True
// when it was handed over.
bool PresentScreen();

// A drawing that changes a part of a finished view (a cell of a page filling in) limits every
// primitive to a rectangle, half-open (left and bottom in, right and top out), cut to the
// planes; ClearInsideClip clears the draw and pick planes there, as ClearScreen does all of
// them. ClearDrawClip gives the primitives the whole planes again.
struct DrawClip {
  int left = 0;
  int bottom = 0;
  int right = 0;
  int top = 0;
};
void SetDrawClip(int left, int bottom, int right, int top);
void ClearDrawClip();
DrawClip CurrentDrawClip();
void ClearInsideClip();

// For handing frames over: whether row y of the draw plane may have changed since
// MarkDrawPlanePresented, which the presentation calls once it has handed a frame over.
bool DrawRowUnpresented(int y);
void MarkDrawPlanePresented();

// How many pixels the primitives have written since the planes were sized: what a drawing
// costs, for the tests of drawings that must change only part of a view.
std::uint64_t PixelsPlotted();

void PlotPixel(int x, int y, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
void WritePickId(int x, int y, ElementId id);
void DrawLine(int x0, int y0, int x1, int y1, std::uint8_t red, std::uint8_t green,
              std::uint8_t blue);
void DrawRectOutline(int x0, int y0, int x1, int y1, std::uint8_t red, std::uint8_t green,
                     std::uint8_t blue);
// The white plus-sign mark at the cursor's logical position.
void DrawCrosshair();
ElementId PickIdUnderCursor();
