// DXT block encoding, high-quality form: endpoints fitted to each block by a
// principal axis, least-squares refinement and a search of neighbouring 5:6:5
// values, every candidate scored by its true error. Slower than compressDXT,
// and its bytes differ from it. Integer search, doubles only in fixed order.
#pragma once

#include <cstdint>
#include <vector>

namespace tesk {

// compressDXT's contract: a red, green, blue plane (and, when `alpha` is given,
// a one-byte alpha plane) of w x h pixels into max(w,4) * max(h,4) / 16
// blocks, block rows from the top; DXT1 colour blocks of 8 bytes without
// alpha, DXT5 blocks of 16 bytes (alpha block, then colour block) with it.
// Sides of 1 and 2 are padded by repeating their pixels; any other side must
// be a multiple of 4 (an empty result otherwise). Errors are scored against
// the decoding that graphics hardware does, where endpoints widen by bit
// replication; DXT1 blocks may use the three-colour mode (colour0 <= colour1,
// code 3 black) where that lowers the error, DXT5 colour blocks never do.
// With `threads` above 1, bands of block rows are encoded on that many
// threads; the bytes are the same.
std::vector<uint8_t> compressDXTHigh(const uint8_t* rgb, const uint8_t* alpha, int32_t w, int32_t h, int threads = 1);

// A one-byte plane into 8-byte DXT5 alpha blocks, same order and padding.
std::vector<uint8_t> compressAlphaHigh(const uint8_t* plane, int32_t w, int32_t h);

// One block of 16 pixels (pixel order 4 * row + column). `threeColour`
// allows the three-colour mode (DXT1 without alpha only).
void compressColorBlockHigh(const uint8_t rgb[48], uint8_t block[8], bool threeColour);
void compressAlphaBlockHigh(const uint8_t values[16], uint8_t block[8]);

}  // namespace tesk
