// The high-quality DXT encoder. Candidates are endpoint pairs scored by the
// squared error of the palette the hardware builds from them. A block's fit
// starts at the ends of its principal axis and alternates between codes and
// the best endpoints for those codes (exact per channel, as the channels do
// not interact once the codes are fixed); single 5:6:5 steps then let the
// codes move with the endpoints. A second start comes from splitting the
// block's colours in their order along the axis, and the three-colour mode
// is tried from the best four-colour fit. The principal axis and the
// least-squares solutions use doubles in a fixed order over integer sums;
// all scoring is integer (or floats holding integers below 2^24), so every
// build writes the same bytes.
#include "codec/dxt_encode_high.h"

#include <algorithm>
#include <cstring>
#include <thread>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace tesk {
namespace {

// The search's fixed budgets (measured on the bench images: each is where
// more stopped paying for its time).
// Rounds of alternating codes and endpoints.
constexpr int kRounds = 3;
// Power iterations for the principal axis.
constexpr int kPowerSteps = 4;
// Blocks of up to this many distinct colours try every split of them.
constexpr int kAllSplits = 7;
// Rounds of single boundary moves from the even split, for more colours.
constexpr int kSplitMoves = 4;
// More colours than kAllSplits take the split search only when the error in
// hand is at least this: below it the search seldom wins and wins little.
constexpr int kSplitFloor = 200;
// The three-colour mode is tried when the block has a pixel this dark
// (black is exact in it), or when the four-colour error is at least
// kThreeFloor and the three-colour start is within twice it (below that it
// seldom wins and wins little); its single steps for dark blocks, or when it
// is within a quarter of the four-colour error.
constexpr int kDarkSum = 24;
constexpr int kThreeFloor = 200;
// Passes of single alpha steps.
constexpr int kAlphaPasses = 8;

inline int expand5(int q) { return (q << 3) | (q >> 2); }
inline int expand6(int q) { return (q << 2) | (q >> 4); }
inline int clampByte(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }
inline int roundToInt(double v) { return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5); }

// One entry of a flat-colour table: the endpoint pair whose interpolated
// value lands nearest a byte value, and how far off it lands.
struct FlatFit {
  uint8_t q0, q1, error;
};

struct Tables {
  uint8_t nearest5[256], nearest6[256], floor5[256], floor6[256];
  // [value]: four-colour mode through code 2 (two thirds toward q0), and
  // three-colour mode through code 2 (the midpoint).
  FlatFit third5[256], third6[256], half5[256], half6[256];
  // Widened values, and the palette entries between two quantised values:
  // [a * levels + b] is (2a + b) / 3 and (a + b) / 2 of their widenings.
  int16_t wide5[32], wide6[64];
  uint8_t lerp5[32 * 32], lerp6[64 * 64], mid5[32 * 32], mid6[64 * 64];
};

// For each byte value, the pair of least score: distance * 256 + spread,
// then the first pair in (a, b) order. Each pair lands on one value, so the
// pairs are bucketed by where they land (keeping each bucket's best), and a
// value takes the best bucket at the least distance.
void fillFit(FlatFit* fit, int levels, int (*expand)(int), bool thirds) {
  int bucket[256];  // spread * 4096 + a * 64 + b, the best pair landing here
  for (int& entry : bucket) entry = 1 << 30;
  for (int a = 0; a < levels; ++a)
    for (int b = 0; b < levels; ++b) {
      const int ea = expand(a), eb = expand(b);
      const int lands = thirds ? (2 * ea + eb) / 3 : (ea + eb) / 2;
      const int rank = (a > b ? a - b : b - a) * 4096 + a * 64 + b;
      if (rank < bucket[lands]) bucket[lands] = rank;
    }
  for (int v = 0; v < 256; ++v)
    for (int d = 0; d < 256; ++d) {
      int best = 1 << 30;
      if (v - d >= 0) best = bucket[v - d];
      if (v + d < 256 && bucket[v + d] < best) best = bucket[v + d];
      if (best == 1 << 30) continue;
      fit[v] = {static_cast<uint8_t>((best / 64) % 64), static_cast<uint8_t>(best % 64), static_cast<uint8_t>(d)};
      break;
    }
}

void fillFlat(FlatFit* third, FlatFit* half, int levels, int (*expand)(int)) {
  fillFit(third, levels, expand, true);
  fillFit(half, levels, expand, false);
}

void fillLerp(uint8_t* lerp, uint8_t* mid, int16_t* wide, int levels, int (*expand)(int)) {
  for (int a = 0; a < levels; ++a) {
    wide[a] = static_cast<int16_t>(expand(a));
    for (int b = 0; b < levels; ++b) {
      lerp[a * levels + b] = static_cast<uint8_t>((2 * expand(a) + expand(b)) / 3);
      mid[a * levels + b] = static_cast<uint8_t>((expand(a) + expand(b)) / 2);
    }
  }
}

const Tables& tables() {
  static const Tables* t = [] {
    auto* tt = new Tables;
    for (int v = 0; v < 256; ++v) {
      int best5 = 0, best6 = 0;
      for (int q = 0; q < 32; ++q) {
        const int d = expand5(q) - v, db = expand5(best5) - v;
        if (d * d < db * db) best5 = q;
      }
      for (int q = 0; q < 64; ++q) {
        const int d = expand6(q) - v, db = expand6(best6) - v;
        if (d * d < db * db) best6 = q;
      }
      int low5 = 0, low6 = 0;
      while (low5 < 31 && expand5(low5 + 1) <= v) ++low5;
      while (low6 < 63 && expand6(low6 + 1) <= v) ++low6;
      tt->floor5[v] = static_cast<uint8_t>(low5);
      tt->floor6[v] = static_cast<uint8_t>(low6);
      tt->nearest5[v] = static_cast<uint8_t>(best5);
      tt->nearest6[v] = static_cast<uint8_t>(best6);
    }
    fillFlat(tt->third5, tt->half5, 32, expand5);
    fillFlat(tt->third6, tt->half6, 64, expand6);
    fillLerp(tt->lerp5, tt->mid5, tt->wide5, 32, expand5);
    fillLerp(tt->lerp6, tt->mid6, tt->wide6, 64, expand6);
    return tt;
  }();
  return *t;
}

// Quantised endpoints: red 0-31, green 0-63, blue 0-31.
struct Endpoints {
  int e[2][3];
};

inline int channelMax(int ch) { return ch == 1 ? 63 : 31; }

inline int quantise(const Tables& t, int ch, double v) {
  const int b = clampByte(roundToInt(v));
  return ch == 1 ? t.nearest6[b] : t.nearest5[b];
}

