// Encoding throughput on one real texture tiled to 2048x2048 with all its mip
// levels: compressDXT next to stb_dxt (normal and high-quality modes) and
// libsquish (range fit); makeNormalMap and scaleImage; convertBmp end to end
// for a 24-bit BMP and a 32-bit TGA. Items are pixels of all levels.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "codec/convert.h"
#include "codec/dxt_encode.h"
#include "codec/resample.h"
#include "imagefiles/bmp.h"
#include "imagefiles/read_image.h"
#include "imagefiles/tga.h"
#ifdef TESK_HAVE_STB_DXT
#include <stb/stb_dxt.h>
#endif
#ifdef TESK_HAVE_SQUISH
#include <squish.h>
#endif

namespace {

// The side of the tiled top level. It also sizes the stb_dxt and libsquish output buffers, because
// the largest output is level-0 DXT5: 512x512 blocks of 16 bytes, which is 4,194,304 bytes,
// exactly 2048x2048.
constexpr int kSide = 2048;

// One mip level holding the same pixels three ways: interleaved RGB and a separate alpha plane for
// tesk's own encoder, and interleaved RGBA for stb_dxt and libsquish.
struct Level {
  int w, h;
  std::vector<uint8_t> rgb, alpha, rgba;
};

// The source texture (a 512x512 32-bit TGA from the corpus) tiled to
// 2048x2048, and its mip chain by 2x2 averages.
const std::vector<Level>& chain() {
  // Built once, on the first call. It is empty when the source can't be read or has no alpha
  // plane, and haveSource tests for that emptiness.
  static const std::vector<Level> levels = [] {
    tesk::RgbImage tile;
    if (!tesk::readImage(std::string(TESK_CORPUS_DIR) + "/images/sdk__Roof002.tga", tile) || !tile.hasAlpha())
      return std::vector<Level>{};
    std::vector<Level> out;
    Level top{kSide, kSide, {}, {}, {}};
    top.rgb.resize(size_t{kSide} * kSide * 3);
    top.alpha.resize(size_t{kSide} * kSide);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        // Tiling is by modulo: with a 512-pixel tile, x = 1300 reads source column 1300 % 512 =
        // 276.
        const size_t src = size_t(y % tile.height) * tile.width + x % tile.width;
        const size_t dst = size_t(y) * kSide + x;
        for (int c = 0; c < 3; ++c) top.rgb[dst * 3 + c] = tile.rgb[src * 3 + c];
        top.alpha[dst] = tile.alpha[src];
      }
    out.push_back(std::move(top));
    // Halves each side until both are 1, and a side already at 1 stays 1. From 2048 this takes 11
    // halvings, so the chain has 12 levels.
    while (out.back().w > 1 || out.back().h > 1) {
      const Level& a = out.back();
      Level b{a.w > 1 ? a.w / 2 : 1, a.h > 1 ? a.h / 2 : 1, {}, {}, {}};
      b.rgb.resize(size_t(b.w) * b.h * 3);
      b.alpha.resize(size_t(b.w) * b.h);
      for (int y = 0; y < b.h; ++y)
        for (int x = 0; x < b.w; ++x) {
          // When the source side is 1, x1 and y1 fall back to x0 and y0. A 1-pixel-wide level then
          // averages the same column twice instead of reading past the row.
          const int x0 = 2 * x, y0 = 2 * y, x1 = a.w > 1 ? x0 + 1 : x0, y1 = a.h > 1 ? y0 + 1 : y0;
          auto at = [&](int xx, int yy) { return size_t(yy) * a.w + xx; };
          // The four samples are summed as int, so the sum stays below 1021, and the divide
          // truncates: 10+11+11+11 = 43 gives 10.
          for (int c = 0; c < 3; ++c)
            b.rgb[(size_t(y) * b.w + x) * 3 + c] = static_cast<uint8_t>(
                (a.rgb[at(x0, y0) * 3 + c] + a.rgb[at(x1, y0) * 3 + c] + a.rgb[at(x0, y1) * 3 + c] +
                 a.rgb[at(x1, y1) * 3 + c]) / 4);
          b.alpha[size_t(y) * b.w + x] = static_cast<uint8_t>(
              (a.alpha[at(x0, y0)] + a.alpha[at(x1, y0)] + a.alpha[at(x0, y1)] + a.alpha[at(x1, y1)]) / 4);
        }
      out.push_back(std::move(b));
    }
    // RGBA is filled last, so every level has it, including the top level that was moved into the
    // vector.
    for (Level& level : out) {
      level.rgba.resize(size_t(level.w) * level.h * 4);
      for (size_t i = 0; i < size_t(level.w) * level.h; ++i) {
        for (int c = 0; c < 3; ++c) level.rgba[i * 4 + c] = level.rgb[i * 3 + c];
        level.rgba[i * 4 + 3] = level.alpha[i];
      }
    }
    return out;
  }();
  return levels;
}

