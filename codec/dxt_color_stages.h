// The stages of the exact colour block encoder as small pure functions:
// luminance and its range, the brightest-first order, the two endpoints, the
// band codes and the packed block. Each stage that has SSE2 lanes has a
// scalar twin that computes the same bits; `Simd` picks one. Both are
// compiled in every build and the tests hold them to the same bytes.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace tesk::dxt {

#ifdef __SSE2__
constexpr bool kHaveSimd = true;
#else
constexpr bool kHaveSimd = false;
#endif

inline uint32_t floatBits(float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  return bits;
}

// 0.3 x red, 0.59 x green and 0.11 x blue for every byte value: the same
// double products the formula computes, looked up instead of multiplied.
struct LumTables {
  double red[256], green[256], blue[256];
  double byte[256];  // each byte value itself, as a double
};
const LumTables& lumTables();

// Stage 1: each pixel's luminance as a 32-bit float, its smallest and
// largest value, and the luminance normalised to 0..1 (computed in double,
// rounded once to float); a flat block normalises to all zeros.
struct LumRange {
  float smallest;
  float largest;
  bool flat() const { return !(largest > smallest); }
};

inline void blockLuminance(const uint8_t rgb[48], float lum[16]) {
  const LumTables& t = lumTables();
  for (int i = 0; i < 16; ++i) {
    const uint8_t* p = rgb + i * 3;
    lum[i] = static_cast<float>(t.red[p[0]] + t.green[p[1]] + t.blue[p[2]]);
  }
}

template <bool Simd>
inline LumRange luminanceRange(const float lum[16]) {
#ifdef __SSE2__
  if constexpr (Simd) {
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
    return {_mm_cvtss_f32(low), _mm_cvtss_f32(high)};
  }
#endif
  LumRange range = {lum[0], lum[0]};
  for (int i = 1; i < 16; ++i) {
    range.smallest = lum[i] < range.smallest ? lum[i] : range.smallest;
    range.largest = lum[i] > range.largest ? lum[i] : range.largest;
  }
  return range;
}

template <bool Simd>
inline void normaliseLuminance(const float lum[16], LumRange range, float normal[16]) {
  if (range.flat()) {
    for (int i = 0; i < 16; ++i) normal[i] = 0;
    return;
  }
  const double low = range.smallest, span = static_cast<double>(range.largest) - low;
#ifdef __SSE2__
  if constexpr (Simd) {
    // Two lanes of the same double arithmetic at a time.
    const __m128d lowLanes = _mm_set1_pd(low), spanLanes = _mm_set1_pd(span);
    for (int i = 0; i < 16; i += 2) {
      const __m128d l = _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(lum + i))));
      const __m128 result = _mm_cvtpd_ps(_mm_div_pd(_mm_sub_pd(l, lowLanes), spanLanes));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(normal + i), _mm_castps_si128(result));
    }
    return;
  }
#endif
  for (int i = 0; i < 16; ++i) normal[i] = static_cast<float>((static_cast<double>(lum[i]) - low) / span);
}

// Stage 2: the pixels brightest first, in the order the exchange sort
// leaves them (for each place p, each later place q, exchange when q is
// strictly brighter): that order decides which of several equal pixels ends
// up first or last, and so the endpoints. Without ties any sort gives it, so
// the common cases take a shortcut: a flat block stays in pixel order, and
// distinct values go straight to their rank.
template <bool Simd>
inline bool distinctRanks(const float normal[16], unsigned order[16]) {
  // Non-negative floats order like their bits, as signed integers too.
  unsigned seen = 0, rank[16];
#ifdef __SSE2__
  if constexpr (Simd) {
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
  }
#endif
  if (!Simd || !kHaveSimd) {
    int32_t bits[16];
    for (int i = 0; i < 16; ++i) bits[i] = static_cast<int32_t>(floatBits(normal[i]));
    for (int i = 0; i < 16; ++i) {
      unsigned above = 0;
      for (int j = 0; j < 16; ++j) above += bits[j] > bits[i];
      rank[i] = above;
      seen |= 1u << above;
    }
  }
  if (seen != 0xFFFF) return false;
  for (unsigned i = 0; i < 16; ++i) order[rank[i]] = i;
  return true;
}

