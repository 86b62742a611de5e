// RgbImage: the decoded form of every image that enters or leaves the image
// files layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tesk {

struct RgbImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rgb;    // width * height * 3 bytes: red, green, blue, top row first
  std::vector<uint8_t> alpha;  // width * height bytes in the same order, or empty for none

  bool hasAlpha() const { return !alpha.empty(); }
};

}  // namespace tesk
