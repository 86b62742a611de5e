// DXT block decoding: 8-byte DXT1 colour blocks and 8-byte DXT5 alpha blocks,
// each covering 4x4 pixels. Integer-only; nothing here allocates or fails, and
// the caller guarantees that the whole 4x4 area lies inside the target.
#pragma once

#include <cstdint>

namespace tesk {

// A 3-byte-per-pixel (red, green, blue) buffer and its row stride in pixels:
// where the RGB forms of the decoders write. The VTF reader sets it up.
struct DecodeTarget {
  uint8_t* pixels;
  int32_t stride;
};

// Colour block into the target: pixel (column c, row r) of the block goes to
// (x + c, y + r) as red, green, blue.
void decodeColorBlock(const uint8_t* block, const DecodeTarget& target, int32_t x, int32_t y);

// Colour block into 4-byte pixels (blue, green, red, fourth byte) of a buffer
// whose rows are rowLength pixels long; the fourth byte is left as it was.
void decodeColorBlock(const uint8_t* block, uint8_t* bgrx, int32_t rowLength, int32_t x, int32_t y);

// Alpha block into the target as grey pixels (red = green = blue = alpha).
void decodeAlphaBlock(const uint8_t* block, const DecodeTarget& target, int32_t x, int32_t y);

// Alpha block into a one-byte plane whose rows are rowLength bytes long.
void decodeAlphaBlock(const uint8_t* block, uint8_t* plane, int32_t rowLength, int32_t x, int32_t y);

// The building blocks: the 16 pixels of a block in block order (4 * row + column),
// as red, green, blue triples or as alpha values.
void decodeColorPixels(const uint8_t* block, uint8_t rgb[48]);
void decodeAlphaPixels(const uint8_t* block, uint8_t alpha[16]);

}  // namespace tesk
