// The built-in pictures: their stated sizes and palettes, and the expansion
// into top-down 32-bit colour and mask pixels.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "shell/pictures.h"

namespace tesk {
namespace {

TEST(Pictures, BuiltInDataHasTheStatedSizesAndUsesItsPalette) {
  struct Case {
    const char* name;
    const PictureData& data;
    int32_t width, height;
    int paletteSize, transparent;
  };
  const Case cases[] = {
      {"about", kAboutPictureData, 100, 135, 256, 178},
      {"badge", kMaterialBadgeData, 32, 32, 64, 36},
      {"folder", kFolderPictureData, 64, 64, 256, kNoTransparentIndex},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.data.width, c.width);
    EXPECT_EQ(c.data.height, c.height);
    EXPECT_EQ(c.data.paletteSize, c.paletteSize);
    EXPECT_EQ(c.data.transparentIndex, c.transparent);
    int transparentPixels = 0;
    for (int32_t i = 0; i < c.width * c.height; ++i) {
      ASSERT_LT(c.data.pixels[i], c.paletteSize) << "pixel " << i;
      transparentPixels += c.data.pixels[i] == c.transparent;
    }
    for (int i = 0; i < c.paletteSize; ++i) EXPECT_EQ(c.data.palette[i * 4 + 3], 0) << "entry " << i;
    // A masked picture has both a shape and a background.
    if (c.transparent != kNoTransparentIndex) {
      EXPECT_GT(transparentPixels, 0);
      EXPECT_LT(transparentPixels, c.width * c.height);
    }
  }
}

// A 3 x 2 picture, stored bottom row first: the bottom row is 0 1 2, the top
// row 2 3 9 (9 lies beyond the 4-entry palette).
const uint8_t kTinyPixels[] = {0, 1, 2, 2, 3, 9};
const uint8_t kTinyPalette[] = {
    0x10, 0x20, 0x30, 0,  // blue, green, red
    0xFF, 0x00, 0x00, 0,  //
    0x01, 0x02, 0x03, 0,  //
    0x00, 0x00, 0xFF, 0,  //
};

TEST(Pictures, ExpansionTurnsRowsTopDownAndFollowsTheTransparentIndex) {
  struct Case {
    const char* name;
    int transparent;
    std::vector<uint32_t> colour, mask;
  };
  const Case cases[] = {
      {"index 2 transparent",
       2,
       {0x000000, 0xFF0000, 0x000000, 0x302010, 0x0000FF, 0x000000},
       {0xFFFFFF, 0, 0, 0, 0, 0xFFFFFF}},
      {"nothing transparent",
       kNoTransparentIndex,
       {0x030201, 0xFF0000, 0x000000, 0x302010, 0x0000FF, 0x030201},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PictureBits bits = expandPicture({3, 2, kTinyPixels, kTinyPalette, 4, c.transparent});
    EXPECT_EQ(bits.width, 3);
    EXPECT_EQ(bits.height, 2);
    EXPECT_EQ(bits.colour, c.colour);
    EXPECT_EQ(bits.mask, c.mask);
  }
}

// Mask AND then colour XOR gives the target where transparent and the
// picture elsewhere, for the real pictures.
TEST(Pictures, MaskAndColourReproduceThePictureOverAnyBackground) {
  for (const PictureData* data : {&kAboutPictureData, &kMaterialBadgeData}) {
    const PictureBits bits = expandPicture(*data);
    ASSERT_EQ(bits.mask.size(), bits.colour.size());
    for (uint32_t target : {0x000000u, 0x808080u, 0xFFFFFFu}) {
      for (size_t i = 0; i < bits.colour.size(); ++i) {
        const size_t storedRow = static_cast<size_t>(data->height) - 1 - i / static_cast<size_t>(data->width);
        const int index = data->pixels[storedRow * static_cast<size_t>(data->width) + i % static_cast<size_t>(data->width)];
        const uint32_t drawn = (target & bits.mask[i]) ^ bits.colour[i];
        if (index == data->transparentIndex) {
          ASSERT_EQ(drawn, target) << "pixel " << i;
        } else {
          const uint8_t* e = data->palette + index * 4;
          ASSERT_EQ(drawn, static_cast<uint32_t>(e[0] | e[1] << 8 | e[2] << 16)) << "pixel " << i;
        }
      }
    }
  }
}

}  // namespace
}  // namespace tesk
