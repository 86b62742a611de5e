// In-place row work shared by the file readers' direct path: the pixel block
// is read straight into the plane it becomes, then turned around in place.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tesk {

// Rows stored bottom-up as blue, green, red become top-down red, green, blue.
inline void flipRowsSwapRedBlue(uint8_t* rgb, uint64_t w, uint64_t h) {
  const uint64_t stride = w * 3;
  std::vector<uint8_t> keep(static_cast<size_t>(stride));
  // Copies a row with red and blue exchanged.
  auto swapped = [w](uint8_t* dst, const uint8_t* src) {
    for (uint64_t i = 0; i < w; ++i, dst += 3, src += 3) {
      const uint8_t b = src[0], g = src[1], r = src[2];
      dst[0] = r;
      dst[1] = g;
      dst[2] = b;
    }
  };
  for (uint64_t top = 0, bottom = h - 1; top < bottom; ++top, --bottom) {
    uint8_t* a = rgb + top * stride;
    uint8_t* b = rgb + bottom * stride;
    std::memcpy(keep.data(), a, static_cast<size_t>(stride));
    swapped(a, b);
    swapped(b, keep.data());
  }
  if (h % 2) {
    uint8_t* middle = rgb + (h / 2) * stride;
    std::memcpy(keep.data(), middle, static_cast<size_t>(stride));
    swapped(middle, keep.data());
  }
}

// Rows of a one-byte plane stored bottom-up become top-down.
inline void flipRows(uint8_t* plane, uint64_t w, uint64_t h) {
  for (uint64_t top = 0, bottom = h - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(plane + top * w, plane + top * w + w, plane + bottom * w);
}

}  // namespace tesk
