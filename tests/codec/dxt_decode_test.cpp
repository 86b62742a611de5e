// DXT block decoding on hand-made blocks: the palette and alpha rules (with
// their truncating divisions), and where every form puts the 16 pixels.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "codec/dxt_decode.h"

namespace tesk {
namespace {

using Rgb = std::array<uint8_t, 3>;
using Codes = std::array<int, 16>;  // block order: 4 * row + column

// Gives every pixel the same code, so all 16 pixels should decode to one palette or alpha entry
// and each case needs only one expected value.
Codes allCodes(int code) {
  Codes codes;
  codes.fill(code);
  return codes;
}

// Packs a colour block: colour0 and colour1 low byte first in bytes 0-3, then one byte per row
// with column c in bits 2c and 2c+1. Codes must be 0..3 or they spill into the next column. For
// the row {0, 1, 2, 3}: 0 | 1<<2 | 2<<4 | 3<<6 = 0xE4.
std::array<uint8_t, 8> colourBlock(uint16_t colour0, uint16_t colour1, const Codes& codes) {
  std::array<uint8_t, 8> block = {static_cast<uint8_t>(colour0), static_cast<uint8_t>(colour0 >> 8),
                                  static_cast<uint8_t>(colour1), static_cast<uint8_t>(colour1 >> 8)};
  // The row bytes start at zero from the brace initialiser, so or-ing in the codes is enough.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) block[4 + r] |= static_cast<uint8_t>(codes[4 * r + c] << (2 * c));
  return block;
}

// Packs an alpha block: the two endpoints, then the 16 three-bit codes as one 48-bit number with
// pixel i at bits 3i, written low byte first into bytes 2..7. Codes must be 0..7.
std::array<uint8_t, 8> alphaBlock(uint8_t alpha0, uint8_t alpha1, const Codes& codes) {
  std::array<uint8_t, 8> block = {alpha0, alpha1};
  uint64_t bits = 0;
  for (int i = 0; i < 16; ++i) bits |= static_cast<uint64_t>(codes[i]) << (3 * i);
  for (int i = 0; i < 6; ++i) block[2 + i] = static_cast<uint8_t>(bits >> (8 * i));
  return block;
}

// The expected values widen endpoints by plain shifting (5-bit 31 gives 248, 6-bit 63 gives 252)
// and use four colours whatever the endpoint order. They match colour1 minus two thirds (code 2)
// or one third (code 3) of colour1 - colour0, truncated toward zero. Black over white, code 2, is
// 248 - 496/3 = 248 - 165 = 83. White over black gives 0 + 165 = 165.
TEST(DxtDecode, ColourPaletteWidensByShiftingAndTruncatesThirdsTowardZero) {
  struct Case {
    const char* name;
    uint16_t colour0, colour1;
    int code;
    Rgb expected;
  };
  // 0x8A52 splits into 17, 18, 18, which widen to 136, 72, 144. With equal endpoints, codes 2 and
  // 3 give back that endpoint.
  const Case cases[] = {
      {"white stays 248,252,248", 0xFFFF, 0x0000, 0, {248, 252, 248}},
      {"white over black, code 2", 0xFFFF, 0x0000, 2, {165, 168, 165}},
      {"white over black, code 3", 0xFFFF, 0x0000, 3, {82, 84, 82}},
      {"black over white, code 2", 0x0000, 0xFFFF, 2, {83, 84, 83}},
      {"black over white, code 3 is a colour, not transparent", 0x0000, 0xFFFF, 3, {166, 168, 166}},
      {"green 200 over 100, code 2", 50 << 5, 25 << 5, 2, {0, 166, 0}},
      {"green 200 over 100, code 3", 50 << 5, 25 << 5, 3, {0, 133, 0}},
      {"green 100 over 200, code 2", 25 << 5, 50 << 5, 2, {0, 134, 0}},
      {"green 100 over 200, code 3", 25 << 5, 50 << 5, 3, {0, 167, 0}},
      {"equal endpoints, code 2", 0x8A52, 0x8A52, 2, {136, 72, 144}},
      {"equal endpoints, code 3", 0x8A52, 0x8A52, 3, {136, 72, 144}},
      {"red over blue keeps the channels apart", 0xF800, 0x001F, 2, {165, 0, 83}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto block = colourBlock(c.colour0, c.colour1, allCodes(c.code));

    std::vector<uint8_t> rgb(16 * 3);
    // Three entry points must agree: an RGB target with a stride of 4 pixels, a
    // four-byte-per-pixel buffer read back as B, G, R, and a bare 48-byte RGB array.
    decodeColorBlock(block.data(), DecodeTarget{rgb.data(), 4}, 0, 0);
    std::vector<uint8_t> bgrx(16 * 4);
    decodeColorBlock(block.data(), bgrx.data(), 4, 0, 0);
    uint8_t pixels[48];
    decodeColorPixels(block.data(), pixels);
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ((Rgb{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]}), c.expected) << "pixel " << i;
      // Only the first three bytes of each BGRx pixel are checked here; the fourth is checked in
      // the placement test.
      EXPECT_EQ((Rgb{bgrx[4 * i + 2], bgrx[4 * i + 1], bgrx[4 * i]}), c.expected) << "bgrx pixel " << i;
      EXPECT_EQ((Rgb{pixels[3 * i], pixels[3 * i + 1], pixels[3 * i + 2]}), c.expected) << "block pixel " << i;
    }
  }
}

TEST(DxtDecode, ColourPixelsLandByColumnBitsAndRowBytesInsideTheTargetOnly) {
  // Endpoints whose four palette entries differ in every channel.
  const uint16_t colour0 = (31 << 11) | (32 << 5) | 4;   // 248, 128, 32
  const uint16_t colour1 = (2 << 11) | (10 << 5) | 20;   // 16, 40, 160
  // Entries 2 and 3 follow the same rule as above, e.g. red 16 - 2*(16-248)/3 = 16 + 154 = 170,
  // and 16 + 77 = 93.
  const Rgb palette[4] = {{248, 128, 32}, {16, 40, 160}, {170, 98, 75}, {93, 69, 118}};
  // The pattern differs in every row and column, so a swapped row or column shows up as a wrong
  // colour.
  const Codes codes = {0, 1, 2, 3,  //
                       3, 2, 1, 0,  //
                       1, 1, 0, 0,  //
                       2, 3, 3, 2};
  const auto block = colourBlock(colour0, colour1, codes);
  // Checks the helper's packing first, so a layout fault is reported here and not as 16 wrong
  // pixels.
  ASSERT_EQ(block[4], 0xE4);  // column 0 in the low bits

  {
    SCOPED_TRACE("RGB target, stride 7, block at (2, 1)");
    const int stride = 7, height = 6, left = 2, top = 1;
    // Stride and offsets count pixels. The 0xEE fill is a sentinel that must survive everywhere
    // outside columns 2..5 and rows 1..4.
    std::vector<uint8_t> target(stride * height * 3, 0xEE);
    decodeColorBlock(block.data(), DecodeTarget{target.data(), stride}, left, top);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < stride; ++x) {
        const uint8_t* p = &target[(y * stride + x) * 3];
        const bool inside = x >= left && x < left + 4 && y >= top && y < top + 4;
        const Rgb want = inside ? palette[codes[4 * (y - top) + (x - left)]] : Rgb{0xEE, 0xEE, 0xEE};
        EXPECT_EQ((Rgb{p[0], p[1], p[2]}), want) << "at " << x << "," << y;
      }
  }
  {
    SCOPED_TRACE("BGRx buffer, row length 6, block at (1, 2)");
    const int rowLength = 6, height = 7, left = 1, top = 2;
    std::vector<uint8_t> buffer(rowLength * height * 4, 0x5A);
    decodeColorBlock(block.data(), buffer.data(), rowLength, left, top);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < rowLength; ++x) {
        const uint8_t* p = &buffer[(y * rowLength + x) * 4];
        const bool inside = x >= left && x < left + 4 && y >= top && y < top + 4;
        const Rgb rgb = inside ? palette[codes[4 * (y - top) + (x - left)]] : Rgb{0x5A, 0x5A, 0x5A};
        // The decoder writes blue, green, red and must leave the fourth byte of each pixel at its
        // fill value.
        EXPECT_EQ((std::array<uint8_t, 4>{p[0], p[1], p[2], p[3]}),
                  (std::array<uint8_t, 4>{rgb[2], rgb[1], rgb[0], 0x5A}))
            << "at " << x << "," << y;
      }
  }
}

