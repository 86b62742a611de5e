// Decoding throughput: loadVTF on 2048x2048 DXT1 and DXT5 textures (file
// reading, every mip level, the atlas) and the bare level-0 block loop, next
// to libsquish decoding the same level-0 blocks; readImage on 2048x2048
// 24-bit BMP and 32-bit TGA files. Items are decoded pixels.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "codec/dxt_decode.h"
#include "codec/vtf_format.h"
#include "codec/vtf_read.h"
#include "imagefiles/bmp.h"
#include "imagefiles/read_image.h"
#include "imagefiles/tga.h"
#include "platform/files.h"
#ifdef TESK_HAVE_SQUISH
#include <squish.h>
#endif

namespace {

constexpr int kSide = 2048;

// Blocks with random endpoints and codes: no block decodes faster than another.
std::vector<uint8_t> randomBytes(size_t count, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bytes(count);
  for (auto& b : bytes) b = static_cast<uint8_t>(random());
  return bytes;
}

struct Texture {
  std::string path;
  std::vector<uint8_t> level0;  // level-0 blocks as stored
  int64_t allPixels = 0;
};

Texture makeTexture(bool alpha) {
  Texture t;
  t.path = (std::filesystem::temp_directory_path() / (alpha ? "tesk_bench_dxt5.vtf" : "tesk_bench_dxt1.vtf")).string();
  tesk::VtfHeader h;
  h.signature = {'V', 'T', 'F', 0};
  h.versionMajor = 7;
  h.versionMinor = 1;
  h.headerSize = 64;
  h.width = h.height = kSide;
  h.imageFormat = alpha ? tesk::kVtfFormatDXT5 : tesk::kVtfFormatDXT1;
  h.lowResWidth = h.lowResHeight = 16;
  h.lowResFormat = tesk::kVtfFormatDXT1;
  const tesk::MipTable mips = tesk::buildMipTable(kSide, kSide);
  h.mipCount = static_cast<uint8_t>(mips.count);
  std::vector<uint8_t> file(64);
  tesk::writeVtfHeader(h, file.data());
  const auto lowRes = randomBytes(128, 1);
  file.insert(file.end(), lowRes.begin(), lowRes.end());
  for (int k = mips.count - 1; k >= 0; --k) {
    const auto level = randomBytes(static_cast<size_t>(mips.levels[k].size) * (alpha ? 2 : 1), 100 + k);
    file.insert(file.end(), level.begin(), level.end());
    if (k == 0) t.level0 = level;
    t.allPixels += int64_t{mips.levels[k].width} * mips.levels[k].height;
  }
  tesk::writeFileReplacing(t.path, {{file.data(), file.size()}});
  return t;
}

const Texture& texture(bool alpha) {
  static const Texture dxt1 = makeTexture(false);
  static const Texture dxt5 = makeTexture(true);
  return alpha ? dxt5 : dxt1;
}

void BM_loadVTF(benchmark::State& state) {
  const Texture& t = texture(state.range(0) != 0);
  for (auto _ : state) {
    tesk::MipAtlas atlas;
    if (tesk::loadVTF(t.path, atlas) != 0) state.SkipWithError("loadVTF failed");
    benchmark::DoNotOptimize(atlas.pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * t.allPixels);
  state.SetLabel(state.range(0) ? "DXT5, all levels, from file" : "DXT1, all levels, from file");
}
BENCHMARK(BM_loadVTF)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The source images convertBmp reads, 2048x2048 from file to planes: a
// 24-bit BMP and a 32-bit TGA.
void BM_readImage(benchmark::State& state) {
  const bool tga = state.range(0) != 0;
  const std::string path =
      (std::filesystem::temp_directory_path() / (tga ? "tesk_bench_read.tga" : "tesk_bench_read.bmp")).string();
  const std::vector<uint8_t> rgb = randomBytes(size_t{kSide} * kSide * 3, 7);
  const std::vector<uint8_t> alpha = randomBytes(size_t{kSide} * kSide, 8);
  if (tga ? !tesk::writeTga(path, kSide, kSide, rgb.data(), alpha.data())
          : !tesk::writeBmp(path, kSide, kSide, rgb.data())) {
    state.SkipWithError("can't write the image");
    return;
  }
  for (auto _ : state) {
    tesk::RgbImage image;
    if (!tesk::readImage(path, image)) state.SkipWithError("readImage failed");
    benchmark::DoNotOptimize(image.rgb.data());
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
  state.SetLabel(tga ? "32-bit TGA, from file" : "24-bit BMP, from file");
}
BENCHMARK(BM_readImage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The level-0 block loop alone, from memory into an RGB plane (as the exports do).
void BM_tesk_decodeLevel0(benchmark::State& state) {
  const bool alpha = state.range(0) != 0;
  const Texture& t = texture(alpha);
  std::vector<uint8_t> rgb(size_t{kSide} * kSide * 3), alphaPlane(size_t{kSide} * kSide);
  const tesk::DecodeTarget target{rgb.data(), kSide};
  for (auto _ : state) {
    const uint8_t* block = t.level0.data();
    for (int y = 0; y < kSide; y += 4)
      for (int x = 0; x < kSide; x += 4) {
        if (alpha) {
          tesk::decodeAlphaBlock(block, alphaPlane.data(), kSide, x, y);
          block += 8;
        }
        tesk::decodeColorBlock(block, target, x, y);
        block += 8;
      }
    benchmark::DoNotOptimize(rgb.data());
    benchmark::DoNotOptimize(alphaPlane.data());
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
  state.SetLabel(alpha ? "DXT5 level 0, memory" : "DXT1 level 0, memory");
}
BENCHMARK(BM_tesk_decodeLevel0)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

#ifdef TESK_HAVE_SQUISH
void BM_squish_DecompressImage(benchmark::State& state) {
  const bool alpha = state.range(0) != 0;
  const Texture& t = texture(alpha);
  std::vector<uint8_t> rgba(size_t{kSide} * kSide * 4);
  for (auto _ : state) {
    squish::DecompressImage(rgba.data(), kSide, kSide, t.level0.data(), alpha ? squish::kDxt5 : squish::kDxt1);
    benchmark::DoNotOptimize(rgba.data());
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
  state.SetLabel(alpha ? "DXT5 level 0, memory" : "DXT1 level 0, memory");
}
BENCHMARK(BM_squish_DecompressImage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same into a new picture each time, as a loader that hands out its
// result must do: the like-for-like peer of loadVTF's allocation.
void BM_squish_DecompressImageFresh(benchmark::State& state) {
  const bool alpha = state.range(0) != 0;
  const Texture& t = texture(alpha);
  for (auto _ : state) {
    std::vector<uint8_t> rgba(size_t{kSide} * kSide * 4);
    squish::DecompressImage(rgba.data(), kSide, kSide, t.level0.data(), alpha ? squish::kDxt5 : squish::kDxt1);
    benchmark::DoNotOptimize(rgba.data());
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
  state.SetLabel(alpha ? "DXT5 level 0, new picture" : "DXT1 level 0, new picture");
}
BENCHMARK(BM_squish_DecompressImageFresh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
