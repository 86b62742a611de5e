// PNG writing, checked by decoding the files again with stb's reader: the
// pixels and the alpha channel come back as they went in.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "imagefiles/png.h"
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
