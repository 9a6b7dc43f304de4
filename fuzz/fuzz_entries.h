// fuzz_entries.h — one entry per reader of outside bytes, shared by the fuzzers and by the
// unit test that replays every input that ever made one of them fail.
//
// Each entry takes arbitrary bytes, sets up the little launcher state its reader needs, runs
// the reader the way the launcher runs it, checks what must hold afterwards (abort on a
// breach) and puts the working directory back. Entries may be called any number of times.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace fuzz {

using Entry = void (*)(const std::uint8_t* data, std::size_t size);

// The bytes as a file named input.jpg / input.bmp in a folder of its own, browsed by the
// thumbnail grid (listing, classification, decode, reduced picture), then opened by a
// thumbnail click and drawn by the picture viewer.
void PictureJpeg(const std::uint8_t* data, std::size_t size);
void PictureBmp(const std::uint8_t* data, std::size_t size);
// The bytes as an asset file read by ReadBitmapIntoSlot into a slot that held a picture.
void AssetBitmap(const std::uint8_t* data, std::size_t size);
// The bytes (up to the first NUL) as an entry name: extension rule, ClassifyPicture and
// LoadPicture from an empty folder.
void PictureName(const std::uint8_t* data, std::size_t size);
// Eight bytes of pen position and colour, then the text: TextBuffer drawn plain and
// pickable, measured, cut by the formatting calls and drawn as a label button.
void TextDrawing(const std::uint8_t* data, std::size_t size);

// The bytes as a file of the thumbnail cell cache on disk, read for a fixed key: refused, or
// samples that encode back to the same bytes.
void CellEntry(const std::uint8_t* data, std::size_t size);

struct Target {
  const char* name;  // folder name under tests/fuzz-regressions and of the seed corpus
  Entry entry;
};

// Every target, in the order the fuzz script runs them.
std::span<const Target> Targets();

}  // namespace fuzz
