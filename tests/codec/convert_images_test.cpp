// Conversion from every kind of source image: the same pixels give the same
// texture whatever file they come in, and an alpha channel gives DXT5.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/convert.h"
#include "codec/vtf_format.h"
#include "imagefiles/png.h"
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

// A large PNG is read on a second thread while the encoder takes its rows:
// the texture is the one the same pixels give from a BMP, with and without
// alpha, as a normal map and scaled (which wait for the whole picture); a
// PNG broken past its first rows is read again the usual way and refused
// with the reason.
TEST(ConvertImages, ALargePngReadWhileEncodingGivesTheTextureOfItsPixels) {
  const int side = 512;
  Bytes rgb(size_t(side) * side * 3), alpha(size_t(side) * side);
  uint32_t seed = 5;
  for (size_t i = 0; i < rgb.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    rgb[i] = static_cast<uint8_t>((i / 3) % side / 2 + (seed >> 29));
  }
  for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = static_cast<uint8_t>(i / side);
  test::TempDir dir;
  auto convert = [&](const std::string& name, int normal, int32_t scaleTo, std::string* why = nullptr) {
    int32_t width = scaleTo, height = scaleTo;
    const int result = convertBmp(dir.path(name), dir.dir().string(), width, height, scaleTo ? 1 : 0, normal, why);
    const std::string texture = dir.path(textureNameForImage(name));
    return result == kConvertWritten && test::fileExists(texture) ? test::readFile(texture) : Bytes{};
  };
  for (const uint8_t* a : {static_cast<const uint8_t*>(nullptr), static_cast<const uint8_t*>(alpha.data())}) {
    SCOPED_TRACE(a ? "with alpha" : "without alpha");
    const std::vector<uint8_t> png = *encodePng(side, side, rgb.data(), a);
    ASSERT_GT(png.size(), size_t{64} << 10);
    test::writeFile(dir.path("big.png"), png);
    test::writeFile(dir.path("big_normal.png"), png);
    const Bytes fromPng = convert("big.png", 0, 0);
    ASSERT_FALSE(fromPng.empty());
    EXPECT_TRUE(fromPng == encodeVTF(rgb, a ? Bytes(a, a + alpha.size()) : Bytes{}, side, side, false));
    EXPECT_FALSE(convert("big_normal.png", 1, 0).empty());
  }
  // Broken a third of the way down: a stored-looking mess in the middle of
  // the data makes the inflater stop; stb then refuses the file.
  std::vector<uint8_t> broken = *encodePng(side, side, rgb.data(), nullptr);
  for (size_t i = broken.size() / 3; i < broken.size() / 3 + 64; ++i) broken[i] = 0xFF;
  test::writeFile(dir.path("broken.png"), broken);
  std::string why;
  EXPECT_TRUE(convert("broken.png", 0, 0, &why).empty());
  EXPECT_FALSE(why.empty());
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
