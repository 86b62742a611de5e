// Conversion from every kind of source image: the same pixels give the same
// texture whatever file they come in, and an alpha channel gives DXT5.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/convert.h"
#include "codec/vtf_format.h"
#include "platform/byte_order.h"
#include "tests/support/test_support.h"

namespace tesk {
namespace {

using Bytes = std::vector<uint8_t>;

// Converts the fixture, copied under `name`, and returns the texture's bytes.
Bytes convertFixture(const std::string& fixture, const std::string& name) {
  test::TempDir dir;
  test::writeFile(dir.path(name), test::readFile(std::string(TESK_TEST_IMAGES) + "/" + fixture));
  int32_t width = 0, height = 0;
  std::string why;
  EXPECT_EQ(convertBmp(dir.path(name), dir.dir().string(), width, height, 0, 0, &why), kConvertWritten)
      << fixture << ": " << why;
  const std::string texture = dir.path(textureNameForImage(name));
  return test::fileExists(texture) ? test::readFile(texture) : Bytes{};
}

uint32_t formatOf(const Bytes& vtf) { return vtf.size() >= 56 ? readLE32(vtf.data() + 52) : 0xFFFFFFFF; }

TEST(ConvertImages, TheSamePixelsGiveTheSameTextureFromEveryKind) {
  const Bytes plain = convertFixture("rgb.bmp", "plain.bmp");
  const Bytes withAlpha = convertFixture("rgba.tga", "alpha.tga");
  ASSERT_EQ(formatOf(plain), static_cast<uint32_t>(kVtfFormatDXT1));
  ASSERT_EQ(formatOf(withAlpha), static_cast<uint32_t>(kVtfFormatDXT5));
  const struct {
    const char* fixture;
    const char* name;  // the name it is converted under
    bool alpha;
  } cases[] = {
      {"rgb.png", "photo.png", false},          {"rgb16.png", "deep.png", false},
      {"rgb_pal.png", "palette.png", false},    {"rgb.tga", "plain.tga", false},
      {"rgb_rle.tga", "packed.tga", false},     {"rgb.psd", "layered.psd", false},
      {"rgb_rle.psd", "packed.psd", false},     {"rgba_rle.psd", "packed.psd", true},
      {"rgb_rle8.bmp", "packed.bmp", false},    {"rgb.gif", "anim.gif", false},
      {"rgba.png", "photo.png", true},          {"rgba16.png", "deep.png", true},
      {"rgba_trns.png", "palette.png", true},   {"rgba.psd", "layered.psd", true},
      {"rgba_v5.bmp", "fields.bmp", true},        {"rgba_rle.tga", "packed.tga", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fixture);
    EXPECT_TRUE(convertFixture(c.fixture, c.name) == (c.alpha ? withAlpha : plain));
  }
}

TEST(ConvertImages, JpegAndGifGiveTexturesOfTheirOwnKindUnderTheirOwnName) {
  // photo.jpeg gives photo.vtf (convertFixture reads the texture by that name).
  const Bytes jpeg = convertFixture("rgb.jpg", "photo.jpeg");
  EXPECT_EQ(formatOf(jpeg), static_cast<uint32_t>(kVtfFormatDXT1));
  // A GIF whose first frame uses its transparent colour has alpha.
  EXPECT_EQ(formatOf(convertFixture("rgba.gif", "cutout.gif")), static_cast<uint32_t>(kVtfFormatDXT5));
}

}  // namespace
}  // namespace tesk
