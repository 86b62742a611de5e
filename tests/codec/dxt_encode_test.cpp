// DXT encoding on hand-worked blocks: the luminance bands and their float
// edges, endpoint rounding and clamping, the exchange sort's tie order, the
// endpoint swap and the N rules; alpha levels; padding, block order and the
// DXT5 slot order; round trips through the decoder; golden digests that the
// windows build must reproduce byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "codec/convert.h"
#include "codec/dxt_color_stages.h"
#include "codec/dxt_decode.h"
#include "codec/dxt_encode.h"
#include "tests/support/test_support.h"

namespace tesk {
namespace {

using Rgb = std::array<uint8_t, 3>;
using Block = std::array<uint8_t, 8>;

constexpr Rgb kWhite = {255, 255, 255};
constexpr Rgb kBlack = {0, 0, 0};

Rgb grey(uint8_t v) { return {v, v, v}; }

// 16 pixels in block order from a list of (count, colour) runs.
std::array<uint8_t, 48> pixels(std::initializer_list<std::pair<int, Rgb>> runs) {
  std::array<uint8_t, 48> out{};
  int i = 0;
  for (const auto& [count, colour] : runs)
    for (int n = 0; n < count; ++n, ++i) std::copy(colour.begin(), colour.end(), out.begin() + 3 * i);
  EXPECT_EQ(i, 16) << "a block has 16 pixels";
  return out;
}

Block colourBlock(const std::array<uint8_t, 48>& rgb) {
  Block block{};
  compressColorBlock(rgb.data(), block.data());
  return block;
}

Block alphaBlockOf(const std::array<uint8_t, 16>& values) {
  Block block{};
  compressAlphaBlock(values.data(), block.data());
  return block;
}

// An alpha block as the layout defines it, from its two bytes and 16 codes.
Block alphaBlock(uint8_t alpha0, uint8_t alpha1, const std::array<int, 16>& codes) {
  Block block = {alpha0, alpha1};
  uint64_t bits = 0;
  for (int i = 0; i < 16; ++i) bits |= static_cast<uint64_t>(codes[i]) << (3 * i);
  for (int i = 0; i < 6; ++i) block[2 + i] = static_cast<uint8_t>(bits >> (8 * i));
  return block;
}

std::vector<uint8_t> bytes(std::initializer_list<Block> blocks) {
  std::vector<uint8_t> out;
  for (const Block& b : blocks) out.insert(out.end(), b.begin(), b.end());
  return out;
}

// Every expected block below is worked out by hand from the encoding rules:
// luminance, normalisation, the sort, the two endpoints (weighted mean plus
// three times the end record, quartered, plus 4/2/4, clamped and masked),
// the bands, the swap and the N rule.
TEST(CompressColorBlock, HandWorkedBlocks) {
  struct Case {
    const char* name;
    std::array<uint8_t, 48> rgb;
    Block expected;
  };
  const Case cases[] = {
      // 100+4, 150+2, 200+4 masked: 104, 152, 200 = 0x6CD9 twice; N = 0.
      {"flat colour rounds to the nearest 5:6:5 step, all codes 1",
       pixels({{16, {100, 150, 200}}}),
       {0xD9, 0x6C, 0xD9, 0x6C, 0x55, 0x55, 0x55, 0x55}},
      // 255 + 4 clamps to 255 and masks to 248 (252 for green), not 0.
      {"flat white clamps at 255", pixels({{16, kWhite}}), {0xFF, 0xFF, 0xFF, 0xFF, 0x55, 0x55, 0x55, 0x55}},
      {"eight white over eight black", pixels({{8, kWhite}, {8, kBlack}}),
       {0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x55, 0x55}},
      // Normalised: 204 -> float(0.8) just above 0.8 -> code 0; 51 ->
      // float(0.2) just above 0.2 -> code 3; (255, 76, 56) has L = 127.5,
      // exactly 0.5 -> code 3. First endpoint (245.4, 228.48, 228.82) ->
      // 240, 228, 224 = 0xF73C; second (8.18, 4.39, 6.19) -> 8, 4, 0 = 0x0820.
      {"band edges in a black-to-white block",
       pixels({{1, kWhite}, {1, kBlack}, {1, grey(204)}, {1, grey(51)}, {1, {255, 76, 56}}, {11, kBlack}}),
       {0x3C, 0xF7, 0x20, 0x08, 0xC4, 0x57, 0x55, 0x55}},
      // Green 106 / 102 / 100: endpoints 107.69 -> 104 and 102.14 -> 100,
      // one step apart, so the four pixels at 1/3 lose code 3 for code 2.
      {"endpoints one step apart keep no code 3",
       pixels({{4, {0, 106, 0}}, {4, {0, 102, 0}}, {8, {0, 100, 0}}}),
       {0x40, 0x03, 0x20, 0x03, 0x00, 0xAA, 0x55, 0x55}},
      // 110 / 103 / 100: endpoints 111.5 -> 108 and 102.2 -> 100, two steps.
      {"endpoints two steps apart keep no code 3",
       pixels({{4, {0, 110, 0}}, {4, {0, 103, 0}}, {8, {0, 100, 0}}}),
       {0x60, 0x03, 0x20, 0x03, 0x00, 0xAA, 0x55, 0x55}},
      // 112 / 104 / 100: endpoints 113.4 -> 112 and 102.3 -> 100, three steps.
      {"endpoints three steps apart keep code 3",
       pixels({{4, {0, 112, 0}}, {4, {0, 104, 0}}, {8, {0, 100, 0}}}),
       {0x80, 0x03, 0x20, 0x03, 0x00, 0xFF, 0x55, 0x55}},
      // The bright end is pure green (0x07E0), the dark end pure red
      // (0xF800): the endpoints change places and so do codes 0 and 1.
      {"bright green over dark red swaps the endpoints", pixels({{8, {0, 255, 0}}, {8, {255, 0, 0}}}),
       {0x00, 0xF8, 0xE0, 0x07, 0x55, 0x55, 0x00, 0x00}},
      // With two mid pixels (normalised 0.649 and 0.346, codes 2 and 3):
      // first endpoint 0, 252, 0; second (250.99, 7.85, 4) -> 248, 4, 0 =
      // 0xF820; after the swap the mid pixels carry 3 and 2.
      {"the swap exchanges codes 2 and 3 too",
       pixels({{6, {0, 255, 0}}, {1, {0, 211, 0}}, {1, {0, 173, 0}}, {8, {255, 0, 0}}}),
       {0x20, 0xF8, 0xE0, 0x07, 0x55, 0xB5, 0x00, 0x00}},
  };
  for (const Case& c : cases) EXPECT_EQ(colourBlock(c.rgb), c.expected) << c.name;
}

// Ties at both ends. P = (0,255,0) and Q = (255,108,93) share the top
// luminance, X = (255,0,0) and Y = (0,125,25) the bottom one; twelve greys of
// 113 lie between. In block order X, P, Y, Q, grey x 12 the exchange sort
// ends with P, Q, the greys, Y, X: record 0 is P (the first of the top tie)
// and record 15 is X, although X comes before Y in the block.
// First endpoint from P: (37.38, 221.32, 31.53) -> 32, 220, 24 = 0x26E3.
// Second endpoint from X: (219.51, 30.67, 29.14) -> 216, 28, 24 = 0xD8E3.
// The second is larger, so they swap: X and Y get code 0, P and Q code 1,
// the greys (normalised 0.494) code 2.
// Taking Q as record 0 would make the first endpoint 216, 116, 96; keeping X
// before Y would make the second 32, 120, 40.
TEST(CompressColorBlock, ExchangeSortTieOrderPicksTheEndRecords) {
  const Rgb p = {0, 255, 0}, q = {255, 108, 93}, x = {255, 0, 0}, y = {0, 125, 25};
  const Block expected = {0xE3, 0xD8, 0xE3, 0x26, 0x44, 0xAA, 0xAA, 0xAA};
  EXPECT_EQ(colourBlock(pixels({{1, x}, {1, p}, {1, y}, {1, q}, {12, grey(113)}})), expected);
}

TEST(CompressAlphaBlock, HandWorkedBlocks) {
  struct Case {
    const char* name;
    std::array<uint8_t, 16> values;
    Block expected;
  };
  std::array<uint8_t, 16> all77;
  all77.fill(77);
  const Case cases[] = {
      {"one value: both ends equal, all codes 1", all77, {77, 77, 0x49, 0x92, 0x24, 0x49, 0x92, 0x24}},
      // 128 sits at level trunc(128 / 255 x 7 + 0.5) = 4, code 4.
      {"0, 128 and 255", {255, 0, 128, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       alphaBlock(255, 0, {0, 1, 4, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1})},
      // Range 0..140: level = trunc(v / 20 + 0.5), just either side of
      // every half; level 7 -> code 0, level 0 -> code 1, else 8 - level.
      {"levels round to the nearest seventh",
       {140, 0, 9, 11, 29, 31, 49, 51, 69, 71, 89, 91, 109, 111, 129, 131},
       alphaBlock(140, 0, {0, 1, 1, 7, 7, 6, 6, 5, 5, 4, 4, 3, 3, 2, 2, 0})},
      {"a range of one", {6, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 6},
       alphaBlock(6, 5, {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0})},
  };
  for (const Case& c : cases) EXPECT_EQ(alphaBlockOf(c.values), c.expected) << c.name;
}

TEST(CompressAlphaBlock, DecodesWithinHalfALevel) {
  const std::array<std::array<uint8_t, 16>, 3> inputs = {{
      {0, 17, 34, 51, 68, 85, 102, 119, 136, 153, 170, 187, 204, 221, 238, 255},
      {200, 201, 203, 210, 220, 230, 231, 232, 240, 241, 242, 243, 250, 251, 252, 253},
      {90, 13, 250, 77, 140, 141, 142, 13, 200, 201, 17, 19, 60, 61, 62, 63},
  }};
  for (const auto& values : inputs) {
    uint8_t decoded[16];
    decodeAlphaPixels(alphaBlockOf(values).data(), decoded);
    const int range = *std::max_element(values.begin(), values.end()) - *std::min_element(values.begin(), values.end());
    for (int i = 0; i < 16; ++i) EXPECT_LE(std::abs(decoded[i] - values[i]), range / 14 + 1) << "pixel " << i;
  }
}

// A w x h plane whose pixels all differ in luminance, so a pixel put in the
// wrong place changes the block.
std::vector<uint8_t> distinctPixels(int w, int h) {
  std::vector<uint8_t> rgb;
  for (int i = 0; i < w * h; ++i) {
    const uint8_t v = static_cast<uint8_t>(20 + 60 * (i % 4) + 7 * (i / 4));
    rgb.insert(rgb.end(), {v, static_cast<uint8_t>(255 - v), static_cast<uint8_t>(v / 2)});
  }
  return rgb;
}

TEST(CompressDXT, PadsPlanesNarrowerOrShorterThanFour) {
  // Which source pixel each of the 16 padded positions shows.
  struct Case {
    const char* name;
    int w, h;
    std::array<int, 16> source;
  };
  const Case cases[] = {
      {"1x1 fills the block", 1, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"2x1: columns 0,1 into 2,3; row 0 into 1-3", 2, 1, {0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1}},
      {"1x2: the pixel across the row; rows 0,1 into 2,3", 1, 2, {0, 0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 0, 1, 1, 1, 1}},
      {"2x2", 2, 2, {0, 1, 0, 1, 2, 3, 2, 3, 0, 1, 0, 1, 2, 3, 2, 3}},
      {"4x1", 4, 1, {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3}},
      {"1x4", 1, 4, {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3}},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> rgb = distinctPixels(c.w, c.h);
    std::vector<uint8_t> alpha(static_cast<size_t>(c.w) * c.h);
    for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = static_cast<uint8_t>(10 + 80 * i);
    std::array<uint8_t, 48> padded;
    std::array<uint8_t, 16> paddedAlpha;
    for (int i = 0; i < 16; ++i) {
      std::copy_n(rgb.begin() + 3 * c.source[i], 3, padded.begin() + 3 * i);
      paddedAlpha[i] = alpha[c.source[i]];
    }
    const Block colour = colourBlock(padded), alphaPart = alphaBlockOf(paddedAlpha);
    EXPECT_EQ(compressDXT(rgb.data(), nullptr, c.w, c.h), bytes({colour})) << c.name;
    EXPECT_EQ(compressDXT(rgb.data(), alpha.data(), c.w, c.h), bytes({alphaPart, colour})) << c.name;
    EXPECT_EQ(compressAlpha(alpha.data(), c.w, c.h), bytes({alphaPart})) << c.name;
  }
}

TEST(CompressDXT, Padded2048x1LevelGives512Blocks) {
  const std::vector<uint8_t> rgb = distinctPixels(2048, 1);
  const std::vector<uint8_t> out = compressDXT(rgb.data(), nullptr, 2048, 1);
  ASSERT_EQ(out.size(), 512u * 8);
  for (int b = 0; b < 512; ++b) {
    std::array<uint8_t, 48> padded;
    for (int i = 0; i < 16; ++i) std::copy_n(rgb.begin() + 3 * (4 * b + i % 4), 3, padded.begin() + 3 * i);
    const Block expected = colourBlock(padded);
    ASSERT_TRUE(std::equal(expected.begin(), expected.end(), out.begin() + 8 * b)) << "block " << b;
  }
  // The tall form pads the other way.
  EXPECT_EQ(compressDXT(rgb.data(), nullptr, 1, 2048).size(), 512u * 8);
  std::vector<uint8_t> alpha(2048, 9);
  EXPECT_EQ(compressAlpha(alpha.data(), 2048, 1).size(), 512u * 8);
}

// An 8x8 image of four flat blocks, each with its own colour and alpha:
// blocks go row by row, and a DXT5 slot holds the alpha block first.
TEST(CompressDXT, BlockOrderAndDxt5SlotOrder) {
  const Rgb colours[4] = {{100, 150, 200}, {255, 0, 0}, kBlack, kWhite};
  const uint8_t alphas[4] = {77, 0, 255, 128};
  std::vector<uint8_t> rgb(8 * 8 * 3), alpha(8 * 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const int b = (y / 4) * 2 + x / 4;
      std::copy(colours[b].begin(), colours[b].end(), rgb.begin() + 3 * (8 * y + x));
      alpha[8 * y + x] = alphas[b];
    }
  // Flat blocks: colour (v + 4, 2, 4) masked, twice, all codes 1.
  const Block c0 = {0xD9, 0x6C, 0xD9, 0x6C, 0x55, 0x55, 0x55, 0x55};
  const Block c1 = {0x00, 0xF8, 0x00, 0xF8, 0x55, 0x55, 0x55, 0x55};
  const Block c2 = {0x00, 0x00, 0x00, 0x00, 0x55, 0x55, 0x55, 0x55};
  const Block c3 = {0xFF, 0xFF, 0xFF, 0xFF, 0x55, 0x55, 0x55, 0x55};
  auto flatAlpha = [](uint8_t v) { return Block{v, v, 0x49, 0x92, 0x24, 0x49, 0x92, 0x24}; };
  EXPECT_EQ(compressDXT(rgb.data(), nullptr, 8, 8), bytes({c0, c1, c2, c3}));
  EXPECT_EQ(compressDXT(rgb.data(), alpha.data(), 8, 8),
            bytes({flatAlpha(77), c0, flatAlpha(0), c1, flatAlpha(255), c2, flatAlpha(128), c3}));
  EXPECT_EQ(compressAlpha(alpha.data(), 8, 8), bytes({flatAlpha(77), flatAlpha(0), flatAlpha(255), flatAlpha(128)}));
}

TEST(CompressDXT, RefusedSidesGiveAnEmptyResult) {
  const std::vector<uint8_t> rgb(12 * 12 * 3, 90), alpha(12 * 12, 90);
  const int sizes[][2] = {{3, 4}, {4, 3}, {6, 4}, {4, 6}, {0, 4}, {4, -4}};
  for (const auto& s : sizes) {
    EXPECT_TRUE(compressDXT(rgb.data(), nullptr, s[0], s[1]).empty()) << s[0] << "x" << s[1];
    EXPECT_TRUE(compressDXT(rgb.data(), alpha.data(), s[0], s[1]).empty()) << s[0] << "x" << s[1];
    EXPECT_TRUE(compressAlpha(alpha.data(), s[0], s[1]).empty()) << s[0] << "x" << s[1];
  }
}

// Smooth blocks come back within one 5:6:5 step: 8 for red and blue, 4 for
// green. Smooth means a few steps of range, along one direction of colour:
// the encoder orders pixels by luminance alone, so channels that vary
// independently inside a block are not held to this.
TEST(CompressDXT, SmoothImageRoundTripsWithinOneStep) {
  const int w = 32, h = 16;
  std::vector<uint8_t> rgb;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int t = 2 * x + y;
      rgb.insert(rgb.end(), {static_cast<uint8_t>(40 + t), static_cast<uint8_t>(30 + t),
                             static_cast<uint8_t>(200 - t / 2)});
    }
  const std::vector<uint8_t> blocks = compressDXT(rgb.data(), nullptr, w, h);
  ASSERT_EQ(blocks.size(), static_cast<size_t>(w / 4 * h / 4 * 8));
  const int tolerance[3] = {8, 4, 8};
  for (int by = 0; by < h / 4; ++by)
    for (int bx = 0; bx < w / 4; ++bx) {
      uint8_t decoded[48];
      decodeColorPixels(blocks.data() + 8 * (by * (w / 4) + bx), decoded);
      for (int i = 0; i < 16; ++i)
        for (int ch = 0; ch < 3; ++ch) {
          const int source = rgb[3 * ((4 * by + i / 4) * w + 4 * bx + i % 4) + ch];
          EXPECT_LE(std::abs(decoded[3 * i + ch] - source), tolerance[ch])
              << "block " << bx << "," << by << " pixel " << i << " channel " << ch;
        }
    }
}

// The same bytes in every build: the native and the windows test programs
// must both give these digests.
TEST(CompressDXT, GoldenDigests) {
  const int side = 64;
  std::vector<uint8_t> rgb, alpha;
  uint32_t seed = 2024;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int noise = static_cast<int>(seed >> 28);  // 0..15
      rgb.insert(rgb.end(), {static_cast<uint8_t>(4 * x + noise), static_cast<uint8_t>(255 - 3 * y - noise),
                             static_cast<uint8_t>((x * y) & 255)});
      alpha.push_back(static_cast<uint8_t>(((x ^ y) * 4 + noise) & 255));
    }
  EXPECT_EQ(test::digest(compressDXT(rgb.data(), nullptr, side, side)), "3af521f806226570");
  EXPECT_EQ(test::digest(compressDXT(rgb.data(), alpha.data(), side, side)), "ee4c3d618766f7fb");
  // The scalar stages, which a build without SSE2 runs, give the same bytes.
  EXPECT_EQ(test::digest(dxt::compressDXTScalar(rgb.data(), nullptr, side, side)), "3af521f806226570");
  EXPECT_EQ(test::digest(dxt::compressDXTScalar(rgb.data(), alpha.data(), side, side)), "ee4c3d618766f7fb");
  EXPECT_EQ(test::digest(encodeVTF(rgb, {}, side, side, false)), "f2ef835e224c944b");
  EXPECT_EQ(test::digest(encodeVTF(rgb, alpha, side, side, false)), "6433b5f431a9992e");
}

// Runs of repeated blocks are copied; each block still gets the bytes it
// would get alone. The picture is flat but for breaks a run must stop at:
// one pixel of one row, the alpha of one block, a run that reaches the row's end.
TEST(CompressDXT, RepeatedBlocksGiveTheBytesOfEachBlockAlone) {
  const int w = 64, h = 8;
  std::vector<uint8_t> rgb(size_t(w) * h * 3, 120), alpha(size_t(w) * h, 200);
  rgb[(size_t(2) * w + 21) * 3 + 1] = 7;  // block 5 of the first block row, its third row
  for (int y = 0; y < 4; ++y)
    for (int x = 36; x < 40; ++x) alpha[size_t(y) * w + x] = 90;  // block 9: alpha alone differs
  for (int x = 48; x < w; ++x) rgb[(size_t(5) * w + x) * 3] = 30;  // second block row: a new run to the end
  for (const uint8_t* a : {static_cast<const uint8_t*>(nullptr), static_cast<const uint8_t*>(alpha.data())}) {
    std::vector<uint8_t> expected;
    for (int by = 0; by < h; by += 4)
      for (int bx = 0; bx < w; bx += 4) {
        uint8_t block[48], values[16], out[8];
        for (int r = 0; r < 4; ++r)
          for (int c = 0; c < 4; ++c) {
            std::copy_n(&rgb[(size_t(by + r) * w + bx + c) * 3], 3, block + (r * 4 + c) * 3);
            values[r * 4 + c] = alpha[size_t(by + r) * w + bx + c];
          }
        if (a) {
          compressAlphaBlock(values, out);
          expected.insert(expected.end(), out, out + 8);
        }
        compressColorBlock(block, out);
        expected.insert(expected.end(), out, out + 8);
      }
    EXPECT_EQ(compressDXT(rgb.data(), a, w, h), expected) << (a ? "DXT5" : "DXT1");
    EXPECT_EQ(dxt::compressDXTScalar(rgb.data(), a, w, h), expected) << (a ? "DXT5" : "DXT1");
  }
}

// Bands of block rows on several threads give the bytes of one pass, with
// and without alpha, for band counts that do and don't divide the rows.
TEST(CompressDXT, BandsOnSeveralThreadsGiveTheBytesOfOnePass) {
  const int w = 512, h = 260;
  std::vector<uint8_t> rgb(size_t(w) * h * 3), alpha(size_t(w) * h);
  uint32_t seed = 99;
  for (uint8_t& v : rgb) {
    seed = seed * 1664525u + 1013904223u;
    v = static_cast<uint8_t>(seed >> 29 << 5);  // few levels: ties, repeats, flat blocks
  }
  for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = static_cast<uint8_t>(i * 7);
  for (const uint8_t* a : {static_cast<const uint8_t*>(nullptr), static_cast<const uint8_t*>(alpha.data())}) {
    const std::vector<uint8_t> one = compressDXT(rgb.data(), a, w, h);
    ASSERT_FALSE(one.empty());
    for (int threads : {2, 3, 8}) EXPECT_EQ(compressDXT(rgb.data(), a, w, h, threads), one) << threads << " threads";
  }
}

// The scalar twin of every stage against the lanes, and both against the
// stages alone, on blocks that reach each path: flat blocks, ties (the
// exchange sort), distinct values, values at the band limits, random noise
// and smooth blocks.
TEST(CompressColorBlock, ScalarStagesGiveTheLanesBytes) {
  std::vector<std::array<uint8_t, 48>> blocks;
  blocks.push_back(pixels({{16, {100, 150, 200}}}));
  blocks.push_back(pixels({{8, kBlack}, {8, kWhite}}));
  blocks.push_back(pixels({{1, kBlack}, {1, kWhite}, {7, grey(204)}, {7, grey(51)}}));
  std::array<uint8_t, 48> ramp{};
  for (int i = 0; i < 48; ++i) ramp[i] = static_cast<uint8_t>(i * 5);
  blocks.push_back(ramp);
  uint32_t seed = 7;
  for (int n = 0; n < 2000; ++n) {
    std::array<uint8_t, 48> noise{};
    const int levels = 1 + n % 6;  // few levels give many ties
    for (uint8_t& v : noise) {
      seed = seed * 1664525u + 1013904223u;
      v = static_cast<uint8_t>((seed >> 24) % levels * (255 / levels));
    }
    blocks.push_back(noise);
  }
  // Smooth blocks: neighbouring values one step apart, where luminances
  // nearly meet and the normalised ones come closest to 0.
  for (int n = 0; n < 2000; ++n) {
    std::array<uint8_t, 48> smooth{};
    seed = seed * 1664525u + 1013904223u;
    const int base = static_cast<int>(seed >> 25);
    for (int i = 0; i < 16; ++i)
      for (int ch = 0; ch < 3; ++ch) {
        seed = seed * 1664525u + 1013904223u;
        smooth[i * 3 + ch] = static_cast<uint8_t>(base + (seed >> 30) + (n % 3 == 0 ? ch * 90 : 0));
      }
    blocks.push_back(smooth);
  }
  // The quick paths (one colour, exact sums in any order) against the
  // stages alone, which sort every block.
  for (size_t i = 0; i < blocks.size(); ++i) {
    Block lanes{}, scalar{}, staged{};
    dxt::encodeColorBlock<true>(blocks[i].data(), lanes.data());
    dxt::encodeColorBlock<false>(blocks[i].data(), scalar.data());
    dxt::encodeColorBlockStaged<false>(blocks[i].data(), staged.data());
    ASSERT_EQ(lanes, scalar) << "block " << i;
    ASSERT_EQ(lanes, staged) << "block " << i;
  }
}

}  // namespace
}  // namespace tesk
