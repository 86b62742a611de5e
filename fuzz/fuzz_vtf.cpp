// Fuzz target for the VTF readers, all on the bytes in memory, through the
// cores the program's file functions run: loadVTFMemory (the views and the
// mips export), loadVTFpreviewMemory (the file list) from the whole file and
// from the start of it the list reads, decodeVTFlevel0 (the BMP and TGA
// exports) and addAlphaVTFMemory (an image dropped onto a texture). They
// share one header check, so they must agree on whether a file is taken.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "codec/convert.h"
#include "codec/vtf_export.h"
#include "codec/vtf_read.h"
#include "imagefiles/bmp.h"

namespace {

// Larger textures take the same paths as 256x256 or 8192x8 ones, only slower
// (an 8192x8192 atlas is 600 MB, and 512x512 already cuts the rate tenfold),
// so they get the preview only.
constexpr uint64_t kMaxDecodedPixels = uint64_t{1} << 16;

void checkAddAlpha(const uint8_t* data, size_t size, int32_t width, int32_t height) {
  // A plane with some detail, so the alpha blocks are not all alike.
  std::vector<uint8_t> plane(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < plane.size(); ++i) plane[i] = static_cast<uint8_t>(i * 7 + i / width);
  const auto file = tesk::addAlphaVTFMemory(data, size, width, height, plane.data());
  if (!file) return;
  tesk::MipAtlas atlas;
  tesk::VtfError error;
  if (tesk::loadVTFMemory(file->data(), file->size(), atlas, &error) != 0 || atlas.alpha != 1 || atlas.width != width ||
      atlas.height != height)
    std::abort();
  // Every block of every level gains an 8-byte alpha block, or has one replaced.
  uint64_t blocks = 0;
  const tesk::MipTable mips = tesk::buildMipTable(width, height);
  for (int k = 0; k < mips.count; ++k) blocks += static_cast<uint64_t>(mips.levels[k].size) / 8;
  const bool hadAlpha = (data[52] & 2) != 0;
  if (file->size() != size + (hadAlpha ? 0 : blocks * 8)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto preview = tesk::loadVTFpreviewMemory(data, size, size);
  if (preview && preview->pixels.size() != 64 * 64 * 4) std::abort();
  // The list reads only the start of a file: it must see the same.
  const auto fromStart = tesk::loadVTFpreviewMemory(data, std::min(size, tesk::kVtfPreviewBytes), size);
  if (fromStart.has_value() != preview.has_value() || (preview && fromStart->pixels != preview->pixels)) std::abort();

  if (size >= 20) {
    const uint64_t width = data[16] | (data[17] << 8);
    const uint64_t height = data[18] | (data[19] << 8);
    if (width * height > kMaxDecodedPixels) return 0;
  }

  tesk::MipAtlas atlas;
  tesk::VtfError error;
  const bool loaded = tesk::loadVTFMemory(data, size, atlas, &error) == 0;
  if (loaded != preview.has_value() || loaded != (error.kind == tesk::VtfError::None)) std::abort();
  if (loaded) {
    const size_t expected = static_cast<size_t>(atlas.stride) * atlas.rows * (1 + atlas.alpha) * 3;
    if (atlas.stride != atlas.width * 3 / 2 || atlas.pixels.size() != expected) std::abort();
    if (!tesk::encodeBmp(atlas.stride, atlas.rows * (1 + atlas.alpha), atlas.pixels.data())) std::abort();
  }
  for (const bool withAlpha : {false, true}) {
    tesk::VtfLevel0 level;
    if (tesk::decodeVTFlevel0(data, size, withAlpha, level) != loaded) std::abort();
    if (loaded && (level.rgb.size() != static_cast<size_t>(level.width) * level.height * 3 ||
                   level.alpha.size() != (withAlpha && atlas.alpha ? level.rgb.size() / 3 : 0)))
      std::abort();
  }
  if (size >= 20) checkAddAlpha(data, size, data[16] | (data[17] << 8), data[18] | (data[19] << 8));
  return 0;
}
