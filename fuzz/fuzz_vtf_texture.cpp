// Fuzz target for the in-memory VTF texture reader: parse, then decode every
// image the texture says it has and the low-resolution image. A texture that
// parses must decode everywhere, and its data must lie inside the input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "codec/vtf_texture.h"

namespace {

// Large textures take the same paths as small ones, only slower: past this
// many decoded pixels only the first and the smallest image are decoded.
constexpr uint64_t kMaxDecodedPixels = uint64_t{1} << 18;

void decodeOrAbort(const tesk::VtfTexture& t, const uint8_t* data, size_t size, const tesk::VtfImageIndex& index,
                   std::vector<uint8_t>& rgba) {
  rgba.resize(size_t{tesk::vtfMipSide(t.width, index.mip)} * tesk::vtfMipSide(t.height, index.mip) * 4);
  if (!tesk::decodeVtfImageInto(t, data, size, index, rgba.data())) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  const auto t = tesk::parseVtfTexture(data, size, &why);
  if (!t) {
    if (why.empty()) std::abort();
    return 0;
  }
  if (t->highResOffset + t->highResSize > size || t->fileSize != size) std::abort();
  if (t->hasLowRes) {
    const auto low = tesk::decodeVtfLowRes(*t, data, size);
    if (!low || low->rgba.size() != size_t{low->width} * low->height * 4) std::abort();
  }

  uint64_t pixels = 0;
  for (uint32_t m = 0; m < t->mipCount; ++m)
    pixels += uint64_t{tesk::vtfMipSide(t->width, m)} * tesk::vtfMipSide(t->height, m) * t->frames * t->faces *
              tesk::vtfMipSide(t->depth, m);
  std::vector<uint8_t> rgba;
  if (pixels > kMaxDecodedPixels) {
    decodeOrAbort(*t, data, size, {}, rgba);
    decodeOrAbort(*t, data, size, {t->mipCount - 1, t->frames - 1, t->faces - 1, 0}, rgba);
    return 0;
  }
  for (uint32_t m = 0; m < t->mipCount; ++m)
    for (uint32_t f = 0; f < t->frames; ++f)
      for (uint32_t c = 0; c < t->faces; ++c)
        for (uint32_t s = 0; s < tesk::vtfMipSide(t->depth, m); ++s) decodeOrAbort(*t, data, size, {m, f, c, s}, rgba);
  // One past the last image of each kind is refused, not read.
  if (tesk::decodeVtfImage(*t, data, size, {t->mipCount, 0, 0, 0}) ||
      tesk::decodeVtfImage(*t, data, size, {0, t->frames, 0, 0}) ||
      tesk::decodeVtfImage(*t, data, size, {0, 0, t->faces, 0}))
    std::abort();
  return 0;
}
