// DXT colour and alpha block decoding. Endpoints widen by shifting alone
// (white decodes to 248, 252, 248) and every colour block uses the four-entry
// palette, whatever the order of its endpoints: there is no transparent mode.
#include "codec/dxt_decode.h"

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

// The eight values an alpha block's codes select.
void alphaValues(const uint8_t* block, uint8_t values[8]) {
  const int a0 = block[0];
  const int a1 = block[1];
  values[0] = static_cast<uint8_t>(a0);
  values[1] = static_cast<uint8_t>(a1);
  if (a0 > a1) {
    for (int code = 2; code < 8; ++code) values[code] = static_cast<uint8_t>(a1 + (8 - code) * (a0 - a1) / 7);
  } else {
    // Equal bytes land here too: codes 0 to 5 then all give a1.
    for (int code = 2; code < 6; ++code) values[code] = static_cast<uint8_t>(a1 + (6 - code) * (a0 - a1) / 5);
    values[6] = 0;
    values[7] = 255;
  }
}

uint64_t alphaCodeBits(const uint8_t* block) {
  uint64_t bits = 0;
  for (int i = 5; i >= 0; --i) bits = (bits << 8) | block[2 + i];
  return bits;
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

void decodeColorBlock(const uint8_t* block, const DecodeTarget& target, int32_t x, int32_t y) {
  uint8_t palette[4][3];
  colorPalette(block, palette);
  for (int r = 0; r < 4; ++r) {
    unsigned codes = block[4 + r];
    uint8_t* out = target.pixels + (static_cast<int64_t>(y + r) * target.stride + x) * 3;
    for (int c = 0; c < 4; ++c, codes >>= 2, out += 3) {
      const uint8_t* colour = palette[codes & 3];
      out[0] = colour[0];
      out[1] = colour[1];
      out[2] = colour[2];
    }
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
  uint64_t bits = alphaCodeBits(block);
  for (int r = 0; r < 4; ++r) {
    uint8_t* out = target.pixels + (static_cast<int64_t>(y + r) * target.stride + x) * 3;
    for (int c = 0; c < 4; ++c, bits >>= 3, out += 3) out[0] = out[1] = out[2] = values[bits & 7];
  }
}

void decodeAlphaBlock(const uint8_t* block, uint8_t* plane, int32_t rowLength, int32_t x, int32_t y) {
  uint8_t values[8];
  alphaValues(block, values);
  uint64_t bits = alphaCodeBits(block);
  for (int r = 0; r < 4; ++r) {
    uint8_t* out = plane + static_cast<int64_t>(y + r) * rowLength + x;
    for (int c = 0; c < 4; ++c, bits >>= 3) out[c] = values[bits & 7];
  }
}

}  // namespace tesk
