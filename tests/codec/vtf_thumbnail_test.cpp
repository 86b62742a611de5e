// Thumbnails: the largest level that fits, the smallest one scaled down when
// none does, aspect and alpha kept, refusals with the reader's reason.
#include <gtest/gtest.h>

#include <vector>

#include "codec/convert.h"
#include "codec/vtf_thumbnail.h"
#include "tests/codec/vtf_texture_builder.h"

namespace tesk {
namespace {

TEST(VtfThumbnail, LargestLevelThatFitsOrTheSmallestScaledDown) {
  // A full chain of tesk's own: 256x64 with alpha.
  const std::vector<uint8_t> own =
      encodeVTF(std::vector<uint8_t>(256 * 64 * 3, 200), std::vector<uint8_t>(256 * 64, 100), 256, 64, false);
  struct Case {
    uint32_t size, width, height;
  };
  for (const Case c : {Case{256, 256, 64}, Case{255, 128, 32}, Case{64, 64, 16}, Case{1, 1, 1}, Case{1000, 256, 64}}) {
    SCOPED_TRACE(c.size);
    const auto image = vtfThumbnail(own.data(), own.size(), c.size);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, c.width);
    EXPECT_EQ(image->height, c.height);
    EXPECT_TRUE(image->hasAlpha);
    // DXT5 alpha of a flat 100 decodes to 100 on every level.
    EXPECT_EQ(image->rgba[3], 100);
  }

  // One level of 64x16 only: a 32-pixel thumbnail must be scaled down.
  test::VtfRecipe recipe;
  recipe.width = 64;
  recipe.height = 16;
  recipe.format = static_cast<uint32_t>(VtfPixelFormat::BGR888);
  const test::BuiltVtf single = test::buildVtf(recipe);
  const auto scaled = vtfThumbnail(single.bytes.data(), single.bytes.size(), 32);
  ASSERT_TRUE(scaled);
  EXPECT_EQ(scaled->width, 32u);
  EXPECT_EQ(scaled->height, 8u);
  EXPECT_EQ(scaled->rgba.size(), 32u * 8 * 4);
  EXPECT_FALSE(scaled->hasAlpha);

  std::string why;
  const std::vector<uint8_t> garbage = {'V', 'T', 'F', 0, 1, 2};
  EXPECT_FALSE(vtfThumbnail(garbage.data(), garbage.size(), 64, &why));
  EXPECT_FALSE(why.empty());
}

}  // namespace
}  // namespace tesk
