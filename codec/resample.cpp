// Area-average resampling by supersampling, and the rounded luminance plane.
// Sizes and indices are 64-bit: j x sw overflows 32 bits for wide sources.
#include "codec/resample.h"

#include <algorithm>

namespace tesk {
namespace {

// The source samples that each target position takes along one axis: `count`
// byte offsets per target position, side by side. They depend only on the
// target position and the sample offset, so the pixel loop merely looks them up.
struct AxisSamples {
  std::vector<int64_t> offsets;
  int64_t count = 0;
};

AxisSamples axisSamples(int64_t sourceSide, int64_t targetSide, int64_t samples, int64_t bytesPerIndex) {
  const int64_t step = std::max<int64_t>(sourceSide / samples, 1);
  AxisSamples axis;
  axis.count = (sourceSide + step - 1) / step;
  axis.offsets.resize(static_cast<size_t>(targetSide * axis.count));
  int64_t* out = axis.offsets.data();
  for (int64_t t = 0; t < targetSide; ++t)
    for (int64_t s = 0; s < sourceSide; s += step) *out++ = (t * sourceSide + s) / targetSide * bytesPerIndex;
  return axis;
}

// Shared by the colour and the one-byte planes; Channels is 3 or 1.
template <int Channels>
std::vector<uint8_t> scaleChannels(const uint8_t* source, int32_t sw, int32_t sh, int32_t tw, int32_t th,
                                   int32_t samples) {
  const AxisSamples columns = axisSamples(sw, tw, samples, Channels);
  const AxisSamples rows = axisSamples(sh, th, samples, int64_t{sw} * Channels);
  const uint64_t sampleCount = static_cast<uint64_t>(columns.count * rows.count);

  std::vector<uint8_t> target(static_cast<size_t>(int64_t{tw} * th * Channels));
  uint8_t* out = target.data();
  for (int64_t i = 0; i < th; ++i) {
    const int64_t* rowBegin = rows.offsets.data() + i * rows.count;
    for (int64_t j = 0; j < tw; ++j) {
      const int64_t* columnBegin = columns.offsets.data() + j * columns.count;
      uint64_t sums[Channels] = {};
      for (int64_t y = 0; y < rows.count; ++y) {
        const uint8_t* row = source + rowBegin[y];
        for (int64_t x = 0; x < columns.count; ++x) {
          const uint8_t* pixel = row + columnBegin[x];
          for (int c = 0; c < Channels; ++c) sums[c] += pixel[c];
        }
      }
      // Integer division: the average is cut toward zero, never rounded.
      for (int c = 0; c < Channels; ++c) *out++ = static_cast<uint8_t>(sums[c] / sampleCount);
    }
  }
  return target;
}

}  // namespace

std::vector<int64_t> scaleSamplePositions(int64_t sourceSide, int64_t targetSide, int64_t samples, int64_t& count) {
  AxisSamples axis = axisSamples(sourceSide, targetSide, samples, 1);
  count = axis.count;
  return std::move(axis.offsets);
}

std::vector<uint8_t> scaleImage(const uint8_t* rgb, int32_t sw, int32_t sh, int32_t tw, int32_t th,
                                int32_t samples) {
  return scaleChannels<3>(rgb, sw, sh, tw, th, samples);
}

std::vector<uint8_t> scalePlane(const uint8_t* plane, int32_t sw, int32_t sh, int32_t tw, int32_t th,
                                int32_t samples) {
  return scaleChannels<1>(plane, sw, sh, tw, th, samples);
}

std::vector<uint8_t> luminancePlane(const uint8_t* rgb, int32_t width, int32_t height) {
  const size_t count = static_cast<size_t>(int64_t{width} * height);
  std::vector<uint8_t> plane(count);
  for (size_t p = 0; p < count; ++p) {
    const uint8_t* pixel = rgb + 3 * p;
    // Summed left to right in double and cut after adding 0.5; a sum that
    // is exactly x.5 on paper may land a hair below it and round down.
    const double sum = 0.3 * pixel[0] + 0.59 * pixel[1] + 0.11 * pixel[2] + 0.5;
    plane[p] = static_cast<uint8_t>(std::clamp(static_cast<int>(sum), 0, 255));
  }
  return plane;
}

}  // namespace tesk
