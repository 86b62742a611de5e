// The DXT encoder. Its float rules are part of the output: luminance is held
// as a 32-bit float, the normalised luminance is computed in double and
// rounded once to float, the endpoint sums are double and taken in record
// order, and the band limits are compared as doubles. The codec is built
// without contraction so every build writes the same bytes.
#include "codec/dxt_encode.h"

#include <cmath>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace tesk {
namespace {

// 0.3 x red, 0.59 x green and 0.11 x blue for every byte value: the same
// double products the formula computes, looked up instead of multiplied.
struct LumTables {
  double red[256], green[256], blue[256];
};
const LumTables& lumTables() {
  static const LumTables tables = [] {
    LumTables t;
    for (int v = 0; v < 256; ++v) {
      t.red[v] = 0.3 * v;
      t.green[v] = 0.59 * v;
      t.blue[v] = 0.11 * v;
    }
    return t;
  }();
  return tables;
}

inline uint32_t floatBits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  return bits;
}

// An endpoint from its sums: trunc((weighted mean of the 15 other records +
// 3 x the end record) / 4 + k), or the end record + k when the weights add
// up to nothing; clamped and cut to 5:6:5.
void finishEndpoint(const double sums[4], const double* end, int out[3]) {
  static const int kBias[3] = {4, 2, 4};
  static const int kMask[3] = {0xF8, 0xFC, 0xF8};
  const double sumWeights = sums[3];
  int values[3];
  if (sumWeights > 0) {
#ifdef __SSE2__
    // The same double steps, two channels a lane: mean, + 3 x own, / 4 (a
    // multiplication by 0.25 is exact), + k, cut toward zero.
    const __m128d weight = _mm_set1_pd(sumWeights), quarter = _mm_set1_pd(0.25), three = _mm_set1_pd(3.0);
    const __m128d rg = _mm_add_pd(
        _mm_mul_pd(_mm_add_pd(_mm_div_pd(_mm_loadu_pd(sums), weight), _mm_mul_pd(three, _mm_loadu_pd(end))), quarter),
        _mm_set_pd(2.0, 4.0));
    const __m128d bx = _mm_add_pd(
        _mm_mul_pd(_mm_add_pd(_mm_div_pd(_mm_set_sd(sums[2]), weight), _mm_mul_pd(three, _mm_set_sd(end[2]))), quarter),
        _mm_set_sd(4.0));
    const __m128i redGreen = _mm_cvttpd_epi32(rg);
    values[0] = _mm_cvtsi128_si32(redGreen);
    values[1] = _mm_cvtsi128_si32(_mm_shuffle_epi32(redGreen, _MM_SHUFFLE(1, 1, 1, 1)));
    values[2] = _mm_cvttsd_si32(bx);
#else
    for (int ch = 0; ch < 3; ++ch) values[ch] = static_cast<int>((sums[ch] / sumWeights + 3 * end[ch]) / 4 + kBias[ch]);
#endif
  } else {
    for (int ch = 0; ch < 3; ++ch) values[ch] = static_cast<int>(end[ch]) + kBias[ch];
  }
  for (int ch = 0; ch < 3; ++ch) {
    int value = values[ch] < 0 ? 0 : values[ch] > 255 ? 255 : values[ch];
    out[ch] = value & kMask[ch];
  }
}

