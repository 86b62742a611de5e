// The high-quality DXT encoder: flat and two-colour blocks exact, gradients
// and alpha within bounds, round trips through the decoder, a quality floor
// the exact encoder misses, compressDXT's padding and block order, and a
// golden digest that the windows build must reproduce byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "codec/dxt_decode.h"
#include "codec/dxt_encode.h"
#include "codec/dxt_encode_high.h"
#include "tests/support/test_support.h"

namespace tesk {
namespace {

using Block = std::array<uint8_t, 8>;

int expand5(int q) { return (q << 3) | (q >> 2); }
int expand6(int q) { return (q << 2) | (q >> 4); }

// A colour block as graphics hardware decodes it (endpoints widened by bit
// replication, three-colour mode when colour0 <= colour1): what the encoder
// aims at, and what the game shows.
void hardwareColour(const uint8_t* block, uint8_t rgb[48]) {
  const unsigned c0 = block[0] | (block[1] << 8), c1 = block[2] | (block[3] << 8);
  const int a[3] = {expand5(c0 >> 11), expand6((c0 >> 5) & 63), expand5(c0 & 31)};
  const int b[3] = {expand5(c1 >> 11), expand6((c1 >> 5) & 63), expand5(c1 & 31)};
  int pal[4][3];
  for (int ch = 0; ch < 3; ++ch) {
    pal[0][ch] = a[ch];
    pal[1][ch] = b[ch];
    pal[2][ch] = c0 > c1 ? (2 * a[ch] + b[ch]) / 3 : (a[ch] + b[ch]) / 2;
    pal[3][ch] = c0 > c1 ? (a[ch] + 2 * b[ch]) / 3 : 0;
  }
  for (int i = 0; i < 16; ++i)
    for (int ch = 0; ch < 3; ++ch) rgb[i * 3 + ch] = static_cast<uint8_t>(pal[(block[4 + i / 4] >> (2 * (i % 4))) & 3][ch]);
}

// The whole image through the hardware decode; DXT5 when `alpha` is set.
std::vector<uint8_t> hardwareImage(const std::vector<uint8_t>& blocks, int w, int h, bool alpha) {
  std::vector<uint8_t> out(size_t(w) * h * 3);
  const uint8_t* block = blocks.data() + (alpha ? 8 : 0);
  uint8_t rgb[48];
  for (int y = 0; y < h; y += 4)
    for (int x = 0; x < w; x += 4, block += alpha ? 16 : 8) {
      hardwareColour(block, rgb);
      for (int i = 0; i < 16; ++i)
        for (int ch = 0; ch < 3; ++ch) out[((size_t(y) + i / 4) * w + x + i % 4) * 3 + ch] = rgb[i * 3 + ch];
    }
  return out;
}

double psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += (double(a[i]) - b[i]) * (double(a[i]) - b[i]);
  return sum == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 * double(a.size()) / sum);
}

Block colourHigh(const std::array<uint8_t, 48>& rgb, bool threeColour) {
  Block block{};
  compressColorBlockHigh(rgb.data(), block.data(), threeColour);
  return block;
}

// A smooth synthetic 64x64 image: two crossing ramps and a soft bump, with
// an alpha ramp.
void smoothImage(std::vector<uint8_t>& rgb, std::vector<uint8_t>& alpha) {
  rgb.resize(64 * 64 * 3);
  alpha.resize(64 * 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      const int d = (x - 32) * (x - 32) + (y - 24) * (y - 24);
      const size_t i = size_t(y) * 64 + x;
      rgb[i * 3 + 0] = static_cast<uint8_t>(40 + 3 * x);
      rgb[i * 3 + 1] = static_cast<uint8_t>(30 + 2 * y + x);
      rgb[i * 3 + 2] = static_cast<uint8_t>(200 - d / 12 > 20 ? 200 - d / 12 : 20);
      alpha[i] = static_cast<uint8_t>(x * 4 + y % 4);
    }
}