// Counts the pixels of every level, so throughput is per pixel of the whole chain. With the
// 12-level chain from 2048 this is (4^12-1)/3 = 5,592,405.
int64_t chainPixels() {
  int64_t n = 0;
  for (const Level& level : chain()) n += int64_t{level.w} * level.h;
  return n;
}

// Every benchmark that indexes chain()[0] calls this first, because an empty chain has no element
// to index.
bool haveSource(benchmark::State& state) {
  if (!chain().empty()) return true;
  state.SkipWithError("corpus image sdk__Roof002.tga not found");
  return false;
}

void BM_tesk_compressDXT(benchmark::State& state) {
  if (!haveSource(state)) return;
  const bool alpha = state.range(0) != 0;
  for (auto _ : state)
    for (const Level& level : chain()) {
      // DXT1 gets a null alpha pointer, so the alpha plane is ignored.
      auto blocks = tesk::compressDXT(level.rgb.data(), alpha ? level.alpha.data() : nullptr, level.w, level.h);
      benchmark::DoNotOptimize(blocks.data());
    }
  state.SetItemsProcessed(state.iterations() * chainPixels());
  state.SetLabel(alpha ? "DXT5, all levels" : "DXT1, all levels");
}
BENCHMARK(BM_tesk_compressDXT)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

#ifdef TESK_HAVE_STB_DXT
// stb_dxt takes one padded 4x4 RGBA block at a time.
void BM_stb_compress_dxt_block(benchmark::State& state) {
  if (!haveSource(state)) return;
  const bool alpha = state.range(0) != 0;
  const int mode = state.range(1) ? STB_DXT_HIGHQUAL : STB_DXT_NORMAL;
  // Each level is written from the start of this buffer again, so only the largest level decides
  // its size.
  std::vector<uint8_t> out(size_t{kSide} * kSide);
  for (auto _ : state)
    for (const Level& level : chain()) {
      uint8_t* dest = out.data();
      uint8_t block[64];
      for (int y = 0; y < level.h || y == 0; y += 4)
        for (int x = 0; x < level.w || x == 0; x += 4) {
          for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
              // Wraps inside levels smaller than a block. For a 2x2 level, column c = 3 reads 3 %
              // 2 = 1, so the single block repeats the level's pixels.
              const int sx = (x + c) % level.w, sy = (y + r) % level.h;
              std::memcpy(block + (r * 4 + c) * 4, &level.rgba[(size_t(sy) * level.w + sx) * 4], 4);
            }
          stb_compress_dxt_block(dest, block, alpha ? 1 : 0, mode);
          // A DXT5 block is 16 bytes and a DXT1 block is 8.
          dest += alpha ? 16 : 8;
        }
      benchmark::DoNotOptimize(out.data());
    }
  state.SetItemsProcessed(state.iterations() * chainPixels());
  state.SetLabel(std::string(alpha ? "DXT5" : "DXT1") + (state.range(1) ? ", high quality" : ", normal"));
}
// The first argument picks DXT5; the second picks high-quality mode.
BENCHMARK(BM_stb_compress_dxt_block)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})->Unit(benchmark::kMillisecond);
#endif

