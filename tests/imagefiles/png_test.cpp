// PNG writing, checked by decoding the files again with stb's reader: the
// pixels and the alpha channel come back as they went in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "imagefiles/png.h"
#include "imagefiles/png_read.h"
#include "imagefiles/scratch.h"
#include "tests/support/test_support.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#endif
#include <stb/stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace tesk {
namespace {

struct Decoded {
  int width = 0, height = 0, channels = 0;
  std::vector<uint8_t> pixels;
};

Decoded decode(const std::vector<uint8_t>& file) {
  Decoded d;
  unsigned char* data =
      stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &d.width, &d.height, &d.channels, 0);
  if (data) {
    d.pixels.assign(data, data + static_cast<size_t>(d.width) * d.height * d.channels);
    stbi_image_free(data);
  }
  return d;
}

TEST(PngWrite, RgbAndRgbaComeBackAsWritten) {
  const int32_t w = 5, h = 3;
  std::vector<uint8_t> rgb, alpha, rgba;
  for (int i = 0; i < w * h; ++i) {
    const uint8_t r = static_cast<uint8_t>(i * 17), g = static_cast<uint8_t>(255 - i), b = static_cast<uint8_t>(i * i);
    rgb.insert(rgb.end(), {r, g, b});
    alpha.push_back(static_cast<uint8_t>(i * 16));
    rgba.insert(rgba.end(), {r, g, b, static_cast<uint8_t>(i * 16)});
  }
  const Decoded plain = decode(*encodePng(w, h, rgb.data(), nullptr));
  EXPECT_EQ(plain.width, w);
  EXPECT_EQ(plain.height, h);
  EXPECT_EQ(plain.channels, 3);
  EXPECT_EQ(plain.pixels, rgb);
  const Decoded withAlpha = decode(*encodePng(w, h, rgb.data(), alpha.data()));
  EXPECT_EQ(withAlpha.channels, 4);
  EXPECT_EQ(withAlpha.pixels, rgba);
  EXPECT_EQ(decode(*encodePngRgba(w, h, rgba.data(), true)).pixels, rgba);
  EXPECT_EQ(decode(*encodePngRgba(w, h, rgba.data(), false)).pixels, rgb);
}

TEST(PngWrite, RefusedSizesAndFailedWritesLeaveTheFileAlone) {
  const uint8_t pixel[3] = {1, 2, 3};
  EXPECT_FALSE(encodePng(0, 1, pixel, nullptr));
  EXPECT_FALSE(encodePng(1, -1, pixel, nullptr));
  EXPECT_FALSE(encodePng(70000, 1, pixel, nullptr));
  test::TempDir dir;
  const std::string path = dir.path("keep.png");
  test::writeFile(path, {9, 9});
  EXPECT_FALSE(writePng(path, 0, 0, pixel, nullptr));
  EXPECT_EQ(test::readFile(path), (std::vector<uint8_t>{9, 9}));
  FileError error;
  EXPECT_FALSE(writePng(dir.path("missing/x.png"), 1, 1, pixel, nullptr, &error));
  EXPECT_EQ(error.kind, FileError::WriteFailed);
  ASSERT_TRUE(writePng(path, 1, 1, pixel, nullptr));
  EXPECT_EQ(decode(test::readFile(path)).pixels, (std::vector<uint8_t>{1, 2, 3}));
}

}  // namespace
}  // namespace tesk