// The exchange sort itself, for blocks with ties. Keys hold the luminance
// bits above the pixel's position, and b > (a | 15) compares luminance alone.
inline void exchangeSortOrder(const float normal[16], unsigned order[16]) {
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

template <bool Simd>
inline void brightestFirst(const float normal[16], LumRange range, unsigned order[16]) {
  if (range.flat()) {
    for (unsigned i = 0; i < 16; ++i) order[i] = i;  // nothing is strictly greater
    return;
  }
  if (!distinctRanks<Simd>(normal, order)) exchangeSortOrder(normal, order);
}

// Stage 3: both endpoints. The first weighs records 1 to 15 by L and ends
// at record 0; the second weighs records 0 to 14 by 1 - L and ends at record
// 15. Each sum runs over its records in order, in double. A record is red,
// green, blue and 1, so the weight sum is one more product of the same kind
// (w x 1 is w), and the two endpoints' sums run side by side. An endpoint is
// trunc((weighted mean + 3 x its end record) / 4 + k), or the end record + k
// when the weights add up to nothing, with k 4, 2, 4; clamped and cut to
// 5:6:5.
struct Endpoints {
  int first[3];
  int second[3];
};

template <bool Simd>
inline void finishEndpoint(const double sums[4], const double* end, int out[3]) {
  static const int kBias[3] = {4, 2, 4};
  static const int kMask[3] = {0xF8, 0xFC, 0xF8};
  const double sumWeights = sums[3];
  int values[3];
  if (sumWeights > 0) {
#ifdef __SSE2__
    if constexpr (Simd) {
      // The same double steps, two channels a lane: mean, + 3 x own, / 4 (a
      // multiplication by 0.25 is exact), + k, cut toward zero.
      const __m128d weight = _mm_set1_pd(sumWeights), quarter = _mm_set1_pd(0.25), three = _mm_set1_pd(3.0);
      const __m128d rg = _mm_add_pd(
          _mm_mul_pd(_mm_add_pd(_mm_div_pd(_mm_loadu_pd(sums), weight), _mm_mul_pd(three, _mm_loadu_pd(end))),
                     quarter),
          _mm_set_pd(2.0, 4.0));
      const __m128d bx = _mm_add_pd(
          _mm_mul_pd(_mm_add_pd(_mm_div_pd(_mm_set_sd(sums[2]), weight), _mm_mul_pd(three, _mm_set_sd(end[2]))),
                     quarter),
          _mm_set_sd(4.0));
      const __m128i redGreen = _mm_cvttpd_epi32(rg);
      values[0] = _mm_cvtsi128_si32(redGreen);
      values[1] = _mm_cvtsi128_si32(_mm_shuffle_epi32(redGreen, _MM_SHUFFLE(1, 1, 1, 1)));
      values[2] = _mm_cvttsd_si32(bx);
    }
#endif
    if (!Simd || !kHaveSimd)
      for (int ch = 0; ch < 3; ++ch)
        values[ch] = static_cast<int>((sums[ch] / sumWeights + 3 * end[ch]) / 4 + kBias[ch]);
  } else {
    for (int ch = 0; ch < 3; ++ch) values[ch] = static_cast<int>(end[ch]) + kBias[ch];
  }
  for (int ch = 0; ch < 3; ++ch) {
    const int value = values[ch] < 0 ? 0 : values[ch] > 255 ? 255 : values[ch];
    out[ch] = value & kMask[ch];
  }
}

template <bool Simd>
inline Endpoints blockEndpoints(const uint8_t rgb[48], const float normal[16], const unsigned order[16]) {
  double lum[16], records[16][4];
  for (int j = 0; j < 16; ++j) {
    const unsigned i = order[j];
    lum[j] = normal[i];
    records[j][0] = rgb[i * 3];
    records[j][1] = rgb[i * 3 + 1];
    records[j][2] = rgb[i * 3 + 2];
    records[j][3] = 1.0;
  }
  double bright[4], dark[4];
#ifdef __SSE2__
  if constexpr (Simd) {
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
  }
#endif
  if (!Simd || !kHaveSimd) {
    for (int ch = 0; ch < 4; ++ch) bright[ch] = dark[ch] = 0;
    for (int i = 1; i <= 15; ++i)
      for (int ch = 0; ch < 4; ++ch) bright[ch] += lum[i] * records[i][ch];
    for (int i = 0; i <= 14; ++i)
      for (int ch = 0; ch < 4; ++ch) dark[ch] += (1.0 - lum[i]) * records[i][ch];
  }
  Endpoints result;
  finishEndpoint<Simd>(bright, records[0], result.first);
  finishEndpoint<Simd>(dark, records[15], result.second);
  return result;
}

// Stage 4: each pixel's code from its own normalised luminance: how many of
// the band limits 0.2, 0.5 and 0.8 (compared as doubles) it lies above picks
// code 1, 3, 2 or 0. Packed 2 bits a pixel, column 0 of row 0 lowest, as the
// block stores them.
struct BandLimits {
  float low, middle, high;
};
// The largest floats not above the double band limits: (double)L > 0.8
// holds exactly when the float L is above the largest float not above 0.8,
// so the bands can be told apart in float lanes.
const BandLimits& bandLimits();

// Bit i of a 16-bit mask to bit 2i of the result.
inline uint32_t spreadBits(uint32_t v) {
  v = (v | (v << 8)) & 0x00FF00FFu;
  v = (v | (v << 4)) & 0x0F0F0F0Fu;
  v = (v | (v << 2)) & 0x33333333u;
  v = (v | (v << 1)) & 0x55555555u;
  return v;
}

template <bool Simd>
inline uint32_t bandCodes(const float normal[16]) {
#ifdef __SSE2__
  if constexpr (Simd) {
    const BandLimits& limits = bandLimits();
    const __m128 limit2 = _mm_set1_ps(limits.low), limit5 = _mm_set1_ps(limits.middle),
                 limit8 = _mm_set1_ps(limits.high);
    unsigned above2 = 0, above5 = 0, above8 = 0;
    for (int k = 0; k < 4; ++k) {
      const __m128 l = _mm_loadu_ps(normal + 4 * k);
      above2 |= static_cast<unsigned>(_mm_movemask_ps(_mm_cmpgt_ps(l, limit2))) << (4 * k);
      above5 |= static_cast<unsigned>(_mm_movemask_ps(_mm_cmpgt_ps(l, limit5))) << (4 * k);
      above8 |= static_cast<unsigned>(_mm_movemask_ps(_mm_cmpgt_ps(l, limit8))) << (4 * k);
    }
    // Codes 1, 3, 2, 0 for 0 to 3 limits passed: the low bit is set below
    // the middle limit, the high bit between the low and the high limit.
    return spreadBits(~above5 & 0xFFFF) | (spreadBits(above2 & ~above8 & 0xFFFF) << 1);
  }
#endif
  static const uint32_t kBandCode[4] = {1, 3, 2, 0};
  uint32_t packed = 0;
  for (int i = 0; i < 16; ++i) {
    const double l = normal[i];
    const int band = (l > 0.2) + (l > 0.5) + (l > 0.8);
    packed |= kBandCode[band] << (2 * i);
  }
  return packed;
}

// Stage 5: the block. colour0 is never below colour1 (the endpoints and the
// codes 0/1 and 2/3 change places otherwise); endpoints one or two 5:6:5
// steps apart have no room for a third colour, and equal ones give code 1
// everywhere.
inline unsigned packWord(const int c[3]) { return static_cast<unsigned>(c[0] * 256 + c[1] * 8 + c[2] / 8); }

inline int absDiff(int a, int b) { return a > b ? a - b : b - a; }

inline void packColorBlock(Endpoints ends, uint32_t codes, uint8_t block[8]) {
  unsigned word0 = packWord(ends.first), word1 = packWord(ends.second);
  if (word0 < word1) {
    for (int ch = 0; ch < 3; ++ch) {
      const int swap = ends.first[ch];
      ends.first[ch] = ends.second[ch];
      ends.second[ch] = swap;
    }
    const unsigned swap = word0;
    word0 = word1;
    word1 = swap;
    codes ^= 0x55555555u;  // 0 <-> 1, 2 <-> 3 in every pixel
  }
  const int steps = absDiff(ends.first[0], ends.second[0]) / 8 + absDiff(ends.first[1], ends.second[1]) / 4 +
                    absDiff(ends.first[2], ends.second[2]) / 8;
  if (steps == 0)
    codes = 0x55555555u;  // every pixel code 1
  else if (steps <= 2)
    codes ^= codes & (codes >> 1) & 0x55555555u;  // code 3 becomes 2

  block[0] = static_cast<uint8_t>(word0);
  block[1] = static_cast<uint8_t>(word0 >> 8);
  block[2] = static_cast<uint8_t>(word1);
  block[3] = static_cast<uint8_t>(word1 >> 8);
  block[4] = static_cast<uint8_t>(codes);
  block[5] = static_cast<uint8_t>(codes >> 8);
  block[6] = static_cast<uint8_t>(codes >> 16);
  block[7] = static_cast<uint8_t>(codes >> 24);
}

// The whole colour block, stage by stage.
template <bool Simd>
inline void encodeColorBlockStaged(const uint8_t rgb[48], uint8_t block[8]) {
  float lum[16], normal[16];
  blockLuminance(rgb, lum);
  const LumRange range = luminanceRange<Simd>(lum);
  normaliseLuminance<Simd>(lum, range, normal);
  unsigned order[16];
  brightestFirst<Simd>(normal, range, order);
  packColorBlock(blockEndpoints<Simd>(rgb, normal, order), bandCodes<Simd>(normal), block);
}

// Stages 2 and 3 without the order, where the order can't matter. When
// every normalised luminance is 0 or at least 2^-18, each is a multiple of
// 2^-41 below 1, and so is 1 - L: every product with a channel, and every
// sum of up to 16 of them, below 2^12, fits a double's 53 bits exactly. The
// sums then come out the same in any order and however they are formed
// (every step's exact result is a double), and of the order only its two
// ends count: record 0 is the first pixel of the largest luminance (the
// first pass keeps it against every equal one); record 15 is found by
// following the darkest pixels alone through the exchange sort, where one
// moves only when it stands at the place being filled, to the first later
// place that holds a brighter pixel. False for a block this doesn't cover.
constexpr uint32_t kExactSumSmallestBits = 0x36800000u;  // 2^-18 as a float

template <bool Simd>
inline bool endpointsInAnyOrder(const uint8_t rgb[48], const float normal[16], Endpoints& result) {
  unsigned darkest = 0, brightest = 0;
#ifdef __SSE2__
  if constexpr (Simd) {
    // The luminances' bits as signed integers (they are not negative).
    const __m128i zero = _mm_setzero_si128(), smallest = _mm_set1_epi32(static_cast<int32_t>(kExactSumSmallestBits)),
                  one = _mm_set1_epi32(0x3F800000);
    unsigned tooSmall = 0;
    for (int k = 0; k < 4; ++k) {
      const __m128i bits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(normal + 4 * k));
      const __m128i isZero = _mm_cmpeq_epi32(bits, zero);
      tooSmall |= static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_andnot_si128(isZero, _mm_cmplt_epi32(bits, smallest)))));
      darkest |= static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(isZero))) << (4 * k);
      brightest |= static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(bits, one)))) << (4 * k);
    }
    if (tooSmall) return false;
  }
