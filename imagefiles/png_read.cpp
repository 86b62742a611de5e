#include "imagefiles/png_read.h"

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "imagefiles/inflate.h"
#include "imagefiles/png_chunks.h"
#include "imagefiles/scratch.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace tesk {
namespace {

uint32_t be32(const uint8_t* p) { return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3]; }

inline uint8_t paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

#ifdef __SSE2__
// The filters that run along the row (Sub, Average, Paeth) a pixel at a
// time, the pixel's channels side by side in 16-bit lanes. Each load and
// store takes four bytes; for three-byte pixels the fourth is the next
// pixel's, rewritten when that pixel is done.
template <int kFilter>
void unfilterPixels(const uint8_t* src, uint8_t* cur, const uint8_t* prior, size_t bytes, unsigned bpp) {
  const __m128i zero = _mm_setzero_si128();
  auto load = [&](const uint8_t* p, size_t count) {
    int32_t v = 0;
    if (count == 4)
      std::memcpy(&v, p, 4);
    else
      std::memcpy(&v, p, 3);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(v), zero);
  };
  __m128i a = zero, c = zero;
  for (size_t i = 0; i < bytes; i += bpp) {
    // A row's last pixel takes only its own bytes: the next row may still
    // be inflating.
    const size_t count = i + bpp < bytes ? 4 : bpp;
    const __m128i d = load(src + i, count);
    __m128i x;
    if (kFilter == 1) {
      x = _mm_add_epi16(d, a);
    } else if (kFilter == 3) {
      const __m128i b = load(prior + i, count);
      x = _mm_add_epi16(d, _mm_srli_epi16(_mm_add_epi16(a, b), 1));
    } else {
      const __m128i b = load(prior + i, count);
      const __m128i bc = _mm_sub_epi16(b, c), ac = _mm_sub_epi16(a, c), abc = _mm_add_epi16(bc, ac);
      const __m128i pa = _mm_max_epi16(bc, _mm_sub_epi16(zero, bc));
      const __m128i pb = _mm_max_epi16(ac, _mm_sub_epi16(zero, ac));
      const __m128i pc = _mm_max_epi16(abc, _mm_sub_epi16(zero, abc));
      const __m128i least = _mm_min_epi16(pa, _mm_min_epi16(pb, pc));
      const __m128i useA = _mm_cmpeq_epi16(least, pa);
      const __m128i useB = _mm_andnot_si128(useA, _mm_cmpeq_epi16(least, pb));
      const __m128i nearest = _mm_or_si128(_mm_or_si128(_mm_and_si128(useA, a), _mm_and_si128(useB, b)),
                                           _mm_andnot_si128(_mm_or_si128(useA, useB), c));
      x = _mm_add_epi16(d, nearest);
      c = b;
    }
    x = _mm_and_si128(x, _mm_set1_epi16(0xFF));
    const int32_t v = _mm_cvtsi128_si32(_mm_packus_epi16(x, zero));
    if (count == 4)
      std::memcpy(cur + i, &v, 4);
    else
      std::memcpy(cur + i, &v, 3);
    a = x;
  }
}
#endif

// One row unfiltered from the inflated bytes `src` into `cur`; `prior` is
// the row above as unfiltered (all zeros above the first row). The inflated
// bytes stay as they are: later matches copy from them.
bool unfilterRow(int filter, const uint8_t* src, uint8_t* cur, const uint8_t* prior, size_t bytes, unsigned bpp) {
#ifdef __SSE2__
  if (bpp >= 3) {
    if (filter == 1) return unfilterPixels<1>(src, cur, prior, bytes, bpp), true;
    if (filter == 3) return unfilterPixels<3>(src, cur, prior, bytes, bpp), true;
    if (filter == 4) return unfilterPixels<4>(src, cur, prior, bytes, bpp), true;
  }
#endif
  switch (filter) {
    case 0:
      std::memcpy(cur, src, bytes);
      return true;
    case 1:
      std::memcpy(cur, src, bpp);
      for (size_t i = bpp; i < bytes; ++i) cur[i] = static_cast<uint8_t>(src[i] + cur[i - bpp]);
      return true;
    case 2:
      for (size_t i = 0; i < bytes; ++i) cur[i] = static_cast<uint8_t>(src[i] + prior[i]);
      return true;
    case 3:
      for (size_t i = 0; i < bpp; ++i) cur[i] = static_cast<uint8_t>(src[i] + (prior[i] >> 1));
      for (size_t i = bpp; i < bytes; ++i) cur[i] = static_cast<uint8_t>(src[i] + ((prior[i] + cur[i - bpp]) >> 1));
      return true;
    case 4:
      for (size_t i = 0; i < bpp; ++i) cur[i] = static_cast<uint8_t>(src[i] + prior[i]);
      for (size_t i = bpp; i < bytes; ++i)
        cur[i] = static_cast<uint8_t>(src[i] + paeth(cur[i - bpp], prior[i], prior[i - bpp]));
      return true;
    default:
      return false;
  }
}