inline unsigned pack565(const int q[3]) { return static_cast<unsigned>((q[0] << 11) | (q[1] << 5) | q[2]); }

// The palette as the hardware builds it: four colours (thirds) or three
// colours (the midpoint) and black.
void palette(const Tables& t, const Endpoints& ep, bool three, int pal[4][3]) {
  for (int ch = 0; ch < 3; ++ch) {
    const bool six = ch == 1;
    const int levels = six ? 64 : 32;
    const int16_t* wide = six ? t.wide6 : t.wide5;
    const int a = ep.e[0][ch], b = ep.e[1][ch];
    pal[0][ch] = wide[a];
    pal[1][ch] = wide[b];
    if (three) {
      pal[2][ch] = (six ? t.mid6 : t.mid5)[a * levels + b];
      pal[3][ch] = 0;
    } else {
      const uint8_t* lerp = six ? t.lerp6 : t.lerp5;
      pal[2][ch] = lerp[a * levels + b];
      pal[3][ch] = lerp[b * levels + a];
    }
  }
}

// A block's pixels, and for SSE2 the same packed twice: as 16-bit pairs in
// 32-bit lanes, (red, green) and (blue, 0), so one multiply-add gives a
// distance; and as one 16-bit plane per channel, eight pixels a register.
struct BlockPixels {
  int px[16][3];
#ifdef __SSE2__
  __m128i rg[4], b[4];
  __m128i plane[3][2];
#endif
  explicit BlockPixels(const uint8_t rgb[48]) {
    for (int i = 0; i < 16; ++i)
      for (int ch = 0; ch < 3; ++ch) px[i][ch] = rgb[i * 3 + ch];
#ifdef __SSE2__
    alignas(16) int32_t pairs[16], blues[16];
    alignas(16) int16_t planes[3][16];
    for (int i = 0; i < 16; ++i) {
      pairs[i] = rgb[i * 3] | (rgb[i * 3 + 1] << 16);
      blues[i] = rgb[i * 3 + 2];
      for (int ch = 0; ch < 3; ++ch) planes[ch][i] = rgb[i * 3 + ch];
    }
    for (int j = 0; j < 4; ++j) {
      rg[j] = _mm_load_si128(reinterpret_cast<const __m128i*>(pairs + 4 * j));
      b[j] = _mm_load_si128(reinterpret_cast<const __m128i*>(blues + 4 * j));
    }
    for (int ch = 0; ch < 3; ++ch)
      for (int h = 0; h < 2; ++h) plane[ch][h] = _mm_load_si128(reinterpret_cast<const __m128i*>(planes[ch] + 8 * h));
#endif
  }
};

// Squared error of the block with each pixel on its nearest palette entry
// (the lower code on a tie), and the codes. Both forms give the same result:
// integers throughout.
int scoreBlock(const Tables& t, const BlockPixels& bp, const Endpoints& ep, bool three, uint8_t codes[16]) {
  int pal[4][3];
  palette(t, ep, three, pal);
#ifdef __SSE2__
  __m128i entryRg[4], entryB[4];
  for (int k = 0; k < 4; ++k) {
    entryRg[k] = _mm_set1_epi32(pal[k][0] | (pal[k][1] << 16));
    entryB[k] = _mm_set1_epi32(pal[k][2]);
  }
  // Each distance carries its code in the two low bits, so the least value
  // gives both the distance and the code (the lower one on a tie). Below
  // 2^24, so exact as a float, where SSE2 has its minimum.
  __m128i total = _mm_setzero_si128(), code[4];
  for (int j = 0; j < 4; ++j) {
    __m128 best = _mm_set1_ps(1e9f);
    for (int k = 0; k < 4; ++k) {
      const __m128i drg = _mm_sub_epi16(bp.rg[j], entryRg[k]), db = _mm_sub_epi16(bp.b[j], entryB[k]);
      const __m128i d = _mm_add_epi32(_mm_madd_epi16(drg, drg), _mm_madd_epi16(db, db));
      best = _mm_min_ps(best, _mm_cvtepi32_ps(_mm_or_si128(_mm_slli_epi32(d, 2), _mm_set1_epi32(k))));
    }
    const __m128i value = _mm_cvttps_epi32(best);
    total = _mm_add_epi32(total, _mm_srli_epi32(value, 2));
    code[j] = _mm_and_si128(value, _mm_set1_epi32(3));
  }
  const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(code[0], code[1]), _mm_packs_epi32(code[2], code[3]));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(codes), packed);
  total = _mm_add_epi32(total, _mm_shuffle_epi32(total, 0x4E));
  total = _mm_add_epi32(total, _mm_shuffle_epi32(total, 0xB1));
  return _mm_cvtsi128_si32(total);
#else
  int total = 0;
  for (int i = 0; i < 16; ++i) {
    int best = 1 << 30, bestCode = 0;
    for (int k = 0; k < 4; ++k) {
      const int dr = bp.px[i][0] - pal[k][0], dg = bp.px[i][1] - pal[k][1], db = bp.px[i][2] - pal[k][2];
      const int d = dr * dr + dg * dg + db * db;
      if (d < best) {
        best = d;
        bestCode = k;
      }
    }
    total += best;
    codes[i] = static_cast<uint8_t>(bestCode);
  }
  return total;
#endif
}

#ifndef __SSE2__
// The error of a candidate for comparing it with its neighbours: as
// scoreBlock, but with each pixel's distance to its nearest entry capped at
// 65535 (16-bit lanes, eight pixels a register). Both forms agree.
int scoreFast(const Tables& t, const BlockPixels& bp, const Endpoints& ep, bool three) {
  int pal[4][3];
  palette(t, ep, three, pal);
  int total = 0;
  for (int i = 0; i < 16; ++i) {
    int best = 65535;
    for (int k = 0; k < 4; ++k) {
      const int dr = bp.px[i][0] - pal[k][0], dg = bp.px[i][1] - pal[k][1], db = bp.px[i][2] - pal[k][2];
      const int d = dr * dr + dg * dg + db * db;
      if (d < best) best = d;
    }
    total += best;
  }
  return total;
}
#endif