#endif
  if (!Simd || !kHaveSimd) {
    for (unsigned i = 0; i < 16; ++i) {
      const uint32_t bits = floatBits(normal[i]);
      if (bits != 0 && bits < kExactSumSmallestBits) return false;
      darkest |= static_cast<unsigned>(bits == 0) << i;
      brightest |= static_cast<unsigned>(normal[i] == 1.0f) << i;
    }
  }
  if (darkest == 0 || brightest == 0) return false;
  const unsigned first = static_cast<unsigned>(__builtin_ctz(brightest));
  unsigned last;
  if ((darkest & (darkest - 1)) == 0) {
    last = static_cast<unsigned>(__builtin_ctz(darkest));  // one darkest pixel
  } else {
    uint8_t pixelAt[16];
    for (unsigned i = 0; i < 16; ++i) pixelAt[i] = static_cast<uint8_t>(i);
    // `places` holds the darkest pixels' places; each step goes straight to
    // the next of them at or after place p.
    unsigned places = darkest;
    for (unsigned p = 0;;) {
      const unsigned ahead = places & (0xFFFFu << p);
      if (!ahead) break;
      p = static_cast<unsigned>(__builtin_ctz(ahead));
      const unsigned brighter = ~places & (0xFFFEu << p) & 0xFFFFu;
      if (!brighter) break;
      const unsigned q = static_cast<unsigned>(__builtin_ctz(brighter));
      pixelAt[q] = pixelAt[p];
      places = (places & ~(1u << p)) | (1u << q);
      ++p;
    }
    last = pixelAt[15];
  }

  // Being exact, the sums can also be taken apart: with S the sum over all
  // pixels of L x (red, green, blue, 1) and C that of (red, green, blue, 1),
  // the first endpoint's sums are S less record 0's own (its L is 1), the
  // second's C - S less record 15's own (its 1 - L is 1).
  double sums[4] = {0, 0, 0, 0};
