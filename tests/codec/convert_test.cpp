// Image-to-VTF conversion: the header and file layout (sizes and offsets
// worked out by hand), halving, refused sizes, unreadable images, write
// failures and output names; adding alpha to an existing texture and the
// files it refuses; a real image through the whole road and back.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "codec/convert.h"
#include "codec/dxt_encode.h"
#include "codec/resample.h"
#include "codec/vtf_format.h"
#include "codec/vtf_read.h"
#include "imagefiles/bmp.h"
#include "imagefiles/rgb_image.h"
#include "imagefiles/tga.h"
#include "platform/byte_order.h"
#include "platform/platform.h"
#include "tests/support/test_support.h"

namespace tesk {
namespace {

using Bytes = std::vector<uint8_t>;

// A source image: red rises with x, green with y, blue is 51; the alpha,
// when there is one, is a diagonal ramp. At 256 x 256 red and green run
// 0..255, so their means are 127.5.
RgbImage gradient(int32_t w, int32_t h, bool withAlpha) {
  RgbImage image;
  image.width = w;
  image.height = h;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      image.rgb.insert(image.rgb.end(),
                       {static_cast<uint8_t>(x * 256 / w), static_cast<uint8_t>(y * 256 / h), uint8_t{51}});
      if (withAlpha) image.alpha.push_back(static_cast<uint8_t>((x + 2 * y) & 255));
    }
  return image;
}

// Writes a BMP for names ending in ".bmp", a TGA (32-bit with alpha) otherwise.
void saveImage(const std::string& path, const RgbImage& image) {
  const bool bmp = path.size() >= 4 && path.compare(path.size() - 4, 4, ".bmp") == 0;
  const bool ok = bmp ? writeBmp(path, image.width, image.height, image.rgb.data())
                      : writeTga(path, image.width, image.height, image.rgb.data(),
                                 image.hasAlpha() ? image.alpha.data() : nullptr);
  ASSERT_TRUE(ok) << path;
}

uint32_t le32(const Bytes& file, size_t offset) { return readLE32(file.data() + offset); }

Bytes slice(const Bytes& file, size_t offset, size_t size) {
  if (offset + size > file.size()) return {};
  return Bytes(file.begin() + static_cast<ptrdiff_t>(offset), file.begin() + static_cast<ptrdiff_t>(offset + size));
}

// Where level k (0 = largest) starts: after the header, the low-resolution
// image and every smaller level.
size_t levelOffset(const Bytes& file, int k) {
  const VtfHeader h = parseVtfHeader(file.data());
  const MipTable mips = buildMipTable(h.width, h.height);
  size_t offset = kVtfHeaderSize + vtfLowResBytes(h);
  for (int j = mips.count - 1; j > k; --j)
    offset += static_cast<size_t>(mips.levels[j].size) * (vtfHasAlpha(h) ? 2 : 1);
  return offset;
}

Bytes level(const Bytes& file, int k) {
  const VtfHeader h = parseVtfHeader(file.data());
  const MipTable mips = buildMipTable(h.width, h.height);
  return slice(file, levelOffset(file, k), static_cast<size_t>(mips.levels[k].size) * (vtfHasAlpha(h) ? 2 : 1));
}

// The names in a folder, to show what a call left behind.
std::vector<std::string> listing(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

struct Conversion {
  int result;
  int32_t width, height;
};

Conversion convert(const std::string& image, const std::string& outDir, int32_t width = 0, int32_t height = 0,
                   int allowScale = 0, int normal = 0) {
  Conversion c{0, width, height};
  c.result = convertBmp(image, outDir, c.width, c.height, allowScale, normal);
  return c;
}

TEST(ConvertNames, TextureNameIsTheFileNameWithItsExtensionReplaced) {
  struct Case {
    const char* path;
    const char* name;
  };
  const Case cases[] = {
      {"C:\\pics\\wall.bmp", "wall.vtf"},
      {"/home/me/pics/wall.tga", "wall.vtf"},
      {"C:wall.bmp", "wall.vtf"},
      {"pics/sub\\stone.tga", "stone.vtf"},
      {"D:\\a/b\\c:d.tga", "d.vtf"},
      {"wall.bmp", "wall.vtf"},
      {"WALL.TGA", "WALL.vtf"},
      {"brick_normal.TGA", "brick_normal.vtf"},
      {"a.b.c.tga", "a.b.c.vtf"},
      // Extensions of any length, or none.
      {"photo.jpeg", "photo.vtf"},
      {"glass.targa", "glass.vtf"},
      {"x.b", "x.vtf"},
      {"brick", "brick.vtf"},
      {"C:\\pics\\ab", "ab.vtf"},
      {"wall.", "wall.vtf"},
      // A dot that starts the name, or one in a folder's name, is no extension.
      {".hidden", ".hidden.vtf"},
      {"/tmp/.hidden.bmp", ".hidden.vtf"},
      {"/tmp/v1.2/brick", "brick.vtf"},
      {"C:\\v1.2\\brick", "brick.vtf"},
  };
  for (const Case& c : cases) EXPECT_EQ(textureNameForImage(c.path), c.name) << c.path;
}

// A 256x256 24-bit BMP, every size and offset worked out by hand: 9 levels,
// 1+1+1+4+16+64+256+1024+4096 = 5463 blocks of 8 bytes, the 16x16 level as
// the 128-byte low-resolution image.
TEST(ConvertBmp, WritesHeaderAndLayoutOfA256Bmp) {
  test::TempDir dir;
  const RgbImage image = gradient(256, 256, false);
  saveImage(dir.path("grad.bmp"), image);
  const Conversion c = convert(dir.path("grad.bmp"), dir.path(""));
  ASSERT_EQ(c.result, kConvertWritten);
  EXPECT_EQ(listing(dir.dir()), (std::vector<std::string>{"grad.bmp", "grad.vtf"}));
  const Bytes file = test::readFile(dir.path("grad.vtf"));
  ASSERT_EQ(file.size(), 64u + 128 + 8 * 5463);

  EXPECT_EQ(slice(file, 0, 4), (Bytes{'V', 'T', 'F', 0}));
  EXPECT_EQ(le32(file, 4), 7u);
  EXPECT_EQ(le32(file, 8), 1u);
  EXPECT_EQ(le32(file, 12), 64u);
  EXPECT_EQ(readLE16(&file[16]), 256);
  EXPECT_EQ(readLE16(&file[18]), 256);
  EXPECT_EQ(le32(file, 20), 0u);  // flags
  EXPECT_EQ(readLE16(&file[24]), 1);  // frames
  EXPECT_EQ(readLE16(&file[26]), 0);
  EXPECT_EQ(le32(file, 28), 0u);
  // Reflectivity: channel means 127.5, 127.5 and 51, over 255, as floats.
  const float reflectivity[3] = {0.5f, 0.5f, static_cast<float>(51.0 / 255.0)};
  for (int i = 0; i < 3; ++i) {
    float value;
    std::memcpy(&value, &file[32 + 4 * i], 4);
    EXPECT_EQ(value, reflectivity[i]) << "channel " << i;
  }
  EXPECT_EQ(le32(file, 44), 0u);
  float bumpScale;
  std::memcpy(&bumpScale, &file[48], 4);
  EXPECT_EQ(bumpScale, 1.0f);
  EXPECT_EQ(le32(file, 52), kVtfFormatDXT1);
  EXPECT_EQ(file[56], 9);  // levels
  EXPECT_EQ(le32(file, 57), kVtfFormatDXT1);
  EXPECT_EQ(file[61], 16);
  EXPECT_EQ(file[62], 16);
  EXPECT_EQ(file[63], 0);

  // Smallest level first: 1x1 at 192, 2x2 at 200, 4x4 at 208, 8x8 at 216,
  // 16x16 at 248, ..., 256x256 at 11128.
  EXPECT_EQ(slice(file, 11128, 32768), compressDXT(image.rgb.data(), nullptr, 256, 256));
  EXPECT_EQ(slice(file, 64, 128), slice(file, 248, 128)) << "the low-resolution image is the 16x16 level";

  MipAtlas atlas;
  ASSERT_EQ(loadVTF(dir.path("grad.vtf"), atlas), 0);
  EXPECT_EQ(atlas.width, 256);
  EXPECT_EQ(atlas.alpha, 0);
}

TEST(ConvertBmp, ThirtyTwoBitTgaGivesDxt5WithADxt1LowResolutionImage) {
  test::TempDir dir;
  const RgbImage image = gradient(256, 256, true);
  saveImage(dir.path("grad.tga"), image);
  saveImage(dir.path("flat.bmp"), image);
  ASSERT_EQ(convert(dir.path("grad.tga"), dir.path("")).result, kConvertWritten);
  ASSERT_EQ(convert(dir.path("flat.bmp"), dir.path("")).result, kConvertWritten);
  const Bytes file = test::readFile(dir.path("grad.vtf"));
  const Bytes dxt1 = test::readFile(dir.path("flat.vtf"));

  ASSERT_EQ(file.size(), 64u + 128 + 2 * 8 * 5463);
  EXPECT_EQ(le32(file, 20), kVtfFlagEightBitAlpha);
  EXPECT_EQ(le32(file, 52), kVtfFormatDXT5);
  EXPECT_EQ(le32(file, 57), kVtfFormatDXT1);
  EXPECT_EQ(slice(file, 0, 20), slice(dxt1, 0, 20));
  EXPECT_EQ(slice(file, 24, 28), slice(dxt1, 24, 28)) << "all but flags and format as without alpha";
  EXPECT_EQ(slice(file, 56, 8), slice(dxt1, 56, 8));

  // The 16x16 level (16 blocks of 16 bytes) starts after 1x1, 2x2, 4x4 and
  // 8x8: 192 + 16 + 16 + 16 + 64 = 304. The low-resolution image is its
  // colour halves, the same as the DXT1 file's.
  Bytes colourHalves;
  for (size_t b = 0; b < 16; ++b) {
    const Bytes colour = slice(file, 304 + 16 * b + 8, 8);
    colourHalves.insert(colourHalves.end(), colour.begin(), colour.end());
  }
  EXPECT_EQ(slice(file, 64, 128), colourHalves);
  EXPECT_EQ(slice(file, 64, 128), slice(dxt1, 64, 128));
  EXPECT_EQ(slice(file, file.size() - 65536, 65536), compressDXT(image.rgb.data(), image.alpha.data(), 256, 256));
}

TEST(ConvertBmp, LevelCountAndLowResolutionLevelFollowTheSides) {
  struct Case {
    int32_t w, h;
    int levels;
    int lowW, lowH;
    size_t fileSize;  // DXT1
  };
  const Case cases[] = {
      // 32x8 still has a side above 16. Levels 4096+1024+256+64+16+4+2+1+1+1
      // = 5465 blocks; low-resolution 16x4 = 4 blocks.
      {512, 128, 10, 16, 4, 64 + 32 + 8 * 5465},
      {128, 512, 10, 4, 16, 64 + 32 + 8 * 5465},
      // Levels 4x4, 2x2, 1x1, one block each; the low-resolution image is 4x4.
      {4, 4, 3, 4, 4, 64 + 8 + 3 * 8},
      {8, 8, 4, 8, 8, 64 + 32 + 8 * (4 + 1 + 1 + 1)},
      {16, 4, 5, 16, 4, 64 + 32 + 8 * (4 + 2 + 1 + 1 + 1)},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    saveImage(dir.path("img.bmp"), gradient(c.w, c.h, false));
    ASSERT_EQ(convert(dir.path("img.bmp"), dir.path("")).result, kConvertWritten) << c.w << "x" << c.h;
    const Bytes file = test::readFile(dir.path("img.vtf"));
    ASSERT_EQ(file.size(), c.fileSize) << c.w << "x" << c.h;
    EXPECT_EQ(file[56], c.levels) << c.w << "x" << c.h;
    EXPECT_EQ(file[61], c.lowW) << c.w << "x" << c.h;
    EXPECT_EQ(file[62], c.lowH) << c.w << "x" << c.h;
    const int low = [&] {
      int k = 0;
      while (std::max(1, c.w >> k) > 16 || std::max(1, c.h >> k) > 16) ++k;
      return k;
    }();
    const Bytes lowBlocks = level(file, low);
    EXPECT_EQ(slice(file, 64, lowBlocks.size()), lowBlocks) << c.w << "x" << c.h;
  }
}

// Halving a 16x4 (or 4x16) image whose red is v = 3, 4, 4, 5 in runs of four
// along the long side, plus 3 on pixels with both coordinates odd: every 2x2
// average is v + 3/4, cut to v (rounding would give v + 1). Then 4x1 is
// 3, 4, 4, 5; 2x1 is (3+4)/2 = 3 and (4+5)/2 = 4; 1x1 is (3+4)/2 = 3.
TEST(ConvertBmp, HalvingCutsAveragesTowardZero) {
  const int v[4] = {3, 4, 4, 5};
  for (const bool wide : {true, false}) {
    const int32_t w = wide ? 16 : 4, h = wide ? 4 : 16;
    // A plane of the given size with red(position along, position across).
    auto plane = [&](int32_t pw, int32_t ph, const std::function<int(int, int)>& red) {
      Bytes rgb;
      for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x)
          rgb.insert(rgb.end(), {static_cast<uint8_t>(red(wide ? x : y, wide ? y : x)), 0, 0});
      return rgb;
    };
    RgbImage image;
    image.width = w;
    image.height = h;
    image.rgb = plane(w, h, [&](int along, int across) { return v[along / 4] + (along % 2 && across % 2 ? 3 : 0); });
    // The levels as the rule gives them: 16x4, 8x2, 4x1, 2x1, 1x1.
    const Bytes expected[5] = {
        compressDXT(image.rgb.data(), nullptr, w, h),
        compressDXT(plane(wide ? 8 : 2, wide ? 2 : 8, [&](int along, int) { return v[along / 2]; }).data(), nullptr,
                    wide ? 8 : 2, wide ? 2 : 8),
        compressDXT(plane(wide ? 4 : 1, wide ? 1 : 4, [&](int along, int) { return v[along]; }).data(), nullptr,
                    wide ? 4 : 1, wide ? 1 : 4),
        compressDXT(plane(wide ? 2 : 1, wide ? 1 : 2, [&](int along, int) { return along == 0 ? 3 : 4; }).data(),
                    nullptr, wide ? 2 : 1, wide ? 1 : 2),
        // Red 3 + 4 masks to 0: one flat block of colour 0.
        {0, 0, 0, 0, 0x55, 0x55, 0x55, 0x55},
    };
    const Bytes file = encodeVTF(image.rgb, {}, w, h, false);
    ASSERT_EQ(file.size(), 64u + 32 + 32 + 16 + 8 + 8 + 8);
    for (int k = 0; k < 5; ++k) EXPECT_EQ(level(file, k), expected[k]) << (wide ? "16x4" : "4x16") << " level " << k;
  }
}

TEST(ConvertBmp, RefusedSizesWriteNothingAndHandBackTheImageSize) {
  struct Case {
    const char* name;
    int32_t w, h;
    int allowScale;
    int32_t targetW, targetH;
  };
  const Case cases[] = {
      {"300x200 without scaling", 300, 200, 0, 256, 256},
      {"2x2 is below 4", 2, 2, 0, 0, 0},
      {"4096 is above 2048", 4096, 4, 0, 0, 0},
      {"8x12", 8, 12, 0, 0, 0},
      {"a scaling target that is itself refused", 300, 200, 1, 100, 100},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    test::MessageRecorder messages;
    saveImage(dir.path("odd.tga"), gradient(c.w, c.h, false));
    const Conversion result = convert(dir.path("odd.tga"), dir.path(""), c.targetW, c.targetH, c.allowScale);
    EXPECT_EQ(result.result, kConvertSizeRefused) << c.name;
    EXPECT_EQ(result.width, c.w) << c.name;
    EXPECT_EQ(result.height, c.h) << c.name;
    EXPECT_EQ(listing(dir.dir()), std::vector<std::string>{"odd.tga"}) << c.name;
    EXPECT_TRUE(messages.messages().empty()) << c.name;
  }
}

// What convertBmp writes is encodeVTF of the planes after the normal map
// (at the image's own size) and the scaling, with the flags to match.
TEST(ConvertBmp, NormalMapAndScalingComeBeforeEncoding) {
  struct Case {
    const char* file;
    int32_t w, h;
    bool alpha;
    int normal;
    int32_t targetW, targetH;  // 0: the image's size is accepted
    uint32_t flags;
  };
  const Case cases[] = {
      {"plain.bmp", 64, 32, false, 0, 0, 0, 0},
      {"brick_normal.bmp", 64, 32, false, 1, 0, 0, kVtfFlagNormal},
      {"brick_normal.tga", 32, 32, true, 1, 0, 0, kVtfFlagNormal | kVtfFlagEightBitAlpha},
      {"wide.tga", 300, 200, true, 0, 256, 256, kVtfFlagEightBitAlpha},
      {"odd_normal.bmp", 300, 200, false, 1, 128, 64, kVtfFlagNormal},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    RgbImage image = gradient(c.w, c.h, c.alpha);
    saveImage(dir.path(c.file), image);
    const bool scaled = c.targetW != 0;
    const Conversion result = convert(dir.path(c.file), dir.path(""), c.targetW, c.targetH, scaled ? 1 : 0, c.normal);
    ASSERT_EQ(result.result, kConvertWritten) << c.file;

    if (c.normal) makeNormalMap(image.rgb.data(), c.w, c.h);
    const int32_t w = scaled ? c.targetW : c.w, h = scaled ? c.targetH : c.h;
    if (scaled) {
      image.rgb = scaleImage(image.rgb.data(), c.w, c.h, w, h, 4);
      if (c.alpha) image.alpha = scalePlane(image.alpha.data(), c.w, c.h, w, h, 4);
    }
    const Bytes file = test::readFile(dir.path(textureNameForImage(c.file)));
    ASSERT_GE(file.size(), 64u) << c.file;
    EXPECT_EQ(le32(file, 20), c.flags) << c.file;
    EXPECT_EQ(readLE16(&file[16]), w) << c.file;
    EXPECT_EQ(readLE16(&file[18]), h) << c.file;
    EXPECT_TRUE(file == encodeVTF(image.rgb, image.alpha, w, h, c.normal != 0)) << c.file;
  }
}

TEST(ConvertBmp, UnreadableImagesGiveMinusTwoAndWriteNothing) {
  test::TempDir dir;
  test::writeFile(dir.path("notes.tga"), Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
  test::writeFile(dir.path("notes.bmp"), Bytes{'h', 'e', 'l', 'l', 'o', '\n'});
  test::writeFile(dir.path("empty.tga"), Bytes{});
  test::MessageRecorder messages;
  for (const char* name : {"missing.bmp", "missing.tga", "notes.tga", "notes.bmp", "empty.tga"}) {
    const Conversion c = convert(dir.path(name), dir.path(""), 7, 9);
    EXPECT_EQ(c.result, kConvertUnreadable) << name;
    EXPECT_EQ(c.width, 7) << name;
    EXPECT_EQ(c.height, 9) << name;
  }
  EXPECT_EQ(listing(dir.dir()), (std::vector<std::string>{"empty.tga", "notes.bmp", "notes.tga"}));
  EXPECT_TRUE(messages.messages().empty()) << "the conversion workflow shows the message, not the converter";
}

TEST(ConvertBmp, OutputThatCannotBeWrittenGivesMinusThree) {
  test::TempDir dir;
  saveImage(dir.path("wall.bmp"), gradient(8, 8, false));
  EXPECT_EQ(convert(dir.path("wall.bmp"), dir.path("no such folder")).result, kConvertWriteFailed);
  // The output name is taken by a folder: the rename can't replace it.
  std::filesystem::create_directory(dir.path("out"));
  std::filesystem::create_directory(dir.path("out/wall.vtf"));
  EXPECT_EQ(convert(dir.path("wall.bmp"), dir.path("out")).result, kConvertWriteFailed);
  EXPECT_EQ(listing(dir.dir() / "out"), std::vector<std::string>{"wall.vtf"});
  EXPECT_TRUE(std::filesystem::is_directory(dir.path("out/wall.vtf")));
  EXPECT_EQ(listing(dir.dir()), (std::vector<std::string>{"out", "wall.bmp"}));
}

TEST(ConvertBmp, ReplacesAnExistingFileAndKeepsShortNamesInTheirFolder) {
  test::TempDir dir;
  std::filesystem::create_directory(dir.path("src"));
  std::filesystem::create_directory(dir.path("out"));
  const RgbImage image = gradient(16, 16, false);
  saveImage(dir.path("src/wall.bmp"), image);
  saveImage(dir.path("src/ab"), image);  // a TGA without an extension
  test::writeFile(dir.path("out/wall.vtf"), Bytes(100000, 0xEE));

  ASSERT_EQ(convert(dir.path("src/wall.bmp"), dir.path("out")).result, kConvertWritten);
  ASSERT_EQ(convert(dir.path("src/ab"), dir.path("out")).result, kConvertWritten);
  // A folder path that already ends in a separator gains no second one.
  ASSERT_EQ(convert(dir.path("src/ab"), dir.path("src") + "/").result, kConvertWritten);

  const Bytes expected = encodeVTF(image.rgb, {}, 16, 16, false);
  EXPECT_TRUE(test::readFile(dir.path("out/wall.vtf")) == expected);
  EXPECT_TRUE(test::readFile(dir.path("out/ab.vtf")) == expected);
  EXPECT_EQ(listing(dir.dir() / "out"), (std::vector<std::string>{"ab.vtf", "wall.vtf"})) << "no temporary file left";
  EXPECT_EQ(listing(dir.dir() / "src"), (std::vector<std::string>{"ab", "ab.vtf", "wall.bmp"}));
}

// A real 512x512 32-bit image through the converter and back through the
// reader: level 0 and its alpha stay close to the source.
TEST(ConvertBmp, RealImageRoundTripsThroughTheReader) {
  TESK_REQUIRE_CORPUS();
  const std::string source = test::corpusPath("images/sdk__Roof002.tga");
  int32_t w = 0, h = 0;
  Bytes alpha;
  const auto rgb = readTga(source, w, h, alpha);
  ASSERT_TRUE(rgb.has_value());
  ASSERT_EQ(w, 512);
  ASSERT_EQ(h, 512);
  ASSERT_EQ(alpha.size(), 512u * 512);

  test::TempDir dir;
  ASSERT_EQ(convert(source, dir.path("")).result, kConvertWritten);
  MipAtlas atlas;
  ASSERT_EQ(loadVTF(dir.path("sdk__Roof002.vtf"), atlas), 0);
  ASSERT_EQ(atlas.alpha, 1);
  ASSERT_EQ(atlas.width, 512);
  double error[4] = {0, 0, 0, 0};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t at = 3 * (static_cast<size_t>(y) * atlas.stride + x);
      const size_t alphaAt = 3 * (static_cast<size_t>(y + atlas.rows) * atlas.stride + x);
      const size_t p = static_cast<size_t>(y) * w + x;
      for (int ch = 0; ch < 3; ++ch) error[ch] += std::abs(atlas.pixels[at + ch] - (*rgb)[3 * p + ch]);
      error[3] += std::abs(atlas.pixels[alphaAt] - alpha[p]);
    }
  for (int ch = 0; ch < 4; ++ch) EXPECT_LT(error[ch] / (w * h), ch < 3 ? 12.0 : 4.0) << "channel " << ch;
}

// --- addAlphaVTF ------------------------------------------------------------

struct AlphaFixture {
  test::TempDir dir;
  std::string vtf;
  RgbImage image;

