// Pixel-plane filters used before compression: area-average resampling, the
// luminance plane that becomes a texture's alpha, and normal maps derived
// from an image's brightness.
#pragma once

#include <cstdint>
#include <vector>

namespace tesk {

// Resamples a red, green, blue plane of sw x sh pixels to tw x th by
// averaging samples spread over the source area each target pixel covers
// (`samples` per axis; tesk always uses 4). Returns the new plane.
std::vector<uint8_t> scaleImage(const uint8_t* rgb, int32_t sw, int32_t sh, int32_t tw, int32_t th,
                                int32_t samples);

// The source positions scaleImage averages along one axis: for each target
// position, `count` of them side by side (count is the same for every target
// position). A caller that fetches pixels itself averages the same samples.
std::vector<int64_t> scaleSamplePositions(int64_t sourceSide, int64_t targetSide, int64_t samples, int64_t& count);

// The same rule for a one-byte plane (an alpha channel).
std::vector<uint8_t> scalePlane(const uint8_t* plane, int32_t sw, int32_t sh, int32_t tw, int32_t th,
                                int32_t samples);

// One brightness byte per pixel: 0.3 red + 0.59 green + 0.11 blue, rounded.
std::vector<uint8_t> luminancePlane(const uint8_t* rgb, int32_t width, int32_t height);

// Replaces the plane by a normal map of its brightness slopes (tiling: the
// window wraps around the edges).
void makeNormalMap(uint8_t* rgb, int32_t width, int32_t height);

}  // namespace tesk
