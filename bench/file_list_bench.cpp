// File list refresh: a working directory of N textures of S x S and N
// materials, listed with every preview and material thumbnail. The folders
// are written once under the temporary folder and kept between runs.
//
// Beside it, 200 real textures of mixed versions and formats (the corpus's,
// repeated) against 200 of tesk's own 7.1 textures: listed by the file list,
// and listed with a thumbnail made for each by the full reader.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "codec/convert.h"
#include "codec/vtf_texture.h"
#include "codec/vtf_thumbnail.h"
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

// 200 textures that every reader of the corpora takes, copied round-robin
// from both corpora (7.0 to 7.5, DXT and uncompressed, frames, cube maps),
// each with a material; empty when the corpus is absent.
std::string mixedFolder() {
  const fs::path dir = fs::temp_directory_path() / "tesk_file_list_bench_mixed_200";
  const fs::path done = dir / "complete.txt";
  std::error_code error;
  if (fs::exists(done, error)) return dir.string();
  std::vector<fs::path> sources;
  for (const std::string folder : {std::string(TESK_CORPUS_DIR) + "/vtf", std::string(TESK_CORPUS_DIR) + "-extra/vtf"})
    for (const auto& entry : fs::directory_iterator(folder, error))
      if (entry.path().extension() == ".vtf") sources.push_back(entry.path());
  std::sort(sources.begin(), sources.end());
  std::vector<std::vector<uint8_t>> readable;
  for (const fs::path& source : sources) {
    auto bytes = tesk::readWholeFile(source.string(), uint64_t{1} << 30);
    if (bytes && tesk::parseVtfTexture(bytes->data(), bytes->size())) readable.push_back(std::move(*bytes));
  }
  if (readable.empty()) return "";
  fs::remove_all(dir, error);
  fs::create_directories(dir, error);
  for (int i = 0; i < 200; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "tex%03d", i);
    const std::vector<uint8_t>& file = readable[i % readable.size()];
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

// The file list over the mixed folder (compare BM_refreshFileList/200/1024).
void BM_refreshFileListMixed(benchmark::State& state) {
  const std::string dir = mixedFolder();
  if (dir.empty()) {
    state.SkipWithError("corpus not found");
    return;
  }
  const tesk::MessageHook previous = tesk::setMessageHook([](const tesk::Message&) { return tesk::kAnswerOk; });
  tesk::FileList list;
  for (auto _ : state) {
    tesk::refreshFileList(list, dir);
    benchmark::DoNotOptimize(list.images.data());
  }
  tesk::setMessageHook(previous);
  state.counters["entries"] = list.entryCount();
}
BENCHMARK(BM_refreshFileListMixed)->Unit(benchmark::kMillisecond);

// Listing a folder and reading every texture in it with a 64-pixel thumbnail
// from the full reader: Arg 0 is tesk's own 200 textures of 1024 x 1024,
// Arg 1 the 200 mixed ones.
void BM_listWithThumbnails(benchmark::State& state) {
  const std::string dir = state.range(0) ? mixedFolder() : benchFolder(200, 1024);
  if (dir.empty()) {
    state.SkipWithError("corpus not found");
    return;
  }
  int64_t made = 0, bytesRead = 0;
  for (auto _ : state) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().extension() == ".vtf") names.push_back(entry.path().string());
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      const auto bytes = tesk::readWholeFile(name, uint64_t{1} << 30);
      if (!bytes) continue;
      bytesRead += static_cast<int64_t>(bytes->size());
      const auto thumbnail = tesk::vtfThumbnail(bytes->data(), bytes->size(), 64);
      made += thumbnail.has_value();
      benchmark::DoNotOptimize(thumbnail);
    }
  }
  state.counters["thumbnails"] = benchmark::Counter(static_cast<double>(made), benchmark::Counter::kAvgIterations);
  state.SetBytesProcessed(bytesRead);
  state.SetLabel(state.range(0) ? "200 mixed real textures" : "200 own 7.1 textures, 1024x1024");
}
BENCHMARK(BM_listWithThumbnails)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
