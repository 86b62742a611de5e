// The DXT encoder. Its float rules are part of the output: luminance is held
// as a 32-bit float, the normalised luminance is computed in double and
// rounded once to float, the endpoint sums are double and taken in record
// order, and the band limits are compared as doubles. The codec is built
// without contraction so every build writes the same bytes.
#include "codec/dxt_encode.h"

#include "codec/dxt_color_stages.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <utility>

namespace tesk {
namespace dxt {

const LumTables& lumTables() {
  static const LumTables tables = [] {
    LumTables t;
    for (int v = 0; v < 256; ++v) {
      t.red[v] = 0.3 * v;
      t.green[v] = 0.59 * v;
      t.blue[v] = 0.11 * v;
      t.byte[v] = v;
    }
    return t;
  }();
  return tables;
}

namespace {

float floatNotAbove(double limit) {
  float f = static_cast<float>(limit);
  if (static_cast<double>(f) > limit) f = std::nextafter(f, 0.0f);
  return f;
}

}  // namespace

const BandLimits& bandLimits() {
  static const BandLimits limits = {floatNotAbove(0.2), floatNotAbove(0.5), floatNotAbove(0.8)};
  return limits;
}

}  // namespace dxt

void compressColorBlock(const uint8_t rgb[48], uint8_t block[8]) { dxt::encodeColorBlock<dxt::kHaveSimd>(rgb, block); }

namespace {

// The code of every offset v - min for every range max - min: the same double
// arithmetic as per value, t = offset / max(range, 1), level = trunc(t * 7 +
// 0.5), computed once. Level 7 is code 0, level 0 code 1, the others 8 - level.
struct AlphaCodeTable {
  uint8_t code[256][256];  // [range][offset]
};
const AlphaCodeTable& alphaCodes() {
  static const AlphaCodeTable* table = [] {
    auto* t = new AlphaCodeTable;
    for (int range = 0; range < 256; ++range) {
      const double divisor = range > 1 ? range : 1;
      for (int offset = 0; offset < 256; ++offset) {
        const double share = offset / divisor;
        const int level = static_cast<int>(share * 7 + 0.5);
        t->code[range][offset] = static_cast<uint8_t>(level == 7 ? 0 : level == 0 ? 1 : 8 - level);
      }
    }
    return t;
  }();
  return *table;
}

}  // namespace

void compressAlphaBlock(const uint8_t values[16], uint8_t block[8]) {
  int largest = values[0], smallest = values[0];
  for (int i = 1; i < 16; ++i) {
    largest = values[i] > largest ? values[i] : largest;
    smallest = values[i] < smallest ? values[i] : smallest;
  }
  const uint8_t* codes = alphaCodes().code[largest - smallest];
  uint64_t bits = 0;
  for (int i = 0; i < 16; ++i) bits |= static_cast<uint64_t>(codes[values[i] - smallest]) << (3 * i);
  block[0] = static_cast<uint8_t>(largest);
  block[1] = static_cast<uint8_t>(smallest);
  for (int i = 0; i < 6; ++i) block[2 + i] = static_cast<uint8_t>(bits >> (8 * i));
}

namespace {

// Maps a column (or row) of the padded 4-wide area back to the plane: sides
// of 1 and 2 repeat their pixels.
inline int32_t padIndex(int32_t i, int32_t side) { return side == 1 ? 0 : side == 2 ? (i & 1) : i; }

bool acceptedSide(int32_t side) { return side == 1 || side == 2 || (side >= 4 && side % 4 == 0); }

// Whether the four 12-byte rows hold the same bytes as `block`'s rows.
inline bool sameRows(const uint8_t* const rows[4], const uint8_t block[48]) {
  // Eight and four bytes of each row, the differences gathered without a
  // branch: most blocks of a tiled or flat picture repeat the one before.
  uint64_t differ = 0;
  for (int r = 0; r < 4; ++r) {
    uint64_t a, b;
    uint32_t c, d;
    std::memcpy(&a, rows[r], 8);
    std::memcpy(&b, block + r * 12, 8);
    std::memcpy(&c, rows[r] + 8, 4);
    std::memcpy(&d, block + r * 12 + 8, 4);
    differ |= (a ^ b) | (c ^ d);
  }
  return differ == 0;
}

// How many leading bytes of p[0..n) equal the bytes `period` further on:
// where a row repeats itself block after block.
inline size_t periodicPrefix(const uint8_t* p, size_t period, size_t n) {
  size_t i = 0;
#ifdef __SSE2__
  for (; i + 16 <= n; i += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i on = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + period + i));
    const unsigned differ = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(here, on))) & 0xFFFFu;
    if (differ) return i + static_cast<size_t>(__builtin_ctz(differ));
  }