// The reading of one file: `prepare` checks the file and makes the planes,
// `decodeRows` fills them a band of rows at a time and tells `rowsDone` of
// each band; it returns false when the file turns out broken.
class PngDirect {
 public:
  bool prepare(const uint8_t* d, size_t n, RgbImage& out);
  bool decodeRows(uint8_t* rgbPlane, uint8_t* alphaPlane, bool inflateAhead,
                  const std::function<void(int32_t)>& rowsDone);
  uint64_t inflatedSize() const { return rawSize_; }

 private:
  struct Release {
    void operator()(uint8_t* block) const { scratchRelease(block); }
  };
  uint32_t width_ = 0, height_ = 0;
  uint8_t colour_ = 0;
  unsigned bpp_ = 0;
  uint64_t rowBytes_ = 0, rawSize_ = 0;
  size_t compressedSize_ = 0;
  std::unique_ptr<uint8_t, Release> compressed_, raw_;
  std::vector<uint8_t> rows_;
  std::unique_ptr<Inflater> inflater_;
};

bool PngDirect::prepare(const uint8_t* d, size_t n, RgbImage& out) {
  if (n < 33 || std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) != 0 || be32(d + 8) != 13 || std::memcmp(d + 12, "IHDR", 4) != 0)
    return false;
  width_ = be32(d + 16);
  height_ = be32(d + 20);
  const uint8_t depth = d[24];
  colour_ = d[25];
  if (width_ == 0 || height_ == 0 || depth != 8 || d[26] != 0 || d[27] != 0 || d[28] != 0) return false;
  switch (colour_) {
    case 0: bpp_ = 1; break;
    case 2: bpp_ = 3; break;
    case 4: bpp_ = 2; break;
    case 6: bpp_ = 4; break;
    default: return false;
  }
  // The chunks up to IEND: the image data gathered, and nothing the general
  // decoder would treat otherwise (transparency, an unknown critical chunk,
  // the variant some phones write).
  bool ended = false;
  for (PngChunkWalk walk(d, n, 8 + 25); walk.next();) {
    if (!walk.fits()) return false;
    if (walk.is("IDAT")) {
      compressedSize_ += static_cast<size_t>(walk.length());
    } else if (walk.is("IEND")) {
      ended = true;
      break;
    } else if (!walk.is("PLTE") && !(walk.type()[0] & 0x20)) {
      return false;
    } else if (walk.is("tRNS") || walk.is("CgBI")) {
      return false;
    }
  }
  if (!ended || compressedSize_ == 0) return false;

  rowBytes_ = uint64_t{width_} * bpp_;
  rawSize_ = (rowBytes_ + 1) * height_;
  const uint64_t pixels = uint64_t{width_} * height_;
  // The image data gathered from its chunks, and the inflated rows (not
  // zeroed first: every byte unfiltered has been inflated), in scratch
  // blocks kept for the next picture. Four-byte loads of three-byte pixels
  // read a byte past a row in the two rows of scratch.
  compressed_.reset(static_cast<uint8_t*>(scratchAllocate(compressedSize_)));
  raw_.reset(static_cast<uint8_t*>(scratchAllocate(static_cast<size_t>(rawSize_))));
  if (!compressed_ || !raw_) return false;
  size_t gathered = 0;
  for (PngChunkWalk walk(d, n, 8 + 25); gathered < compressedSize_ && walk.next();) {
    if (walk.is("IDAT")) {
      std::memcpy(compressed_.get() + gathered, walk.data(), static_cast<size_t>(walk.length()));
      gathered += static_cast<size_t>(walk.length());
    }
  }
  RgbImage planes;
  try {
    rows_.assign(static_cast<size_t>(rowBytes_) * 2 + 4, 0);
    planes.rgb.resize(static_cast<size_t>(pixels * 3));
    if (colour_ == 4 || colour_ == 6) planes.alpha.resize(static_cast<size_t>(pixels));
    inflater_ =
        std::make_unique<Inflater>(compressed_.get(), compressedSize_, raw_.get(), static_cast<size_t>(rawSize_));
  } catch (const std::bad_alloc&) {
    return false;
  }
  planes.width = static_cast<int32_t>(width_);
  planes.height = static_cast<int32_t>(height_);
  out = std::move(planes);
  return true;
}