  // A 64x64 DXT1 texture as convertBmp writes it (optionally a normal map).
  explicit AlphaFixture(bool normal = false) : vtf(dir.path(normal ? "tex_normal.vtf" : "tex.vtf")) {
    image = gradient(64, 64, false);
    const std::string bmp = dir.path(normal ? "tex_normal.bmp" : "tex.bmp");
    saveImage(bmp, image);
    int32_t w = 0, h = 0;
    EXPECT_EQ(convertBmp(bmp, dir.path(""), w, h, 0, normal ? 1 : 0), kConvertWritten);
  }

  // What convertBmp writes for the same image with this alpha plane.
  Bytes convertedWith(const Bytes& alpha, bool normal = false) const {
    Bytes rgb = image.rgb;
    if (normal) makeNormalMap(rgb.data(), 64, 64);
    return encodeVTF(rgb, alpha, 64, 64, normal);
  }
};

// An alpha plane rising by 2 to the right and 1 downwards from `start`.
Bytes ramp(int side, int start) {
  Bytes plane;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) plane.push_back(static_cast<uint8_t>((start + 2 * x + y) & 255));
  return plane;
}

// 64x64: 256 + 64 + 16 + 4 + 1 + 1 + 1 = 343 blocks, each gaining an 8-byte
// alpha block; the 128-byte low-resolution image gains nothing.
TEST(AddAlphaVTF, GivesWhatConvertingWithThatAlphaGives) {
  for (const bool normal : {false, true}) {
    AlphaFixture f(normal);
    const Bytes before = test::readFile(f.vtf);
    ASSERT_EQ(before.size(), 64u + 128 + 8 * 343);
    const Bytes alpha = ramp(64, 10);
    test::MessageRecorder messages;
    EXPECT_EQ(addAlphaVTF(f.vtf, 64, 64, alpha.data()), 0);
    EXPECT_TRUE(messages.messages().empty());
    const Bytes after = test::readFile(f.vtf);
    ASSERT_EQ(after.size(), before.size() + 8 * 343);
    EXPECT_EQ(le32(after, 52), kVtfFormatDXT5);
    EXPECT_EQ(le32(after, 20), le32(before, 20) | kVtfFlagEightBitAlpha);
    EXPECT_EQ(le32(after, 20), normal ? 0x2080u : 0x2000u);
    EXPECT_EQ(slice(after, 64, 128), slice(before, 64, 128));
    // Colour blocks unchanged, every level.
    for (int k = 0; k < 7; ++k) {
      const Bytes oldLevel = level(before, k), newLevel = level(after, k);
      ASSERT_EQ(newLevel.size(), 2 * oldLevel.size());
      for (size_t b = 0; b < oldLevel.size() / 8; ++b)
        EXPECT_EQ(slice(newLevel, 16 * b + 8, 8), slice(oldLevel, 8 * b, 8)) << "level " << k << " block " << b;
    }
    EXPECT_TRUE(after == f.convertedWith(alpha, normal)) << (normal ? "normal map" : "plain");
    EXPECT_EQ(listing(f.dir.dir()).size(), 2u) << "no temporary file left";
  }
}

