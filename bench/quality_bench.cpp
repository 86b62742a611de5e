// Quality and speed of level-0 DXT encoding, every encoder on the same images
// in one run: tesk exact and high, stb_dxt normal and high quality, libsquish
// range and cluster fit (default uniform weights, block by block, so single core).
// Every result is decoded by the one reference decoder (libsquish's, which
// decodes as the hardware does) and its PSNR against the source is reported
// with the speed. Images: corpus game textures tiled to 512..2048, and any
// photographs listed in TESK_BENCH_PHOTOS (paths split by ':'); a missing
// image is skipped.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "codec/dxt_encode.h"
#include "codec/dxt_encode_high.h"
#if defined(TESK_HAVE_STB_DXT) && defined(TESK_HAVE_SQUISH)
#include <squish.h>
#include <stb/stb_dxt.h>
#include <stb/stb_image.h>

namespace {

struct Image {
  std::string name;
  int w = 0, h = 0;
  // rgba for DXT5; opaque is the same with alpha 255, for DXT1, where the
  // peers would otherwise make pixels of alpha below 128 transparent.
  std::vector<uint8_t> rgb, alpha, rgba, opaque;
};

// An image file as RGBA, tiled to side x side (side 0: cropped to whole
// blocks of at most 2048). Empty when the file is missing or unreadable.
Image load(const std::string& path, const std::string& name, int side) {
  int w = 0, h = 0, n = 0;
  uint8_t* pixels = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!pixels) return {};
  Image out{name, side ? side : (w < 2048 ? w : 2048) & ~3, side ? side : (h < 2048 ? h : 2048) & ~3, {}, {}, {}, {}};
  out.rgba.resize(size_t(out.w) * out.h * 4);
  for (int y = 0; y < out.h; ++y)
    for (int x = 0; x < out.w; ++x)
      std::memcpy(&out.rgba[(size_t(y) * out.w + x) * 4], pixels + (size_t(y % h) * w + x % w) * 4, 4);
  stbi_image_free(pixels);
  const size_t count = size_t(out.w) * out.h;
  out.rgb.resize(count * 3);
  out.alpha.resize(count);
  out.opaque = out.rgba;
  for (size_t i = 0; i < count; ++i) {
    std::memcpy(&out.rgb[i * 3], &out.rgba[i * 4], 3);
    out.alpha[i] = out.rgba[i * 4 + 3];
    out.opaque[i * 4 + 3] = 255;
  }
  return out;
}

std::vector<Image> loadImages() {
  std::vector<Image> images;
  const struct {
    const char* file;
    const char* name;
    int side;
  } textures[] = {{"sdk__Roof002.tga", "roof_2048", 2048},
                  {"darkrp__template.tga", "template_1024", 1024},
                  {"bee__quarter_barrier_rle32_topleft.tga", "barrier_512", 512},
                  {"bee__grid0b_24_topleft.tga", "grid_512", 512},
                  {"sdk__half-life-000.tga", "halflife_512", 512}};
  for (const auto& t : textures) {
    Image image = load(std::string(TESK_CORPUS_DIR) + "/images/" + t.file, t.name, t.side);
    if (image.w) images.push_back(std::move(image));
  }
  if (const char* list = std::getenv("TESK_BENCH_PHOTOS")) {
    const std::string paths = list;
    for (size_t start = 0; start < paths.size();) {
      size_t end = paths.find(':', start);
      if (end == std::string::npos) end = paths.size();
      const std::string path = paths.substr(start, end - start);
      start = end + 1;
      const size_t slash = path.find_last_of('/');
      Image image = load(path, "photo_" + path.substr(slash == std::string::npos ? 0 : slash + 1), 0);
      if (image.w >= 4 && image.h >= 4) images.push_back(std::move(image));
    }
  }
  return images;
}

const std::vector<Image>& images() {
  static const std::vector<Image> all = loadImages();
  return all;
}

using Encoder = std::function<std::vector<uint8_t>(const Image&, bool alpha)>;

// The peers take one 4x4 RGBA block at a time; the call is inlined, so a
// peer pays no more per block than its own work and the gathering of the block.
template <typename One>
std::vector<uint8_t> byBlock(const Image& image, bool alpha, One one) {
  const size_t bytes = alpha ? 16 : 8;
  std::vector<uint8_t> out(size_t(image.w / 4) * (image.h / 4) * bytes);
  uint8_t block[64];
  uint8_t* dest = out.data();
  for (int y = 0; y < image.h; y += 4)
    for (int x = 0; x < image.w; x += 4, dest += bytes) {
      const std::vector<uint8_t>& source = alpha ? image.rgba : image.opaque;
      for (int r = 0; r < 4; ++r) std::memcpy(block + r * 16, &source[(size_t(y + r) * image.w + x) * 4], 16);
      one(block, dest);
    }
  return out;
}

