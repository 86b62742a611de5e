// The in-memory VTF texture reader on 2048x2048 level-0 images: DXT1 and DXT5
// beside the 7.1 reader's block loop and libsquish (decode_bench.cpp, same
// run), and uncompressed formats beside a plain copy of as many bytes, the
// speed of memory. Items are decoded pixels; bytes are the RGBA written.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "codec/vtf_pixel_formats.h"
#include "codec/vtf_texture.h"

namespace {

constexpr uint32_t kSide = 2048;

// A 7.2 texture of one level and no low-resolution image, filled with random
// bytes so that no block decodes faster than another.
std::vector<uint8_t> makeTexture(tesk::VtfPixelFormat format) {
  const uint64_t body = tesk::vtfSurfaceBytes(static_cast<uint32_t>(format), kSide, kSide);
  std::vector<uint8_t> file(80 + body);
  std::mt19937 random(static_cast<unsigned>(format) + 1);
  for (size_t i = 80; i < file.size(); ++i) file[i] = static_cast<uint8_t>(random());
  auto put = [&](size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) file[at + i] = static_cast<uint8_t>(value >> (8 * i));
  };
  std::memcpy(file.data(), "VTF", 4);
  put(4, 7, 4);
  put(8, 2, 4);
  put(12, 80, 4);
  put(16, kSide, 2);
  put(18, kSide, 2);
  put(24, 1, 2);
  put(52, static_cast<uint32_t>(format), 4);
  file[56] = 1;
  put(57, tesk::kVtfNoFormat, 4);
  put(63, 1, 2);
  return file;
}

void BM_vtfTexture_decodeLevel0(benchmark::State& state, tesk::VtfPixelFormat format) {
  const std::vector<uint8_t> file = makeTexture(format);
  const auto texture = tesk::parseVtfTexture(file.data(), file.size());
  if (!texture) {
    state.SkipWithError("parse failed");
    return;
  }
  std::vector<uint8_t> rgba(size_t{kSide} * kSide * 4);
  for (auto _ : state) {
    if (!tesk::decodeVtfImageInto(*texture, file.data(), file.size(), {}, rgba.data()))
      state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(rgba.data());
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
  state.SetBytesProcessed(state.iterations() * int64_t{kSide} * kSide * 4);
  state.SetLabel(tesk::vtfPixelFormatName(static_cast<uint32_t>(format)));
}
BENCHMARK_CAPTURE(BM_vtfTexture_decodeLevel0, DXT1, tesk::VtfPixelFormat::DXT1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_vtfTexture_decodeLevel0, DXT5, tesk::VtfPixelFormat::DXT5)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_vtfTexture_decodeLevel0, RGBA8888, tesk::VtfPixelFormat::RGBA8888)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_vtfTexture_decodeLevel0, BGRA8888, tesk::VtfPixelFormat::BGRA8888)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_vtfTexture_decodeLevel0, BGR888, tesk::VtfPixelFormat::BGR888)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_vtfTexture_decodeLevel0, I8, tesk::VtfPixelFormat::I8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_vtfTexture_decodeLevel0, BGR565, tesk::VtfPixelFormat::BGR565)->Unit(benchmark::kMillisecond);

// The yardstick for the uncompressed formats: copying the 16 MB of RGBA.
void BM_memcpyLevel0Rgba(benchmark::State& state) {
  const std::vector<uint8_t> from(size_t{kSide} * kSide * 4, 1);
  std::vector<uint8_t> to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
  }
  state.SetItemsProcessed(state.iterations() * kSide * kSide);
  state.SetBytesProcessed(state.iterations() * int64_t{kSide} * kSide * 4);
}
BENCHMARK(BM_memcpyLevel0Rgba)->Unit(benchmark::kMillisecond);

}  // namespace
