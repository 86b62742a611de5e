// DXT colour and alpha block decoding. Endpoints widen by shifting alone
// (white decodes to 248, 252, 248) and every colour block uses the four-entry
// palette, whatever the order of its endpoints: there is no transparent mode.
#include "codec/dxt_decode.h"

#include <bit>
#include <cstring>

namespace tesk {
namespace {

// The four palette colours of a colour block, red, green, blue each.
void colorPalette(const uint8_t* block, uint8_t palette[4][3]) {
  const unsigned color0 = block[0] | (block[1] << 8);
  const unsigned color1 = block[2] | (block[3] << 8);
  const int c0[3] = {static_cast<int>((color0 >> 11) & 31) * 8, static_cast<int>((color0 >> 5) & 63) * 4,
                     static_cast<int>(color0 & 31) * 8};
  const int c1[3] = {static_cast<int>((color1 >> 11) & 31) * 8, static_cast<int>((color1 >> 5) & 63) * 4,
                     static_cast<int>(color1 & 31) * 8};
  for (int ch = 0; ch < 3; ++ch) {
    const int d = c0[ch] - c1[ch];
    // C++ division truncates toward zero, as the thirds must.
    palette[0][ch] = static_cast<uint8_t>(c0[ch]);
    palette[1][ch] = static_cast<uint8_t>(c1[ch]);
    palette[2][ch] = static_cast<uint8_t>(c1[ch] + (2 * d) / 3);
    palette[3][ch] = static_cast<uint8_t>(c1[ch] + d / 3);
  }
}

// The eight values an alpha block's codes select. Division truncates toward
// zero; in six-value mode a0 - a1 is not positive, so the step is taken on
// the magnitude and subtracted (unsigned division is the cheaper one).
void alphaValues(const uint8_t* block, uint8_t values[8]) {
  const unsigned a0 = block[0];
  const unsigned a1 = block[1];
  values[0] = static_cast<uint8_t>(a0);
  values[1] = static_cast<uint8_t>(a1);
  if (a0 > a1) {
    const unsigned d = a0 - a1;
    values[2] = static_cast<uint8_t>(a1 + 6 * d / 7);
    values[3] = static_cast<uint8_t>(a1 + 5 * d / 7);
    values[4] = static_cast<uint8_t>(a1 + 4 * d / 7);
    values[5] = static_cast<uint8_t>(a1 + 3 * d / 7);
    values[6] = static_cast<uint8_t>(a1 + 2 * d / 7);
    values[7] = static_cast<uint8_t>(a1 + d / 7);
  } else {
    // Equal bytes land here too: codes 0 to 5 then all give a1.
    const unsigned d = a1 - a0;
    values[2] = static_cast<uint8_t>(a1 - 4 * d / 5);
    values[3] = static_cast<uint8_t>(a1 - 3 * d / 5);
    values[4] = static_cast<uint8_t>(a1 - 2 * d / 5);
    values[5] = static_cast<uint8_t>(a1 - d / 5);
    values[6] = 0;
    values[7] = 255;
  }
}

// The 48-bit little-endian code stream of bytes 2 to 7.
uint64_t alphaCodeBits(const uint8_t* block) {
  if constexpr (std::endian::native == std::endian::little) {
    uint64_t word;
    std::memcpy(&word, block, 8);
    return word >> 16;
  } else {
    uint64_t bits = 0;
    for (int i = 5; i >= 0; --i) bits = (bits << 8) | block[2 + i];
    return bits;
  }
}

}  // namespace

void decodeColorPixels(const uint8_t* block, uint8_t rgb[48]) {
  uint8_t palette[4][3];
  colorPalette(block, palette);
  for (int r = 0; r < 4; ++r) {
    unsigned codes = block[4 + r];
    for (int c = 0; c < 4; ++c, codes >>= 2) {
      const uint8_t* colour = palette[codes & 3];
      uint8_t* out = rgb + (r * 4 + c) * 3;
      out[0] = colour[0];
      out[1] = colour[1];
      out[2] = colour[2];
    }
  }
}

void decodeAlphaPixels(const uint8_t* block, uint8_t alpha[16]) {
  uint8_t values[8];
  alphaValues(block, values);
  uint64_t bits = alphaCodeBits(block);
  for (int i = 0; i < 16; ++i, bits >>= 3) alpha[i] = values[bits & 7];
}

// Four 3-byte pixels (each the low 24 bits of a word) packed into the 12
// bytes of a row and stored with two writes: the same bytes as storing
// channel by channel, at a fraction of the stores.
inline void storeRow(uint8_t* out, uint64_t p0, uint64_t p1, uint64_t p2, uint32_t p3) {
  const uint64_t low = p0 | (p1 << 24) | (p2 << 48);
  const uint32_t high = static_cast<uint32_t>(p2 >> 16) | (p3 << 8);
  std::memcpy(out, &low, 8);
  std::memcpy(out + 8, &high, 4);
}

void decodeColorBlock(const uint8_t* block, const DecodeTarget& target, int32_t x, int32_t y) {
  uint8_t palette[4][3];
  colorPalette(block, palette);
  uint32_t words[4];
  for (int i = 0; i < 4; ++i) words[i] = palette[i][0] | (palette[i][1] << 8) | (palette[i][2] << 16);
  for (int r = 0; r < 4; ++r) {
    const unsigned codes = block[4 + r];
    storeRow(target.pixels + (static_cast<int64_t>(y + r) * target.stride + x) * 3, words[codes & 3],
             words[(codes >> 2) & 3], words[(codes >> 4) & 3], words[codes >> 6]);
  }
}

void decodeColorBlock(const uint8_t* block, uint8_t* bgrx, int32_t rowLength, int32_t x, int32_t y) {
  uint8_t palette[4][3];
  colorPalette(block, palette);
  for (int r = 0; r < 4; ++r) {
    unsigned codes = block[4 + r];
    uint8_t* out = bgrx + (static_cast<int64_t>(y + r) * rowLength + x) * 4;
    for (int c = 0; c < 4; ++c, codes >>= 2, out += 4) {
      const uint8_t* colour = palette[codes & 3];
      out[0] = colour[2];
      out[1] = colour[1];
      out[2] = colour[0];
    }
  }
}

void decodeAlphaBlock(const uint8_t* block, const DecodeTarget& target, int32_t x, int32_t y) {
  uint8_t values[8];
  alphaValues(block, values);
  uint32_t grey[8];
  for (int i = 0; i < 8; ++i) grey[i] = values[i] * 0x010101u;
  uint64_t bits = alphaCodeBits(block);
  for (int r = 0; r < 4; ++r, bits >>= 12) {
    storeRow(target.pixels + (static_cast<int64_t>(y + r) * target.stride + x) * 3, grey[bits & 7],
             grey[(bits >> 3) & 7], grey[(bits >> 6) & 7], grey[(bits >> 9) & 7]);
  }
}

void decodeAlphaBlock(const uint8_t* block, uint8_t* plane, int32_t rowLength, int32_t x, int32_t y) {
  uint8_t values[8];
  alphaValues(block, values);
  uint64_t bits = alphaCodeBits(block);
  for (int r = 0; r < 4; ++r, bits >>= 12) {
    const uint32_t row = values[bits & 7] | (values[(bits >> 3) & 7] << 8) | (values[(bits >> 6) & 7] << 16) |
                         (static_cast<uint32_t>(values[(bits >> 9) & 7]) << 24);
    const uint8_t bytes[4] = {static_cast<uint8_t>(row), static_cast<uint8_t>(row >> 8),
                              static_cast<uint8_t>(row >> 16), static_cast<uint8_t>(row >> 24)};
    std::memcpy(plane + static_cast<int64_t>(y + r) * rowLength + x, bytes, 4);
  }
}

}  // namespace tesk