// The best endpoints for fixed codes, channel by channel. With the codes
// fixed, a channel's error is the sum over codes of n_k pal_k^2 - 2 pal_k s_k
// plus a constant (n_k pixels with channel sum s_k on entry k), exact with
// the hardware's rounding of the palette; the channels do not interact, so
// each channel's pair is searched alone, one step around the least-squares
// solution. Black (code 3 of three colours) takes no part.
// One channel of fitForSums: the pair of quantised ends, each the level just
// below or just above its least-squares value, of least error. Returns the
// error less the channel's sum of squares.
template <bool Three, bool Six>
inline int fitChannel(const Tables& t, const int n[4], int s0, int s1, int s2, int s3, int aa, int bb, int ab, int det, double scale,
                      int& end0, int& end1) {
  constexpr int kLevels = Six ? 64 : 32;
  int c0, c1;
  if (det == 0) {
    // All pixels on one entry: both ends at their mean.
    const int all = s0 + s1 + s2 + (Three ? 0 : s3), count = n[0] + n[1] + n[2] + (Three ? 0 : n[3]);
    c0 = c1 = count ? (all + count / 2) / count : 0;
  } else {
    const int ax = Three ? 2 * s0 + s2 : 3 * s0 + 2 * s2 + s3;
    const int bx = Three ? 2 * s1 + s2 : 3 * s1 + s2 + 2 * s3;
    c0 = clampByte(roundToInt(static_cast<double>(bb * ax - ab * bx) * scale));
    c1 = clampByte(roundToInt(static_cast<double>(aa * bx - ab * ax) * scale));
  }
  const int16_t* wide = Six ? t.wide6 : t.wide5;
  const uint8_t* between = Three ? (Six ? t.mid6 : t.mid5) : (Six ? t.lerp6 : t.lerp5);
  const int f0 = Six ? t.floor6[c0] : t.floor5[c0], f1 = Six ? t.floor6[c1] : t.floor5[c1];
  const int g0 = f0 + 1 < kLevels ? f0 + 1 : f0, g1 = f1 + 1 < kLevels ? f1 + 1 : f1;
  const int cand0[2] = {f0, g0}, cand1[2] = {f1, g1};
  int term0[2], term1[2];
  for (int i = 0; i < 2; ++i) {
    const int A = wide[cand0[i]], B = wide[cand1[i]];
    term0[i] = A * (n[0] * A - 2 * s0);
    term1[i] = B * (n[1] * B - 2 * s1);
  }
  int best = 1 << 30;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      const int a = cand0[i], b = cand1[j], P = between[a * kLevels + b];
      int e = term0[i] + term1[j] + P * (n[2] * P - 2 * s2);
      if (!Three) {
        const int Q = between[b * kLevels + a];
        e += Q * (n[3] * Q - 2 * s3);
      }
      if (e < best) {
        best = e;
        end0 = a;
        end1 = b;
      }
    }
  return best;
}

// The best endpoints for fixed codes, channel by channel, from the count
// n_k and the channel sums s_k of the pixels on each code. With the codes
// fixed, a channel's error is the sum over codes of n_k pal_k^2 - 2 pal_k s_k
// plus a constant, exact with the hardware's rounding of the palette; the
// channels do not interact, so each channel's pair is searched alone, among
// the levels either side of the least-squares solution. Black (code 3 of
// three colours) takes no part. Returns the error less the sum of squares.
template <bool Three>
int fitSums(const Tables& t, const int n[4], const int s[4][3], Endpoints& out) {
  // Weights of endpoint 0 per code, in thirds (four colours) or halves.
  const int aa = Three ? 4 * n[0] + n[2] : 9 * n[0] + 4 * n[2] + n[3];
  const int bb = Three ? 4 * n[1] + n[2] : 9 * n[1] + n[2] + 4 * n[3];
  const int ab = Three ? 2 * n[2] : 2 * n[2] + 2 * n[3];
  const int det = aa * bb - ab * ab;
  const double scale = det ? (Three ? 2.0 : 3.0) / static_cast<double>(det) : 0.0;
  int total = fitChannel<Three, false>(t, n, s[0][0], s[1][0], s[2][0], s[3][0], aa, bb, ab, det, scale, out.e[0][0], out.e[1][0]);
  total += fitChannel<Three, true>(t, n, s[0][1], s[1][1], s[2][1], s[3][1], aa, bb, ab, det, scale, out.e[0][1], out.e[1][1]);
  total += fitChannel<Three, false>(t, n, s[0][2], s[1][2], s[2][2], s[3][2], aa, bb, ab, det, scale, out.e[0][2], out.e[1][2]);
  return total;
}

int fitForSums(const Tables& t, const int n[4], const int s[4][3], bool three, Endpoints& out) {
  return three ? fitSums<true>(t, n, s, out) : fitSums<false>(t, n, s, out);
}

void fitForCodes(const Tables& t, const int px[16][3], const uint8_t codes[16], bool three, Endpoints& out) {
  int n[4] = {0, 0, 0, 0}, s[4][3] = {{0}};
  for (int i = 0; i < 16; ++i) {
    const int k = codes[i];
    ++n[k];
    s[k][0] += px[i][0];
    s[k][1] += px[i][1];
    s[k][2] += px[i][2];
  }
  fitForSums(t, n, s, three, out);
}

// One channel's values of the four palette entries for ends a and b.
inline void channelEntries(const Tables& t, int ch, bool three, int a, int b, int v[4]) {
  const bool six = ch == 1;
  const int levels = six ? 64 : 32;
  const int16_t* wide = six ? t.wide6 : t.wide5;
  v[0] = wide[a];
  v[1] = wide[b];
  if (three) {
    v[2] = (six ? t.mid6 : t.mid5)[a * levels + b];
    v[3] = 0;
  } else {
    const uint8_t* lerp = six ? t.lerp6 : t.lerp5;
    v[2] = lerp[a * levels + b];
    v[3] = lerp[b * levels + a];
  }
}