// PNG reading by tesk's own inflater and unfiltering, against stb's reader
// on the same files. The files are built here: every filter on rows of
// random bytes, in stored deflate blocks (so the filters are the ones
// chosen), and stb's writer's compressed files for the Huffman codes.
namespace tesk {
namespace {

using Bytes = std::vector<uint8_t>;

void put32be(Bytes& b, uint32_t v) {
  for (int i = 3; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void chunk(Bytes& png, const char* type, const Bytes& data) {
  put32be(png, static_cast<uint32_t>(data.size()));
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  put32be(png, 0);  // the CRC, which neither reader checks
}

int paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// A PNG of `pixels` (bpp bytes each), row y filtered with filter y % 5,
// its deflate stream in stored blocks of at most `block` bytes.
Bytes filteredPng(uint32_t w, uint32_t h, uint8_t colour, unsigned bpp, const Bytes& pixels, size_t block) {
  const size_t stride = size_t{w} * bpp;
  Bytes raw;
  for (uint32_t y = 0; y < h; ++y) {
    const int filter = static_cast<int>(y % 5);
    raw.push_back(static_cast<uint8_t>(filter));
    for (size_t i = 0; i < stride; ++i) {
      const int x = pixels[y * stride + i];
      const int a = i >= bpp ? pixels[y * stride + i - bpp] : 0;
      const int b = y ? pixels[(y - 1) * stride + i] : 0;
      const int c = y && i >= bpp ? pixels[(y - 1) * stride + i - bpp] : 0;
      const int predicted = filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2 : filter == 4 ? paeth(a, b, c) : 0;
      raw.push_back(static_cast<uint8_t>(x - predicted));
    }
  }
  Bytes z = {0x78, 0x01};
  for (size_t at = 0; at < raw.size() || at == 0; at += block) {
    const size_t n = std::min(block, raw.size() - at);
    z.push_back(at + n == raw.size() ? 1 : 0);
    z.push_back(static_cast<uint8_t>(n));
    z.push_back(static_cast<uint8_t>(n >> 8));
    z.push_back(static_cast<uint8_t>(~n));
    z.push_back(static_cast<uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<ptrdiff_t>(at), raw.begin() + static_cast<ptrdiff_t>(at + n));
  }
  put32be(z, 0);  // the Adler-32, which neither reader checks
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  Bytes ihdr;
  put32be(ihdr, w);
  put32be(ihdr, h);
  ihdr.insert(ihdr.end(), {8, colour, 0, 0, 0});
  chunk(png, "IHDR", ihdr);
  // The image data split over two chunks, as large files are.
  const size_t half = z.size() / 2;
  chunk(png, "IDAT", Bytes(z.begin(), z.begin() + static_cast<ptrdiff_t>(half)));
  chunk(png, "tEXt", {'a', 0, 'b'});
  chunk(png, "IDAT", Bytes(z.begin() + static_cast<ptrdiff_t>(half), z.end()));
  chunk(png, "IEND", {});
  return png;
}

// What stb makes of the file, as planes: RGB, and alpha when it has one.
void stbPlanes(const Bytes& png, Bytes& rgb, Bytes& alpha) {
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &n, 4);
  ASSERT_NE(data, nullptr);
  rgb.clear();
  alpha.clear();
  for (int i = 0; i < w * h; ++i) {
    rgb.insert(rgb.end(), data + i * 4, data + i * 4 + 3);
    if (n == 2 || n == 4) alpha.push_back(data[i * 4 + 3]);
  }
  stbi_image_free(data);
}

TEST(PngRead, EveryFilterAndFormReadsAsTheGeneralDecoderReadsIt) {
  uint32_t seed = 12345;
  auto next = [&] { return static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16); };
  const struct {
    uint8_t colour;
    unsigned bpp;
    uint32_t w, h;
    size_t block;
  } cases[] = {
      {0, 1, 37, 11, 65535}, {2, 3, 37, 11, 100},   {4, 2, 1, 7, 3},
      {6, 4, 37, 11, 65535}, {2, 3, 700, 600, 65535},  // large enough to inflate ahead on a second thread
      {6, 4, 530, 500, 40000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("colour type " + std::to_string(c.colour) + ", " + std::to_string(c.w) + "x" + std::to_string(c.h));
    // Smooth runs with noise, so the predictors matter.
    Bytes pixels(size_t{c.w} * c.h * c.bpp);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>((i / c.bpp) % 97 + (next() & 15));
    const Bytes png = filteredPng(c.w, c.h, c.colour, c.bpp, pixels, c.block);
    Bytes rgb, alpha;
    stbPlanes(png, rgb, alpha);
    RgbImage image;
    ASSERT_TRUE(readPngDirect(png.data(), png.size(), image));
    EXPECT_EQ(image.width, static_cast<int32_t>(c.w));
    EXPECT_EQ(image.height, static_cast<int32_t>(c.h));
    EXPECT_TRUE(image.rgb == rgb);
    EXPECT_TRUE(image.alpha == alpha);
  }
  // stb's writer: fixed Huffman codes and matches, at a size read ahead.
  Bytes colours(size_t{640} * 480 * 3), coverage(size_t{640} * 480);
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = static_cast<uint8_t>((i % 1920) / 8 + (next() & 3));
  for (size_t i = 0; i < coverage.size(); ++i) coverage[i] = static_cast<uint8_t>(i / 640);
  for (const uint8_t* a : {static_cast<const uint8_t*>(nullptr), static_cast<const uint8_t*>(coverage.data())}) {
    const Bytes png = *encodePng(640, 480, colours.data(), a);
    Bytes rgb, alpha;
    stbPlanes(png, rgb, alpha);
    RgbImage image;
    ASSERT_TRUE(readPngDirect(png.data(), png.size(), image));
    EXPECT_TRUE(image.rgb == rgb);
    EXPECT_TRUE(image.alpha == alpha);
  }
}

TEST(PngRead, RealFilesOfAnotherToolReadAsTheGeneralDecoderReadsThem) {
  TESK_REQUIRE_CORPUS_EXTRA();
  int direct = 0;
  for (const auto& entry : std::filesystem::directory_iterator(test::corpusExtraPath("vtf/srctools_png"))) {
    if (entry.path().extension() != ".png") continue;
    SCOPED_TRACE(entry.path().filename().string());
    const Bytes png = test::readFile(entry.path().string());
    RgbImage image;
    if (!readPngDirect(png.data(), png.size(), image)) continue;
    ++direct;
    Bytes rgb, alpha;
    stbPlanes(png, rgb, alpha);
    EXPECT_TRUE(image.rgb == rgb);
    EXPECT_TRUE(image.alpha == alpha);
  }
  EXPECT_GT(direct, 10);
}

TEST(PngRead, OtherFormsAndBrokenStreamsAreLeftToTheGeneralDecoder) {
  const Bytes pixels(8 * 4 * 3, 77);
  const Bytes good = filteredPng(8, 4, 2, 3, pixels, 65535);
  RgbImage image;
  ASSERT_TRUE(readPngDirect(good.data(), good.size(), image));
  image = RgbImage{};
  auto refused = [&](const char* what, Bytes png) {
    SCOPED_TRACE(what);
    EXPECT_FALSE(readPngDirect(png.data(), png.size(), image));
    EXPECT_EQ(image.width, 0);
  };
  Bytes palette = good;
  palette[25] = 3;
  refused("palette", palette);
  Bytes deep = good;
  deep[24] = 16;
  refused("16 bits a channel", deep);
  Bytes interlaced = good;
  interlaced[28] = 1;
  refused("interlaced", interlaced);
  Bytes badFilter = good;
  badFilter[8 + 25 + 8 + 2 + 5] = 5;  // the first row's filter byte
  refused("filter type 5", badFilter);
  Bytes shortStream = good;
  shortStream[8 + 25 + 8 + 2 + 1] = 10;  // the stored block's length, with a check that no longer fits
  refused("a stored length its check denies", shortStream);
  Bytes reserved = good;
  reserved[8 + 25 + 8 + 2] = 7;  // final block of type 3
  refused("a reserved block type", reserved);
  Bytes cut = good;
  cut.resize(cut.size() - 12);  // no IEND
  refused("no IEND", cut);
  // A picture large enough to inflate on a second thread whose stream ends
  // after its first block: the rows it lacks are not made up.
  // (The block its rows inflate into is made all zeros first, so rows
  // made up would unfilter without complaint.)
  const Bytes large(size_t{700} * 600 * 3, 99);
  Bytes early = filteredPng(700, 600, 2, 3, large, 65535);
  early[8 + 25 + 8 + 2] = 1;  // the first stored block is marked the last
  void* zeros = scratchAllocate(size_t{700 * 3 + 1} * 600);
  std::memset(zeros, 0, size_t{700 * 3 + 1} * 600);
  scratchRelease(zeros);
  refused("a large picture whose stream ends early", early);
  Bytes keyed = good;
  Bytes trns;
  chunk(trns, "tRNS", {0, 1, 0, 2, 0, 3});
  keyed.insert(keyed.begin() + 33, trns.begin(), trns.end());
  refused("a transparent colour", keyed);
  Bytes unknown = good;
  Bytes critical;
  chunk(critical, "QUUX", {});
  unknown.insert(unknown.begin() + 33, critical.begin(), critical.end());
  refused("an unknown critical chunk", unknown);
}

}  // namespace
}  // namespace tesk
