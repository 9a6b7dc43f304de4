// cell_reference.h — what a thumbnail cell must hold, made the plain way: the whole file
// decoded into memory and walked with the cell's step. Shared by the unit tests, the picture
// fuzz targets and the benchmarks, which compare the row-sampled cells against it.
#pragma once

#include "pictures/cell_samples.h"

// The samples of the file at path for a cell cellWidth pixels wide, from a full decode;
// decoded false (and nothing else set) when the full decode refuses the file.
CellSamples CellFromFullDecode(const char* path, int cellWidth);

// The same from a full decode already made: width × height pixels of 4 bytes, bottom row first.
CellSamples CellFromPixels(const std::uint8_t* rgba, std::uint32_t width, std::uint32_t height,
                           int cellWidth);

// The row-sampled cell of the file, never cancelled.
CellSamples CellFromSampledRows(const char* path, int cellWidth);
