// The image formats a VTF texture can store, and how one stored surface of
// each becomes 8-bit RGBA. Pure functions over plain buffers: nothing here
// allocates or fails; callers size the buffers with vtfSurfaceBytes first.
//
// Decoding rules, chosen to agree with what textures look like in the game:
// - 8-bit channels are copied; the 16-bit packed formats widen each channel
//   by repeating its top bits (31 -> 255, 63 -> 255, 15 -> 255).
// - RGB565 keeps red in the low 5 bits, BGR565 in the high 5 bits; the 5551
//   formats hold blue in bits 0-4, green 5-9, red 10-14 and alpha in bit 15.
//   BGRA4444 holds blue and green in the first byte (green high), red and
//   alpha in the second (alpha high). ARGB8888 is stored as G, B, A, R.
// - I8 is grey; IA88 grey then alpha; A8 is black with that alpha.
// - The bluescreen formats turn pure blue (0, 0, 255) into (0, 0, 0, 0).
// - UV88 shows U as red and V as green; UVWQ8888 and UVLX8888 are shown as
//   their four bytes in order. Their bytes are signed data, shown unsigned.
// - RGBA16161616F and RGBA16161616 are clamped to 0..1 and rounded to the
//   nearest 8-bit value (NaN shows as 0).
// - DXT colour endpoints widen by shifting alone (white is 248, 252, 248) and
//   the thirds truncate toward zero, as the 7.1 reader decodes them. A DXT1
//   block whose colour0 <= colour1 uses the three-colour mode: code 2 is the
//   per-channel average (truncated) and code 3 is black, with alpha 0 when the
//   texture has one-bit alpha (DXT1_ONEBITALPHA, or the one-bit-alpha flag).
//   DXT3 and DXT5 colour blocks always use the four-colour palette, as their
//   hardware does. DXT3 alpha is explicit: 4 bits a pixel, times 17. DXT5 alpha
//   blocks (and the ATI1N/ATI2N channel blocks) use the 7.1 reader's alpha rule.
// - ATI1N is grey; ATI2N gives red and green from its two blocks and rebuilds
//   blue as the z of a unit normal, since the format only stores normal maps.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tesk {

enum class VtfPixelFormat : uint32_t {
  RGBA8888 = 0,
  ABGR8888 = 1,
  RGB888 = 2,
  BGR888 = 3,
  RGB565 = 4,
  I8 = 5,
  IA88 = 6,
  P8 = 7,
  A8 = 8,
  RGB888_BLUESCREEN = 9,
  BGR888_BLUESCREEN = 10,
  ARGB8888 = 11,
  BGRA8888 = 12,
  DXT1 = 13,
  DXT3 = 14,
  DXT5 = 15,
  BGRX8888 = 16,
  BGR565 = 17,
  BGRX5551 = 18,
  BGRA4444 = 19,
  DXT1_ONEBITALPHA = 20,
  BGRA5551 = 21,
  UV88 = 22,
  UVWQ8888 = 23,
  RGBA16161616F = 24,
  RGBA16161616 = 25,
  UVLX8888 = 26,
  ATI2N = 37,
  ATI1N = 38,
};

// The value a header gives for "no image" (the low-resolution image of a
// texture that has none).
constexpr uint32_t kVtfNoFormat = 0xFFFFFFFFu;

// The one-bit-alpha flag: DXT1 blocks in three-colour mode are transparent.
constexpr uint32_t kVtfFlagOneBitAlpha = 0x1000;

// The format's name as texture tools print it ("DXT5", "P8", "R32F"), or
// nullptr for a value no format has.
const char* vtfPixelFormatName(uint32_t format);

// True for the formats decodeVtfSurface reads.
bool vtfPixelFormatDecodable(uint32_t format);

// Whether the decoded alpha carries information (not all 255) for this
// format and flags word.
bool vtfPixelFormatHasAlpha(uint32_t format, uint32_t flags);

// Bytes of one stored width x height surface: whole 4x4 blocks for the block
// formats (a 1x1 DXT1 level is 8 bytes). 0 for a format that can't be decoded.
// Exact in 64 bits for every 16-bit side.
uint64_t vtfSurfaceBytes(uint32_t format, uint32_t width, uint32_t height);

// Decodes one surface of a decodable format into width * height RGBA pixels
// (rows from the top). `src` holds vtfSurfaceBytes(format, width, height)
// bytes; `flags` is the texture's flags word (one-bit alpha for DXT1).
void decodeVtfSurface(uint32_t format, uint32_t flags, const uint8_t* src, uint32_t width, uint32_t height,
                      uint8_t* rgba);

}  // namespace tesk
