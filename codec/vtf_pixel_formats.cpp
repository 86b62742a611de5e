// One stored VTF surface to RGBA, format by format. The loops are kept plain
// (one switch outside, a simple body inside) so the compiler can widen them;
// block formats decode a block into 16 words and copy the rows that lie in
// the image, which is what lets sides that aren't multiples of 4 through.
#include "codec/vtf_pixel_formats.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "codec/dxt_decode.h"

namespace tesk {
namespace {

// A pixel as one word whose bytes lie in memory as red, green, blue, alpha.
constexpr bool kLittle = std::endian::native == std::endian::little;
// Where alpha lies in a packed word: the top byte on little-endian hosts, the low byte on
// big-endian ones. This lets DXT3 and DXT5 OR alpha into palette words packed with alpha 0.
constexpr int kAlphaShift = kLittle ? 24 : 0;

// Builds a word whose bytes lie in memory as red, green, blue, alpha on either byte order; store
// then writes it with memcpy.
inline uint32_t pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  if constexpr (kLittle) return r | (g << 8) | (b << 16) | (a << 24);
  return (r << 24) | (g << 16) | (b << 8) | a;
}

inline void store(uint8_t* out, uint32_t word) { std::memcpy(out, &word, 4); }

// Copies the top bits into the low bits so the full range reaches 255: widen5(31) is 255 and
// widen5(16) is 128 | 4 = 132; widen6(63) is 255.
inline uint32_t widen5(uint32_t v) { return (v << 3) | (v >> 2); }
inline uint32_t widen6(uint32_t v) { return (v << 2) | (v >> 4); }
// Little-endian on any host, as the stored surfaces are.
inline uint32_t read16(const uint8_t* p) { return p[0] | (p[1] << 8); }

// Half float clamped to 0..1, to the nearest 8-bit step.
uint8_t halfToByte(uint32_t h) {
  // Infinity gives 255 and NaN gives 0. An exponent of 15 or more means at least 1.0, so it gives
  // 255. A normal value is (1024 + mantissa) * 2^(exponent - 25). For example 0x3800 has exponent
  // 14 and mantissa 0, giving 0.5, which becomes 0.5 * 255 + 0.5 = 128. Subnormals scale the
  // mantissa by 2^-24.
  if (h & 0x8000) return 0;  // negative, negative zero and negative NaN
  const uint32_t exponent = (h >> 10) & 31;
  const uint32_t mantissa = h & 1023;
  if (exponent == 31) return mantissa ? 0 : 255;
  if (exponent >= 15) return 255;
  const float value = exponent ? std::ldexp(static_cast<float>(1024 + mantissa), static_cast<int>(exponent) - 25)
                               : std::ldexp(static_cast<float>(mantissa), -24);
  return static_cast<uint8_t>(value * 255.0f + 0.5f);
}

// Rounds to the nearest step: 65535 gives 255 and 32768 gives 128. v * 255 stays within 32 bits.
inline uint8_t sixteenToByte(uint32_t v) { return static_cast<uint8_t>((v * 255 + 32767) / 65535); }

// `fn` reads one stored pixel of Bytes bytes and returns a packed word; src and rgba must not
// overlap.
template <int Bytes, typename Fn>
void eachPixel(const uint8_t* __restrict src, uint64_t count, uint8_t* __restrict rgba, Fn fn) {
  // Two-byte pixels in groups of eight of a fixed count, which the compiler
  // widens; one- and three-byte pixels run faster one at a time.
  uint64_t i = 0;
  if constexpr (Bytes == 2)
    for (; i + 8 <= count; i += 8) {
      uint32_t words[8];
      for (int k = 0; k < 8; ++k) words[k] = fn(src + (i + k) * Bytes);
      std::memcpy(rgba + i * 4, words, 32);
    }
  // The pixels left after the groups of eight, or every pixel when Bytes isn't 2, including the
  // 8-byte formats.
  for (; i < count; ++i) store(rgba + i * 4, fn(src + i * Bytes));
}

// Four-byte formats as whole words with their bytes moved: `fn` takes the
// stored bytes as a little-endian word and gives red, green, blue, alpha from
// the low byte up. The shifts and masks widen to vector lanes.
template <typename Fn>
void eachWord(const uint8_t* __restrict src, uint64_t count, uint8_t* __restrict rgba, Fn fn) {
  // On little-endian hosts memcpy of the stored bytes already gives the little-endian word `fn`
  // expects, and copying the result back gives the red-first byte order. Other hosts assemble the
  // word and write its bytes from the low byte up.
  if constexpr (kLittle) {
    // Groups of four pixels of a fixed count, which the compiler turns into
    // one vector operation at every optimisation level; then the rest.
    uint64_t i = 0;
    for (; i + 4 <= count; i += 4) {
      uint32_t words[4];
      std::memcpy(words, src + i * 4, 16);
      for (int k = 0; k < 4; ++k) words[k] = fn(words[k]);
      std::memcpy(rgba + i * 4, words, 16);
    }
    for (; i < count; ++i) {
      uint32_t word;
      std::memcpy(&word, src + i * 4, 4);
      word = fn(word);
      std::memcpy(rgba + i * 4, &word, 4);
    }
  } else {
    for (uint64_t i = 0; i < count; ++i) {
      const uint8_t* p = src + i * 4;
      const uint32_t word = fn(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
      rgba[i * 4] = static_cast<uint8_t>(word);
      rgba[i * 4 + 1] = static_cast<uint8_t>(word >> 8);
      rgba[i * 4 + 2] = static_cast<uint8_t>(word >> 16);
      rgba[i * 4 + 3] = static_cast<uint8_t>(word >> 24);
    }
  }
}

// The colour endpoints of a block, widened by shifting.
struct Endpoints {
  // The colours scaled by shifting (a 5-bit 31 becomes 248, not 255), plus the raw 16-bit
  // endpoints, which DXT1 compares to pick its palette mode.
  int r0, g0, b0, r1, g1, b1;
  unsigned c0, c1;
};
inline Endpoints endpoints(const uint8_t* block) {
  const unsigned c0 = read16(block), c1 = read16(block + 2);
  return {static_cast<int>(c0 >> 11) * 8, static_cast<int>((c0 >> 5) & 63) * 4, static_cast<int>(c0 & 31) * 8,
          static_cast<int>(c1 >> 11) * 8, static_cast<int>((c1 >> 5) & 63) * 4, static_cast<int>(c1 & 31) * 8,
          c0, c1};
}

// The four-colour palette; division truncates toward zero, as the thirds must.
inline void fourColours(const Endpoints& e, uint32_t alpha, uint32_t palette[4]) {
  // palette[2] is two thirds c0 plus one third c1, and palette[3] the reverse. The values are
  // signed ints so the differences can be negative. For example r0 = 0 and r1 = 248 give 248 +
  // (-496) / 3 = 83 and 248 + (-248) / 3 = 166. `alpha` is 255 for DXT1 and 0 where alpha is ORed
  // in later.
  palette[0] = pack(e.r0, e.g0, e.b0, alpha);
  palette[1] = pack(e.r1, e.g1, e.b1, alpha);
  palette[2] = pack(e.r1 + 2 * (e.r0 - e.r1) / 3, e.g1 + 2 * (e.g0 - e.g1) / 3, e.b1 + 2 * (e.b0 - e.b1) / 3, alpha);
  palette[3] = pack(e.r1 + (e.r0 - e.r1) / 3, e.g1 + (e.g0 - e.g1) / 3, e.b1 + (e.b0 - e.b1) / 3, alpha);
}

// Each code byte is one row with two bits per pixel, the lowest bits leftmost. For example 0xE4
// picks palette entries 0, 1, 2, 3 from left to right.
inline void applyCodes(const uint8_t* codes, const uint32_t palette[4], uint32_t out[16]) {
  for (int r = 0; r < 4; ++r) {
    const unsigned row = codes[r];
    out[4 * r + 0] = palette[row & 3];
    out[4 * r + 1] = palette[(row >> 2) & 3];
    out[4 * r + 2] = palette[(row >> 4) & 3];
    out[4 * r + 3] = palette[row >> 6];
  }
}

// c0 > c1 selects four colours. Otherwise there are three colours, with a truncated midpoint (248
// and 0 give 124), plus black, which is transparent only when oneBitAlpha is set.
struct Dxt1Block {
  bool oneBitAlpha;
  static constexpr int kBytes = 8;
  void operator()(const uint8_t* block, uint32_t out[16]) const {
    const Endpoints e = endpoints(block);
    uint32_t palette[4];
    if (e.c0 > e.c1) {
      fourColours(e, 255, palette);
    } else {
      palette[0] = pack(e.r0, e.g0, e.b0, 255);
      palette[1] = pack(e.r1, e.g1, e.b1, 255);
      palette[2] = pack((e.r0 + e.r1) / 2, (e.g0 + e.g1) / 2, (e.b0 + e.b1) / 2, 255);
      palette[3] = pack(0, 0, 0, oneBitAlpha ? 0 : 255);
    }
    applyCodes(block + 4, palette, out);
  }
};

// The first 8 bytes are alpha, 4 bits per pixel with the low nibble first; multiplying by 17
// widens 15 to 255 and 8 to 136. The colour block at offset 8 always uses the four-colour palette,
// whatever the order of its endpoints.
struct Dxt3Block {
  static constexpr int kBytes = 16;
  void operator()(const uint8_t* block, uint32_t out[16]) const {
    uint32_t palette[4];
    fourColours(endpoints(block + 8), 0, palette);
    applyCodes(block + 12, palette, out);
    for (int i = 0; i < 16; i += 2) {
      const uint32_t pair = block[i / 2];
      out[i] |= ((pair & 15) * 17) << kAlphaShift;
      out[i + 1] |= ((pair >> 4) * 17) << kAlphaShift;
    }
  }
};

// The colour comes from the second 8 bytes as in DXT3, and decodeAlphaPixels turns the alpha block
// at the start into 16 values that are ORed into the alpha byte.
struct Dxt5Block {
  static constexpr int kBytes = 16;
  void operator()(const uint8_t* block, uint32_t out[16]) const {
    uint32_t palette[4];
    fourColours(endpoints(block + 8), 0, palette);
    applyCodes(block + 12, palette, out);
    uint8_t alpha[16];
    decodeAlphaPixels(block, alpha);
    for (int i = 0; i < 16; ++i) out[i] |= static_cast<uint32_t>(alpha[i]) << kAlphaShift;
  }
};

// One 8-byte block decoded by decodeAlphaPixels and spread to red, green and blue as grey, fully
// opaque.
struct Ati1Block {
  static constexpr int kBytes = 8;
  void operator()(const uint8_t* block, uint32_t out[16]) const {
    uint8_t grey[16];
    decodeAlphaPixels(block, grey);
    for (int i = 0; i < 16; ++i) out[i] = pack(grey[i], grey[i], grey[i], 255);
  }
};

// Two channels are read as normal components in -1..1, and z is rebuilt as sqrt(1 - x^2 - y^2),
// clamped at 0. For example x = 255 and y = 128 make the root's argument negative, so z is 0 and
// blue is 0 * 127.5 + 127.5 + 0.5 = 128.
struct Ati2Block {
  static constexpr int kBytes = 16;
  void operator()(const uint8_t* block, uint32_t out[16]) const {
    uint8_t x[16], y[16];
    decodeAlphaPixels(block, x);
    decodeAlphaPixels(block + 8, y);
    for (int i = 0; i < 16; ++i) {
      const float nx = x[i] / 127.5f - 1.0f, ny = y[i] / 127.5f - 1.0f;
      const float nz = std::sqrt(std::max(0.0f, 1.0f - nx * nx - ny * ny));
      out[i] = pack(x[i], y[i], static_cast<uint32_t>((nz + 1.0f) * 127.5f + 0.5f), 255);
    }
  }
};

// Blocks run left to right, then down, with src advancing kBytes per block, so a row holds (width
// + 3) / 4 blocks, as vtfSurfaceBytes counts. Edge blocks copy only the rows and columns inside
// the image. For example a width of 6 copies 4 columns, then 2. `rgba` must hold width * height *
// 4 bytes.
template <typename Block>
void decodeBlocks(const Block& decode, const uint8_t* src, uint32_t width, uint32_t height, uint8_t* rgba) {
  uint32_t pixels[16];
  const size_t rowBytes = size_t{width} * 4;
  for (uint32_t y = 0; y < height; y += 4) {
    const uint32_t rows = std::min<uint32_t>(4, height - y);
    uint8_t* line = rgba + y * rowBytes;
    for (uint32_t x = 0; x < width; x += 4, src += Block::kBytes) {
      decode(src, pixels);
      const uint32_t columns = std::min<uint32_t>(4, width - x);
      uint8_t* out = line + size_t{x} * 4;
      if (columns == 4) {
        for (uint32_t r = 0; r < rows; ++r) std::memcpy(out + r * rowBytes, pixels + 4 * r, 16);
      } else {
        for (uint32_t r = 0; r < rows; ++r) std::memcpy(out + r * rowBytes, pixels + 4 * r, columns * 4);
      }
    }
  }
}

struct FormatInfo {
  const char* name;
  uint8_t bytesPerPixel;  // 0 for block formats and for those not decoded
  uint8_t blockBytes;     // bytes of a 4x4 block, 0 for pixel formats
  bool decodable;
};

// info() finds an entry by position, so each entry's place is its format number.
constexpr FormatInfo kFormats[] = {
    {"RGBA8888", 4, 0, true},       {"ABGR8888", 4, 0, true},
    {"RGB888", 3, 0, true},         {"BGR888", 3, 0, true},
    {"RGB565", 2, 0, true},         {"I8", 1, 0, true},
    {"IA88", 2, 0, true},           {"P8", 0, 0, false},
    {"A8", 1, 0, true},             {"RGB888_BLUESCREEN", 3, 0, true},
    {"BGR888_BLUESCREEN", 3, 0, true}, {"ARGB8888", 4, 0, true},
    {"BGRA8888", 4, 0, true},       {"DXT1", 0, 8, true},
    {"DXT3", 0, 16, true},          {"DXT5", 0, 16, true},
    {"BGRX8888", 4, 0, true},       {"BGR565", 2, 0, true},
    {"BGRX5551", 2, 0, true},       {"BGRA4444", 2, 0, true},
    {"DXT1_ONEBITALPHA", 0, 8, true}, {"BGRA5551", 2, 0, true},
    {"UV88", 2, 0, true},           {"UVWQ8888", 4, 0, true},
    {"RGBA16161616F", 8, 0, true},  {"RGBA16161616", 8, 0, true},
    {"UVLX8888", 4, 0, true},       {"R32F", 0, 0, false},
    {"RGB323232F", 0, 0, false},    {"RGBA32323232F", 0, 0, false},
    {"NV_DST16", 0, 0, false},      {"NV_DST24", 0, 0, false},
    {"NV_INTZ", 0, 0, false},       {"NV_RAWZ", 0, 0, false},
    {"ATI_DST16", 0, 0, false},     {"ATI_DST24", 0, 0, false},
    {"NV_NULL", 0, 0, false},       {"ATI2N", 0, 16, true},
    {"ATI1N", 0, 8, true},
};
constexpr uint32_t kFormatCount = sizeof(kFormats) / sizeof(kFormats[0]);

// Null for a number past the table, which makes both name and decodable lookups fail quietly.
const FormatInfo* info(uint32_t format) { return format < kFormatCount ? &kFormats[format] : nullptr; }

}  // namespace

const char* vtfPixelFormatName(uint32_t format) {
  const FormatInfo* f = info(format);
  return f ? f->name : nullptr;
}

bool vtfPixelFormatDecodable(uint32_t format) {
  const FormatInfo* f = info(format);
  return f && f->decodable;
}

// The BLUESCREEN formats count as having alpha because decoding makes pure blue transparent; DXT1
// counts only when the one-bit-alpha flag is set.
bool vtfPixelFormatHasAlpha(uint32_t format, uint32_t flags) {
  switch (static_cast<VtfPixelFormat>(format)) {
    case VtfPixelFormat::RGBA8888:
    case VtfPixelFormat::ABGR8888:
    case VtfPixelFormat::ARGB8888:
    case VtfPixelFormat::BGRA8888:
    case VtfPixelFormat::IA88:
    case VtfPixelFormat::A8:
    case VtfPixelFormat::RGB888_BLUESCREEN:
    case VtfPixelFormat::BGR888_BLUESCREEN:
    case VtfPixelFormat::DXT3:
    case VtfPixelFormat::DXT5:
    case VtfPixelFormat::BGRA4444:
    case VtfPixelFormat::DXT1_ONEBITALPHA:
    case VtfPixelFormat::BGRA5551:
    case VtfPixelFormat::UVWQ8888:
    case VtfPixelFormat::RGBA16161616F:
    case VtfPixelFormat::RGBA16161616:
    case VtfPixelFormat::UVLX8888:
      return true;
    case VtfPixelFormat::DXT1:
      return (flags & kVtfFlagOneBitAlpha) != 0;
    default:
      return false;
  }
}

// Block formats round each side up to whole blocks, e.g. 6x6 DXT1 is 2 * 2 * 8 = 32 bytes; pixel
// formats multiply, e.g. 6x6 RGB888 is 108 bytes. The result is 0 for unknown or undecodable
// formats.
uint64_t vtfSurfaceBytes(uint32_t format, uint32_t width, uint32_t height) {
  const FormatInfo* f = info(format);
  if (!f || !f->decodable) return 0;
  if (f->blockBytes) return uint64_t{(width + 3) / 4} * ((height + 3) / 4) * f->blockBytes;
  return uint64_t{width} * height * f->bytesPerPixel;
}

// `src` must hold vtfSurfaceBytes for this format and size, and `rgba` width * height * 4 bytes,
// written red, green, blue, alpha per pixel.
void decodeVtfSurface(uint32_t format, uint32_t flags, const uint8_t* src, uint32_t width, uint32_t height,
                      uint8_t* rgba) {
  const uint64_t n = uint64_t{width} * height;
  switch (static_cast<VtfPixelFormat>(format)) {
    case VtfPixelFormat::RGBA8888:
    case VtfPixelFormat::UVWQ8888:
    case VtfPixelFormat::UVLX8888:
      // These are stored in red, green, blue, alpha byte order already, so they are copied
      // unchanged.
      std::memcpy(rgba, src, n * 4);
      break;
    case VtfPixelFormat::ABGR8888:
      // Reverses all four bytes: stored a, b, g, r comes out r, g, b, a.
      eachWord(src, n, rgba, [](uint32_t w) { return (w >> 24) | ((w >> 8) & 0xFF00) | ((w << 8) & 0xFF0000) | (w << 24); });
      break;
    case VtfPixelFormat::ARGB8888:
      eachWord(src, n, rgba, [](uint32_t w) { return std::rotl(w, 8); });
      break;
    case VtfPixelFormat::BGRA8888:
      // Swaps the low and third bytes and keeps the second and top bytes, turning stored b, g, r,
      // a into r, g, b, a.
      eachWord(src, n, rgba, [](uint32_t w) { return (w & 0xFF00FF00u) | ((w >> 16) & 0xFF) | ((w & 0xFF) << 16); });
      break;
    case VtfPixelFormat::BGRX8888:
      // As BGRA8888, with alpha forced to 255 whatever the fourth byte holds.
      eachWord(src, n, rgba, [](uint32_t w) { return (w & 0x0000FF00u) | ((w >> 16) & 0xFF) | ((w & 0xFF) << 16) | 0xFF000000u; });
      break;
    case VtfPixelFormat::RGB888:
      eachPixel<3>(src, n, rgba, [](const uint8_t* p) { return pack(p[0], p[1], p[2], 255); });
      break;
    case VtfPixelFormat::BGR888:
      eachPixel<3>(src, n, rgba, [](const uint8_t* p) { return pack(p[2], p[1], p[0], 255); });
      break;
    case VtfPixelFormat::RGB888_BLUESCREEN:
      eachPixel<3>(src, n, rgba, [](const uint8_t* p) {
        // Pure blue (0, 0, 255) becomes the all-zero word: transparent black.
        return (p[0] == 0 && p[1] == 0 && p[2] == 255) ? 0u : pack(p[0], p[1], p[2], 255);
      });
      break;
    case VtfPixelFormat::BGR888_BLUESCREEN:
      eachPixel<3>(src, n, rgba, [](const uint8_t* p) {
        return (p[2] == 0 && p[1] == 0 && p[0] == 255) ? 0u : pack(p[2], p[1], p[0], 255);
      });
      break;
    case VtfPixelFormat::RGB565:
      eachPixel<2>(src, n, rgba, [](const uint8_t* p) {
        const uint32_t v = read16(p);
        return pack(widen5(v & 31), widen6((v >> 5) & 63), widen5(v >> 11), 255);
      });
      break;
    case VtfPixelFormat::BGR565:
      eachPixel<2>(src, n, rgba, [](const uint8_t* p) {
        const uint32_t v = read16(p);
        return pack(widen5(v >> 11), widen6((v >> 5) & 63), widen5(v & 31), 255);
      });
      break;
    case VtfPixelFormat::BGRX5551:
      eachPixel<2>(src, n, rgba, [](const uint8_t* p) {
        const uint32_t v = read16(p);
        return pack(widen5((v >> 10) & 31), widen5((v >> 5) & 31), widen5(v & 31), 255);
      });
      break;
    case VtfPixelFormat::BGRA5551:
      eachPixel<2>(src, n, rgba, [](const uint8_t* p) {
        const uint32_t v = read16(p);
        // The top bit is the alpha: 1 gives 255 and 0 gives 0.
        return pack(widen5((v >> 10) & 31), widen5((v >> 5) & 31), widen5(v & 31), (v >> 15) * 255);
      });
      break;
    case VtfPixelFormat::BGRA4444:
      eachPixel<2>(src, n, rgba, [](const uint8_t* p) {
        // In the low byte, the low nibble is blue and the high nibble green; in the high byte, the
        // low nibble is red and the high nibble alpha. Multiplying by 17 widens 15 to 255.
        return pack((p[1] & 15) * 17u, (p[0] >> 4) * 17u, (p[0] & 15) * 17u, (p[1] >> 4) * 17u);
      });
      break;
    case VtfPixelFormat::I8:
      eachPixel<1>(src, n, rgba, [](const uint8_t* p) { return pack(p[0], p[0], p[0], 255); });
      break;
    case VtfPixelFormat::IA88:
      eachPixel<2>(src, n, rgba, [](const uint8_t* p) { return pack(p[0], p[0], p[0], p[1]); });
      break;
    case VtfPixelFormat::A8:
      // Colour is black; only alpha carries the stored byte.
      eachPixel<1>(src, n, rgba, [](const uint8_t* p) { return pack(0, 0, 0, p[0]); });
      break;
    case VtfPixelFormat::UV88:
      // Blue stays 0 and alpha 255.
      eachPixel<2>(src, n, rgba, [](const uint8_t* p) { return pack(p[0], p[1], 0, 255); });
      break;
    case VtfPixelFormat::RGBA16161616F:
      eachPixel<8>(src, n, rgba, [](const uint8_t* p) {
        return pack(halfToByte(read16(p)), halfToByte(read16(p + 2)), halfToByte(read16(p + 4)),
                    halfToByte(read16(p + 6)));
      });
      break;
    case VtfPixelFormat::RGBA16161616:
      eachPixel<8>(src, n, rgba, [](const uint8_t* p) {
        return pack(sixteenToByte(read16(p)), sixteenToByte(read16(p + 2)), sixteenToByte(read16(p + 4)),
                    sixteenToByte(read16(p + 6)));
      });
      break;
    case VtfPixelFormat::DXT1:
      // Plain DXT1 treats code 3 as transparent only when the one-bit-alpha flag is set, while
      // DXT1_ONEBITALPHA always does.
      decodeBlocks(Dxt1Block{(flags & kVtfFlagOneBitAlpha) != 0}, src, width, height, rgba);
      break;
    case VtfPixelFormat::DXT1_ONEBITALPHA:
      decodeBlocks(Dxt1Block{true}, src, width, height, rgba);
      break;
    case VtfPixelFormat::DXT3:
      decodeBlocks(Dxt3Block{}, src, width, height, rgba);
      break;
    case VtfPixelFormat::DXT5:
      decodeBlocks(Dxt5Block{}, src, width, height, rgba);
      break;
    case VtfPixelFormat::ATI1N:
      decodeBlocks(Ati1Block{}, src, width, height, rgba);
      break;
    case VtfPixelFormat::ATI2N:
      decodeBlocks(Ati2Block{}, src, width, height, rgba);
      break;
    default:
      // Formats without a case leave `rgba` as it was.
      break;  // not decodable: callers check vtfPixelFormatDecodable first
  }
}

}  // namespace tesk