#ifdef TESK_HAVE_SQUISH
void BM_squish_CompressImage_rangefit(benchmark::State& state) {
  if (!haveSource(state)) return;
  const bool alpha = state.range(0) != 0;
  std::vector<uint8_t> out(size_t{kSide} * kSide);
  for (auto _ : state)
    for (const Level& level : chain()) {
      // Like the stb_dxt loop, each level overwrites the same buffer from its start.
      squish::CompressImage(level.rgba.data(), level.w, level.h, out.data(),
                            (alpha ? squish::kDxt5 : squish::kDxt1) | squish::kColourRangeFit);
      benchmark::DoNotOptimize(out.data());
    }
  state.SetItemsProcessed(state.iterations() * chainPixels());
  state.SetLabel(alpha ? "DXT5, range fit" : "DXT1, range fit");
}
BENCHMARK(BM_squish_CompressImage_rangefit)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
#endif

void BM_makeNormalMap(benchmark::State& state) {
  if (!haveSource(state)) return;
  std::vector<uint8_t> plane;
  for (auto _ : state) {
    // makeNormalMap changes the plane in place, so each iteration needs a fresh copy of level 0.
    // The copy is kept out of the timing.
    state.PauseTiming();
    plane = chain()[0].rgb;
    state.ResumeTiming();
    tesk::makeNormalMap(plane.data(), kSide, kSide);
    benchmark::DoNotOptimize(plane.data());
  }
  // Only level 0 is processed here, so items are 2048x2048 and not the chain total.
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
BENCHMARK(BM_makeNormalMap)->Unit(benchmark::kMillisecond);

// A 2048x2048 source to 2048x1024 and to 1024x1024 (16 samples per pixel).
void BM_scaleImage(benchmark::State& state) {
  if (!haveSource(state)) return;
  const int tw = static_cast<int>(state.range(0)), th = static_cast<int>(state.range(1));
  for (auto _ : state) {
    auto out = tesk::scaleImage(chain()[0].rgb.data(), kSide, kSide, tw, th, 4);
    benchmark::DoNotOptimize(out.data());
  }
  // Items are output pixels, for example 2048x1024 = 2,097,152.
  state.SetItemsProcessed(state.iterations() * tw * th);
}
BENCHMARK(BM_scaleImage)->Args({2048, 1024})->Args({1024, 1024})->Unit(benchmark::kMillisecond);

// convertBmp from a file to a file, as the desktop program runs it.
void BM_convertBmp(benchmark::State& state) {
  if (!haveSource(state)) return;
  const bool tga = state.range(0) != 0;
  const auto dir = std::filesystem::temp_directory_path() / "tesk_bench_convert";
  // The source image is written once, before timing. Each iteration converts it into the same
  // folder and must return kConvertWritten.
  std::filesystem::create_directories(dir);
  const std::string image = (dir / (tga ? "source.tga" : "source.bmp")).string();
  const Level& top = chain()[0];
  if (tga ? !tesk::writeTga(image, kSide, kSide, top.rgb.data(), top.alpha.data())
          : !tesk::writeBmp(image, kSide, kSide, top.rgb.data())) {
    state.SkipWithError("can't write the source image");
    return;
  }
  for (auto _ : state) {
    int32_t w = 0, h = 0;
    if (tesk::convertBmp(image, dir.string(), w, h, 0, 0) != tesk::kConvertWritten) state.SkipWithError("convertBmp failed");
  }
  state.SetItemsProcessed(state.iterations() * chainPixels());
  // The TGA carries the alpha plane and is labelled DXT5; the BMP has only RGB and is labelled
  // DXT1.
  state.SetLabel(tga ? "32-bit TGA, DXT5" : "24-bit BMP, DXT1");
}
BENCHMARK(BM_convertBmp)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
