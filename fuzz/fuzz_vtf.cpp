// Fuzz target for the VTF readers, which read files by name: the input is
// written to a file, then loadVTF, loadVTFpreview and the three exports read
// it. All of them go through the same header check, so they must agree on
// whether a file is accepted.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "codec/vtf_export.h"
#include "codec/vtf_read.h"
#include "platform/platform.h"

namespace {

// Larger textures take the same paths as 256x256 or 8192x8 ones, only slower
// (an 8192x8192 atlas is 600 MB, and 512x512 already cuts the rate tenfold),
// so they get the preview only.
constexpr uint64_t kMaxDecodedPixels = uint64_t{1} << 16;

struct Scratch {
  std::string dir;
  std::string input, bmp, tga, mips;

  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tesk-fuzz-vtf-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir = pattern;
    input = dir + "/input.vtf";
    bmp = dir + "/level0.bmp";
    tga = dir + "/level0.tga";
    mips = dir + "/mips.bmp";
    // The readers report refused files as messages; a fuzzer wants none of them.
    tesk::setMessageHook([](const tesk::Message& message) {
      return (message.style & 0x0F) == tesk::kMsgYesNo ? tesk::kAnswerNo : tesk::kAnswerOk;
    });
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
};

Scratch& scratch() {
  static Scratch instance;
  return instance;
}

bool writeInput(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool ok = std::fwrite(data, 1, size, file) == size;
  return std::fclose(file) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Scratch& s = scratch();
  if (!writeInput(s.input, data, size)) std::abort();

  const auto preview = tesk::loadVTFpreview(s.input);
  if (preview && preview->pixels.size() != 64 * 64 * 4) std::abort();

  if (size >= 20) {
    const uint64_t width = data[16] | (data[17] << 8);
    const uint64_t height = data[18] | (data[19] << 8);
    if (width * height > kMaxDecodedPixels) return 0;
  }

  tesk::MipAtlas atlas;
  const bool loaded = tesk::loadVTF(s.input, atlas) == 0;
  if (loaded) {
    const size_t expected = static_cast<size_t>(atlas.stride) * atlas.rows * (1 + atlas.alpha) * 3;
    if (atlas.stride != atlas.width * 3 / 2 || atlas.pixels.size() != expected || !preview) std::abort();
  }
  // The outputs sit in a folder that exists, so an export fails exactly when
  // the texture is refused.
  if ((tesk::saveVTFasBmp(s.input, s.bmp) == 0) != loaded) std::abort();
  if ((tesk::saveVTFasTga(s.input, s.tga) == 0) != loaded) std::abort();
  if ((tesk::saveVTFmipsAsBmp(s.input, s.mips) == 0) != loaded) std::abort();
  return 0;
}