TEST(DxtEncodeHigh, FlatColoursOnTheGridComeOutExact) {
  // Each 5:6:5 colour, given as the hardware widens it, must come back as that
  // colour: the same endpoint bytes, and through the decoder its widening.
  for (unsigned packed : {0x0000u, 0xFFFFu, 0xF800u, 0x07E0u, 0x001Fu, 0x8410u, 0x1234u, 0xA5C3u})
    for (bool three : {false, true}) {
      const int r5 = packed >> 11, g6 = (packed >> 5) & 63, b5 = packed & 31;
      std::array<uint8_t, 48> rgb;
      for (int i = 0; i < 16; ++i) {
        rgb[i * 3] = static_cast<uint8_t>(expand5(r5));
        rgb[i * 3 + 1] = static_cast<uint8_t>(expand6(g6));
        rgb[i * 3 + 2] = static_cast<uint8_t>(expand5(b5));
      }
      const Block block = colourHigh(rgb, three);
      SCOPED_TRACE(testing::Message() << std::hex << packed << " three " << three);
      EXPECT_EQ(block[0] | (block[1] << 8), static_cast<int>(packed));
      uint8_t decoded[48];
      decodeColorPixels(block.data(), decoded);
      for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(decoded[i * 3], r5 * 8);
        EXPECT_EQ(decoded[i * 3 + 1], g6 * 4);
        EXPECT_EQ(decoded[i * 3 + 2], b5 * 8);
      }
    }
}

TEST(DxtEncodeHigh, FlatColoursOffTheGridLandWithinOne) {
  // Optimal single-colour endpoints reach every byte value within one step,
  // in both modes; never through code 3 of a three-colour block (black).
  for (bool three : {false, true})
    for (int v = 0; v < 256; ++v) {
      std::array<uint8_t, 48> rgb;
      for (int i = 0; i < 16; ++i) {
        rgb[i * 3] = static_cast<uint8_t>(v);
        rgb[i * 3 + 1] = static_cast<uint8_t>(255 - v);
        rgb[i * 3 + 2] = static_cast<uint8_t>(v / 2 + 60);
      }
      const Block block = colourHigh(rgb, three);
      // Equal endpoints are fine when every code is 0; otherwise four colours need colour0 > colour1.
      const bool allZero = block[4] == 0 && block[5] == 0 && block[6] == 0 && block[7] == 0;
      if (!three && !allZero) {
        EXPECT_GT(block[0] | (block[1] << 8), block[2] | (block[3] << 8)) << v;
      }
      uint8_t decoded[48];
      hardwareColour(block.data(), decoded);
      for (int i = 0; i < 48; ++i) ASSERT_LE(std::abs(decoded[i] - rgb[i]), 1) << "value " << v << " three " << three;
    }
}

TEST(DxtEncodeHigh, TwoGridColoursComeOutExact) {
  const std::array<std::array<int, 3>, 4> pairs[] = {
      {{{31, 63, 31}, {0, 0, 0}}},
      {{{0, 0, 0}, {31, 63, 31}}},
      {{{20, 10, 5}, {3, 50, 28}}},
      {{{16, 32, 16}, {16, 33, 16}}},
  };
  for (const auto& pair : pairs)
    for (bool three : {false, true}) {
      std::array<uint8_t, 48> rgb;
      for (int i = 0; i < 16; ++i) {
        const auto& q = pair[(i * 7 + i / 3) % 2];  // an irregular pattern of the two
        rgb[i * 3] = static_cast<uint8_t>(expand5(q[0]));
        rgb[i * 3 + 1] = static_cast<uint8_t>(expand6(q[1]));
        rgb[i * 3 + 2] = static_cast<uint8_t>(expand5(q[2]));
      }
      const Block block = colourHigh(rgb, three);
      uint8_t decoded[48], hardware[48];
      decodeColorPixels(block.data(), decoded);
      hardwareColour(block.data(), hardware);
      for (int i = 0; i < 16; ++i) {
        const auto& q = pair[(i * 7 + i / 3) % 2];
        EXPECT_EQ(decoded[i * 3], q[0] * 8) << i;
        EXPECT_EQ(decoded[i * 3 + 1], q[1] * 4) << i;
        EXPECT_EQ(decoded[i * 3 + 2], q[2] * 8) << i;
        for (int ch = 0; ch < 3; ++ch) EXPECT_EQ(hardware[i * 3 + ch], rgb[i * 3 + ch]) << i;
      }
    }
}

