// Conversion from every kind of source image: the same pixels give the same
// texture whatever file they come in, and an alpha channel gives DXT5.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/convert.h"
#include "codec/resample.h"
#include "codec/vtf_format.h"
#include "imagefiles/png.h"
#include "imagefiles/read_image.h"
#include "platform/byte_order.h"
#include "tests/support/test_support.h"

// The JPEG writer, for a large JPEG to read.
#define STBI_WRITE_NO_STDIO
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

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

void appendBytes(void* context, void* data, int size) {
  auto* out = static_cast<Bytes*>(context);
  out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// A large PNG or baseline JPEG is read on a second thread while the encoder
// takes its rows, on one thread or two: the texture is the one its pixels
// give when read at once, with and without alpha, as a normal map and
// scaled (which wait for the whole picture). A file broken past its first
// rows is read again the usual way and refused with the reason.
TEST(ConvertImages, ALargePictureReadWhileEncodingGivesTheTextureOfItsPixels) {
  const int side = 512;
  Bytes rgb(size_t(side) * side * 3), alpha(size_t(side) * side);
  uint32_t seed = 5;
  for (size_t i = 0; i < rgb.size(); ++i) {
    seed = seed * 1664525u + 1013904223u;
    rgb[i] = static_cast<uint8_t>((i / 3) % side / 2 + (seed >> 29));
  }
  for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = static_cast<uint8_t>(i / side);
  test::TempDir dir;
  auto convert = [&](const std::string& name, int normal, int32_t scaleTo, int threads, std::string* why = nullptr) {
    int32_t width = scaleTo, height = scaleTo;
    ConvertOptions options;
    options.threads = threads;
    const int result =
        convertBmp(dir.path(name), dir.dir().string(), width, height, scaleTo ? 1 : 0, normal, options, why);
    const std::string texture = dir.path(textureNameForImage(name));
    return result == kConvertWritten && test::fileExists(texture) ? test::readFile(texture) : Bytes{};
  };
  // A JPEG of stronger noise, to be large enough to be read ahead.
  Bytes noisy = rgb, jpeg;
  for (uint8_t& v : noisy) {
    seed = seed * 1664525u + 1013904223u;
    v = static_cast<uint8_t>(v + (seed >> 27));
  }
  ASSERT_TRUE(stbi_write_jpg_to_func(appendBytes, &jpeg, side, side, 3, noisy.data(), 90));
  RgbImage fromJpeg;
  ASSERT_EQ(readImageBytes(jpeg, "big.jpg", fromJpeg), 1);
  struct Case {
    const char* name;
    Bytes file;
    Bytes pixels, alpha;
  };
  const Case cases[] = {
      {"big.png", *encodePng(side, side, rgb.data(), nullptr), rgb, {}},
      {"big_alpha.png", *encodePng(side, side, rgb.data(), alpha.data()), rgb, alpha},
      {"big.jpg", jpeg, fromJpeg.rgb, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GT(c.file.size(), size_t{64} << 10);
    test::writeFile(dir.path(c.name), c.file);
    const Bytes expected = encodeVTF(c.pixels, c.alpha, side, side, false);
    for (int threads : {1, 2}) EXPECT_TRUE(convert(c.name, 0, 0, threads) == expected) << threads << " threads";
    Bytes normal = c.pixels;
    makeNormalMap(normal.data(), side, side);
    EXPECT_TRUE(convert(c.name, 1, 0, 1) == encodeVTF(normal, c.alpha, side, side, true));
  }
  // A picture of another size is scaled once it is all there.
  const int wide = side + 8;
  const Bytes wider = [&] {
    Bytes out(size_t(wide) * side * 3);
    for (size_t i = 0; i < out.size(); ++i) out[i] = rgb[i % rgb.size()];
    return out;
  }();
  test::writeFile(dir.path("wide.png"), *encodePng(wide, side, wider.data(), nullptr));
  EXPECT_TRUE(convert("wide.png", 0, side, 2) ==
              encodeVTF(scaleImage(wider.data(), wide, side, side, side, 4), {}, side, side, false));
  // Broken a third of the way down: a stored-looking mess in the middle of
  // the PNG's data makes the inflater stop, and the JPEG ends early; the
  // decoder then refuses the file.
  Bytes broken = cases[0].file;
  for (size_t i = broken.size() / 3; i < broken.size() / 3 + 64; ++i) broken[i] = 0xFF;
  test::writeFile(dir.path("broken.png"), broken);
  test::writeFile(dir.path("cut.jpg"), Bytes(jpeg.begin(), jpeg.begin() + static_cast<ptrdiff_t>(jpeg.size() / 2)));
  for (const char* name : {"broken.png", "cut.jpg"}) {
    std::string why;
    EXPECT_TRUE(convert(name, 0, 0, 2, &why).empty()) << name;
    EXPECT_FALSE(why.empty()) << name;
  }
  // Broken and of a size that needs scaling: refused as broken, not for its size.
  Bytes brokenWide = *encodePng(wide, side, wider.data(), nullptr);
  for (size_t i = brokenWide.size() / 3; i < brokenWide.size() / 3 + 64; ++i) brokenWide[i] = 0xFF;
  test::writeFile(dir.path("broken_wide.png"), brokenWide);
  int32_t width = 0, height = 0;
  std::string why;
  EXPECT_EQ(convertBmp(dir.path("broken_wide.png"), dir.dir().string(), width, height, 0, 0, &why),
            kConvertUnreadable);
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