// Single steps of one channel of one endpoint, each kept when it lowers the
// error as scoreFast counts it, for up to `passes` passes while any helps.
// A step changes one channel of the palette, so the squared distances of the
// other two are kept and only the stepped channel's are computed. True when
// a step was kept.
bool stepSearch(const Tables& t, const BlockPixels& bp, bool three, Endpoints& ep, int passes) {
#ifdef __SSE2__
  const __m128i bias = _mm_set1_epi16(static_cast<short>(0x8000));
  // Squared channel distances of the 16 pixels to the four entries, 16-bit.
  __m128i square[3][4][2];
  auto squares = [&bp](int ch, const int v[4], __m128i out[4][2]) {
    for (int k = 0; k < 4; ++k) {
      const __m128i entry = _mm_set1_epi16(static_cast<short>(v[k]));
      for (int h = 0; h < 2; ++h) {
        const __m128i d = _mm_sub_epi16(bp.plane[ch][h], entry);
        out[k][h] = _mm_mullo_epi16(d, d);
      }
    }
  };
  // The error with one channel's squares given and the others' sum in `rest`.
  auto total = [&bias](const __m128i own[4][2], const __m128i rest[4][2]) {
    __m128i sum = _mm_setzero_si128();
    for (int h = 0; h < 2; ++h) {
      __m128i best = _mm_set1_epi16(0x7FFF);
      for (int k = 0; k < 4; ++k) best = _mm_min_epi16(best, _mm_xor_si128(_mm_adds_epu16(own[k][h], rest[k][h]), bias));
      best = _mm_xor_si128(best, bias);
      sum = _mm_add_epi32(sum, _mm_unpacklo_epi16(best, _mm_setzero_si128()));
      sum = _mm_add_epi32(sum, _mm_unpackhi_epi16(best, _mm_setzero_si128()));
    }
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0x4E));
    sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0xB1));
    return _mm_cvtsi128_si32(sum);
  };
  auto others = [&square](int ch, __m128i rest[4][2]) {
    const int o1 = ch == 0 ? 1 : 0, o2 = ch == 2 ? 1 : 2;
    for (int k = 0; k < 4; ++k)
      for (int h = 0; h < 2; ++h) rest[k][h] = _mm_adds_epu16(square[o1][k][h], square[o2][k][h]);
  };
  int v[4];
  for (int ch = 0; ch < 3; ++ch) {
    channelEntries(t, ch, three, ep.e[0][ch], ep.e[1][ch], v);
    squares(ch, v, square[ch]);
  }
  __m128i rest[4][2], trial[4][2];
  others(0, rest);
  int current = total(square[0], rest);
  bool moved = false;
  for (int pass = 0; pass < passes && current > 0; ++pass) {
    bool improved = false;
    for (int ch = 0; ch < 3; ++ch) {
      others(ch, rest);
      for (int end = 0; end < 2; ++end)
        for (int step = -1; step <= 1; step += 2) {
          const int q = ep.e[end][ch] + step;
          if (q < 0 || q > channelMax(ch)) continue;
          channelEntries(t, ch, three, end == 0 ? q : ep.e[0][ch], end == 1 ? q : ep.e[1][ch], v);
          squares(ch, v, trial);
          const int e = total(trial, rest);
          if (e < current) {
            ep.e[end][ch] = q;
            current = e;
            std::memcpy(square[ch], trial, sizeof trial);
            improved = true;
          }
        }
      }
    if (!improved) break;
    moved = true;
  }
  return moved;
#else
  int current = scoreFast(t, bp, ep, three);
  bool moved = false;
  for (int pass = 0; pass < passes && current > 0; ++pass) {
    bool improved = false;
    for (int ch = 0; ch < 3; ++ch)
      for (int end = 0; end < 2; ++end)
        for (int step = -1; step <= 1; step += 2) {
          const int q = ep.e[end][ch] + step;
          if (q < 0 || q > channelMax(ch)) continue;
          Endpoints trial = ep;
          trial.e[end][ch] = q;
          const int e = scoreFast(t, bp, trial, three);
          if (e < current) {
            ep = trial;
            current = e;
            improved = true;
          }
        }
    if (!improved) break;
    moved = true;
  }
  return moved;
#endif
}

// Improves a start pair whose error and codes are given: the best endpoints
// for the codes and the codes for those endpoints in turn, while the error
// falls. The codes are left matching the result.
int alternate(const Tables& t, const BlockPixels& bp, bool three, Endpoints& ep, int error, uint8_t codes[16]) {
  for (int round = 0; round < kRounds && error > 0; ++round) {
    Endpoints next;
    fitForCodes(t, bp.px, codes, three, next);
    uint8_t nextCodes[16];
    const int e = scoreBlock(t, bp, next, three, nextCodes);
    if (e >= error) break;
    ep = next;
    error = e;
    // The same codes would give the same endpoints again.
    const bool same = std::memcmp(codes, nextCodes, 16) == 0;
    std::memcpy(codes, nextCodes, 16);
    if (same) break;
  }
  return error;
}

// Then one pass of single steps (stepSearch), kept when the true error falls.
int stepRefine(const Tables& t, const BlockPixels& bp, bool three, Endpoints& ep, int error, uint8_t codes[16]) {
  if (error == 0) return error;
  Endpoints trial = ep;
  if (!stepSearch(t, bp, three, trial, 1)) return error;
  uint8_t nextCodes[16];
  const int e = scoreBlock(t, bp, trial, three, nextCodes);
  if (e >= error) return error;
  ep = trial;
  std::memcpy(codes, nextCodes, 16);
  return e;
}

// Writes endpoints and codes in the order the mode needs: colour0 > colour1
// for four colours, colour0 <= colour1 for three.
void packColor(const Endpoints& ep, bool three, const uint8_t codes[16], uint8_t block[8]) {
  unsigned c0 = pack565(ep.e[0]), c1 = pack565(ep.e[1]);
  uint8_t remap[4] = {0, 1, 2, 3};
  if (three ? c0 > c1 : c0 < c1) {
    const unsigned t = c0;
    c0 = c1;
    c1 = t;
    remap[0] = 1;
    remap[1] = 0;
    if (!three) {
      remap[2] = 3;
      remap[3] = 2;
    }
  }
  // Equal endpoints select the three-colour mode, where code 3 is black:
  // every pixel then takes code 0 (all codes but 3 give the same colour).
  const bool equal = c0 == c1;
  block[0] = static_cast<uint8_t>(c0);
  block[1] = static_cast<uint8_t>(c0 >> 8);
  block[2] = static_cast<uint8_t>(c1);
  block[3] = static_cast<uint8_t>(c1 >> 8);
  for (int r = 0; r < 4; ++r) {
    unsigned row = 0;
    for (int c = 0; c < 4; ++c) {
      const uint8_t code = codes[r * 4 + c];
      const unsigned v = equal ? (three && code == 3 ? 3u : 0u) : remap[code];
      row |= v << (2 * c);
    }
    block[4 + r] = static_cast<uint8_t>(row);
  }
}