#endif
  while (i < n && p[i] == p[period + i]) ++i;
  return i;
}

// Encodes the block rows from pixel row `top` up to `bottom` into `slot`,
// the place of the first of them in the output.
template <bool Simd>
void compressBand(const uint8_t* rgb, const uint8_t* alpha, int32_t w, int32_t h, int32_t top, int32_t bottom,
                  uint8_t* slot) {
  const int32_t pw = w < 4 ? 4 : w;
  // Two block buffers take turns: the one just encoded stays as `last`, so
  // a block that repeats it (flat areas, tiles) is copied, not encoded. The
  // rows are compared where they lie in the plane.
  uint8_t buffers[2][48], padded[48], values[16];
  uint8_t* pixels = buffers[0];
  uint8_t* last = buffers[1];
  const uint8_t* lastBlock = nullptr;
  uint8_t lastValues[16];
  const uint8_t* lastAlpha = nullptr;
  const uint8_t* rows[4];
  for (int32_t y = top; y < bottom; y += 4)
    for (int32_t x = 0; x < pw; x += 4) {
      if (w >= 4 && h >= 4) {
        for (int r = 0; r < 4; ++r) {
          const int64_t index = static_cast<int64_t>(y + r) * w + x;
          rows[r] = rgb + index * 3;
          if (alpha) std::memcpy(values + r * 4, alpha + index, 4);
        }
      } else {
        for (int r = 0; r < 4; ++r) {
          const int64_t row = padIndex(y + r, h);
          for (int c = 0; c < 4; ++c) {
            const int64_t index = row * w + padIndex(x + c, w);
            std::memcpy(padded + (r * 4 + c) * 3, rgb + index * 3, 3);
            if (alpha) values[r * 4 + c] = alpha[index];
          }
          rows[r] = padded + r * 12;
        }
      }
      if (alpha) {
        if (lastAlpha && std::memcmp(values, lastValues, 16) == 0) {
          std::memcpy(slot, lastAlpha, 8);
        } else {
          compressAlphaBlock(values, slot);
          std::memcpy(lastValues, values, 16);
          lastAlpha = slot;
        }
        slot += 8;
      }
      if (lastBlock && sameRows(rows, last)) {
        std::memcpy(slot, lastBlock, 8);
        slot += 8;
        // A repeat may start a run (a flat area, a tile's plain rows): the
        // blocks after it that repeat it too, every row equal to itself one
        // block on, are copied as one.
        // The rows are compared a few blocks at a time, all of them, so the
        // work stays in proportion to the run found.
        if (w >= 4 && h >= 4 && x + 4 < pw) {
          const size_t ahead = static_cast<size_t>((pw - x - 4) / 4);
          // The first step is one block, so a repeat that starts no run costs
          // little; alpha, where there is one, is compared first.
          size_t run = 0;
          for (size_t step = 1; run < ahead; step = 8) {
            size_t same = std::min(step, ahead - run);
            const size_t asked = same;
            for (int r = 0; r < 4 && same && alpha; ++r)
              same = std::min(same,
                              periodicPrefix(alpha + (static_cast<int64_t>(y + r) * w + x) + 4 * run, 4, 4 * same) / 4);
            for (int r = 0; r < 4 && same; ++r)
              same = std::min(same, periodicPrefix(rows[r] + 12 * run, 12, 12 * same) / 12);
            run += same;
            if (same < asked) break;
          }
          const size_t blockBytes = alpha ? 16 : 8;
          for (size_t k = 0; k < run; ++k, slot += blockBytes) std::memcpy(slot, slot - blockBytes, blockBytes);
          x += static_cast<int32_t>(4 * run);
        }
        continue;
      } else {
        for (int r = 0; r < 4; ++r) std::memcpy(pixels + r * 12, rows[r], 12);
        dxt::encodeColorBlock<Simd>(pixels, slot);
        std::swap(pixels, last);
        lastBlock = slot;
      }
      slot += 8;
    }
}

// Levels below this many blocks are not worth a thread.
constexpr int64_t kBlocksPerThread = 4096;

