// The pack list of a large map: 2,000 brush materials (two textures each,
// one of them stock), 300 models with their side files and materials, and a
// stock VPK directory of 50,000 files. Timed: reading the map and the VPK
// directory, indexing it and the whole walk, as tesk-cli packlist runs them.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "pack/pack_list.h"
#include "pack/vpk.h"
#include "tests/pack/pack_fixtures.h"

namespace {

namespace fs = std::filesystem;
using tesk::test::Bytes;
using tesk::test::Names;

// Each material adds one stock VPK entry, so the stock list reaches 2,000 before the filler loop
// tops it up to 50,000.
constexpr int kMaterials = 2000, kModels = 300, kStockFiles = 50000;

// Creates the parent folders first, so deep material and model paths can be written in one call.
void put(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  FILE* file = std::fopen(path.string().c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

// Builds the game folder, map and VPK directory in the constructor, and removes the whole tree in
// the destructor.
struct BigMap {
  // The process id in the folder name keeps separate runs from sharing files.
  fs::path root = fs::temp_directory_path() / ("tesk-pack-bench-" + std::to_string(::getpid()));
  fs::path game = root / "mod", map = root / "big.bsp", vpk = root / "pak01_dir.vpk";

  BigMap() {
    Names materials;
    std::vector<tesk::test::VpkFile> stock;
    for (int i = 0; i < kMaterials; ++i) {
      const std::string name = "big/wall" + std::to_string(i);
      materials.push_back(name);
      // Each material names its own texture, which is written into the game folder, and a bump map
      // under stock/, which appears only in the VPK.
      put(game / ("materials/" + name + ".vmt"),
          "\"LightmappedGeneric\"\n{\n\t\"$basetexture\" \"" + name + "\"\n\t\"$bumpmap\" \"stock/normal" +
              std::to_string(i) + "\"\n}\n");
      put(game / ("materials/" + name + ".vtf"), "vtf");
      // The VPK entry that matches this material's stock bump map.
      stock.push_back({"vtf", "materials/stock", "normal" + std::to_string(i)});
    }
    std::string entities;
    for (int i = 0; i < kModels; ++i) {
      const std::string stem = "models/big/prop" + std::to_string(i);
      entities += "{ \"classname\" \"prop_dynamic\" \"model\" \"" + stem + ".mdl\" }\n";
      // Each model names its own material and a shared one under models\big\. The shared material
      // is written once after the loop.
      const Bytes model = tesk::test::modelfile::makeModel(48, {"prop" + std::to_string(i), "shared"},
                                                           {"models\\big\\"}, {});
      put(game / (stem + ".mdl"), std::string(model.begin(), model.end()));
      for (const char* side : {".vvd", ".dx90.vtx", ".phy"}) put(game / (stem + side), "x");
      put(game / ("materials/models/big/prop" + std::to_string(i) + ".vmt"),
          "\"VertexLitGeneric\"\n{\n\t\"$basetexture\" \"models/big/prop" + std::to_string(i) + "\"\n}\n");
      put(game / ("materials/models/big/prop" + std::to_string(i) + ".vtf"), "vtf");
    }
    put(game / "materials/models/big/shared.vmt", "\"VertexLitGeneric\"\n{\n}\n");
    // Fills entries 2,000 to 49,999 with material files spread over 100 folders, from other0 to
    // other99.
    for (int i = static_cast<int>(stock.size()); i < kStockFiles; ++i)
      stock.push_back({"vmt", "materials/stock/other" + std::to_string(i % 100), "file" + std::to_string(i)});
    tesk::test::mapfile::MapBuilder builder;
    builder.materials(materials).entities(entities);
    const Bytes bsp = builder.build();
    put(map, std::string(bsp.begin(), bsp.end()));
    const Bytes directory = tesk::test::makeVpk(2, stock);
    put(vpk, std::string(directory.begin(), directory.end()));
  }
  ~BigMap() {
    std::error_code error;
    fs::remove_all(root, error);
  }
};

void BM_PackListOfABigMap(benchmark::State& state) {
  // Static, so the files are built on the first run, reused by every iteration and removed at
  // program exit.
  static const BigMap big;
  size_t packed = 0;
  for (auto _ : state) {
    // Every iteration redoes each stage: reading and indexing the VPK directory, reading the map
    // and walking it.
    tesk::PackSources sources;
    sources.gameDirs = {big.game.string()};
    const auto directory = tesk::readVpkDirectory(big.vpk.string());
    sources.stockIndexes.push_back(tesk::indexOfVpk(*directory));
    const auto map = tesk::readPackMap(big.map.string());
    const tesk::PackList list = tesk::walkPackList(*map, sources);
    packed = tesk::countPackFiles(list).packed;
    benchmark::DoNotOptimize(list.files.data());
  }
  // Reports the packed count of the last iteration.
  state.counters["packed"] = static_cast<double>(packed);
}
// The iteration count is fixed at five instead of being chosen by the library.
BENCHMARK(BM_PackListOfABigMap)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