void encodeFlat(const int colour[3], bool threeColour, uint8_t block[8]) {
  const Tables& t = tables();
  const FlatFit* third[3] = {t.third5, t.third6, t.third5};
  const FlatFit* half[3] = {t.half5, t.half6, t.half5};
  int errorThird = 0, errorHalf = 0;
  Endpoints ep3, ep2;
  for (int ch = 0; ch < 3; ++ch) {
    const FlatFit& a = third[ch][colour[ch]];
    const FlatFit& b = half[ch][colour[ch]];
    ep3.e[0][ch] = a.q0;
    ep3.e[1][ch] = a.q1;
    ep2.e[0][ch] = b.q0;
    ep2.e[1][ch] = b.q1;
    errorThird += a.error * a.error;
    errorHalf += b.error * b.error;
  }
  uint8_t codes[16];
  const bool three = threeColour && errorHalf < errorThird;
  std::memset(codes, 2, 16);
  packColor(three ? ep2 : ep3, three, codes, block);
}

// The block's principal axis, by power iteration on its covariance, as
// integers (the largest component 1024), and each pixel's position along
// it.
void principalAxis(const int px[16][3], const int sum[3], int axis[3], int key[16]) {
  // 16 x covariance, exact in integers.
  int cov[3][3];
  for (int a = 0; a < 3; ++a)
    for (int b = a; b < 3; ++b) {
      int s = 0;
      for (int i = 0; i < 16; ++i) s += px[i][a] * px[i][b];
      cov[a][b] = cov[b][a] = 16 * s - sum[a] * sum[b];
    }
  int start = 0;
  for (int a = 1; a < 3; ++a)
    if (cov[a][a] > cov[start][start]) start = a;
  double v[3] = {static_cast<double>(cov[start][0]), static_cast<double>(cov[start][1]), static_cast<double>(cov[start][2])};
  double largest = 0;
  for (int it = 0; it < kPowerSteps; ++it) {
    double next[3];
    for (int a = 0; a < 3; ++a) {
      next[a] = static_cast<double>(cov[a][0]) * v[0];
      next[a] += static_cast<double>(cov[a][1]) * v[1];
      next[a] += static_cast<double>(cov[a][2]) * v[2];
    }
    largest = 0;
    for (int a = 0; a < 3; ++a) {
      const double m = next[a] < 0 ? -next[a] : next[a];
      if (m > largest) largest = m;
    }
    if (largest == 0) break;
    const double inverse = 1.0 / largest;
    for (int a = 0; a < 3; ++a) v[a] = next[a] * inverse;
  }
  if (largest == 0) {
    // No spread along any axis the iteration can find: the widest channel.
    v[0] = v[1] = v[2] = 0;
    v[start] = 1;
  }
  for (int a = 0; a < 3; ++a) axis[a] = roundToInt(v[a] * 1024.0);
  for (int i = 0; i < 16; ++i) key[i] = px[i][0] * axis[0] + px[i][1] * axis[1] + px[i][2] * axis[2];
}

// The start pair: the ends of the block's spread along its principal axis,
// through the mean.
Endpoints principalEnds(const Tables& t, const int sum[3], const int axis[3], const int key[16]) {
  int lo = key[0], hi = key[0], keySum = 0;
  for (int i = 0; i < 16; ++i) {
    lo = key[i] < lo ? key[i] : lo;
    hi = key[i] > hi ? key[i] : hi;
    keySum += key[i];
  }
  const int norm = axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2];
  // Offsets from the mean along the axis, as multiples of the axis.
  const double reach = norm > 0 ? 1.0 / (16.0 * norm) : 0.0;
  const double up = static_cast<double>(16 * hi - keySum) * reach, down = static_cast<double>(16 * lo - keySum) * reach;
  Endpoints ep;
  for (int ch = 0; ch < 3; ++ch) {
    const double mean = sum[ch] / 16.0;
    ep.e[0][ch] = quantise(t, ch, mean + up * axis[ch]);
    ep.e[1][ch] = quantise(t, ch, mean + down * axis[ch]);
  }
  return ep;
}