TEST(DxtEncodeHigh, BlackWithTwoColoursAndTheirMidpointComesOutExactInDXT1) {
  // Two grid colours, their midpoint and black fit the three-colour palette
  // exactly and the four-colour one never, however far the four-colour fit
  // lands from the three-colour start; with alpha the block must stay in
  // four colours.
  struct Case {
    int q0[3], q1[3];
  } cases[] = {
      {{30, 60, 2}, {4, 8, 28}},
      {{31, 63, 31}, {1, 1, 1}},
      {{12, 50, 20}, {20, 10, 6}},
  };
  for (const Case& c : cases) {
    std::array<uint8_t, 48> rgb;
    for (int i = 0; i < 16; ++i) {
      int colour[3];
      for (int ch = 0; ch < 3; ++ch) {
        const int a = ch == 1 ? expand6(c.q0[ch]) : expand5(c.q0[ch]), b = ch == 1 ? expand6(c.q1[ch]) : expand5(c.q1[ch]);
        const int pick = (i * 5 + i / 4) % 4;  // an irregular pattern of the four
        colour[ch] = pick == 0 ? a : pick == 1 ? b : pick == 2 ? (a + b) / 2 : 0;
      }
      for (int ch = 0; ch < 3; ++ch) rgb[i * 3 + ch] = static_cast<uint8_t>(colour[ch]);
    }
    uint8_t decoded[48];
    hardwareColour(colourHigh(rgb, true).data(), decoded);
    for (int i = 0; i < 48; ++i) EXPECT_EQ(decoded[i], rgb[i]) << "case " << c.q0[0] << " at " << i;
    const Block four = colourHigh(rgb, false);
    EXPECT_GT(four[0] | (four[1] << 8), four[2] | (four[3] << 8)) << "case " << c.q0[0];
  }
}

TEST(DxtEncodeHigh, OneBlackPixelBesideAnOffGridColourComesOutExactInDXT1) {
  // A colour between two 5:6:5 levels is exact only as the midpoint of the
  // three-colour mode, which also holds the black pixel (a flat area with one
  // black pixel, as in game textures with outlines).
  struct Case {
    int colour[3], black;
  } cases[] = {{{127, 0, 0}, 0}, {{0, 0, 127}, 5}, {{127, 127, 127}, 15}, {{127, 62, 0}, 9}};
  for (const Case& c : cases) {
    std::array<uint8_t, 48> rgb;
    for (int i = 0; i < 16; ++i)
      for (int ch = 0; ch < 3; ++ch) rgb[i * 3 + ch] = static_cast<uint8_t>(i == c.black ? 0 : c.colour[ch]);
    uint8_t decoded[48];
    hardwareColour(colourHigh(rgb, true).data(), decoded);
    for (int i = 0; i < 48; ++i) EXPECT_EQ(decoded[i], rgb[i]) << "black at " << c.black << ", byte " << i;
  }
}

TEST(DxtEncodeHigh, GradientsStayWithinBounds) {
  // 16 even steps over a range R: four evenly spaced palette entries leave
  // at most R / 8, plus a few for the rounding of the endpoints.
  struct Case {
    int from[3], step[3];
  } cases[] = {
      {{100, 100, 100}, {2, 2, 2}},
      {{0, 0, 0}, {16, 16, 16}},
      {{10, 200, 30}, {5, -3, 8}},
      {{250, 5, 128}, {-1, 1, 0}},
  };
  for (const Case& c : cases)
    for (bool three : {false, true}) {
      std::array<uint8_t, 48> rgb;
      for (int i = 0; i < 16; ++i)
        for (int ch = 0; ch < 3; ++ch) rgb[i * 3 + ch] = static_cast<uint8_t>(c.from[ch] + i * c.step[ch]);
      const Block block = colourHigh(rgb, three);
      uint8_t decoded[48];
      hardwareColour(block.data(), decoded);
      // The channels share their codes, so the widest one sets the bound.
      const int widest = std::max({std::abs(c.step[0]), std::abs(c.step[1]), std::abs(c.step[2])});
      for (int i = 0; i < 48; ++i) EXPECT_LE(std::abs(decoded[i] - rgb[i]), 15 * widest / 8 + 4) << "case from " << c.from[0] << " at " << i;
    }
}

