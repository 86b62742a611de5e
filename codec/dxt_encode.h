// DXT block encoding: a fast one-pass encoder. A block's two endpoint colours
// come from a luminance ordering of its 16 pixels and each pixel's code from
// four fixed luminance bands; alpha blocks always use the eight-value mode.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace tesk {

// Compresses a red, green, blue plane (and, when `alpha` is given, a one-byte
// alpha plane of the same size) of w x h pixels into max(w,4) * max(h,4) / 16
// blocks, block rows from the top: DXT1 colour blocks of 8 bytes without
// alpha, DXT5 blocks of 16 bytes (alpha block, then colour block) with it.
// Sides of 1 and 2 are padded to 4 by repeating their pixels; any other side
// must be a multiple of 4 (an empty result otherwise). With `threads` above
// 1, large planes are split into bands of block rows encoded at once; the
// bytes are the same.
std::vector<uint8_t> compressDXT(const uint8_t* rgb, const uint8_t* alpha, int32_t w, int32_t h, int threads = 1);

// compressDXT over a plane whose rows are still arriving: before each band
// of block rows, `rowsReady(bottom)` waits until the rows above `bottom`
// are there (it is called from every thread). Its false stops the encoding
// (an empty result). The bytes are those of compressDXT.
std::vector<uint8_t> compressDXTAsRowsArrive(const uint8_t* rgb, const uint8_t* alpha, int32_t w, int32_t h,
                                             const std::function<bool(int32_t)>& rowsReady, int threads = 1);

// Compresses a one-byte plane into 8-byte DXT5 alpha blocks, in the same
// block order and with the same padding.
std::vector<uint8_t> compressAlpha(const uint8_t* plane, int32_t w, int32_t h);

// Encodes 16 alpha values (pixel order 4 * row + column) as one alpha block.
void compressAlphaBlock(const uint8_t values[16], uint8_t block[8]);

// Encodes 16 pixels of red, green, blue (pixel order 4 * row + column) as
// one colour block.
void compressColorBlock(const uint8_t rgb[48], uint8_t block[8]);

}  // namespace tesk