// A four-colour fit from splitting the block's distinct colours, in their
// order along the axis, into the four palette positions. Each split's
// least-squares error (endpoints not yet quantised) comes from running sums.
// Up to kAllSplits colours try every split (cheap, and common in game
// textures), and each split that could beat the best so far gets its exact
// quantised fit. More colours, when the error in hand is at least
// kSplitFloor, start from the split that even spacing along the axis gives,
// move one boundary at a time while the least-squares error falls, and take
// the quantised fit of where they end. This finds the wide, extrapolated
// endpoints that a local search from the extremes cannot reach. False when
// no split beats `ceiling`, the error already in hand (few colours), or none
// is tried or it has the codes `current` already has (more).
bool orderedFit(const Tables& t, const int px[16][3], const int key[16], const uint8_t current[16], int ceiling, Endpoints& out) {
  if (ceiling < kSplitFloor) {
    int seen[16], distinct = 0;
    for (int i = 0; i < 16; ++i) {
      const int colour = (px[i][0] << 16) | (px[i][1] << 8) | px[i][2];
      int j = 0;
      while (j < distinct && seen[j] != colour) ++j;
      if (j < distinct) continue;
      seen[distinct++] = colour;
      if (distinct > kAllSplits) return false;
    }
  }
  // Pixels in order of position, equal colours together, the pixel's index
  // in the low bits.
  uint64_t order[16];
  for (int i = 0; i < 16; ++i) {
    const uint64_t colour = static_cast<uint64_t>((px[i][0] << 16) | (px[i][1] << 8) | px[i][2]);
    const uint64_t item = (static_cast<uint64_t>(key[i] + (1 << 21)) << 28) | (colour << 4) | static_cast<uint64_t>(i);
    int at = i;
    while (at > 0 && order[at - 1] > item) {
      order[at] = order[at - 1];
      --at;
    }
    order[at] = item;
  }
  int count = 0, keyOf[16], groupOf[16], xx = 0;
  int w[17] = {0}, x[17][3] = {{0}};
  for (int j = 0; j < 16; ++j) {
    const int i = static_cast<int>(order[j] & 15);
    if (j == 0 || (order[j] >> 4) != (order[j - 1] >> 4)) {
      ++count;
      w[count] = w[count - 1];
      for (int ch = 0; ch < 3; ++ch) x[count][ch] = x[count - 1][ch];
      keyOf[count - 1] = key[i];
    }
    groupOf[i] = count - 1;
    ++w[count];
    for (int ch = 0; ch < 3; ++ch) {
      x[count][ch] += px[i][ch];
      xx += px[i][ch] * px[i][ch];
    }
  }
  if (count < 2) return false;
  const bool few = count <= kAllSplits;
  int natural[3] = {0, 0, 0};
  if (!few) {
    // The split that even spacing along the axis gives.
    const int64_t span = keyOf[count - 1] - keyOf[0];
    if (span == 0) return false;
    for (int j = 0; j < count; ++j) {
      const int g = static_cast<int>((6 * int64_t{keyOf[j] - keyOf[0]} + span) / (2 * span));
      for (int k = g; k < 3; ++k) ++natural[k];
    }
  }
  // The split a <= b <= c of the groups in axis order: groups from the low
  // end take weight 0, 1, 2, 3 thirds of endpoint 0, so palette codes 1, 3,
  // 2, 0. Its least-squares fit is fitted / det (0 when its ends coincide).
  auto leastSquares = [&](int a, int b, int c, int64_t& fitted) {
    const int w1 = w[b] - w[a], w2 = w[c] - w[b], w3 = w[count] - w[c];
    const int aa = w1 + 4 * w2 + 9 * w3, ab = 2 * w1 + 2 * w2, bb = 9 * w[a] + 4 * w1 + w2;
    const int det = aa * bb - ab * ab;
    fitted = 0;
    if (det == 0) return 0;
    for (int ch = 0; ch < 3; ++ch) {
      const int s1 = x[b][ch] - x[a][ch], s2 = x[c][ch] - x[b][ch], s3 = x[count][ch] - x[c][ch];
      const int64_t ax = s1 + 2 * s2 + 3 * s3, bx = 3 * x[a][ch] + 2 * s1 + s2;
      fitted += bb * ax * ax - 2 * ab * ax * bx + aa * bx * bx;
    }
    return det;
  };
  // Its quantised ends, and their error less xx.
  auto fitSplit = [&](int a, int b, int c, Endpoints& ends) {
    const int n[4] = {w[count] - w[c], w[a], w[c] - w[b], w[b] - w[a]};
    int sums[4][3];
    for (int ch = 0; ch < 3; ++ch) {
      sums[0][ch] = x[count][ch] - x[c][ch];
      sums[1][ch] = x[a][ch];
      sums[2][ch] = x[c][ch] - x[b][ch];
      sums[3][ch] = x[b][ch] - x[a][ch];
    }
    return fitForSums(t, n, sums, false, ends);
  };
  // The fit as fitted / det (larger is better), or -1 when the ends coincide.
  auto ratioOf = [&](int a, int b, int c) {
    int64_t fitted = 0;
    const int det = leastSquares(a, b, c, fitted);
    return det == 0 ? -1.0 : static_cast<double>(fitted) / static_cast<double>(det);
  };
  if (!few) {
    // From the even split, single moves of one boundary while one helps.
    int split[3] = {natural[0], natural[1], natural[2]};
    double best = ratioOf(split[0], split[1], split[2]);
    for (int round = 0; round < kSplitMoves; ++round) {
      bool improved = false;
      for (int g = 0; g < 3; ++g)
        for (int step = -1; step <= 1; step += 2) {
          int trial[3] = {split[0], split[1], split[2]};
          trial[g] += step;
          if (trial[0] < 0 || trial[2] > count || trial[0] > trial[1] || trial[1] > trial[2]) continue;
          const double r = ratioOf(trial[0], trial[1], trial[2]);
          if (r > best) {
            best = r;
            split[0] = trial[0];
            split[1] = trial[1];
            split[2] = trial[2];
            improved = true;
          }
        }
      if (!improved) break;
    }
    if (best < 0) return false;
    const int sa = split[0], sb = split[1], sc = split[2];
    // The codes the principal fit already has would only lead back to it.
    bool same = true;
    for (int j = 0; j < 16 && same; ++j) {
      const int i = static_cast<int>(order[j] & 15), g = groupOf[i];
      same = current[i] == (g < sa ? 1 : g < sb ? 3 : g < sc ? 2 : 0);
    }
    if (same) return false;
    fitSplit(sa, sb, sc, out);
    return true;
  }
  // Every split.
  bool found = false;
  for (int a = 0; a <= count; ++a)
    for (int b = a; b <= count; ++b)
      for (int c = b; c <= count; ++c) {
        int64_t fitted = 0;
        const int det = leastSquares(a, b, c, fitted);
        if (det == 0) continue;
        // The least-squares error, xx - fitted / det, bounds the quantised
        // one from below.
        if (int64_t{xx} * det - fitted >= int64_t{ceiling} * det) continue;
        Endpoints trial;
        const int e = xx + fitSplit(a, b, c, trial);
        if (e < ceiling) {
          ceiling = e;
          out = trial;
          found = true;
        }
      }
  return found;
}

// Alpha palettes as the hardware builds them: eight values when a0 > a1,
// otherwise six values and 0, 255.
void alphaPalette(int a0, int a1, int pal[8]) {
  pal[0] = a0;
  pal[1] = a1;
  if (a0 > a1) {
    for (int k = 2; k < 8; ++k) pal[k] = ((8 - k) * a0 + (k - 1) * a1) / 7;
  } else {
    for (int k = 2; k < 6; ++k) pal[k] = ((6 - k) * a0 + (k - 1) * a1) / 5;
    pal[6] = 0;
    pal[7] = 255;
  }
}

// The squared error of an alpha block with each value on its nearest entry
// (the lower code on a tie), and the codes when `codes` is given. The SSE2
// form keeps each distance (at most 255) with its code in the three low bits
// of a 16-bit lane, so the least lane gives both.
int scoreAlpha(const uint8_t values[16], int a0, int a1, uint8_t* codes) {
  int pal[8];
  alphaPalette(a0, a1, pal);
#ifdef __SSE2__
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(values));
  const __m128i zero = _mm_setzero_si128();
  const __m128i v[2] = {_mm_unpacklo_epi8(bytes, zero), _mm_unpackhi_epi8(bytes, zero)};
  __m128i best[2] = {_mm_set1_epi16(0x7FFF), _mm_set1_epi16(0x7FFF)};
  for (int k = 0; k < 8; ++k) {
    const __m128i entry = _mm_set1_epi16(static_cast<short>(pal[k])), code = _mm_set1_epi16(static_cast<short>(k));
    for (int h = 0; h < 2; ++h) {
      const __m128i d = _mm_max_epi16(_mm_sub_epi16(v[h], entry), _mm_sub_epi16(entry, v[h]));
      best[h] = _mm_min_epi16(best[h], _mm_or_si128(_mm_slli_epi16(d, 3), code));
    }
  }
  if (codes) {
    const __m128i seven = _mm_set1_epi16(7);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(codes), _mm_packus_epi16(_mm_and_si128(best[0], seven), _mm_and_si128(best[1], seven)));
  }
  const __m128i d0 = _mm_srli_epi16(best[0], 3), d1 = _mm_srli_epi16(best[1], 3);
  __m128i sum = _mm_add_epi32(_mm_madd_epi16(d0, d0), _mm_madd_epi16(d1, d1));
  sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0x4E));
  sum = _mm_add_epi32(sum, _mm_shuffle_epi32(sum, 0xB1));
  return _mm_cvtsi128_si32(sum);