// Both endpoints. The first weighs records 1 to 15 by L and ends at record 0;
// the second weighs records 0 to 14 by 1 - L and ends at record 15. Each sum
// runs over its records in order, in double. A record is red, green, blue and
// 1, so the weight sum is one more product of the same kind (w x 1 is w),
// and the two endpoints' sums run side by side.
void endpoints(const double lum[16], const double records[16][4], int first[3], int second[3]) {
  double bright[4], dark[4];
#ifdef __SSE2__
  const __m128d one = _mm_set1_pd(1.0);
  __m128d brightRG = _mm_setzero_pd(), brightBW = _mm_setzero_pd();
  __m128d darkRG = _mm_setzero_pd(), darkBW = _mm_setzero_pd();
  {
    const __m128d w = _mm_sub_pd(one, _mm_set1_pd(lum[0]));
    darkRG = _mm_add_pd(darkRG, _mm_mul_pd(w, _mm_loadu_pd(records[0])));
    darkBW = _mm_add_pd(darkBW, _mm_mul_pd(w, _mm_loadu_pd(records[0] + 2)));
  }
  for (int i = 1; i < 15; ++i) {
    const __m128d rg = _mm_loadu_pd(records[i]), bw = _mm_loadu_pd(records[i] + 2);
    const __m128d l = _mm_set1_pd(lum[i]), d = _mm_sub_pd(one, l);
    brightRG = _mm_add_pd(brightRG, _mm_mul_pd(l, rg));
    brightBW = _mm_add_pd(brightBW, _mm_mul_pd(l, bw));
    darkRG = _mm_add_pd(darkRG, _mm_mul_pd(d, rg));
    darkBW = _mm_add_pd(darkBW, _mm_mul_pd(d, bw));
  }
  {
    const __m128d l = _mm_set1_pd(lum[15]);
    brightRG = _mm_add_pd(brightRG, _mm_mul_pd(l, _mm_loadu_pd(records[15])));
    brightBW = _mm_add_pd(brightBW, _mm_mul_pd(l, _mm_loadu_pd(records[15] + 2)));
  }
  _mm_storeu_pd(bright, brightRG);
  _mm_storeu_pd(bright + 2, brightBW);
  _mm_storeu_pd(dark, darkRG);
  _mm_storeu_pd(dark + 2, darkBW);
#else
  for (int ch = 0; ch < 4; ++ch) bright[ch] = dark[ch] = 0;
  for (int i = 1; i <= 15; ++i)
    for (int ch = 0; ch < 4; ++ch) bright[ch] += lum[i] * records[i][ch];
  for (int i = 0; i <= 14; ++i)
    for (int ch = 0; ch < 4; ++ch) dark[ch] += (1.0 - lum[i]) * records[i][ch];
#endif
  finishEndpoint(bright, records[0], first);
  finishEndpoint(dark, records[15], second);
}

// The largest floats not above the double band limits 0.2, 0.5 and 0.8.
struct BandLimits {
  float low, middle, high;
};
float floatNotAbove(double limit) {
  float f = static_cast<float>(limit);
  if (static_cast<double>(f) > limit) f = std::nextafter(f, 0.0f);
  return f;
}
const BandLimits kBandLimits = {floatNotAbove(0.2), floatNotAbove(0.5), floatNotAbove(0.8)};

// Bit i of a 16-bit mask to bit 2i of the result.
inline uint32_t spreadBits(uint32_t v) {
  v = (v | (v << 8)) & 0x00FF00FFu;
  v = (v | (v << 4)) & 0x0F0F0F0Fu;
  v = (v | (v << 2)) & 0x33333333u;
  v = (v | (v << 1)) & 0x55555555u;
  return v;
}

inline unsigned packWord(const int c[3]) { return static_cast<unsigned>(c[0] * 256 + c[1] * 8 + c[2] / 8); }

inline int absDiff(int a, int b) { return a > b ? a - b : b - a; }

// Maps a column (or row) of the padded 4-wide area back to the plane: sides
// of 1 and 2 repeat their pixels.
inline int32_t padIndex(int32_t i, int32_t side) { return side == 1 ? 0 : side == 2 ? (i & 1) : i; }

bool acceptedSide(int32_t side) { return side == 1 || side == 2 || (side >= 4 && side % 4 == 0); }

}  // namespace

void compressColorBlock(const uint8_t rgb[48], uint8_t block[8]) {
  const LumTables& t = lumTables();
  float lum[16];
  for (int i = 0; i < 16; ++i) {
    const uint8_t* p = rgb + i * 3;
    lum[i] = static_cast<float>(t.red[p[0]] + t.green[p[1]] + t.blue[p[2]]);
  }
  float smallest = lum[0], largest = lum[0];
#ifdef __SSE2__
  {
    __m128 low = _mm_loadu_ps(lum), high = low;
    for (int k = 1; k < 4; ++k) {
      const __m128 l = _mm_loadu_ps(lum + 4 * k);
      low = _mm_min_ps(low, l);
      high = _mm_max_ps(high, l);
    }
    low = _mm_min_ps(low, _mm_shuffle_ps(low, low, _MM_SHUFFLE(1, 0, 3, 2)));
    low = _mm_min_ps(low, _mm_shuffle_ps(low, low, _MM_SHUFFLE(2, 3, 0, 1)));
    high = _mm_max_ps(high, _mm_shuffle_ps(high, high, _MM_SHUFFLE(1, 0, 3, 2)));
    high = _mm_max_ps(high, _mm_shuffle_ps(high, high, _MM_SHUFFLE(2, 3, 0, 1)));
    smallest = _mm_cvtss_f32(low);
    largest = _mm_cvtss_f32(high);
  }
#else
  for (int i = 1; i < 16; ++i) {
    smallest = lum[i] < smallest ? lum[i] : smallest;
    largest = lum[i] > largest ? lum[i] : largest;
  }
#endif
  float normal[16] = {};
  if (largest > smallest) {
    const double low = smallest, range = static_cast<double>(largest) - low;
#ifdef __SSE2__
    // Two lanes of the same double arithmetic at a time.
    const __m128d lowLanes = _mm_set1_pd(low), rangeLanes = _mm_set1_pd(range);
    for (int i = 0; i < 16; i += 2) {
      const __m128d l = _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(lum + i))));
      const __m128 result = _mm_cvtpd_ps(_mm_div_pd(_mm_sub_pd(l, lowLanes), rangeLanes));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(normal + i), _mm_castps_si128(result));
    }