#ifdef __SSE2__
  if constexpr (Simd) {
    // Two pixels a lane pair, one sum per channel.
    const double* value = lumTables().byte;
    __m128d red = _mm_setzero_pd(), green = red, blue = red, weight = red;
    for (unsigned i = 0; i < 16; i += 2) {
      const uint8_t* p = rgb + i * 3;
      const __m128d l = _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(normal + i))));
      red = _mm_add_pd(red, _mm_mul_pd(l, _mm_loadh_pd(_mm_load_sd(value + p[0]), value + p[3])));
      green = _mm_add_pd(green, _mm_mul_pd(l, _mm_loadh_pd(_mm_load_sd(value + p[1]), value + p[4])));
      blue = _mm_add_pd(blue, _mm_mul_pd(l, _mm_loadh_pd(_mm_load_sd(value + p[2]), value + p[5])));
      weight = _mm_add_pd(weight, l);
    }
    sums[0] = _mm_cvtsd_f64(_mm_add_sd(red, _mm_unpackhi_pd(red, red)));
    sums[1] = _mm_cvtsd_f64(_mm_add_sd(green, _mm_unpackhi_pd(green, green)));
    sums[2] = _mm_cvtsd_f64(_mm_add_sd(blue, _mm_unpackhi_pd(blue, blue)));
    sums[3] = _mm_cvtsd_f64(_mm_add_sd(weight, _mm_unpackhi_pd(weight, weight)));
  }
