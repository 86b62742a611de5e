// convertBmp from the same 2048x2048 pixels saved as a 24-bit BMP (tesk's
// own reader), a PNG (its own reader) and a JPEG (the decoder): what the
// decoding of the other kinds adds to a whole conversion, where a large PNG
// or JPEG is decoded on a second thread while the encoder takes its rows.
// Two pictures: a real texture of the corpus tiled, and ramps with noise on
// every pixel, the worst case for the PNG decoder (little to pack, so nearly
// every byte is inflated alone).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <filesystem>
#include <string>
#include <vector>

#include "codec/convert.h"
#include "imagefiles/bmp.h"
#include "imagefiles/png.h"
#include "imagefiles/read_image.h"
#include "platform/files.h"

#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#endif
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

constexpr int kSide = 2048;

// Ramps with a little noise on every pixel.
std::vector<uint8_t> noisyRamps() {
  std::vector<uint8_t> p(size_t{kSide} * kSide * 3);
  uint32_t seed = 12345;
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int noise = static_cast<int>(seed >> 29) - 4;
      uint8_t* px = &p[(size_t(y) * kSide + x) * 3];
      px[0] = static_cast<uint8_t>(std::clamp(x / 8 + noise, 0, 255));
      px[1] = static_cast<uint8_t>(std::clamp(y / 8 + noise, 0, 255));
      px[2] = static_cast<uint8_t>(std::clamp(((x + y) / 16) % 256 + noise, 0, 255));
    }
  return p;
}

// The corpus's 512x512 roof texture tiled to 2048x2048 (its colours only),
// or nothing without the corpus.
std::vector<uint8_t> tiledTexture() {
  tesk::RgbImage tile;
  if (!tesk::readImage(std::string(TESK_CORPUS_DIR) + "/images/sdk__Roof002.tga", tile)) return {};
  std::vector<uint8_t> p(size_t{kSide} * kSide * 3);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      for (int c = 0; c < 3; ++c)
        p[(size_t(y) * kSide + x) * 3 + c] = tile.rgb[(size_t(y % tile.height) * tile.width + x % tile.width) * 3 + c];
  return p;
}

const std::vector<uint8_t>& picture(bool real) {
  static const std::vector<uint8_t> texture = tiledTexture(), ramps = noisyRamps();
  return real ? texture : ramps;
}

void append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

void BM_convertImageKind(benchmark::State& state) {
  static const char* const kExtensions[] = {".bmp", ".png", ".jpg"};
  static const char* const kLabels[] = {"24-bit BMP", "PNG", "JPEG (quality 90)"};
  const int kind = static_cast<int>(state.range(0));
  const bool real = state.range(1) != 0;
  const std::vector<uint8_t>& rgb = picture(real);
  if (rgb.empty()) {
    state.SkipWithError("the corpus is not there");
    return;
  }
  const auto dir = std::filesystem::temp_directory_path() / "tesk_bench_kinds";
  std::filesystem::create_directories(dir);
  const std::string image = (dir / (std::string(real ? "roof" : "ramps") + kExtensions[kind])).string();
  std::optional<std::vector<uint8_t>> file;
  if (kind == 0) file = tesk::encodeBmp(kSide, kSide, rgb.data());
  if (kind == 1) file = tesk::encodePng(kSide, kSide, rgb.data(), nullptr);
  if (kind == 2) {
    file.emplace();
    if (!stbi_write_jpg_to_func(append, &*file, kSide, kSide, 3, rgb.data(), 90)) file.reset();
  }
  if (!file || !tesk::writeFileReplacing(image, {{file->data(), file->size()}})) {
    state.SkipWithError("can't write the source image");
    return;
  }
  tesk::ConvertOptions options;
  options.threads = static_cast<int>(state.range(2));
  for (auto _ : state) {
    int32_t w = 0, h = 0;
    if (tesk::convertBmp(image, dir.string(), w, h, 0, 0, options) != tesk::kConvertWritten)
      state.SkipWithError("convertBmp failed");
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
  state.SetLabel(std::string(real ? "roof texture, " : "noisy ramps, ") + kLabels[kind] + ", " +
                 std::to_string(file->size() >> 10) + " KB, encoder on " + std::to_string(options.threads) +
                 (options.threads == 1 ? " thread" : " threads"));
}
// Third argument: the threads the encoder may use (1 by default; the
// command line's single-image convert gives it every core).
BENCHMARK(BM_convertImageKind)->ArgsProduct({{0, 1, 2}, {1, 0}, {1, 2}})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
