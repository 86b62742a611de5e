// Real images from the shared corpus through the whole conversion, pinned by
// digests of the files written. The same test runs in the Windows build
// under Wine, which shows that both builds write the same bytes.
#include <gtest/gtest.h>

#include "codec/convert.h"
#include "tests/support/test_support.h"

namespace tesk {
namespace {

struct CorpusConversion {
  const char* image;
  int32_t width, height;  // scale target when the image's own size is refused
  int normal;
  const char* digest;
};

TEST(ConvertCorpus, RealImagesGiveTheSameBytesInEveryBuild) {
  TESK_REQUIRE_CORPUS();
  const CorpusConversion cases[] = {
      {"images/sdk__Roof002.tga", 0, 0, 0, "5aefdd3f597e5abd"},          // 512x512 with alpha: DXT5
      {"images/gmod__game-icon_24bit.bmp", 0, 0, 0, "be4462b457a1e525"},  // 128x128 24-bit BMP: DXT1
      {"images/wire__icon.tga", 0, 0, 1, "d8f3e1833a5ce724"},             // normal map with alpha
      {"images/sdk__diagonal.tga", 512, 64, 0, "50fda82c6c6fd14f"},       // 480x42 scaled, alpha scaled too
      {"images/sdk__diagonal.tga", 256, 32, 1, "fa115579cd9fdcfb"},       // normal map before scaling
      // Files of the forms the own readers refuse, read by the decoder and the RLE BMP reader.
      {"images/sdk__icon_momentum_rle.tga", 0, 0, 0, "527d74d759d50e51"},  // 32x32 RLE with alpha: DXT5
      {"images/bee__grid0b_24_topleft.tga", 0, 0, 0, "a3c12768259759bb"},  // 128x128 top-left
      {"images/mom__game-icon_v5.bmp", 0, 0, 0, "7aa78433f4ba329d"},  // 128x128 alpha bit field: DXT5
      {"images/sdk__game-icon_32bit_hdr56.bmp", 64, 64, 0, "26a3ae34f975dc98"},  // 48x48 scaled, 56-byte header
      {"images/sdk__eye_default_rle8.bmp", 512, 256, 0, "be6a3949c8ed85e6"},  // 500x250 RLE8 scaled
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.image) + (c.normal ? " as normal map" : ""));
    test::TempDir dir;
    int32_t width = c.width, height = c.height;
    ASSERT_EQ(convertBmp(test::corpusPath(c.image), dir.dir().string(), width, height, c.width ? 1 : 0, c.normal),
              kConvertWritten);
    const std::string name = textureNameForImage(c.image);
    EXPECT_EQ(test::digest(test::readFile(dir.path(name))), c.digest);
  }
}

}  // namespace
}  // namespace tesk
