// Mip levels: the next level of a plane, by the box average tesk has always
// used or by a windowed-sinc filter (Kaiser or Lanczos, three lobes), and
// optionally in linear light (the sRGB curve undone before filtering and
// redone after). Weights and curves are constants, so every build gives the
// same bytes.
#pragma once

#include <cstdint>
#include <vector>

namespace tesk {

enum class MipFilter { Box, Kaiser, Lanczos };

// The level below a plane of w x h pixels with `channels` bytes each (1 to
// 4): each side halved, a side of 1 kept. Box: integer averages of the 2x2
// (or 2) pixels each new pixel covers, cut toward zero. Kaiser and Lanczos:
// twelve taps along each side that is halved, wrapping around the edges (a
// texture tiles), rounded to the nearest byte. With `linear`, the first
// `colourChannels` channels are filtered as linear light (the rest, such as
// alpha, as they are); the box then averages in linear light too, rounded.
std::vector<uint8_t> nextMipLevel(const std::vector<uint8_t>& plane, int32_t w, int32_t h, int channels,
                                  MipFilter filter, bool linear = false, int colourChannels = 3);

// The sRGB curve: a byte's linear value, and the nearest byte of a linear value.
float srgbToLinear(uint8_t value);
uint8_t linearToSrgb(float value);

}  // namespace tesk