TEST(AddAlphaVTF, AddingTwiceReplacesTheFirstAlpha) {
  AlphaFixture f;
  const Bytes flat(64 * 64, 77);
  ASSERT_EQ(addAlphaVTF(f.vtf, 64, 64, flat.data()), 0);
  // A flat plane halves to itself: every alpha block of every level is 77, 77
  // with all codes 1.
  const Bytes once = test::readFile(f.vtf);
  const Bytes flatBlock = {77, 77, 0x49, 0x92, 0x24, 0x49, 0x92, 0x24};
  for (int k = 0; k < 7; ++k) {
    const Bytes blocks = level(once, k);
    for (size_t b = 0; b < blocks.size(); b += 16) EXPECT_EQ(slice(blocks, b, 8), flatBlock) << "level " << k;
  }

  const Bytes alpha = ramp(64, 50);
  ASSERT_EQ(addAlphaVTF(f.vtf, 64, 64, alpha.data()), 0);
  const Bytes twice = test::readFile(f.vtf);
  EXPECT_EQ(twice.size(), once.size());
  EXPECT_TRUE(twice == f.convertedWith(alpha));

  MipAtlas atlas;
  ASSERT_EQ(loadVTF(f.vtf, atlas), 0);
  ASSERT_EQ(atlas.alpha, 1);
  int worst = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      worst = std::max(worst, std::abs(atlas.pixels[3 * ((y + atlas.rows) * atlas.stride + x)] - alpha[64 * y + x]));
  // Blocks span 9 values, so a level is 9/7 wide and decoding is off by at most 1.
  EXPECT_LE(worst, 1);
}