const struct {
  const char* name;
  Encoder encode;
} kEncoders[] = {
    {"tesk_exact", [](const Image& i, bool a) { return tesk::compressDXT(i.rgb.data(), a ? i.alpha.data() : nullptr, i.w, i.h); }},
    {"tesk_high", [](const Image& i, bool a) { return tesk::compressDXTHigh(i.rgb.data(), a ? i.alpha.data() : nullptr, i.w, i.h); }},
    {"stb_normal", [](const Image& i, bool a) {
       return byBlock(i, a, [a](const uint8_t* b, uint8_t* d) { stb_compress_dxt_block(d, b, a, STB_DXT_NORMAL); });
     }},
    {"stb_highqual", [](const Image& i, bool a) {
       return byBlock(i, a, [a](const uint8_t* b, uint8_t* d) { stb_compress_dxt_block(d, b, a, STB_DXT_HIGHQUAL); });
     }},
    {"squish_range", [](const Image& i, bool a) {
       const int flags = (a ? squish::kDxt5 : squish::kDxt1) | squish::kColourRangeFit;
       return byBlock(i, a, [flags](const uint8_t* b, uint8_t* d) { squish::Compress(b, d, flags); });
     }},
    {"squish_cluster", [](const Image& i, bool a) {
       const int flags = (a ? squish::kDxt5 : squish::kDxt1) | squish::kColourClusterFit;
       return byBlock(i, a, [flags](const uint8_t* b, uint8_t* d) { squish::Compress(b, d, flags); });
     }},
};

double psnr(double squaredError, double samples) {
  if (squaredError == 0) return 99.0;
  return 10.0 * std::log10(255.0 * 255.0 * samples / squaredError);
}

// PSNR of the colour channels and of alpha, from the reference decode.
void measure(const Image& image, const std::vector<uint8_t>& blocks, bool alpha, double& rgbPsnr, double& alphaPsnr) {
  std::vector<uint8_t> decoded(image.rgba.size());
  squish::DecompressImage(decoded.data(), image.w, image.h, blocks.data(), alpha ? squish::kDxt5 : squish::kDxt1);
  double rgbError = 0, alphaError = 0;
  for (size_t i = 0; i < decoded.size(); i += 4) {
    for (int c = 0; c < 3; ++c) {
      const double d = double(decoded[i + c]) - image.rgba[i + c];
      rgbError += d * d;
    }
    const double d = double(decoded[i + 3]) - image.rgba[i + 3];
    alphaError += d * d;
  }
  const double pixels = double(image.w) * image.h;
  rgbPsnr = psnr(rgbError, pixels * 3);
  alphaPsnr = psnr(alphaError, pixels);
}

void BM_Quality(benchmark::State& state, size_t imageIndex, size_t encoderIndex, bool alpha) {
  if (imageIndex >= images().size()) {
    state.SkipWithError("image not found");
    return;
  }
  const Image& image = images()[imageIndex];
  std::vector<uint8_t> blocks;
  for (auto _ : state) {
    blocks = kEncoders[encoderIndex].encode(image, alpha);
    benchmark::DoNotOptimize(blocks.data());
  }
  double rgbPsnr = 0, alphaPsnr = 0;
  measure(image, blocks, alpha, rgbPsnr, alphaPsnr);
  state.counters["PSNR_rgb"] = rgbPsnr;
  if (alpha) state.counters["PSNR_alpha"] = alphaPsnr;
  state.counters["Mpx/s"] = benchmark::Counter(double(image.w) * image.h * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
  state.SetLabel(image.name + (alpha ? " DXT5" : " DXT1"));
}

// One benchmark per image and encoder, DXT1 on every image and DXT5 on those
// whose alpha is not all opaque.
const int kRegistered = [] {
  for (size_t i = 0; i < images().size(); ++i) {
    bool hasAlpha = false;
    for (uint8_t a : images()[i].alpha) hasAlpha = hasAlpha || a != 255;
    for (size_t e = 0; e < std::size(kEncoders); ++e)
      for (int alpha = 0; alpha <= (hasAlpha ? 1 : 0); ++alpha) {
        const std::string name = std::string("BM_Quality/") + images()[i].name + (alpha ? "/DXT5/" : "/DXT1/") + kEncoders[e].name;
        benchmark::RegisterBenchmark(name.c_str(), BM_Quality, i, e, alpha != 0)->Unit(benchmark::kMillisecond)->MinTime(0.3);
      }
  }
  return 0;
}();

}  // namespace
#endif
