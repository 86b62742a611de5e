// Expansion of the built-in pictures into 32-bit pixels and masks.
#include "shell/pictures.h"

#include <cstddef>

namespace tesk {

PictureBits expandPicture(const PictureData& data) {
  PictureBits bits;
  bits.width = data.width;
  bits.height = data.height;
  const size_t count = static_cast<size_t>(data.width) * static_cast<size_t>(data.height);
  bits.colour.assign(count, 0);
  const bool masked = data.transparentIndex != kNoTransparentIndex;
  if (masked) bits.mask.assign(count, 0);

  size_t out = 0;
  // Stored bottom row first; bitmaps are built top row first.
  for (int32_t row = data.height - 1; row >= 0; --row) {
    const uint8_t* indices = data.pixels + static_cast<size_t>(row) * static_cast<size_t>(data.width);
    for (int32_t x = 0; x < data.width; ++x, ++out) {
      const int index = indices[x];
      if (masked && index == data.transparentIndex) {
        bits.mask[out] = 0x00FFFFFF;  // colour stays black: XOR leaves the target as the AND left it
        continue;
      }
      if (index >= data.paletteSize) continue;
      const uint8_t* entry = data.palette + index * 4;
      bits.colour[out] = static_cast<uint32_t>(entry[0]) | static_cast<uint32_t>(entry[1]) << 8 |
                         static_cast<uint32_t>(entry[2]) << 16;
    }
  }
  return bits;
}

}  // namespace tesk
