// The high-quality DXT encoder. Every candidate pair of endpoints is scored by
// the squared error of the palette the hardware would build from it, so the
// search only ever keeps a real improvement. The principal axis and the
// least-squares steps use doubles in a fixed order over integer sums; all
// scoring is integer, so every build writes the same bytes.
#include "codec/dxt_encode_high.h"

#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace tesk {
namespace {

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
  uint8_t nearest5[256], nearest6[256];
  // [value]: four-colour mode through code 2 (two thirds toward q0), and
  // three-colour mode through code 2 (the midpoint).
  FlatFit third5[256], third6[256], half5[256], half6[256];
};

void fillFlat(FlatFit* third, FlatFit* half, int levels, int (*expand)(int)) {
  for (int v = 0; v < 256; ++v) {
    int bestThird = 1 << 20, bestHalf = 1 << 20;
    for (int a = 0; a < levels; ++a)
      for (int b = 0; b < levels; ++b) {
        const int ea = expand(a), eb = expand(b);
        const int spread = a > b ? a - b : b - a;
        // Error first, then the narrower pair: a tie never depends on loop order.
        const int dt = (2 * ea + eb) / 3 - v, dh = (ea + eb) / 2 - v;
        const int scoreThird = (dt < 0 ? -dt : dt) * 256 + spread;
        const int scoreHalf = (dh < 0 ? -dh : dh) * 256 + spread;
        if (scoreThird < bestThird) {
          bestThird = scoreThird;
          third[v] = {static_cast<uint8_t>(a), static_cast<uint8_t>(b), static_cast<uint8_t>(scoreThird / 256)};
        }
        if (scoreHalf < bestHalf) {
          bestHalf = scoreHalf;
          half[v] = {static_cast<uint8_t>(a), static_cast<uint8_t>(b), static_cast<uint8_t>(scoreHalf / 256)};
        }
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
      tt->nearest5[v] = static_cast<uint8_t>(best5);
      tt->nearest6[v] = static_cast<uint8_t>(best6);
    }
    fillFlat(tt->third5, tt->half5, 32, expand5);
    fillFlat(tt->third6, tt->half6, 64, expand6);
    return tt;
  }();
  return *t;
}

// Quantised endpoints: red 0-31, green 0-63, blue 0-31.
struct Endpoints {
  int e[2][3];
};

inline int expandChannel(int ch, int q) { return ch == 1 ? expand6(q) : expand5(q); }
inline int channelMax(int ch) { return ch == 1 ? 63 : 31; }

inline int quantise(int ch, double v) {
  const Tables& t = tables();
  const int b = clampByte(roundToInt(v));
  return ch == 1 ? t.nearest6[b] : t.nearest5[b];
}

inline unsigned pack565(const int q[3]) { return static_cast<unsigned>((q[0] << 11) | (q[1] << 5) | q[2]); }

// The palette as the hardware builds it: four colours (thirds) or three
// colours (the midpoint) and black.
void palette(const Endpoints& ep, bool three, int pal[4][3]) {
  for (int ch = 0; ch < 3; ++ch) {
    const int a = expandChannel(ch, ep.e[0][ch]), b = expandChannel(ch, ep.e[1][ch]);
    pal[0][ch] = a;
    pal[1][ch] = b;
    if (three) {
      pal[2][ch] = (a + b) / 2;
      pal[3][ch] = 0;
    } else {
      pal[2][ch] = (2 * a + b) / 3;
      pal[3][ch] = (a + 2 * b) / 3;
    }
  }
}

// A block's pixels, and for SSE2 the same packed as 16-bit pairs in 32-bit
// lanes: (red, green) and (blue, 0), so one multiply-add gives a distance.
struct BlockPixels {
  int px[16][3];
#ifdef __SSE2__
  __m128i rg[4], b[4];
#endif
  explicit BlockPixels(const uint8_t rgb[48]) {
    for (int i = 0; i < 16; ++i)
      for (int ch = 0; ch < 3; ++ch) px[i][ch] = rgb[i * 3 + ch];
#ifdef __SSE2__
    for (int j = 0; j < 4; ++j) {
      const int* p = px[4 * j];
      rg[j] = _mm_setr_epi32(p[0] | (p[1] << 16), p[3] | (p[4] << 16), p[6] | (p[7] << 16), p[9] | (p[10] << 16));
      b[j] = _mm_setr_epi32(p[2], p[5], p[8], p[11]);
    }
#endif
  }
};