// Files not in exactly the layout convertBmp writes: one message each
// (caption " tesk ", warning icon), the file left as it was.
TEST(AddAlphaVTF, RefusesFilesOfAnotherLayout) {
  struct Case {
    const char* name;
    std::function<void(Bytes&)> change;
    int32_t w = 64, h = 64;
    bool fromDxt5 = false;  // change a DXT5 file of the right layout instead
  };
  const Case cases[] = {
      {"version 7.2", [](Bytes& f) { f[8] = 2; }},
      {"not a VTF file", [](Bytes& f) { f.assign({'h', 'e', 'l', 'l', 'o'}); }},
      {"cut inside the header", [](Bytes& f) { f.resize(40); }},
      {"one byte short", [](Bytes& f) { f.pop_back(); }},
      {"one block too many", [](Bytes& f) { f.resize(f.size() + 8, 0); }},
      {"a second frame", [](Bytes& f) {
         f[24] = 2;
         const Bytes levels(f.begin() + 192, f.end());
         f.insert(f.end(), levels.begin(), levels.end());
       }},
      {"an 8x8 low-resolution image", [](Bytes& f) {
         f[61] = 8;
         f[62] = 8;
         f.erase(f.begin() + 64 + 32, f.begin() + 64 + 128);
       }},
      {"no low-resolution image", [](Bytes& f) {
         f[61] = 0;
         f[62] = 0;
         f.erase(f.begin() + 64, f.begin() + 64 + 128);
       }},
      {"its header alone names an 8x8 low-resolution image", [](Bytes& f) { f[61] = f[62] = 8; }},
      {"format 14 in a DXT5 layout", [](Bytes& f) { f[52] = 14; }, 64, 64, true},
      {"format 0", [](Bytes& f) { f[52] = 0; }},
      {"128x128 asked of a 64x64 texture", [](Bytes&) {}, 128, 128},
      {"64x32 asked of a 64x64 texture", [](Bytes&) {}, 64, 32},
      {"its header alone says 128x32", [](Bytes& f) {
         f[16] = 128;
         f[18] = 32;
       }},
  };
  for (const Case& c : cases) {
    AlphaFixture f;
    Bytes file = c.fromDxt5 ? f.convertedWith(ramp(64, 5)) : test::readFile(f.vtf);
    c.change(file);
    test::writeFile(f.vtf, file);
    const Bytes alpha = ramp(std::max(c.w, c.h), 1);
    test::MessageRecorder messages;
    EXPECT_NE(addAlphaVTF(f.vtf, c.w, c.h, alpha.data()), 0) << c.name;
    ASSERT_EQ(messages.messages().size(), 1u) << c.name;
    EXPECT_EQ(messages.messages()[0].caption, " tesk ") << c.name;
    EXPECT_EQ(messages.messages()[0].style, kMsgOk | kIconWarning) << c.name;
    EXPECT_TRUE(test::readFile(f.vtf) == file) << c.name;
    EXPECT_EQ(listing(f.dir.dir()).size(), 2u) << c.name << ": nothing beside the texture and its image";
  }

  AlphaFixture f;
  const Bytes alpha = ramp(64, 1);
  test::MessageRecorder messages;
  EXPECT_NE(addAlphaVTF(f.dir.path("missing.vtf"), 64, 64, alpha.data()), 0);
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].caption, " tesk ");
  EXPECT_EQ(messages.messages()[0].style, kMsgOk | kIconWarning);
  EXPECT_FALSE(test::fileExists(f.dir.path("missing.vtf")));
}

