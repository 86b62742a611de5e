// Run-length compressed BMP files (RLE8 with 8-bit and RLE4 with 4-bit
// palette indices), which the plain BMP reader refuses and stb does not
// decode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "imagefiles/rgb_image.h"

namespace tesk {

// Whether the bytes are a BMP that says its pixels are RLE8 or RLE4
// compressed (compression 1 or 2 in a 40-byte or longer information header).
bool isRleBmp(const uint8_t* data, size_t size);

// Decodes such a file into `image` (no alpha) and returns true, or returns
// false with the cause in `why` and the image untouched. Pixels the runs skip
// over (delta and end-of-line codes) take palette colour 0; runs past a row's
// end are clipped. Refused: sizes past the decoder's limits (checked before
// anything is allocated), palettes or pixel offsets outside the file, a
// colour past the palette, and pixel data that stops before every row is
// closed without an end-of-picture mark.
bool readRleBmp(const uint8_t* data, size_t size, RgbImage& image, std::string* why);

}  // namespace tesk