template <bool Simd>
std::vector<uint8_t> compressBlocks(const uint8_t* rgb, const uint8_t* alpha, int32_t w, int32_t h, int threads) {
  if (!acceptedSide(w) || !acceptedSide(h)) return {};
  const int32_t pw = w < 4 ? 4 : w, ph = h < 4 ? 4 : h;
  const size_t blockBytes = alpha ? 16 : 8;
  const int64_t blockRows = ph / 4, blocksPerRow = pw / 4;
  std::vector<uint8_t> out(static_cast<size_t>(blocksPerRow * blockRows) * blockBytes, 0);
  // Bands of whole block rows, each encoded on its own from its first block:
  // every block's bytes depend on its pixels alone, so the bands give the
  // bytes one pass would.
  int64_t bands = std::min<int64_t>({threads < 1 ? 1 : threads, blockRows,
                                     std::max<int64_t>(1, blocksPerRow * blockRows / kBlocksPerThread)});
  std::vector<std::thread> helpers;
  for (int64_t band = bands - 1; band >= 0; --band) {
    const int64_t first = blockRows * band / bands, end = blockRows * (band + 1) / bands;
    uint8_t* slot = out.data() + static_cast<size_t>(first * blocksPerRow) * blockBytes;
    const auto run = [=] {
      compressBand<Simd>(rgb, alpha, w, h, static_cast<int32_t>(first * 4), static_cast<int32_t>(end * 4), slot);
    };
    if (band == 0)
      run();
    else
      helpers.emplace_back(run);
  }
  for (std::thread& helper : helpers) helper.join();
  return out;
}

}  // namespace

std::vector<uint8_t> compressDXT(const uint8_t* rgb, const uint8_t* alpha, int32_t w, int32_t h, int threads) {
  return compressBlocks<dxt::kHaveSimd>(rgb, alpha, w, h, threads);
}

std::vector<uint8_t> compressDXTAsRowsArrive(const uint8_t* rgb, const uint8_t* alpha, int32_t w, int32_t h,
                                             const std::function<bool(int32_t)>& rowsReady, int threads) {
  if (!acceptedSide(w) || !acceptedSide(h)) return {};
  const int32_t pw = w < 4 ? 4 : w, ph = h < 4 ? 4 : h;
  const size_t blockBytes = alpha ? 16 : 8;
  const int64_t blocksPerRow = pw / 4;
  std::vector<uint8_t> out(static_cast<size_t>(blocksPerRow * (ph / 4)) * blockBytes, 0);
  // Bands of 16 block rows, each encoded on its own from its first block,
  // give the bytes of one pass. Each thread takes the next band not taken
  // and waits for its rows; rows that never come stop them all. The other
  // threads join in only once every row is there: while the picture is
  // read, its reading has the other core.
  constexpr int32_t kBandRows = 64;
  const int32_t bands = (ph + kBandRows - 1) / kBandRows;
  std::atomic<int32_t> next{0};
  std::atomic<bool> broken{false};
  const auto run = [&](bool helper) {
    if (helper && !rowsReady(h)) {
      broken = true;
      return;
    }
    for (int32_t band; !broken && (band = next++) < bands;) {
      const int32_t top = band * kBandRows, bottom = ph - top < kBandRows ? ph : top + kBandRows;
      if (!rowsReady(bottom < h ? bottom : h)) {
        broken = true;
        return;
      }
      compressBand<dxt::kHaveSimd>(rgb, alpha, w, h, top, bottom,
                                   out.data() + static_cast<size_t>(top / 4 * blocksPerRow) * blockBytes);
    }
  };
  std::vector<std::thread> helpers;
  for (int t = 1; t < threads && t < bands; ++t) helpers.emplace_back(run, true);
  run(false);
  for (std::thread& helper : helpers) helper.join();
  if (broken) return {};
  return out;
}

std::vector<uint8_t> dxt::compressDXTScalar(const uint8_t* rgb, const uint8_t* alpha, int32_t w, int32_t h) {
  return compressBlocks<false>(rgb, alpha, w, h, 1);
}

std::vector<uint8_t> compressAlpha(const uint8_t* plane, int32_t w, int32_t h) {
  if (!acceptedSide(w) || !acceptedSide(h)) return {};
  const int32_t pw = w < 4 ? 4 : w, ph = h < 4 ? 4 : h;
  std::vector<uint8_t> out(static_cast<size_t>(pw / 4) * (ph / 4) * 8, 0);
  uint8_t* slot = out.data();
  uint8_t values[16];
  for (int32_t y = 0; y < ph; y += 4)
    for (int32_t x = 0; x < pw; x += 4, slot += 8) {
      for (int r = 0; r < 4; ++r) {
        const int64_t row = padIndex(y + r, h);
        for (int c = 0; c < 4; ++c) values[r * 4 + c] = plane[row * w + padIndex(x + c, w)];
      }
      compressAlphaBlock(values, slot);
    }
  return out;
}

}  // namespace tesk
