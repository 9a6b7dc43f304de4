// icon_image.h — the program's icon, drawn from its own bitmap font in its own colours: the
// yellow "T" of the overlay's title, at twice the font's size, inside the white frame of a
// thumbnail cell on the black of the empty screen. No outside artwork.
#pragma once

#include <cstdint>
#include <vector>

namespace icon {

// The sizes installed for the desktop and packed into the Windows icon.
inline constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};

// The design is 16 × 16 cells; a size that is a multiple of 16 scales it without blur.
inline constexpr int kDesignCells = 16;

// Red, green, blue, alpha per pixel, top row first; size × size pixels, all opaque.
std::vector<std::uint8_t> DrawIcon(int size);

}  // namespace icon