#else
  int total = 0;
  for (int i = 0; i < 16; ++i) {
    int best = 1 << 30, bestCode = 0;
    for (int k = 0; k < 8; ++k) {
      const int d = (values[i] - pal[k]) * (values[i] - pal[k]);
      if (d < best) {
        best = d;
        bestCode = k;
      }
    }
    total += best;
    if (codes) codes[i] = static_cast<uint8_t>(bestCode);
  }
  return total;
#endif
}

// Refines an alpha pair within its mode (eight values: a0 > a1; six: a0 <= a1).
int refineAlpha(const uint8_t values[16], bool eight, int& a0, int& a1) {
  auto valid = [eight](int x0, int x1) { return x0 >= 0 && x1 >= 0 && x0 < 256 && x1 < 256 && (eight ? x0 > x1 : x0 <= x1); };
  uint8_t codes[16];
  int error = scoreAlpha(values, a0, a1, codes);
  for (int round = 0; round < 3 && error > 0; ++round) {
    // Weight of a0 per code, in sevenths or fifths; 0 and 255 of the six-value mode take no part.
    const int unit = eight ? 7 : 5;
    int64_t aa = 0, bb = 0, ab = 0, ax = 0, bx = 0;
    for (int i = 0; i < 16; ++i) {
      const int k = codes[i];
      int a;
      if (k == 0) a = unit;
      else if (k == 1) a = 0;
      else if (eight) a = 8 - k;
      else if (k < 6) a = 6 - k;
      else continue;
      const int b = unit - a;
      aa += a * a;
      bb += b * b;
      ab += a * b;
      ax += a * values[i];
      bx += b * values[i];
    }
    const int64_t det = aa * bb - ab * ab;
    if (det == 0) break;
    const double scale = static_cast<double>(unit) / static_cast<double>(det);
    const int n0 = clampByte(roundToInt(static_cast<double>(bb * ax - ab * bx) * scale));
    const int n1 = clampByte(roundToInt(static_cast<double>(aa * bx - ab * ax) * scale));
    if (!valid(n0, n1)) break;
    uint8_t nextCodes[16];
    const int e = scoreAlpha(values, n0, n1, nextCodes);
    if (e >= error) break;
    a0 = n0;
    a1 = n1;
    error = e;
    std::memcpy(codes, nextCodes, 16);
  }
  for (int pass = 0; pass < kAlphaPasses && error > 0; ++pass) {
    bool improved = false;
    static constexpr int kSteps[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, -1}, {-1, 1}, {1, 1}, {-1, -1}};
    for (const auto& s : kSteps) {
      const int n0 = a0 + s[0], n1 = a1 + s[1];
      if (!valid(n0, n1)) continue;
      const int e = scoreAlpha(values, n0, n1, nullptr);
      if (e < error) {
        a0 = n0;
        a1 = n1;
        error = e;
        improved = true;
      }
    }
    if (!improved) break;
  }
  return error;
}

// Maps a column (or row) of the padded 4-wide area back to the plane: sides
// of 1 and 2 repeat their pixels.
inline int32_t padIndex(int32_t i, int32_t side) { return side == 1 ? 0 : side == 2 ? (i & 1) : i; }

bool acceptedSide(int32_t side) { return side == 1 || side == 2 || (side >= 4 && side % 4 == 0); }

// Gathers the 4x4 area at (x, y) of a plane with `Bytes` bytes per pixel.
template <int Bytes>
void gather(const uint8_t* plane, int32_t w, int32_t h, int32_t x, int32_t y, uint8_t* out) {
  if (w >= 4 && h >= 4) {
    for (int r = 0; r < 4; ++r) std::memcpy(out + r * 4 * Bytes, plane + ((int64_t{y} + r) * w + x) * Bytes, 4 * Bytes);
    return;
  }
  for (int r = 0; r < 4; ++r) {
    const int64_t row = padIndex(y + r, h);
    for (int c = 0; c < 4; ++c) {
      const int64_t index = row * w + padIndex(x + c, w);
      std::memcpy(out + (r * 4 + c) * Bytes, plane + index * Bytes, Bytes);
    }
  }
}

}  // namespace

void compressColorBlockHigh(const uint8_t rgb[48], uint8_t block[8], bool threeColour) {
  const BlockPixels bp(rgb);
  const auto& px = bp.px;
  bool flat = true;
  for (int i = 1; i < 16; ++i) flat = flat && px[i][0] == px[0][0] && px[i][1] == px[0][1] && px[i][2] == px[0][2];
  if (flat) {
    encodeFlat(px[0], threeColour, block);
    return;
  }
  const Tables& t = tables();
  int sum[3] = {0, 0, 0};
  for (int i = 0; i < 16; ++i)
    for (int ch = 0; ch < 3; ++ch) sum[ch] += px[i][ch];
  int axis[3], key[16];
  principalAxis(px, sum, axis, key);
  Endpoints best = principalEnds(t, sum, axis, key);
  uint8_t codes[16];
  int bestError = alternate(t, bp, false, best, scoreBlock(t, bp, best, false, codes), codes);
  Endpoints ordered;
  if (bestError > 0 && orderedFit(t, px, key, codes, bestError, ordered)) {
    uint8_t orderedCodes[16];
    const int e = alternate(t, bp, false, ordered, scoreBlock(t, bp, ordered, false, orderedCodes), orderedCodes);
    if (e < bestError) {
      best = ordered;
      bestError = e;
      std::memcpy(codes, orderedCodes, 16);
    }
  }
  bestError = stepRefine(t, bp, false, best, bestError, codes);
  bool bestThree = false;
  if (threeColour && bestError > 0) {
    // The three-colour mode starts from the four-colour result: its midpoint
    // and black then get their own fit. A block with near-black pixels also
    // starts from the ends of its other pixels along the axis, leaving black
    // to code 3.
    bool dark = false;
    int lo = -1, hi = -1;
    for (int i = 0; i < 16; ++i) {
      if (px[i][0] + px[i][1] + px[i][2] <= kDarkSum) {
        dark = true;
        continue;
      }
      if (lo < 0 || key[i] < key[lo]) lo = i;
      if (hi < 0 || key[i] > key[hi]) hi = i;
    }
    Endpoints starts[2] = {best, best};
    int count = 1;
    if (dark && lo >= 0) {
      for (int ch = 0; ch < 3; ++ch) {
        starts[1].e[0][ch] = quantise(t, ch, px[hi][ch]);
        starts[1].e[1][ch] = quantise(t, ch, px[lo][ch]);
      }
      count = 2;
    }
    for (int k = 0; k < count; ++k) {
      Endpoints ep = starts[k];
      uint8_t threeCodes[16];
      int e = scoreBlock(t, bp, ep, true, threeCodes);
      if (!dark && (e > 2 * bestError || bestError < kThreeFloor)) continue;
      e = alternate(t, bp, true, ep, e, threeCodes);
      // Single steps only where they can still win.
      if (dark || int64_t{e} * 4 < int64_t{bestError} * 5) e = stepRefine(t, bp, true, ep, e, threeCodes);
      if (e < bestError) {
        best = ep;
        bestError = e;
        bestThree = true;
        std::memcpy(codes, threeCodes, 16);
      }
    }
  }
  packColor(best, bestThree, codes, block);
}

