// Resampling, luminance and normal maps: hand-worked sample positions and
// pixel values, wrap-around at the edges, and golden digests that the windows
// build must reproduce byte for byte.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "codec/resample.h"
#include "tests/support/test_support.h"

namespace tesk {
namespace {

using Rgb = std::array<uint8_t, 3>;

Rgb pixelAt(const std::vector<uint8_t>& rgb, int width, int col, int row) {
  const size_t p = 3 * (static_cast<size_t>(row) * width + col);
  return {rgb[p], rgb[p + 1], rgb[p + 2]};
}

std::vector<uint8_t> filled(int width, int height, Rgb colour) {
  std::vector<uint8_t> rgb;
  for (int p = 0; p < width * height; ++p) rgb.insert(rgb.end(), colour.begin(), colour.end());
  return rgb;
}

// Deterministic pixels, the same in every build.
std::vector<uint8_t> noise(int width, int height, uint32_t seed) {
  std::vector<uint8_t> bytes(3 * static_cast<size_t>(width) * height);
  for (uint8_t& byte : bytes) {
    seed = seed * 1664525u + 1013904223u;
    byte = static_cast<uint8_t>(seed >> 24);
  }
  return bytes;
}

// A source where every column and row gives a different colour, so an
// average shows which source pixels went into it.
Rgb patternColour(int col, int row) {
  return {static_cast<uint8_t>(col * 7), static_cast<uint8_t>(row * 5), static_cast<uint8_t>(col * 3 + row)};
}

TEST(ScaleImage, AveragesTheSourcePixelsItsTargetPixelCovers) {
  struct Case {
    const char* name;
    int sw, sh, tw, th;
    int col, row;  // the target pixel checked
    std::vector<int> sampleCols, sampleRows;
  };
  const Case cases[] = {
      // Steps 75 and 50: (300 + sx) / 256 and sy / 256.
      {"300x200 to 256x256, column 1", 300, 200, 256, 256, 1, 0, {1, 1, 1, 2}, {0, 0, 0, 0}},
      {"300x200 to 256x256, last pixel", 300, 200, 256, 256, 255, 255, {298, 299, 299, 299}, {199, 199, 199, 199}},
      {"shrinking spreads samples over the covered part", 16, 1, 2, 1, 1, 0, {8, 10, 12, 14}, {0}},
      {"a side of 10 gives steps of 2 and 5 samples", 10, 10, 1, 1, 0, 0, {0, 2, 4, 6, 8}, {0, 2, 4, 6, 8}},
      {"a side below 4 samples every source pixel", 3, 2, 1, 1, 0, 0, {0, 1, 2}, {0, 1}},
      // j x sw and i x sh pass 2^31 here.
      {"very wide source", 70000, 1, 40000, 1, 39999, 0, {69998, 69998, 69999, 69999}, {0}},
      {"very tall source", 1, 70000, 1, 40000, 0, 39999, {0}, {69998, 69998, 69999, 69999}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> rgb;
    std::vector<uint8_t> plane;
    for (int row = 0; row < c.sh; ++row)
      for (int col = 0; col < c.sw; ++col) {
        const Rgb colour = patternColour(col, row);
        rgb.insert(rgb.end(), colour.begin(), colour.end());
        plane.push_back(colour[0]);
      }
    unsigned sums[3] = {};
    for (int row : c.sampleRows)
      for (int col : c.sampleCols)
        for (int ch = 0; ch < 3; ++ch) sums[ch] += patternColour(col, row)[ch];
    const unsigned count = static_cast<unsigned>(c.sampleCols.size() * c.sampleRows.size());
    const Rgb expected = {static_cast<uint8_t>(sums[0] / count), static_cast<uint8_t>(sums[1] / count),
                          static_cast<uint8_t>(sums[2] / count)};

    const std::vector<uint8_t> scaled = scaleImage(rgb.data(), c.sw, c.sh, c.tw, c.th, 4);
    ASSERT_EQ(scaled.size(), 3u * c.tw * c.th);
    EXPECT_EQ(pixelAt(scaled, c.tw, c.col, c.row), expected);

    const std::vector<uint8_t> scaledPlane = scalePlane(plane.data(), c.sw, c.sh, c.tw, c.th, 4);
    ASSERT_EQ(scaledPlane.size(), 1u * c.tw * c.th);
    EXPECT_EQ(scaledPlane[static_cast<size_t>(c.row) * c.tw + c.col], expected[0]);
  }
}

TEST(ScaleImage, OneColourStaysTheSameWhenEnlargingAndShrinking) {
  struct Case {
    int sw, sh, tw, th;
  };
  const Case cases[] = {{5, 3, 16, 9}, {1, 1, 3, 2}, {37, 23, 4, 4}, {300, 200, 256, 256}};
  const Rgb colour = {12, 200, 77};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " to " << c.tw << "x" << c.th);
    const std::vector<uint8_t> rgb = filled(c.sw, c.sh, colour);
    EXPECT_EQ(scaleImage(rgb.data(), c.sw, c.sh, c.tw, c.th, 4), filled(c.tw, c.th, colour));

    const std::vector<uint8_t> plane(static_cast<size_t>(c.sw) * c.sh, 201);
    EXPECT_EQ(scalePlane(plane.data(), c.sw, c.sh, c.tw, c.th, 4),
              std::vector<uint8_t>(static_cast<size_t>(c.tw) * c.th, 201));
  }
}

TEST(LuminancePlane, WeighsTheChannelsAndRoundsTheDoubleSum) {
  struct Case {
    const char* name;
    Rgb colour;
    uint8_t expected;
  };
  const Case cases[] = {
      {"white: 255.5 cut to 255", {255, 255, 255}, 255},
      {"black", {0, 0, 0}, 0},
      {"green", {0, 255, 0}, 150},
      {"blue", {0, 0, 255}, 28},
      {"red: 76.5 rounds up", {255, 0, 0}, 77},
      {"mid grey", {128, 128, 128}, 128},
      {"0.6 rounds to 1", {2, 0, 0}, 1},
      {"7.5 on paper, summed left to right reaches 8", {1, 4, 44}, 8},
      {"12.5 on paper, but the double sum stays below 13", {0, 21, 1}, 12},
  };
  // Two rows, the second in reverse order, so that every position counts.
  const int width = static_cast<int>(std::size(cases));
  std::vector<uint8_t> rgb(3 * 2 * static_cast<size_t>(width));
  for (int k = 0; k < width; ++k)
    for (int ch = 0; ch < 3; ++ch) {
      rgb[3 * k + ch] = cases[k].colour[ch];
      rgb[3 * (2 * width - 1 - k) + ch] = cases[k].colour[ch];
    }
  const std::vector<uint8_t> lum = luminancePlane(rgb.data(), width, 2);
  ASSERT_EQ(lum.size(), 2u * width);
  for (int k = 0; k < width; ++k) {
    SCOPED_TRACE(cases[k].name);
    EXPECT_EQ(lum[k], cases[k].expected);
    EXPECT_EQ(lum[2 * width - 1 - k], cases[k].expected);
  }
}

TEST(NormalMap, FlatImagesFaceStraightOut) {
  struct Case {
    Rgb colour;
    int width, height;
  };
  const Case cases[] = {{{0, 0, 0}, 6, 5}, {{255, 255, 255}, 6, 5}, {{12, 200, 77}, 6, 5}, {{90, 90, 90}, 1, 1}};
  for (const Case& c : cases) {
    std::vector<uint8_t> rgb = filled(c.width, c.height, c.colour);
    makeNormalMap(rgb.data(), c.width, c.height);
    EXPECT_EQ(rgb, filled(c.width, c.height, {128, 128, 255}));
  }
}

// One white pixel on black. A black pixel sees slope U = -dx, V = -dy towards
// it (dx, dy: the white pixel's offset) and D = 1, so blue is 0 and, with the
// constant 3.141592654 a hair above pi, red = trunc((1 + 2 asin(u) / pi) 127.5):
// u = 1 gives 254, u = 0 gives 127, u = -1 gives 0, u = 1/sqrt(2) gives 191
// (191.25) and -1/sqrt(2) gives 63 (63.75); green likewise from v.
TEST(NormalMap, SingleWhitePixelOnBlack) {
  struct Case {
    const char* name;
    int whiteCol, whiteRow;
    int col, row;
    Rgb expected;
  };
  const Case cases[] = {
      {"the white pixel: differences cancel", 3, 3, 3, 3, {128, 128, 255}},
      {"right of it", 3, 3, 4, 3, {254, 127, 0}},
      {"two right of it", 3, 3, 5, 3, {254, 127, 0}},
      {"left of it", 3, 3, 2, 3, {0, 127, 0}},
      {"two left of it", 3, 3, 1, 3, {0, 127, 0}},
      {"above it", 3, 3, 3, 2, {127, 0, 0}},
      {"below it", 3, 3, 3, 4, {127, 254, 0}},
      {"below right of it", 3, 3, 4, 4, {191, 191, 0}},
      {"above left of it", 3, 3, 2, 2, {63, 63, 0}},
      {"out of its reach: flat black", 3, 3, 6, 3, {128, 128, 255}},
      // White in the bottom right corner: windows wrap around the edges.
      {"column 0 sees the last column", 6, 6, 0, 6, {254, 127, 0}},
      {"column 1 sees it too", 6, 6, 1, 6, {254, 127, 0}},
      {"row 0 sees the last row", 6, 6, 6, 0, {127, 254, 0}},
      {"the opposite corner", 6, 6, 0, 0, {191, 191, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> rgb = filled(7, 7, {0, 0, 0});
    for (int ch = 0; ch < 3; ++ch) rgb[3 * (c.whiteRow * 7 + c.whiteCol) + ch] = 255;
    makeNormalMap(rgb.data(), 7, 7);
    EXPECT_EQ(pixelAt(rgb, 7, c.col, c.row), c.expected);
  }
}

// One dim grey pixel on black, seen from its right neighbour: U is the grey's
// luminance and D the same. 2/255 and 3/255 both round up when stored as
// float, so blue lands just below 253 and 252. At 2/255 g is below 0.01 (a
// flat pixel); at 3/255 it is not, and red = trunc(127.5 + 127.5 D) just
// passes 129.
TEST(NormalMap, DimPixelMeetsTheFlatThresholdAndFloatLuminance) {
  struct Case {
    uint8_t grey;
    Rgb expected;
  };
  const Case cases[] = {{2, {128, 128, 252}}, {3, {129, 127, 251}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "grey " << int{c.grey});
    std::vector<uint8_t> rgb = filled(7, 7, {0, 0, 0});
    for (int ch = 0; ch < 3; ++ch) rgb[3 * (3 * 7 + 3) + ch] = c.grey;
    makeNormalMap(rgb.data(), 7, 7);
    EXPECT_EQ(pixelAt(rgb, 7, 4, 3), c.expected);
  }
}

TEST(NormalMap, TilingImagesGiveTilingMaps) {
  const int width = 6;
  const int height = 5;
  const std::vector<uint8_t> tile = noise(width, height, 7);
  std::vector<uint8_t> tileMap = tile;
  makeNormalMap(tileMap.data(), width, height);

  // Two tiles side by side, and two stacked: each half must be the tile's map.
  std::vector<uint8_t> wide;
  for (int row = 0; row < height; ++row)
    for (int copy = 0; copy < 2; ++copy)
      wide.insert(wide.end(), tile.begin() + 3 * row * width, tile.begin() + 3 * (row + 1) * width);
  makeNormalMap(wide.data(), 2 * width, height);
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < 2 * width; ++col)
      ASSERT_EQ(pixelAt(wide, 2 * width, col, row), pixelAt(tileMap, width, col % width, row))
          << "column " << col << ", row " << row;

  std::vector<uint8_t> tall = tile;
  tall.insert(tall.end(), tile.begin(), tile.end());
  makeNormalMap(tall.data(), width, 2 * height);
  EXPECT_EQ(std::vector<uint8_t>(tall.begin(), tall.begin() + tile.size()), tileMap);
  EXPECT_EQ(std::vector<uint8_t>(tall.begin() + tile.size(), tall.end()), tileMap);
}

// The windows build runs the same test, so the digests also hold the two
// builds to the same bytes. Sparse bright dots on black, with a seed under
// which keeping U in double, leaving g unrounded, keeping the luminance in
// double, V in float or visiting the window column by column each change
// the normal map.
TEST(ScaleAndNormalMap, GoldenDigestsOfSparseDots) {
  std::vector<uint8_t> source = noise(16, 16, 3326);
  for (uint8_t& byte : source) byte = byte < 24 ? 255 : 0;

  std::vector<uint8_t> normal = source;
  makeNormalMap(normal.data(), 16, 16);
  EXPECT_EQ(test::digest(normal), "91eeb60a6e370942");

  EXPECT_EQ(test::digest(scaleImage(source.data(), 16, 16, 8, 4, 4)), "8715b422c5281ec5");
}

}  // namespace
}  // namespace tesk
