// Photoshop files: the flattened composite image PSD files carry after their
// layers, RGB at 8 or 16 bits a channel, raw or PackBits-compressed, with the
// fourth channel as alpha.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "imagefiles/rgb_image.h"

namespace tesk {

// Reads the composite into `image` and returns true, or returns false with
// the cause in `why` and the image untouched. Photoshop stores the composite
// of a transparent picture blended onto white; where alpha is neither 0 nor
// 255 the white is taken out again. 16-bit channels are rounded to eight
// bits as (v * 255 + 32767) / 65535. Refused: large-document (PSB) files,
// colour modes other than RGB, depths other than 8 and 16, compression other
// than none and PackBits, sizes past the decoder's limits (checked before
// anything is allocated) and files that end early.
bool readPsd(const uint8_t* data, size_t size, RgbImage& image, std::string* why);

}  // namespace tesk