TEST(DxtEncodeHigh, AlphaBlocksRoundTrip) {
  // Values each mode can hold exactly come back exactly through the decoder;
  // a full ramp stays within half an eight-value step.
  struct Case {
    std::array<uint8_t, 16> values;
    int maxError;
  } cases[] = {
      {{77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77, 77}, 0},
      {{0, 255, 0, 255, 0, 255, 0, 255, 255, 0, 255, 0, 255, 0, 255, 0}, 0},
      {{10, 80, 10, 80, 80, 80, 10, 10, 10, 80, 10, 80, 80, 80, 10, 10}, 0},
      {{0, 255, 100, 120, 0, 255, 100, 120, 0, 255, 100, 120, 0, 255, 100, 120}, 0},
      {{0, 17, 34, 51, 68, 85, 102, 119, 136, 153, 170, 187, 204, 221, 238, 255}, 18},
      {{120, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135}, 1},
  };
  for (const Case& c : cases) {
    Block block{};
    compressAlphaBlockHigh(c.values.data(), block.data());
    uint8_t decoded[16];
    decodeAlphaPixels(block.data(), decoded);
    for (int i = 0; i < 16; ++i) EXPECT_LE(std::abs(decoded[i] - c.values[i]), c.maxError) << "first " << int(c.values[0]) << " at " << i;
  }
}

TEST(DxtEncodeHigh, SmoothImageBeatsTheExactEncoder) {
  std::vector<uint8_t> rgb, alpha;
  smoothImage(rgb, alpha);
  const double high = psnr(hardwareImage(compressDXTHigh(rgb.data(), nullptr, 64, 64), 64, 64, false), rgb);
  const double exact = psnr(hardwareImage(compressDXT(rgb.data(), nullptr, 64, 64), 64, 64, false), rgb);
  const double high5 = psnr(hardwareImage(compressDXTHigh(rgb.data(), alpha.data(), 64, 64), 64, 64, true), rgb);
  // Measured: about 41 dB against 33.6 for the exact encoder.
  constexpr double kFloor = 40.0;
  EXPECT_GE(high, kFloor);
  EXPECT_GE(high5, kFloor);
  EXPECT_LT(exact, kFloor);
  // Alpha through the decoder: a smooth ramp loses at most one step in eight.
  const std::vector<uint8_t> blocks = compressAlphaHigh(alpha.data(), 64, 64);
  std::vector<uint8_t> decoded(alpha.size());
  for (int y = 0, b = 0; y < 64; y += 4)
    for (int x = 0; x < 64; x += 4, ++b) decodeAlphaBlock(blocks.data() + 8 * b, decoded.data(), 64, x, y);
  EXPECT_GE(psnr(decoded, alpha), 45.0);
}