void compressAlphaBlockHigh(const uint8_t values[16], uint8_t block[8]) {
  int lo = 255, hi = 0, lo6 = 255, hi6 = 0;
  for (int i = 0; i < 16; ++i) {
    const int v = values[i];
    lo = v < lo ? v : lo;
    hi = v > hi ? v : hi;
    if (v != 0 && v != 255) {
      lo6 = v < lo6 ? v : lo6;
      hi6 = v > hi6 ? v : hi6;
    }
  }
  int a0, a1;
  if (lo == hi) {
    // Equal bytes: six-value mode, where codes 0 to 5 all give the value.
    a0 = a1 = lo;
  } else {
    int e0 = hi, e1 = lo;
    const int error8 = refineAlpha(values, true, e0, e1);
    a0 = e0;
    a1 = e1;
    if (error8 > 0) {
      int s0 = lo6 <= hi6 ? lo6 : 0, s1 = lo6 <= hi6 ? hi6 : 0;
      const int error6 = refineAlpha(values, false, s0, s1);
      if (error6 < error8) {
        a0 = s0;
        a1 = s1;
      }
    }
  }
  uint8_t codes[16];
  scoreAlpha(values, a0, a1, codes);
  uint64_t bits = 0;
  for (int i = 0; i < 16; ++i) bits |= static_cast<uint64_t>(codes[i]) << (3 * i);
  block[0] = static_cast<uint8_t>(a0);
  block[1] = static_cast<uint8_t>(a1);
  for (int i = 0; i < 6; ++i) block[2 + i] = static_cast<uint8_t>(bits >> (8 * i));
}

namespace {

// Block rows [top, bottom) (in pixels) into `slot`. A block that repeats the
// one before it in the band (flat areas, tiles) is copied.
void compressBandHigh(const uint8_t* rgb, const uint8_t* alpha, int32_t w, int32_t h, int32_t top, int32_t bottom,
                      uint8_t* slot) {
  const int32_t pw = w < 4 ? 4 : w;
  uint8_t pixels[48], values[16], lastPixels[48], lastValues[16];
  const uint8_t* lastColour = nullptr;
  const uint8_t* lastAlpha = nullptr;
  for (int32_t y = top; y < bottom; y += 4)
    for (int32_t x = 0; x < pw; x += 4) {
      gather<3>(rgb, w, h, x, y, pixels);
      if (alpha) {
        gather<1>(alpha, w, h, x, y, values);
        if (lastAlpha && std::memcmp(values, lastValues, 16) == 0) {
          std::memcpy(slot, lastAlpha, 8);
        } else {
          compressAlphaBlockHigh(values, slot);
          std::memcpy(lastValues, values, 16);
          lastAlpha = slot;
        }
        slot += 8;
      }
      if (lastColour && std::memcmp(pixels, lastPixels, 48) == 0) {
        std::memcpy(slot, lastColour, 8);
      } else {
        compressColorBlockHigh(pixels, slot, alpha == nullptr);
        std::memcpy(lastPixels, pixels, 48);
        lastColour = slot;
      }
      slot += 8;
    }
}

}  // namespace

std::vector<uint8_t> compressDXTHigh(const uint8_t* rgb, const uint8_t* alpha, int32_t w, int32_t h, int threads) {
  if (!acceptedSide(w) || !acceptedSide(h)) return {};
  const int32_t pw = w < 4 ? 4 : w, ph = h < 4 ? 4 : h;
  const size_t blockBytes = alpha ? 16 : 8;
  const int32_t blockRows = ph / 4, blocksPerRow = pw / 4;
  std::vector<uint8_t> out(static_cast<size_t>(blocksPerRow) * blockRows * blockBytes, 0);
  // Bands of whole block rows over the threads, each from its own first
  // block: a block's bytes depend on its pixels alone, so the bytes are the
  // same on any number of threads. Small levels take one.
  constexpr int64_t kBlocksPerThread = 256;
  const int64_t bands = std::min<int64_t>({threads < 1 ? 1 : threads, blockRows,
                                           std::max<int64_t>(1, int64_t{blocksPerRow} * blockRows / kBlocksPerThread)});
  std::vector<std::thread> helpers;
  for (int64_t band = bands - 1; band >= 0; --band) {
    const int64_t first = blockRows * band / bands, end = blockRows * (band + 1) / bands;
    uint8_t* slot = out.data() + static_cast<size_t>(first * blocksPerRow) * blockBytes;
    const auto run = [=] {
      compressBandHigh(rgb, alpha, w, h, static_cast<int32_t>(first * 4), static_cast<int32_t>(end * 4), slot);
    };
    if (band == 0)
      run();
    else
      helpers.emplace_back(run);
  }
  for (std::thread& helper : helpers) helper.join();
  return out;
}

std::vector<uint8_t> compressAlphaHigh(const uint8_t* plane, int32_t w, int32_t h) {
  if (!acceptedSide(w) || !acceptedSide(h)) return {};
  const int32_t pw = w < 4 ? 4 : w, ph = h < 4 ? 4 : h;
  std::vector<uint8_t> out(static_cast<size_t>(pw / 4) * (ph / 4) * 8, 0);
  uint8_t* slot = out.data();
  uint8_t values[16];
  for (int32_t y = 0; y < ph; y += 4)
    for (int32_t x = 0; x < pw; x += 4, slot += 8) {
      gather<1>(plane, w, h, x, y, values);
      compressAlphaBlockHigh(values, slot);
    }
  return out;
}

}  // namespace tesk