#endif
  if (!Simd || !kHaveSimd) {
    for (unsigned i = 0; i < 16; ++i) {
      const double l = normal[i];
      for (int ch = 0; ch < 3; ++ch) sums[ch] += l * rgb[i * 3 + ch];
      sums[3] += l;
    }
  }
  int channels[3] = {0, 0, 0};
#ifdef __SSE2__
  if constexpr (Simd) {
    // Each channel's bytes picked out of the three 16-byte thirds by a
    // mask, then summed eight at a time.
    alignas(16) static const uint8_t kMasks[3][48] = {
        {255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0,
         255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0},
        {0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0,
         0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0},
        {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255,
         0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255}};
    const __m128i zero = _mm_setzero_si128();
    __m128i thirds[3];
    for (int k = 0; k < 3; ++k) thirds[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb + 16 * k));
    for (int ch = 0; ch < 3; ++ch) {
      __m128i total = zero;
      for (int k = 0; k < 3; ++k)
        total = _mm_add_epi64(total, _mm_sad_epu8(_mm_and_si128(thirds[k], _mm_load_si128(reinterpret_cast<const __m128i*>(kMasks[ch] + 16 * k))), zero));
      channels[ch] = _mm_cvtsi128_si32(_mm_add_epi64(total, _mm_unpackhi_epi64(total, total)));
    }
  }