#else
    for (int i = 0; i < 16; ++i) normal[i] = static_cast<float>((static_cast<double>(lum[i]) - low) / range);
#endif
  }

  // Brightest first, in the order the exchange sort below leaves them: its
  // order decides which of several equal pixels ends up first or last, and
  // so the endpoints. Without ties any sort gives that order, so the common
  // cases take a shortcut: a flat block stays in pixel order (nothing is
  // strictly greater), and distinct values go straight to their rank.
  unsigned order[16];
  bool ordered = false;
  if (!(largest > smallest)) {
    for (unsigned i = 0; i < 16; ++i) order[i] = i;
    ordered = true;
  } else {
    // Non-negative floats order like their bits, as signed integers too.
    unsigned seen = 0, rank[16];
#ifdef __SSE2__
    __m128i lanes[4];
    for (int k = 0; k < 4; ++k) lanes[k] = _mm_castps_si128(_mm_loadu_ps(normal + 4 * k));
    for (int i = 0; i < 16; ++i) {
      const __m128i own = _mm_set1_epi32(static_cast<int32_t>(floatBits(normal[i])));
      // Each greater lane adds -1.
      __m128i count = _mm_add_epi32(_mm_add_epi32(_mm_cmpgt_epi32(lanes[0], own), _mm_cmpgt_epi32(lanes[1], own)),
                                    _mm_add_epi32(_mm_cmpgt_epi32(lanes[2], own), _mm_cmpgt_epi32(lanes[3], own)));
      count = _mm_add_epi32(count, _mm_shuffle_epi32(count, _MM_SHUFFLE(1, 0, 3, 2)));
      count = _mm_add_epi32(count, _mm_shuffle_epi32(count, _MM_SHUFFLE(2, 3, 0, 1)));
      const unsigned above = static_cast<unsigned>(-_mm_cvtsi128_si32(count));
      rank[i] = above;
      seen |= 1u << above;
    }
#else
    int32_t bits[16];
    for (int i = 0; i < 16; ++i) bits[i] = static_cast<int32_t>(floatBits(normal[i]));
    for (int i = 0; i < 16; ++i) {
      unsigned above = 0;
      for (int j = 0; j < 16; ++j) above += bits[j] > bits[i];
      rank[i] = above;
      seen |= 1u << above;
    }
#endif
    if (seen == 0xFFFF) {
      for (unsigned i = 0; i < 16; ++i) order[rank[i]] = i;
      ordered = true;
    }
  }
  if (!ordered) {
    // Ties: the exchange sort itself. Keys hold the luminance bits above
    // the pixel's position, and b > (a | 15) compares luminance alone.
    uint64_t keys[16];
    for (int i = 0; i < 16; ++i) keys[i] = (static_cast<uint64_t>(floatBits(normal[i])) << 4) | static_cast<uint64_t>(i);
#pragma GCC unroll 16
    for (int p = 0; p < 15; ++p) {
#pragma GCC unroll 16
      for (int q = p + 1; q < 16; ++q) {
        const uint64_t a = keys[p], b = keys[q];
        const bool exchange = b > (a | 15);
        keys[p] = exchange ? b : a;
        keys[q] = exchange ? a : b;
      }
    }
    for (int j = 0; j < 16; ++j) order[j] = static_cast<unsigned>(keys[j] & 15);
  }

  double weights[16], records[16][4];
  for (int j = 0; j < 16; ++j) {
    const unsigned i = order[j];
    weights[j] = normal[i];
    records[j][0] = rgb[i * 3];
    records[j][1] = rgb[i * 3 + 1];
    records[j][2] = rgb[i * 3 + 2];
    records[j][3] = 1.0;
  }
  int first[3], second[3];
  endpoints(weights, records, first, second);

  // A pixel's code depends on its own luminance only: how many of the band
  // limits it lies above picks code 1, 3, 2 or 0. Packed 2 bits a pixel,
  // column 0 of row 0 lowest, as the block stores them.
  uint32_t packed;
