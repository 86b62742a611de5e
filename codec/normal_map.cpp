// Normal maps from brightness: each pixel's 5 x 5 window (wrapping around the
// edges, so tiling images give tiling maps) sets the slope's direction, the
// brightest neighbour's rise sets its strength. The float/double choices below
// are deliberate: every build must write the same bytes.
#include "codec/resample.h"

#include <algorithm>
#include <cmath>

namespace tesk {
namespace {

constexpr int kReach = 2;  // the window spans -2 .. 2 around the pixel

// Index k of the result names position k - kReach, wrapped into 0 .. side - 1,
// so the window of position p is entries p .. p + 4: no modulo per sample.
std::vector<int64_t> wrappedIndices(int64_t side) {
  std::vector<int64_t> indices(static_cast<size_t>(side + 2 * kReach));
  for (int64_t k = 0; k < side + 2 * kReach; ++k) indices[k] = ((k - kReach) % side + side) % side;
  return indices;
}

// Cut toward zero (the casts truncate), then kept to a byte.
int channel(double value) { return std::clamp(static_cast<int>(value), 0, 255); }

}  // namespace

void makeNormalMap(uint8_t* rgb, int32_t width, int32_t height) {
  const int64_t w = width;
  const int64_t h = height;
  const size_t count = static_cast<size_t>(w * h);

  // Brightness 0 .. 1 held as float: the slopes below see float steps.
  std::vector<float> lum(count);
  for (size_t p = 0; p < count; ++p) {
    const uint8_t* pixel = rgb + 3 * p;
    lum[p] = static_cast<float>((0.3 * pixel[0] + 0.59 * pixel[1] + 0.11 * pixel[2]) / 255.0);
  }

  const std::vector<int64_t> columns = wrappedIndices(w);
  std::vector<int64_t> rowStarts = wrappedIndices(h);
  for (int64_t& row : rowStarts) row *= w;

  // Slightly above pi, so a full-strength slope stops just short of 255.
  constexpr double kPi = 3.141592654;
  for (int64_t i = 0; i < h; ++i) {
    for (int64_t j = 0; j < w; ++j) {
      const double b = lum[i * w + j];
      float u = 0.0f;  // accumulated in float, each sum taken in double
      double v = 0.0;
      float brightest = 0.0f;
      for (int dy = -kReach; dy <= kReach; ++dy) {
        const float* row = lum.data() + rowStarts[i + dy + kReach];
        for (int dx = -kReach; dx <= kReach; ++dx) {
          const float f = row[columns[j + dx + kReach]];
          const double diff = static_cast<double>(f) - b;
          // A zero weight adds a zero, which changes no bit that is used.
          if (dy != 0) v += -dy * diff;
          if (dx != 0) u = static_cast<float>(static_cast<double>(u) + -dx * diff);
          brightest = std::max(brightest, f);
        }
      }
      const double rise = static_cast<double>(brightest) - b;
      const double uu = u;
      const float g = static_cast<float>(std::sqrt(v * v + uu * uu));

      // A flat window has no direction: the pixel faces straight out.
      int red = 128;
      int green = 128;
      if (g >= 0.01) {
        const double gd = g;
        const double un = std::clamp(uu / gd, -1.0, 1.0);
        const double vn = std::clamp(v / gd, -1.0, 1.0);
        red = channel((1.0 + rise * 2.0 * std::asin(un) / kPi) * 0.5 * 255.0);
        green = channel((1.0 + rise * 2.0 * std::asin(vn) / kPi) * 0.5 * 255.0);
      }
      const int blue = channel((1.0 - rise) * 255.0);

      uint8_t* out = rgb + 3 * (i * w + j);
      out[0] = static_cast<uint8_t>(red);
      out[1] = static_cast<uint8_t>(green);
      out[2] = static_cast<uint8_t>(blue);
    }
  }
}

}  // namespace tesk
