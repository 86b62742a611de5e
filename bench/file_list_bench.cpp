// File list refresh: a working directory of N textures of S x S and N
// materials, listed with every preview and material thumbnail. The folders
// are written once under the temporary folder and kept between runs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "codec/convert.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "filelist/file_list.h"

namespace {

namespace fs = std::filesystem;

// A texture with some detail, so the encoder's blocks are not all alike.
std::vector<uint8_t> benchTexture(int32_t side) {
  std::vector<uint8_t> rgb(size_t(side) * side * 3);
  for (int32_t y = 0; y < side; ++y)
    for (int32_t x = 0; x < side; ++x) {
      uint8_t* p = &rgb[(size_t(y) * side + x) * 3];
      p[0] = static_cast<uint8_t>(x * 255 / side);
      p[1] = static_cast<uint8_t>(y * 255 / side);
      p[2] = static_cast<uint8_t>((x ^ y) & 0xff);
    }
  return tesk::encodeVTF(std::move(rgb), {}, side, side, false);
}

// The folder of `count` textures of `side` and as many materials naming them.
// A marker file records a complete folder, so an interrupted run starts over.
std::string benchFolder(int count, int32_t side) {
  const fs::path dir = fs::temp_directory_path() /
                       ("tesk_file_list_bench_" + std::to_string(count) + "_" + std::to_string(side));
  const fs::path done = dir / "complete.txt";
  std::error_code error;
  if (fs::exists(done, error)) return dir.string();
  fs::remove_all(dir, error);
  fs::create_directories(dir, error);
  const std::vector<uint8_t> file = benchTexture(side);
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "tex%03d", i);
    tesk::writeFileReplacing((dir / (std::string(name) + ".vtf")).string(), {{file.data(), file.size()}});
    const std::string vmt = "\"LightmappedGeneric\"\r\n{\r\n\t\"$basetexture\" \"bench\\" + std::string(name) +
                            "\"\r\n\t\"$surfaceprop\" \"concrete\"\r\n}\r\n";
    tesk::writeFileReplacing((dir / (std::string(name) + ".vmt")).string(),
                             {{reinterpret_cast<const uint8_t*>(vmt.data()), vmt.size()}});
  }
  const std::string mark = "complete\n";
  tesk::writeFileReplacing(done.string(), {{reinterpret_cast<const uint8_t*>(mark.data()), mark.size()}});
  return dir.string();
}

// Arguments: count, texture side.
void BM_refreshFileList(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const int32_t side = static_cast<int32_t>(state.range(1));
  const std::string dir = benchFolder(count, side);
  const tesk::MessageHook previous = tesk::setMessageHook([](const tesk::Message&) { return tesk::kAnswerOk; });
  tesk::FileList list;
  for (auto _ : state) {
    tesk::refreshFileList(list, dir);
    benchmark::DoNotOptimize(list.images.data());
  }
  tesk::setMessageHook(previous);
  if (list.imageCount() != count || list.materialCount() != count) state.SkipWithError("incomplete listing");
  state.counters["entries"] = list.entryCount();
  // Time per texture and the material that names it.
  state.counters["per_pair"] =
      benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_refreshFileList)
    ->Args({200, 1024})
    ->Args({50, 1024})
    ->Args({100, 1024})
    ->Args({200, 64})
    ->Args({200, 2048})
    ->Unit(benchmark::kMillisecond);

}  // namespace