TEST(AddAlphaVTF, RefusedSizeDoesNothingAndShowsNothing) {
  AlphaFixture f;
  const Bytes before = test::readFile(f.vtf);
  const Bytes alpha = ramp(64, 1);
  test::MessageRecorder messages;
  for (const auto& size : {std::array<int32_t, 2>{12, 12}, {64, 12}, {2, 2}, {4096, 4096}, {0, 64}}) {
    addAlphaVTF(f.vtf, size[0], size[1], alpha.data());
    addAlphaVTF(f.dir.path("missing.vtf"), size[0], size[1], alpha.data());
  }
  EXPECT_TRUE(messages.messages().empty());
  EXPECT_TRUE(test::readFile(f.vtf) == before);
  EXPECT_EQ(listing(f.dir.dir()).size(), 2u);
}

// The alpha a dropped image gives: its luminance, after scaling to the
// texture's size; its own alpha plays no part.
TEST(AlphaFromImage, LuminanceOfTheImageScaledToTheTexture) {
  test::TempDir dir;
  auto flat = [](int32_t w, int32_t h, std::array<uint8_t, 3> colour, bool alpha) {
    RgbImage image;
    image.width = w;
    image.height = h;
    for (int i = 0; i < w * h; ++i) image.rgb.insert(image.rgb.end(), colour.begin(), colour.end());
    if (alpha) image.alpha.assign(static_cast<size_t>(w) * h, 3);
    return image;
  };
  struct Case {
    const char* file;
    RgbImage image;
    int32_t w, h;
    uint8_t value;  // every value of the plane
  };
  const Case cases[] = {
      {"white.bmp", flat(8, 8, {255, 255, 255}, false), 8, 8, 255},
      {"green.tga", flat(4, 4, {0, 255, 0}, false), 16, 8, 150},
      {"blue.tga", flat(30, 20, {0, 0, 255}, true), 16, 16, 28},
      {"grey.bmp", flat(64, 64, {128, 128, 128}, false), 4, 4, 128},
  };
  for (const Case& c : cases) {
    saveImage(dir.path(c.file), c.image);
    const auto plane = alphaFromImage(dir.path(c.file), c.w, c.h);
    ASSERT_TRUE(plane.has_value()) << c.file;
    EXPECT_EQ(*plane, Bytes(static_cast<size_t>(c.w) * c.h, c.value)) << c.file;
  }

  const RgbImage image = gradient(48, 20, true);
  saveImage(dir.path("grad.tga"), image);
  const auto plane = alphaFromImage(dir.path("grad.tga"), 32, 32);
  ASSERT_TRUE(plane.has_value());
  EXPECT_EQ(*plane, luminancePlane(scaleImage(image.rgb.data(), 48, 20, 32, 32, 4).data(), 32, 32));
  const auto same = alphaFromImage(dir.path("grad.tga"), 48, 20);
  ASSERT_TRUE(same.has_value());
  EXPECT_EQ(*same, luminancePlane(image.rgb.data(), 48, 20));

  test::writeFile(dir.path("notes.tga"), Bytes{'h', 'i'});
  EXPECT_FALSE(alphaFromImage(dir.path("notes.tga"), 16, 16).has_value());
  EXPECT_FALSE(alphaFromImage(dir.path("missing.bmp"), 16, 16).has_value());
}

}  // namespace
}  // namespace tesk
