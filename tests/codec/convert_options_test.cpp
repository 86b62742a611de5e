// Conversion choices: the mip filters against sinc weights worked out here,
// linear-light mips, every written format read back through the reader of
// every texture, normal maps taken as they are, and the defaults giving
// tesk's own bytes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "codec/convert.h"
#include "codec/mip_filter.h"
#include "codec/vtf_texture.h"

namespace tesk {
namespace {

constexpr double kPi = 3.14159265358979323846;

double sinc(double x) { return x == 0 ? 1.0 : std::sin(kPi * x) / (kPi * x); }

double besselI0(double x) {
  double sum = 1, term = 1;
  for (int k = 1; k < 50; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
  }
  return sum;
}

// One row halved by the windowed sinc, in double, wrapping, rounded.
std::vector<int> referenceHalving(const std::vector<uint8_t>& row, MipFilter filter) {
  double weights[12], total = 0;
  for (int t = 0; t < 12; ++t) {
    const double d = t - 5.5;
    const double window = filter == MipFilter::Lanczos
                              ? sinc(d / 6)
                              : besselI0(4 * std::sqrt(std::max(0.0, 1 - (d / 6) * (d / 6)))) / besselI0(4);
    weights[t] = sinc(d / 2) * window;
    total += weights[t];
  }
  const int n = static_cast<int>(row.size());
  std::vector<int> out;
  for (int i = 0; i < n / 2; ++i) {
    double sum = 0;
    for (int t = 0; t < 12; ++t) sum += weights[t] / total * row[((2 * i - 5 + t) % n + n) % n];
    out.push_back(static_cast<int>(std::lround(std::min(255.0, std::max(0.0, sum)))));
  }
  return out;
}

TEST(MipFilter, WindowedSincsMatchTheirWeightsAndKeepFlatPlanesFlat) {
  std::vector<uint8_t> row(32);
  for (size_t i = 0; i < row.size(); ++i) row[i] = static_cast<uint8_t>(i % 7 == 0 ? 250 : 20 + 9 * (i % 5));
  for (MipFilter filter : {MipFilter::Kaiser, MipFilter::Lanczos}) {
    const std::vector<uint8_t> halved = nextMipLevel(row, 32, 1, 1, filter);
    const std::vector<int> expected = referenceHalving(row, filter);
    ASSERT_EQ(halved.size(), expected.size());
    for (size_t i = 0; i < halved.size(); ++i) EXPECT_NEAR(halved[i], expected[i], 1) << "pixel " << i;
    // The same row down a column gives the same pixels.
    EXPECT_EQ(nextMipLevel(row, 1, 32, 1, filter), halved);
    // Flat planes of every shape stay flat, colour and alpha alike.
    for (auto [w, h] : {std::pair{8, 8}, std::pair{8, 1}, std::pair{2, 2}, std::pair{1, 4}}) {
      const std::vector<uint8_t> flat(size_t(w) * h * 4, 77);
      for (uint8_t v : nextMipLevel(flat, w, h, 4, filter, true)) ASSERT_EQ(v, 77) << w << "x" << h;
    }
  }
}

TEST(MipFilter, LinearLightAveragesLightNotBytes) {
  // Black beside white: half the light is byte 188 on the sRGB curve, where
  // the byte average is 127. The fourth channel (alpha) stays a byte average.
  const std::vector<uint8_t> plane = {0, 0, 0, 0, 255, 255, 255, 255};
  EXPECT_EQ(nextMipLevel(plane, 2, 1, 4, MipFilter::Box), (std::vector<uint8_t>{127, 127, 127, 127}));
  EXPECT_EQ(nextMipLevel(plane, 2, 1, 4, MipFilter::Box, true), (std::vector<uint8_t>{188, 188, 188, 128}));
  for (int b = 0; b < 256; ++b) ASSERT_EQ(linearToSrgb(srgbToLinear(static_cast<uint8_t>(b))), b);
}

struct Image {
  std::vector<uint8_t> rgb, alpha;
};

Image gradient(int side, bool withAlpha) {
  Image image;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      // Colours along a line (what one block can hold), alpha across both sides.
      image.rgb.insert(image.rgb.end(), {static_cast<uint8_t>(x * 255 / (side - 1)),
                                         static_cast<uint8_t>(255 - x * 255 / (side - 1)), static_cast<uint8_t>(90)});
      if (withAlpha) image.alpha.push_back(static_cast<uint8_t>((x + y) * 255 / (2 * side - 2)));
    }
  return image;
}

uint32_t le32(const std::vector<uint8_t>& f, size_t at) {
  return f[at] | (f[at + 1] << 8) | (f[at + 2] << 16) | (uint32_t(f[at + 3]) << 24);
}

TEST(EncodeVtfOptions, EveryFormatReadsBackThroughTheTextureReader) {
  const int side = 16;
  struct Case {
    TextureFormat format;
    bool alpha;
    uint32_t stored, flags;
    int tolerance;  // per channel, against the source, for the high-quality encoder (the fast one: 3 times)
  } cases[] = {
      {TextureFormat::BGR888, false, 3, 0, 0},       {TextureFormat::BGRA8888, true, 12, 0x2000, 0},
      {TextureFormat::BGRA8888, false, 12, 0, 0},    {TextureFormat::I8, false, 5, 0, 0},
      {TextureFormat::IA88, true, 6, 0x2000, 0},     {TextureFormat::DXT1, true, 13, 0, 12},
      {TextureFormat::DXT5, false, 15, 0, 12},       {TextureFormat::DXT5, true, 15, 0x2000, 12},
  };
  for (const Case& c : cases) {
    for (EncoderQuality quality : {EncoderQuality::Fast, EncoderQuality::High}) {
      const Image image = gradient(side, c.alpha);
      ConvertOptions options;
      options.format = c.format;
      options.quality = quality;
      const std::vector<uint8_t> file = encodeVTF(image.rgb, image.alpha, side, side, false, options);
      const std::string label = std::to_string(c.stored) + (c.alpha ? " with alpha" : "") +
                                (quality == EncoderQuality::High ? " high" : " fast");
      ASSERT_EQ(le32(file, 8), 1u) << label;  // still 7.1
      EXPECT_EQ(le32(file, 52), c.stored) << label;
      EXPECT_EQ(le32(file, 20), c.flags) << label;
      std::string why;
      const auto texture = parseVtfTexture(file.data(), file.size(), &why);
      ASSERT_TRUE(texture) << label << ": " << why;
      ASSERT_EQ(texture->fileSize, file.size()) << label;
      EXPECT_EQ(texture->mipCount, 5u);
      ASSERT_TRUE(texture->hasLowRes);
      const auto decoded = decodeVtfImage(*texture, file.data(), file.size(), {});
      ASSERT_TRUE(decoded) << label;
      const int tolerance = quality == EncoderQuality::High ? c.tolerance : 3 * c.tolerance;
      for (int p = 0; p < side * side; ++p) {
        const uint8_t* px = &decoded->rgba[p * 4];
        const uint8_t* src = &image.rgb[p * 3];
        if (c.format == TextureFormat::I8 || c.format == TextureFormat::IA88) {
          const int grey = static_cast<int>(std::lround(0.3 * src[0] + 0.59 * src[1] + 0.11 * src[2]));
          ASSERT_NEAR(px[0], grey, 1) << label << " pixel " << p;
        } else {
          for (int ch = 0; ch < 3; ++ch) ASSERT_NEAR(px[ch], src[ch], tolerance) << label << " pixel " << p;
        }
        const bool keepsAlpha = c.alpha && c.format != TextureFormat::DXT1;
        if (keepsAlpha) ASSERT_NEAR(px[3], image.alpha[p], c.tolerance ? 4 : 0) << label << " pixel " << p;
        else ASSERT_EQ(px[3], 255) << label << " pixel " << p;
      }
    }
  }
}

TEST(EncodeVtfOptions, DefaultsAndTheirOwnChoicesGiveTodaysBytes) {
  const Image image = gradient(64, true);
  const std::vector<uint8_t> today = encodeVTF(image.rgb, image.alpha, 64, 64, false);
  EXPECT_EQ(encodeVTF(image.rgb, image.alpha, 64, 64, false, ConvertOptions{}), today);
  ConvertOptions same;
  same.format = TextureFormat::DXT5;  // what Auto picks for this image
  same.threads = 4;
  EXPECT_EQ(encodeVTF(image.rgb, image.alpha, 64, 64, false, same), today);
  ConvertOptions other;
  other.mipFilter = MipFilter::Lanczos;
  const std::vector<uint8_t> filtered = encodeVTF(image.rgb, image.alpha, 64, 64, false, other);
  ASSERT_EQ(filtered.size(), today.size());
  EXPECT_NE(filtered, today);
  // Level 0 is last and the same: only the smaller levels differ.
  const size_t level0 = 64 * 64;  // DXT5: one byte a pixel
  EXPECT_TRUE(std::equal(filtered.end() - level0, filtered.end(), today.end() - level0));
}

TEST(EncodeVtfOptions, NormalMapsTakenAsTheyAreKeepLevelZeroAndUnitVectorsBelow) {
  const int side = 8;
  // Vectors leaning alternately left and right: halving shortens them.
  std::vector<uint8_t> rgb;
  for (int p = 0; p < side * side; ++p) rgb.insert(rgb.end(), {static_cast<uint8_t>(p % 2 ? 218 : 37), 128, 218});
  ConvertOptions options;
  options.normalSource = NormalSource::Normal;
  options.normalFormat = TextureFormat::BGR888;
  const std::vector<uint8_t> file = encodeVTF(rgb, {}, side, side, true, options);
  EXPECT_EQ(le32(file, 20), 0x80u);
  EXPECT_EQ(le32(file, 52), 3u);
  const auto texture = parseVtfTexture(file.data(), file.size());
  ASSERT_TRUE(texture);
  const auto top = decodeVtfImage(*texture, file.data(), file.size(), {});
  ASSERT_TRUE(top);
  for (int p = 0; p < side * side; ++p) ASSERT_EQ(top->rgba[p * 4], rgb[p * 3]);
  VtfImageIndex below;
  below.mip = 1;
  const auto level1 = decodeVtfImage(*texture, file.data(), file.size(), below);
  ASSERT_TRUE(level1);
  for (int p = 0; p < 16; ++p) {
    double length = 0;
    for (int ch = 0; ch < 3; ++ch) {
      const double v = level1->rgba[p * 4 + ch] / 127.5 - 1;
      length += v * v;
    }
    ASSERT_NEAR(std::sqrt(length), 1.0, 0.02) << "pixel " << p;
  }
  // A DXT5 normal map: the vectors in colour, an opaque spare alpha, no alpha flag.
  options.normalFormat = TextureFormat::DXT5;
  const std::vector<uint8_t> dxt5 = encodeVTF(rgb, {}, side, side, true, options);
  EXPECT_EQ(le32(dxt5, 20), 0x80u);
  EXPECT_EQ(le32(dxt5, 52), 15u);
  const auto t5 = parseVtfTexture(dxt5.data(), dxt5.size());
  ASSERT_TRUE(t5);
  const auto d5 = decodeVtfImage(*t5, dxt5.data(), dxt5.size(), {});
  ASSERT_TRUE(d5);
  for (int p = 0; p < side * side; ++p) ASSERT_EQ(d5->rgba[p * 4 + 3], 255);
}

}  // namespace
}  // namespace tesk