#ifdef __SSE2__
  {
    // (double)L > 0.8 holds exactly when the float L is above the largest
    // float not above 0.8, so the bands can be told apart in float lanes.
    const __m128 limit2 = _mm_set1_ps(kBandLimits.low), limit5 = _mm_set1_ps(kBandLimits.middle),
                 limit8 = _mm_set1_ps(kBandLimits.high);
    unsigned above2 = 0, above5 = 0, above8 = 0;
    for (int k = 0; k < 4; ++k) {
      const __m128 l = _mm_loadu_ps(normal + 4 * k);
      above2 |= static_cast<unsigned>(_mm_movemask_ps(_mm_cmpgt_ps(l, limit2))) << (4 * k);
      above5 |= static_cast<unsigned>(_mm_movemask_ps(_mm_cmpgt_ps(l, limit5))) << (4 * k);
      above8 |= static_cast<unsigned>(_mm_movemask_ps(_mm_cmpgt_ps(l, limit8))) << (4 * k);
    }
    // Codes 1, 3, 2, 0 for 0 to 3 limits passed: the low bit is set below
    // the middle limit, the high bit between the low and the high limit.
    packed = spreadBits(~above5 & 0xFFFF) | (spreadBits(above2 & ~above8 & 0xFFFF) << 1);
  }
#else
  {
    static const uint32_t kBandCode[4] = {1, 3, 2, 0};
    packed = 0;
    for (int i = 0; i < 16; ++i) {
      const double l = normal[i];
      const int band = (l > 0.2) + (l > 0.5) + (l > 0.8);
      packed |= kBandCode[band] << (2 * i);
    }
  }
#endif

  unsigned word0 = packWord(first), word1 = packWord(second);
  if (word0 < word1) {
    for (int ch = 0; ch < 3; ++ch) {
      const int swap = first[ch];
      first[ch] = second[ch];
      second[ch] = swap;
    }
    const unsigned swap = word0;
    word0 = word1;
    word1 = swap;
    packed ^= 0x55555555u;  // 0 <-> 1, 2 <-> 3 in every pixel
  }

  // Endpoints one or two 5:6:5 steps apart have no room for a third colour.
  const int steps = absDiff(first[0], second[0]) / 8 + absDiff(first[1], second[1]) / 4 +
                    absDiff(first[2], second[2]) / 8;
  if (steps == 0)
    packed = 0x55555555u;  // every pixel code 1
  else if (steps <= 2)
    packed ^= packed & (packed >> 1) & 0x55555555u;  // code 3 becomes 2

  block[0] = static_cast<uint8_t>(word0);
  block[1] = static_cast<uint8_t>(word0 >> 8);
  block[2] = static_cast<uint8_t>(word1);
  block[3] = static_cast<uint8_t>(word1 >> 8);
  block[4] = static_cast<uint8_t>(packed);
  block[5] = static_cast<uint8_t>(packed >> 8);
  block[6] = static_cast<uint8_t>(packed >> 16);
  block[7] = static_cast<uint8_t>(packed >> 24);
}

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

std::vector<uint8_t> compressDXT(const uint8_t* rgb, const uint8_t* alpha, int32_t w, int32_t h) {
  if (!acceptedSide(w) || !acceptedSide(h)) return {};
  const int32_t pw = w < 4 ? 4 : w, ph = h < 4 ? 4 : h;
  const size_t blockBytes = alpha ? 16 : 8;
  std::vector<uint8_t> out(static_cast<size_t>(pw / 4) * (ph / 4) * blockBytes, 0);
  uint8_t* slot = out.data();
  uint8_t pixels[48], values[16];
  for (int32_t y = 0; y < ph; y += 4)
    for (int32_t x = 0; x < pw; x += 4) {
      if (w >= 4 && h >= 4) {
        for (int r = 0; r < 4; ++r) {
          const int64_t index = static_cast<int64_t>(y + r) * w + x;
          std::memcpy(pixels + r * 12, rgb + index * 3, 12);
          if (alpha) std::memcpy(values + r * 4, alpha + index, 4);
        }
      } else {
        for (int r = 0; r < 4; ++r) {
          const int64_t row = padIndex(y + r, h);
          for (int c = 0; c < 4; ++c) {
            const int64_t index = row * w + padIndex(x + c, w);
            std::memcpy(pixels + (r * 4 + c) * 3, rgb + index * 3, 3);
            if (alpha) values[r * 4 + c] = alpha[index];
          }
        }
      }
      if (alpha) {
        compressAlphaBlock(values, slot);
        slot += 8;
      }
      compressColorBlock(pixels, slot);
      slot += 8;
    }
  return out;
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