TEST(DxtEncodeHigh, PaddingAndBlockOrderFollowCompressDXT) {
  // Every block equals the block encoder applied to the padded 4x4 area, in
  // block rows from the top; DXT5 puts the alpha block first.
  struct Case {
    int w, h;
  } cases[] = {{1, 1}, {2, 1}, {1, 2}, {2, 2}, {4, 2}, {8, 4}, {4, 12}, {12, 8}};
  for (const Case& c : cases) {
    std::vector<uint8_t> rgb(size_t(c.w) * c.h * 3), alpha(size_t(c.w) * c.h);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 37 + i / 5);
    for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = static_cast<uint8_t>(i * 53);
    const auto dxt1 = compressDXTHigh(rgb.data(), nullptr, c.w, c.h);
    const auto dxt5 = compressDXTHigh(rgb.data(), alpha.data(), c.w, c.h);
    const auto alone = compressAlphaHigh(alpha.data(), c.w, c.h);
    const int bw = (c.w < 4 ? 4 : c.w) / 4, bh = (c.h < 4 ? 4 : c.h) / 4;
    ASSERT_EQ(dxt1.size(), size_t(bw) * bh * 8);
    ASSERT_EQ(dxt5.size(), size_t(bw) * bh * 16);
    ASSERT_EQ(alone.size(), size_t(bw) * bh * 8);
    auto pad = [](int i, int side) { return side == 1 ? 0 : side == 2 ? (i & 1) : i; };
    for (int by = 0; by < bh; ++by)
      for (int bx = 0; bx < bw; ++bx) {
        std::array<uint8_t, 48> area;
        uint8_t values[16];
        for (int i = 0; i < 16; ++i) {
          const size_t at = size_t(pad(by * 4 + i / 4, c.h)) * c.w + pad(bx * 4 + i % 4, c.w);
          for (int ch = 0; ch < 3; ++ch) area[i * 3 + ch] = rgb[at * 3 + ch];
          values[i] = alpha[at];
        }
        Block colour1{}, colour5{}, alphaBlock{};
        compressColorBlockHigh(area.data(), colour1.data(), true);
        compressColorBlockHigh(area.data(), colour5.data(), false);
        compressAlphaBlockHigh(values, alphaBlock.data());
        const size_t b = size_t(by) * bw + bx;
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " block " << b);
        EXPECT_TRUE(std::equal(colour1.begin(), colour1.end(), dxt1.begin() + b * 8));
        EXPECT_TRUE(std::equal(alphaBlock.begin(), alphaBlock.end(), dxt5.begin() + b * 16));
        EXPECT_TRUE(std::equal(colour5.begin(), colour5.end(), dxt5.begin() + b * 16 + 8));
        EXPECT_TRUE(std::equal(alphaBlock.begin(), alphaBlock.end(), alone.begin() + b * 8));
      }
  }
  for (auto [w, h] : {std::pair{3, 4}, {4, 6}, {0, 4}, {4, -4}}) {
    std::vector<uint8_t> plane(64 * 3);
    EXPECT_TRUE(compressDXTHigh(plane.data(), nullptr, w, h).empty()) << w << "x" << h;
    EXPECT_TRUE(compressAlphaHigh(plane.data(), w, h).empty()) << w << "x" << h;
  }
}

TEST(DxtEncodeHigh, DXT5ColourBlocksNeverUseThreeColours) {
  // With alpha, the hardware reads every colour block as four colours: a
  // block with black among bright colours must still keep colour0 > colour1.
  std::vector<uint8_t> rgb, alpha;
  smoothImage(rgb, alpha);
  for (size_t i = 0; i < rgb.size(); i += 7) rgb[i] = 0;
  const auto blocks = compressDXTHigh(rgb.data(), alpha.data(), 64, 64);
  for (size_t b = 0; b < blocks.size(); b += 16) {
    const unsigned c0 = blocks[b + 8] | (blocks[b + 9] << 8), c1 = blocks[b + 10] | (blocks[b + 11] << 8);
    EXPECT_TRUE(c0 > c1 || (c0 == c1 && blocks[b + 12] == 0 && blocks[b + 13] == 0 && blocks[b + 14] == 0 && blocks[b + 15] == 0))
        << "block " << b / 16;
  }
}

TEST(DxtEncodeHigh, GoldenDigest) {
  // The same bytes from every build.
  std::vector<uint8_t> rgb, alpha;
  smoothImage(rgb, alpha);
  for (size_t i = 0; i < rgb.size(); i += 11) rgb[i] = static_cast<uint8_t>(rgb[i] * 13 + 7);
  EXPECT_EQ(test::digest(compressDXTHigh(rgb.data(), nullptr, 64, 64)), "3b7fc8eda25656f5");
  EXPECT_EQ(test::digest(compressDXTHigh(rgb.data(), alpha.data(), 64, 64)), "ac67efbf17cb199e");
  // And from any number of threads, with bands that start inside runs of
  // repeated blocks (the picture tiled to 128 x 128, shifted by a block).
  std::vector<uint8_t> tiledRgb(128 * 128 * 3), tiledAlpha(128 * 128);
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) {
      const size_t from = size_t((y + 4) % 64) * 64 + size_t(x % 64), to = size_t(y) * 128 + size_t(x);
      std::copy_n(&rgb[from * 3], 3, &tiledRgb[to * 3]);
      tiledAlpha[to] = alpha[from];
    }
  for (const uint8_t* a : {static_cast<const uint8_t*>(nullptr), static_cast<const uint8_t*>(tiledAlpha.data())}) {
    const auto one = compressDXTHigh(tiledRgb.data(), a, 128, 128, 1);
    for (int threads : {2, 3, 4}) EXPECT_TRUE(compressDXTHigh(tiledRgb.data(), a, 128, 128, threads) == one) << threads;
  }
}

}  // namespace
}  // namespace tesk