#endif
  if (!Simd || !kHaveSimd)
    for (unsigned i = 0; i < 16; ++i)
      for (int ch = 0; ch < 3; ++ch) channels[ch] += rgb[i * 3 + ch];
  double bright[4], dark[4];
  for (int ch = 0; ch < 3; ++ch) {
    bright[ch] = sums[ch] - rgb[first * 3 + ch];
    dark[ch] = (channels[ch] - sums[ch]) - rgb[last * 3 + ch];
  }
  bright[3] = sums[3] - 1.0;
  dark[3] = 15.0 - sums[3];
  const double firstRecord[3] = {static_cast<double>(rgb[first * 3]), static_cast<double>(rgb[first * 3 + 1]),
                                 static_cast<double>(rgb[first * 3 + 2])};
  const double lastRecord[3] = {static_cast<double>(rgb[last * 3]), static_cast<double>(rgb[last * 3 + 1]),
                                static_cast<double>(rgb[last * 3 + 2])};
  finishEndpoint<Simd>(bright, firstRecord, result.first);
  finishEndpoint<Simd>(dark, lastRecord, result.second);
  return true;
}

// A block of one colour, which the stages encode as that colour plus k, cut
// to 5:6:5, at both ends with code 1 everywhere: all luminances normalise to
// 0, the first endpoint is record 0's colour, the second the mean of 15
// equal colours weighted 1 (exact in double) with its own colour, and equal
// ends give code 1. Checked here straight from the bytes.
inline bool oneColour(const uint8_t rgb[48]) {
  // One colour exactly when every byte equals the one three places on.
#ifdef __SSE2__
  auto same = [rgb](int at) {
    return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb + at)),
                          _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgb + at + 3)));
  };
  return _mm_movemask_epi8(_mm_and_si128(_mm_and_si128(same(0), same(16)), same(29))) == 0xFFFF;
#else
  return std::memcmp(rgb, rgb + 3, 45) == 0;
#endif
}

inline bool encodeFlatBlock(const uint8_t rgb[48], uint8_t block[8]) {
  if (!oneColour(rgb)) return false;
  const int ends[3] = {(rgb[0] + 4 > 255 ? 255 : rgb[0] + 4) & 0xF8, (rgb[1] + 2 > 255 ? 255 : rgb[1] + 2) & 0xFC,
                       (rgb[2] + 4 > 255 ? 255 : rgb[2] + 4) & 0xF8};
  const unsigned word = packWord(ends);
  block[0] = block[2] = static_cast<uint8_t>(word);
  block[1] = block[3] = static_cast<uint8_t>(word >> 8);
  std::memset(block + 4, 0x55, 4);
  return true;
}

// The whole colour block the quick way where it gives the same bytes: one
// colour straight from its bytes, exact sums without ordering the pixels;
// every other block takes the stages.
template <bool Simd>
inline void encodeColorBlock(const uint8_t rgb[48], uint8_t block[8]) {
  if (encodeFlatBlock(rgb, block)) return;
  float lum[16], normal[16];
  blockLuminance(rgb, lum);
  const LumRange range = luminanceRange<Simd>(lum);
  normaliseLuminance<Simd>(lum, range, normal);
  Endpoints ends;
  if (!range.flat() && endpointsInAnyOrder<Simd>(rgb, normal, ends)) {
    packColorBlock(ends, bandCodes<Simd>(normal), block);
    return;
  }
  unsigned order[16];
  brightestFirst<Simd>(normal, range, order);
  packColorBlock(blockEndpoints<Simd>(rgb, normal, order), bandCodes<Simd>(normal), block);
}

// compressDXT on the scalar stages alone, so the tests can hold them to the
// bytes the lanes give.
std::vector<uint8_t> compressDXTScalar(const uint8_t* rgb, const uint8_t* alpha, int32_t w, int32_t h);

}  // namespace tesk::dxt