// Squared error of the block with each pixel on its nearest palette entry
// (the lower code on a tie); the codes go to `codes` when given. Both forms
// give the same result: integers throughout.
int scoreBlock(const BlockPixels& bp, const Endpoints& ep, bool three, uint8_t* codes) {
  int pal[4][3];
  palette(ep, three, pal);
#ifdef __SSE2__
  __m128i entryRg[4], entryB[4];
  for (int k = 0; k < 4; ++k) {
    entryRg[k] = _mm_set1_epi32(pal[k][0] | (pal[k][1] << 16));
    entryB[k] = _mm_set1_epi32(pal[k][2]);
  }
  __m128i total = _mm_setzero_si128();
  for (int j = 0; j < 4; ++j) {
    __m128i best = _mm_set1_epi32(1 << 30), bestCode = _mm_setzero_si128();
    for (int k = 0; k < 4; ++k) {
      const __m128i drg = _mm_sub_epi16(bp.rg[j], entryRg[k]), db = _mm_sub_epi16(bp.b[j], entryB[k]);
      const __m128i d = _mm_add_epi32(_mm_madd_epi16(drg, drg), _mm_madd_epi16(db, db));
      const __m128i less = _mm_cmplt_epi32(d, best);
      best = _mm_or_si128(_mm_and_si128(less, d), _mm_andnot_si128(less, best));
      bestCode = _mm_or_si128(_mm_and_si128(less, _mm_set1_epi32(k)), _mm_andnot_si128(less, bestCode));
    }
    total = _mm_add_epi32(total, best);
    if (codes) {
      alignas(16) int32_t lanes[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(lanes), bestCode);
      for (int i = 0; i < 4; ++i) codes[4 * j + i] = static_cast<uint8_t>(lanes[i]);
    }
  }
  alignas(16) int32_t sums[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(sums), total);
  return sums[0] + sums[1] + sums[2] + sums[3];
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
    if (codes) codes[i] = static_cast<uint8_t>(bestCode);
  }
  return total;
#endif
}

// Least-squares endpoints for fixed codes. Weights of endpoint 0 in units of
// a third (four colours) or a half (three colours); black pixels take no part.
bool leastSquares(const int px[16][3], const uint8_t codes[16], bool three, Endpoints& out) {
  static constexpr int kWeight4[4] = {3, 0, 2, 1};
  static constexpr int kWeight3[4] = {2, 0, 1, -1};
  const int unit = three ? 2 : 3;
  int64_t aa = 0, bb = 0, ab = 0, ax[3] = {0, 0, 0}, bx[3] = {0, 0, 0};
  for (int i = 0; i < 16; ++i) {
    const int a = three ? kWeight3[codes[i]] : kWeight4[codes[i]];
    if (a < 0) continue;
    const int b = unit - a;
    aa += a * a;
    bb += b * b;
    ab += a * b;
    for (int ch = 0; ch < 3; ++ch) {
      ax[ch] += a * px[i][ch];
      bx[ch] += b * px[i][ch];
    }
  }
  const int64_t det = aa * bb - ab * ab;
  if (det == 0) return false;
  // Weights were scaled by `unit`, so the solution is scaled back by it.
  const double scale = static_cast<double>(unit) / static_cast<double>(det);
  for (int ch = 0; ch < 3; ++ch) {
    const double e0 = static_cast<double>(bb * ax[ch] - ab * bx[ch]) * scale;
    const double e1 = static_cast<double>(aa * bx[ch] - ab * ax[ch]) * scale;
    out.e[0][ch] = quantise(ch, e0);
    out.e[1][ch] = quantise(ch, e1);
  }
  return true;
}