// Eight values when alpha0 > alpha1; otherwise six values plus 0 and 255, so equal endpoints still
// give 0 and 255 for codes 6 and 7. Results match alpha1 minus k sevenths or fifths of alpha1 -
// alpha0, truncated toward zero. For 0 under 254, code 3 is 254 - 762/5 = 254 - 152 = 102, not the
// 101 of (2*254)/5.
TEST(DxtDecode, AlphaValuesFollowTheEightAndSixValueModes) {
  struct Case {
    const char* name;
    uint8_t alpha0, alpha1;
    int code;
    uint8_t expected;
  };
  const Case cases[] = {
      {"255 over 0, code 0", 255, 0, 0, 255},
      {"255 over 0, code 2", 255, 0, 2, 218},
      {"255 over 0, code 7", 255, 0, 7, 36},
      {"200 over 100, code 3", 200, 100, 3, 171},
      {"0 under 255, code 1", 0, 255, 1, 255},
      {"0 under 255, code 2", 0, 255, 2, 51},
      {"0 under 255, code 5", 0, 255, 5, 204},
      {"0 under 255, code 6", 0, 255, 6, 0},
      {"0 under 255, code 7", 0, 255, 7, 255},
      {"0 under 254, code 3 truncates toward zero", 0, 254, 3, 102},
      {"equal 77, code 0", 77, 77, 0, 77},
      {"equal 77, code 3", 77, 77, 3, 77},
      {"equal 77, code 5", 77, 77, 5, 77},
      {"equal 77, code 6", 77, 77, 6, 0},
      {"equal 77, code 7", 77, 77, 7, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto block = alphaBlock(c.alpha0, c.alpha1, allCodes(c.code));

    std::vector<uint8_t> grey(16 * 3);
    // The RGB target receives each alpha as grey in all three channels; the one-byte plane and the
    // 16-byte array take it directly.
    decodeAlphaBlock(block.data(), DecodeTarget{grey.data(), 4}, 0, 0);
    std::vector<uint8_t> plane(16);
    decodeAlphaBlock(block.data(), plane.data(), 4, 0, 0);
    uint8_t pixels[16];
    decodeAlphaPixels(block.data(), pixels);
    for (int i = 0; i < 16; ++i) {
      EXPECT_EQ((Rgb{grey[3 * i], grey[3 * i + 1], grey[3 * i + 2]}), (Rgb{c.expected, c.expected, c.expected}))
          << "grey pixel " << i;
      EXPECT_EQ(plane[i], c.expected) << "plane pixel " << i;
      EXPECT_EQ(pixels[i], c.expected) << "block pixel " << i;
    }
  }
}

TEST(DxtDecode, AlphaCodesAreOneLittleEndian48BitNumber) {
  // Alpha 10 under 20: every code gives its own value.
  const uint8_t values[8] = {10, 20, 12, 14, 16, 18, 0, 255};
  struct Case {
    const char* name;
    std::array<uint8_t, 6> stream;
    Codes codes;
  };
  Codes onlyPixel2 = allCodes(0), onlyPixel15 = allCodes(0);
  onlyPixel2[2] = 7;
  onlyPixel15[15] = 7;
  // 0x49 0x92 0x24 is 001 repeated across 24 bits. Pixel 2 sits at bits 6..8: the top two of byte
  // 0 and the lowest of byte 1. Pixel 15 sits at bits 45..47, the top three of byte 5.
  const Case cases[] = {
      {"all bits set give code 7", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, allCodes(7)},
      {"0x49 0x92 0x24 twice give code 1", {0x49, 0x92, 0x24, 0x49, 0x92, 0x24}, allCodes(1)},
      {"pixel 2 straddles the first two bytes", {0xC0, 0x01, 0, 0, 0, 0}, onlyPixel2},
      {"pixel 15 is the top three bits", {0, 0, 0, 0, 0, 0xE0}, onlyPixel15},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Bytes 2..7 come straight from the stream rather than from alphaBlock, so this check of the
    // byte order does not rest on that helper.
    uint8_t block[8] = {10, 20};
    for (int i = 0; i < 6; ++i) block[2 + i] = c.stream[i];
    uint8_t plane[16];
    decodeAlphaBlock(block, plane, 4, 0, 0);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(plane[i], values[c.codes[i]]) << "pixel " << i;
  }
}

TEST(DxtDecode, AlphaPixelIGoesToColumnIMod4RowIDiv4InsideTheTargetOnly) {
  const uint8_t values[8] = {10, 20, 12, 14, 16, 18, 0, 255};
  // All eight codes appear, each row in a different order, so a misplaced pixel decodes to a
  // different value.
  const Codes codes = {0, 1, 2, 3,  //
                       4, 5, 6, 7,  //
                       1, 3, 5, 7,  //
                       0, 2, 4, 6};
  const auto block = alphaBlock(10, 20, codes);
  {
    SCOPED_TRACE("grey into an RGB target, stride 6, block at (1, 2)");
    const int stride = 6, height = 7, left = 1, top = 2;
    std::vector<uint8_t> target(stride * height * 3, 0xEE);
    decodeAlphaBlock(block.data(), DecodeTarget{target.data(), stride}, left, top);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < stride; ++x) {
        const uint8_t* p = &target[(y * stride + x) * 3];
        const bool inside = x >= left && x < left + 4 && y >= top && y < top + 4;
        const uint8_t want = inside ? values[codes[4 * (y - top) + (x - left)]] : 0xEE;
        EXPECT_EQ((Rgb{p[0], p[1], p[2]}), (Rgb{want, want, want})) << "at " << x << "," << y;
      }
  }
  {
    SCOPED_TRACE("one-byte plane, row length 5, block at (1, 1)");
    const int rowLength = 5, height = 6, left = 1, top = 1;
    // A one-byte plane indexed by pixel. Row length 5 leaves one spare column right of the block
    // at (1, 1), and the rows below it must keep their 0xEE fill.
    std::vector<uint8_t> plane(rowLength * height, 0xEE);
    decodeAlphaBlock(block.data(), plane.data(), rowLength, left, top);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < rowLength; ++x) {
        const bool inside = x >= left && x < left + 4 && y >= top && y < top + 4;
        const uint8_t want = inside ? values[codes[4 * (y - top) + (x - left)]] : 0xEE;
        EXPECT_EQ(plane[y * rowLength + x], want) << "at " << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace tesk
