// provisional_picture.h — a picture's thumbnail samples shown enlarged, where and as large as
// the picture itself will stand in the viewer, while its full decode is awaited.
//
// Each source pixel of the viewer's walk is read from the sample its cell took nearest below
// it, so the stand-in has the exact picture's place, size and blocks, only coarser.
#pragma once

#include "pictures/cell_samples.h"

// Clears the draw plane (the pick plane keeps what it holds) and draws the samples, taken for
// a cell cellWidth pixels wide, as the viewer would draw their picture at the present cursor,
// zoom step and the pan gain gain.
void DrawProvisionalPicture(const CellSamples& samples, int cellWidth, int gain);