// Refines a start pair: least squares over the current codes while that
// helps, then single steps of one channel of one endpoint while any helps.
int refine(const BlockPixels& bp, bool three, Endpoints& ep, int error) {
  uint8_t codes[16];
  for (int round = 0; round < 3 && error > 0; ++round) {
    scoreBlock(bp, ep, three, codes);
    Endpoints next;
    if (!leastSquares(bp.px, codes, three, next)) break;
    const int e = scoreBlock(bp, next, three, nullptr);
    if (e >= error) break;
    ep = next;
    error = e;
  }
  for (int pass = 0; pass < 4 && error > 0; ++pass) {
    bool improved = false;
    for (int end = 0; end < 2; ++end)
      for (int ch = 0; ch < 3; ++ch)
        for (int step = -1; step <= 1; step += 2) {
          const int q = ep.e[end][ch] + step;
          if (q < 0 || q > channelMax(ch)) continue;
          Endpoints trial = ep;
          trial.e[end][ch] = q;
          const int e = scoreBlock(bp, trial, three, nullptr);
          if (e < error) {
            ep = trial;
            error = e;
            improved = true;
          }
        }
    if (!improved) break;
  }
  return error;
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

// The start pair: the ends of the block's spread along its principal axis,
// found by power iteration on the covariance.
Endpoints principalEnds(const int px[16][3], double axis[3]) {
  int sum[3] = {0, 0, 0};
  for (int i = 0; i < 16; ++i)
    for (int ch = 0; ch < 3; ++ch) sum[ch] += px[i][ch];
  // 256 x covariance, exact in integers.
  int64_t cov[3][3];
  for (int a = 0; a < 3; ++a)
    for (int b = a; b < 3; ++b) {
      int64_t s = 0;
      for (int i = 0; i < 16; ++i) s += (16 * px[i][a] - sum[a]) * (16 * px[i][b] - sum[b]);
      cov[a][b] = cov[b][a] = s;
    }
  int start = 0;
  for (int a = 1; a < 3; ++a)
    if (cov[a][a] > cov[start][start]) start = a;
  axis[0] = static_cast<double>(cov[start][0]);
  axis[1] = static_cast<double>(cov[start][1]);
  axis[2] = static_cast<double>(cov[start][2]);
  for (int it = 0; it < 6; ++it) {
    double next[3];
    for (int a = 0; a < 3; ++a) {
      next[a] = static_cast<double>(cov[a][0]) * axis[0];
      next[a] += static_cast<double>(cov[a][1]) * axis[1];
      next[a] += static_cast<double>(cov[a][2]) * axis[2];
    }
    double largest = 0;
    for (int a = 0; a < 3; ++a) {
      const double m = next[a] < 0 ? -next[a] : next[a];
      if (m > largest) largest = m;
    }
    if (largest == 0) break;
    for (int a = 0; a < 3; ++a) axis[a] = next[a] / largest;
  }
  double norm = axis[0] * axis[0];
  norm += axis[1] * axis[1];
  norm += axis[2] * axis[2];
  const double mean[3] = {sum[0] / 16.0, sum[1] / 16.0, sum[2] / 16.0};
  double lo = 0, hi = 0;
  for (int i = 0; i < 16; ++i) {
    double t = (px[i][0] - mean[0]) * axis[0];
    t += (px[i][1] - mean[1]) * axis[1];
    t += (px[i][2] - mean[2]) * axis[2];
    if (t < lo) lo = t;
    if (t > hi) hi = t;
  }
  Endpoints ep;
  for (int ch = 0; ch < 3; ++ch) {
    const double unit = norm > 0 ? axis[ch] / norm : 0;
    ep.e[0][ch] = quantise(ch, mean[ch] + hi * unit);
    ep.e[1][ch] = quantise(ch, mean[ch] + lo * unit);
  }
  return ep;
}

// A four-colour fit of the block's distinct colours: their order along the
// axis is split into the four palette positions, each split solved by least
// squares from running sums and scored with its ends quantised. Up to
// kAllSplits colours try every split (cheap, and common in game textures);
// more try the splits within kSplitReach of even spacing. This finds the
// wide, extrapolated endpoints that a local search from the extremes cannot
// reach. False when no split beats `ceiling`, the error already in hand.
constexpr int kAllSplits = 8;
constexpr int kSplitReach = 2;

bool orderedFit(const int px[16][3], const double axis[3], int ceiling, Endpoints& best) {
  int colour[16][3], weight[16], count = 0;
  double key[16];
  for (int i = 0; i < 16; ++i) {
    int j = 0;
    while (j < count && !(colour[j][0] == px[i][0] && colour[j][1] == px[i][1] && colour[j][2] == px[i][2])) ++j;
    if (j < count) {
      ++weight[j];
      continue;
    }
    double t = px[i][0] * axis[0];
    t += px[i][1] * axis[1];
    t += px[i][2] * axis[2];
    // Insertion in order of the key; equal keys keep their first-seen order.
    int at = count++;
    while (at > 0 && key[at - 1] > t) {
      key[at] = key[at - 1];
      weight[at] = weight[at - 1];
      for (int ch = 0; ch < 3; ++ch) colour[at][ch] = colour[at - 1][ch];
      --at;
    }
    key[at] = t;
    weight[at] = 1;
    for (int ch = 0; ch < 3; ++ch) colour[at][ch] = px[i][ch];
  }
  // Running sums: prefix[n] covers colours 0 .. n-1 (the low end, endpoint 1).
  int64_t w[17] = {0}, x[17][3] = {{0}}, xx = 0;
  for (int j = 0; j < count; ++j) {
    w[j + 1] = w[j] + weight[j];
    for (int ch = 0; ch < 3; ++ch) {
      x[j + 1][ch] = x[j][ch] + int64_t{weight[j]} * colour[j][ch];
      xx += int64_t{weight[j]} * colour[j][ch] * colour[j][ch];
    }
  }
  // Residuals are kept as 9 x the squared error, which keeps them free of
  // division; a split must beat the error the caller already has.
  double bestResidual = 9.0 * ceiling;
  bool found = false;
  // Groups in order from the low end: weight of endpoint 0 in thirds 0, 1,
  // 2, 3. Few colours try every split; many try splits near the one that
  // even spacing along the axis gives, which is where the best ones lie.
  int from[3] = {0, 0, 0}, to[3] = {count, count, count};
  if (count > kAllSplits) {
    int natural[3] = {0, 0, 0};
    const double span = key[count - 1] - key[0];
    for (int j = 0; j < count; ++j) {
      const int group = static_cast<int>((key[j] - key[0]) * 3.0 / span + 0.5);
      for (int g = group; g < 3; ++g) ++natural[g];
    }
    for (int g = 0; g < 3; ++g) {
      from[g] = natural[g] - kSplitReach < 0 ? 0 : natural[g] - kSplitReach;
      to[g] = natural[g] + kSplitReach > count ? count : natural[g] + kSplitReach;
    }
  }
  for (int a = from[0]; a <= to[0]; ++a)
    for (int b = a > from[1] ? a : from[1]; b <= to[1]; ++b)
      for (int c = b > from[2] ? b : from[2]; c <= to[2]; ++c) {
        const int64_t w1 = w[b] - w[a], w2 = w[c] - w[b], w3 = w[count] - w[c];
        const int64_t aa = w1 + 4 * w2 + 9 * w3, ab = 2 * w1 + 2 * w2, bb = 9 * w[a] + 4 * w1 + w2;
        const int64_t det = aa * bb - ab * ab;
        if (det == 0) continue;
        // The continuous least-squares residual, xx - sum(bb ax^2 - 2 ab ax bx
        // + aa bx^2) / det, bounds the split's error from below, so most
        // splits end here in integers. The rest are scored with their ends
        // quantised, as the continuous optimum often rounds to a poor pair.
        int64_t ax[3], bx[3], fitted = 0;
        for (int ch = 0; ch < 3; ++ch) {
          const int64_t s1 = x[b][ch] - x[a][ch], s2 = x[c][ch] - x[b][ch], s3 = x[count][ch] - x[c][ch];
          ax[ch] = s1 + 2 * s2 + 3 * s3;
          bx[ch] = 3 * x[a][ch] + 2 * s1 + s2;
          fitted += bb * ax[ch] * ax[ch] - 2 * ab * ax[ch] * bx[ch] + aa * bx[ch] * bx[ch];
        }
        if (static_cast<double>(9 * (xx * det - fitted)) >= bestResidual * static_cast<double>(det)) continue;
        const double scale = 3.0 / static_cast<double>(det);
        double residual = static_cast<double>(9 * xx);
        Endpoints trial;
        for (int ch = 0; ch < 3; ++ch) {
          trial.e[0][ch] = quantise(ch, static_cast<double>(bb * ax[ch] - ab * bx[ch]) * scale);
          trial.e[1][ch] = quantise(ch, static_cast<double>(aa * bx[ch] - ab * ax[ch]) * scale);
          const double e0 = expandChannel(ch, trial.e[0][ch]), e1 = expandChannel(ch, trial.e[1][ch]);
          double fit = static_cast<double>(aa) * e0 * e0;
          fit += 2.0 * static_cast<double>(ab) * e0 * e1;
          fit += static_cast<double>(bb) * e1 * e1;
          residual += fit;
          residual -= 6.0 * (e0 * static_cast<double>(ax[ch]) + e1 * static_cast<double>(bx[ch]));
        }
        if (residual < bestResidual) {
          bestResidual = residual;
          best = trial;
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

int scoreAlpha(const uint8_t values[16], int a0, int a1, uint8_t* codes) {
  int pal[8];
  alphaPalette(a0, a1, pal);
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
  for (int pass = 0; pass < 8 && error > 0; ++pass) {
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

// Gathers the 4x4 area at (x, y) of a plane with `bytes` bytes per pixel.
void gather(const uint8_t* plane, int bytes, int32_t w, int32_t h, int32_t x, int32_t y, uint8_t* out) {
  for (int r = 0; r < 4; ++r) {
    const int64_t row = padIndex(y + r, h);
    for (int c = 0; c < 4; ++c) {
      const int64_t index = row * w + padIndex(x + c, w);
      std::memcpy(out + (r * 4 + c) * bytes, plane + index * bytes, bytes);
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
  double axis[3];
  Endpoints best = principalEnds(px, axis);
  int bestError = refine(bp, false, best, scoreBlock(bp, best, false, nullptr));
  Endpoints ordered;
  if (bestError > 0 && orderedFit(px, axis, bestError, ordered)) {
    const int e = refine(bp, false, ordered, scoreBlock(bp, ordered, false, nullptr));
    if (e < bestError) {
      best = ordered;
      bestError = e;
    }
  }
  bool bestThree = false;
  if (threeColour && bestError > 0) {
    // The three-colour mode starts from the four-colour result: its midpoint
    // and black then get their own least-squares fit.
    Endpoints ep = best;
    const int e = refine(bp, true, ep, scoreBlock(bp, ep, true, nullptr));
    if (e < bestError) {
      best = ep;
      bestError = e;
      bestThree = true;
    }
  }
  uint8_t codes[16];
  scoreBlock(bp, best, bestThree, codes);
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

std::vector<uint8_t> compressDXTHigh(const uint8_t* rgb, const uint8_t* alpha, int32_t w, int32_t h) {
  if (!acceptedSide(w) || !acceptedSide(h)) return {};
  const int32_t pw = w < 4 ? 4 : w, ph = h < 4 ? 4 : h;
  const size_t blockBytes = alpha ? 16 : 8;
  std::vector<uint8_t> out(static_cast<size_t>(pw / 4) * (ph / 4) * blockBytes, 0);
  uint8_t* slot = out.data();
  // A block that repeats the one before it (flat areas, tiles) is copied.
  uint8_t pixels[48], values[16], lastPixels[48], lastValues[16];
  const uint8_t* lastColour = nullptr;
  const uint8_t* lastAlpha = nullptr;
  for (int32_t y = 0; y < ph; y += 4)
    for (int32_t x = 0; x < pw; x += 4) {
      gather(rgb, 3, w, h, x, y, pixels);
      if (alpha) {
        gather(alpha, 1, w, h, x, y, values);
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
      gather(plane, 1, w, h, x, y, values);
      compressAlphaBlockHigh(values, slot);
    }
  return out;
}

}  // namespace tesk