bool PngDirect::decodeRows(uint8_t* rgbPlane, uint8_t* alphaPlane, bool inflateAhead,
                           const std::function<void(int32_t)>& rowsDone) {
  // Rows are unfiltered into the planes a band at a time, as soon as they
  // are inflated. With `inflateAhead` they inflate on a second thread, a
  // band or more ahead; `ready` counts the rows it has finished, -1 once it
  // failed.
  const uint32_t width = width_, height = height_;
  const uint64_t rowBytes = rowBytes_;
  const uint32_t band = static_cast<uint32_t>(rowBytes >= 65536 ? 1 : 65536 / rowBytes);
  std::mutex lock;
  std::condition_variable changed;
  int64_t ready = 0;
  auto inflateRows = [&](uint32_t y1) {
    const Inflater::Status status = inflater_->run(static_cast<size_t>((rowBytes + 1) * y1));
    return status != Inflater::Status::Failed && inflater_->produced() >= (rowBytes + 1) * y1;
  };
  std::thread worker;
  if (inflateAhead) {
    try {
      worker = std::thread([&] {
        for (uint32_t y1 = 0; y1 < height;) {
          y1 = height - y1 < band ? height : y1 + band;
          const bool ok = inflateRows(y1);
          {
            std::lock_guard<std::mutex> hold(lock);
            ready = ok ? static_cast<int64_t>(y1) : -1;
          }
          changed.notify_one();
          if (!ok) return;
        }
      });
    } catch (const std::system_error&) {
      return false;
    }
  }
  bool whole = true;
  for (uint32_t y0 = 0; y0 < height && whole; y0 += band) {
    const uint32_t y1 = height - y0 < band ? height : y0 + band;
    if (inflateAhead) {
      std::unique_lock<std::mutex> hold(lock);
      changed.wait(hold, [&] { return ready < 0 || ready >= y1; });
      whole = ready >= 0;
    } else {
      whole = inflateRows(y1);
    }
    for (uint32_t y = y0; y < y1 && whole; ++y) {
      const uint8_t* row = raw_.get() + (rowBytes + 1) * y;
      uint8_t* rgb = rgbPlane + uint64_t{width} * 3 * y;
      uint8_t* alpha = alphaPlane ? alphaPlane + uint64_t{width} * y : nullptr;
      // RGB rows unfilter straight into the colour plane; the other forms
      // through two rows of scratch (this one and the one above).
      uint8_t* cur = colour_ == 2 ? rgb : rows_.data() + (y & 1) * rowBytes;
      const uint8_t* prior =
          colour_ == 2 ? (y ? rgb - rowBytes : rows_.data()) : rows_.data() + ((y + 1) & 1) * rowBytes;
      if (!unfilterRow(row[0], row + 1, cur, prior, static_cast<size_t>(rowBytes), bpp_)) {
        whole = false;
        break;
      }
      const uint8_t* p = cur;
      switch (colour_) {
        case 0:
          for (uint32_t x = 0; x < width; ++x, rgb += 3) rgb[0] = rgb[1] = rgb[2] = p[x];
          break;
        case 2:
          break;
        case 4:
          for (uint32_t x = 0; x < width; ++x, rgb += 3, p += 2) {
            rgb[0] = rgb[1] = rgb[2] = p[0];
            alpha[x] = p[1];
          }
          break;
        default:
          for (uint32_t x = 0; x < width; ++x, rgb += 3, p += 4) {
            rgb[0] = p[0];
            rgb[1] = p[1];
            rgb[2] = p[2];
            alpha[x] = p[3];
          }
          break;
      }
    }
    if (whole && rowsDone) rowsDone(static_cast<int32_t>(y1));
  }
  // A row found broken stops the unfiltering; the inflater runs to its end.
  if (worker.joinable()) worker.join();
  return whole;
}

}  // namespace

bool readPngDirect(const uint8_t* d, size_t n, RgbImage& image) {
  PngDirect reader;
  RgbImage out;
  if (!reader.prepare(d, n, out)) return false;
  // A large picture inflates ahead on a second thread.
  if (!reader.decodeRows(out.rgb.data(), out.alpha.empty() ? nullptr : out.alpha.data(),
                         reader.inflatedSize() >= (uint64_t{1} << 20), nullptr))
    return false;
  image = std::move(out);
  return true;
}

std::unique_ptr<RowFeed> startPngDirect(const uint8_t* data, size_t size, RgbImage& image) {
  auto reader = std::make_shared<PngDirect>();
  RgbImage out;
  if (!reader->prepare(data, size, out)) return nullptr;
  // The planes' places are taken here: the caller may move the vectors
  // that hold them while the rows come in.
  uint8_t* const rgb = out.rgb.data();
  uint8_t* const alpha = out.alpha.empty() ? nullptr : out.alpha.data();
  // The caller's thread is busy with the rows that have come, so the rows
  // inflate and unfilter on this one thread: a third, inflating ahead, only
  // takes turns with the other two on two cores and was measured slower.
  std::unique_ptr<RowFeed> feed = RowFeed::start(
      [reader, rgb, alpha](const std::function<void(int32_t)>& rowsDone) {
        return reader->decodeRows(rgb, alpha, false, rowsDone);
      });
  // No thread: the caller reads the file the usual way.
  if (feed) image = std::move(out);
  return feed;
}

}  // namespace tesk
