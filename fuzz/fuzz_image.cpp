// Fuzz target for what convert reads: any bytes go to readImageBytes (the
// core readImage runs on a file's bytes) under a BMP name and under a TGA
// name, which pick the reader when the bytes don't: tesk's own BMP, RLE BMP
// and TGA readers and the decoder of every other kind (PNG, JPEG, GIF, PSD,
// and the BMP and TGA forms the own readers refuse). An image of a size a
// texture may have then goes through the whole conversion, whose texture
// the VTF reader must take back. PNG and JPEG files are also read ahead
// on a thread.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "codec/convert.h"
#include "codec/vtf_read.h"
#include "imagefiles/image_decoder.h"
#include "imagefiles/png_read.h"
#include "imagefiles/read_image.h"

namespace {

// Conversions of larger images take the same paths, only slower.
constexpr int64_t kMaxConvertedPixels = 64 * 64;

void check(const uint8_t* data, size_t size, const char* name) {
  tesk::RgbImage image;
  std::string why;
  if (!tesk::readImageBytes(std::vector<uint8_t>(data, data + size), name, image, &why)) {
    if (why.empty() || !image.rgb.empty()) std::abort();
    return;
  }
  const size_t pixels = static_cast<size_t>(image.width) * static_cast<size_t>(image.height);
  if (image.width <= 0 || image.height <= 0 || image.rgb.size() != pixels * 3 ||
      (image.hasAlpha() && image.alpha.size() != pixels))
    std::abort();
  if (!tesk::isAcceptedTextureSide(image.width) || !tesk::isAcceptedTextureSide(image.height) ||
      int64_t{image.width} * image.height > kMaxConvertedPixels)
    return;
  const bool alpha = image.hasAlpha();
  const std::vector<uint8_t> vtf =
      tesk::encodeVTF(std::move(image.rgb), std::move(image.alpha), image.width, image.height, false);
  tesk::MipAtlas atlas;
  if (tesk::loadVTFMemory(vtf.data(), vtf.size(), atlas) != 0 || atlas.alpha != (alpha ? 1 : 0)) std::abort();
}

// A PNG the own reader takes and a baseline JPEG are also read ahead on a
// thread, as a large one is for a conversion. A PNG's rows (or its failure)
// must match the own reader's at once; a JPEG read whole ahead must give
// the decoder's pixels (one it finds broken is read again the usual way).
void checkAhead(const uint8_t* data, size_t size) {
  tesk::RgbImage ahead;
  std::unique_ptr<tesk::RowFeed> feed = tesk::startDecodeAhead(data, size, ahead);
  if (!feed) return;
  const bool whole = feed->waitFor(ahead.height);
  feed.reset();
  tesk::RgbImage direct;
  if (size >= 2 && data[0] == 0xFF && data[1] == 0xD8) {
    int64_t width = 0, height = 0;
    if (whole && (tesk::decodeImage(data, size, direct, width, height) != tesk::DecodeResult::Decoded ||
                  direct.rgb != ahead.rgb || !direct.alpha.empty() || direct.width != ahead.width ||
                  direct.height != ahead.height))
      std::abort();
    return;
  }
  const bool read = tesk::readPngDirect(data, size, direct);
  if (whole != read || (read && (direct.rgb != ahead.rgb || direct.alpha != ahead.alpha))) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  check(data, size, "fuzz.bmp");
  check(data, size, "fuzz.tga");
  checkAhead(data, size);
  return 0;
}
