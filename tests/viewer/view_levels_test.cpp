// The view windows' portable rules: where the levels lie in a MipAtlas (against
// atlases loadVTF really makes), their BGRX rows, zoom sizes, wheel steps, the
// status text and the names a save proposes.
#include "viewer/view_levels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "codec/convert.h"
#include "codec/vtf_read.h"
#include "platform/files.h"
#include "tests/codec/vtf_texture_builder.h"
#include "tests/support/test_support.h"

namespace tesk {
namespace {

// Keeps only the widths and heights, so the first test compares level sizes and ignores positions.
std::vector<std::pair<int, int>> sizesOf(const std::vector<LevelPlace>& places) {
  std::vector<std::pair<int, int>> sizes;
  for (const LevelPlace& place : places) sizes.emplace_back(place.width, place.height);
  return sizes;
}

TEST(ViewLevels, LevelSizesHalveAndStayAtLeastOne) {
  struct Case {
    int32_t width, height;
    std::vector<std::pair<int, int>> sizes;
  };
  // Each side halves by integer division but stops at 1, and levels go on until both sides are 1.
  // 512x4 gives ten levels because the width needs nine halvings, while the height stays 1 from
  // 128x1 on. A zero side gives no levels at all.
  const std::vector<Case> cases = {
      {4, 4, {{4, 4}, {2, 2}, {1, 1}}},
      {512, 4, {{512, 4}, {256, 2}, {128, 1}, {64, 1}, {32, 1}, {16, 1}, {8, 1}, {4, 1}, {2, 1}, {1, 1}}},
      {256, 64, {{256, 64}, {128, 32}, {64, 16}, {32, 8}, {16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}}},
      {4, 16, {{4, 16}, {2, 8}, {1, 4}, {1, 2}, {1, 1}}},
      {0, 16, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(sizesOf(viewLevelPlaces(c.width, c.height)), c.sizes) << c.width << "x" << c.height;
}

TEST(ViewLevels, SmallerLevelsLieInTheColumnSmallestFirstFromRowOne) {
  // 256 x 16: the levels 1x1 ... 128x8 start at rows 1, 2, 3, 4, 5, 6, 8, 12.
  const std::vector<LevelPlace> places = viewLevelPlaces(256, 16);
  // 256x16 gives nine levels. Level 0 fills the top-left corner, and all smaller levels share the
  // column at x = 256 just right of it.
  ASSERT_EQ(places.size(), 9u);
  EXPECT_EQ(places[0], (LevelPlace{0, 0, 256, 16}));
  // rows[f - 1] pairs with places[f], largest level first. Each level starts where the next
  // smaller one ends: 64x4 at 8 = 6 + 2, and 128x8 at 12 = 8 + 4, so the column reaches row 20,
  // past level 0's 16 rows.
  const int rows[] = {12, 8, 6, 5, 4, 3, 2, 1};
  for (size_t f = 1; f < places.size(); ++f) {
    EXPECT_EQ(places[f].x, 256) << f;
    EXPECT_EQ(places[f].y, rows[f - 1]) << f;
  }
}

// Every level of atlases loadVTF makes lies inside them, colour and alpha,
// and level 1's first pixel is the one loadVTF put there.
TEST(ViewLevels, EveryLevelOfARealAtlasConverts) {
  test::TempDir dir;
  // The sizes cover square, very wide and very tall textures, so the column of smaller levels is
  // checked against real atlases of every shape.
  const std::pair<int, int> sizes[] = {{4, 4}, {512, 4}, {4, 512}, {256, 64}, {64, 64}};
  for (const auto& [width, height] : sizes) {
    std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
    // i * 13 / 7 truncated to a byte gives a varied pattern, so a wrong offset or a swapped
    // channel shows.
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 13 / 7);
    std::vector<uint8_t> alpha(static_cast<size_t>(width) * height, 200);
    const std::string path = dir.path("t.vtf");
    test::writeFile(path, encodeVTF(rgb, alpha, width, height, false));
    MipAtlas atlas;
    ASSERT_EQ(loadVTF(path, atlas), 0);
    // A constant alpha plane still counts as alpha, so part 1 exists for every level.
    ASSERT_EQ(atlas.alpha, 1);
    const std::vector<LevelPlace> places = viewLevelPlaces(width, height);
    for (const LevelPlace& place : places) {
      // Part 1 is converted last and overwrites part 0. The 0xEE fill makes any byte it skips,
      // including the zero fourth byte, fail the check below.
      std::vector<uint8_t> out(levelBgrxBytes(place), 0xEE);
      EXPECT_TRUE(atlasLevelToBgrx(atlas, place, 0, out.data())) << width << "x" << height << " level " << place.width;
      EXPECT_TRUE(atlasLevelToBgrx(atlas, place, 1, out.data())) << width << "x" << height << " level " << place.width;
      // Alpha 200 everywhere: every grey pixel of the alpha part is 200.
      for (size_t i = 0; i < out.size(); i += 4)
        ASSERT_EQ(out[i] | out[i + 1] << 8 | out[i + 2] << 16 | out[i + 3] << 24, 200 | 200 << 8 | 200 << 16);
    }
    std::vector<uint8_t> out(levelBgrxBytes(places[1]));
    ASSERT_TRUE(atlasLevelToBgrx(atlas, places[1], 0, out.data()));
    // Atlas pixels are 3 bytes each and the stride counts pixels, so (y * stride + x) * 3 is level
    // 1's first source pixel; BGRX puts source byte 2 first and byte 0 third.
    const uint8_t* source = &atlas.pixels[(static_cast<size_t>(places[1].y) * atlas.stride + places[1].x) * 3];
    EXPECT_EQ(out[0], source[2]);
    EXPECT_EQ(out[2], source[0]);
  }
}

TEST(ViewLevels, BgrxRowsSwapRedAndBlueAndRefusePlacesOutsideTheAtlas) {
  // An 8 x 4 texture's atlas with alpha: 12 pixels wide, 6 colour rows.
  MipAtlas atlas;
  // A hand-made atlas holds two planes of stride * rows pixels each, colour first and alpha after
  // it, hence the factor 2 * 3 in the size.
  atlas.width = 8;
  atlas.height = 4;
  atlas.stride = 12;
  atlas.rows = mipAtlasRows(8, 4);
  ASSERT_EQ(atlas.rows, 6);
  atlas.alpha = 1;
  atlas.pixels.resize(static_cast<size_t>(atlas.stride) * atlas.rows * 2 * 3);
  for (size_t i = 0; i < atlas.pixels.size(); ++i) atlas.pixels[i] = static_cast<uint8_t>(i % 251);

  // Level 0 is 8x4 at the origin, so level 1 sits in the column at x = 8.
  const LevelPlace level1 = viewLevelPlaces(8, 4)[1];  // 4 x 2 at (8, 3)
  ASSERT_EQ(level1, (LevelPlace{8, 3, 4, 2}));
  std::vector<uint8_t> out(levelBgrxBytes(level1), 0xEE);
  for (int part = 0; part < 2; ++part) {
    ASSERT_TRUE(atlasLevelToBgrx(atlas, level1, part, out.data()));
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 4; ++x) {
        // part * 6 skips the colour plane's six rows, then the row is 3 + y and the column is 8 +
        // x, in 3-byte pixels. For example, part 1 at pixel (0, 0) reads offset ((6 + 3) * 12 + 8)
        // * 3 = 348.
        const uint8_t* from = &atlas.pixels[((static_cast<size_t>(part) * 6 + 3 + y) * 12 + 8 + x) * 3];
        const uint8_t* to = &out[(static_cast<size_t>(y) * 4 + x) * 4];
        // Each output pixel is the source's three bytes in reverse order plus a zero, for the
        // alpha part as well as the colour part.
        EXPECT_EQ((std::vector<uint8_t>{to[0], to[1], to[2], to[3]}),
                  (std::vector<uint8_t>{from[2], from[1], from[0], 0}))
            << "part " << part << " pixel " << x << "," << y;
      }
  }

  // Refused places: x 9 plus width 4 passes the stride of 12, y 5 plus height 2 passes the 6 rows,
  // x is negative, and width is zero.
  const LevelPlace outside[] = {{9, 3, 4, 2}, {8, 5, 4, 2}, {-1, 0, 4, 2}, {0, 0, 0, 2}};
  for (const LevelPlace& place : outside) {
    std::vector<uint8_t> untouched(32, 0xEE);
    EXPECT_FALSE(atlasLevelToBgrx(atlas, place, 0, untouched.data())) << place.x << "," << place.y;
    // A refused call must leave the output untouched.
    EXPECT_EQ(untouched, std::vector<uint8_t>(32, 0xEE));
  }
  atlas.alpha = 0;
  EXPECT_FALSE(atlasLevelToBgrx(atlas, level1, 1, out.data())) << "no alpha part";
  atlas.alpha = 1;
  // Halving the buffer leaves only the colour plane, so part 1 no longer fits.
  atlas.pixels.resize(atlas.pixels.size() / 2);
  EXPECT_FALSE(atlasLevelToBgrx(atlas, level1, 1, out.data())) << "buffer shorter than the atlas claims";
}

TEST(ViewLevels, ZoomedClientSizes) {
  struct Case {
    int percent;
    ClientSize size;
  };
  // Both sides scale by the percentage, and the last argument is added to the height only; at
  // 150%, 256x128 becomes 384 by 192 + 20.
  const Case cases[] = {{25, {64, 32 + 20}},
                        {50, {128, 64 + 20}},
                        {100, {256, 128 + 20}},
                        {150, {384, 192 + 20}},
                        {800, {2048, 1024 + 20}}};
  for (const Case& c : cases) EXPECT_EQ(viewClientSize(256, 128, c.percent, 20), c.size) << c.percent;
  EXPECT_EQ(viewClientSize(4, 4, 25, 0), (ClientSize{1, 1}));
  // 4 and 8 at 150% give 6 and 12, and 12 + 3 = 15.
  EXPECT_EQ(viewClientSize(4, 8, 150, 3), (ClientSize{6, 15}));
}

TEST(ViewLevels, WheelStepsWithinTheLevels) {
  struct Case {
    int current, count, delta, next;
  };
  // A positive delta steps to a larger level (lower index), and zero or negative steps to a
  // smaller one, kept within [0, count - 1]; for example, 3 with delta 0 goes to 4, and 8 of 9
  // stays at 8.
  const Case cases[] = {{0, 9, 120, 0},  {3, 9, 120, 2}, {3, 9, -120, 4}, {3, 9, 0, 4},
                        {8, 9, -120, 8}, {8, 9, 0, 8},   {0, 1, -120, 0}, {0, 1, 120, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(wheelLevel(c.current, c.count, c.delta), c.next) << c.current << " of " << c.count << ", " << c.delta;
}

TEST(ViewLevels, StatusText) {
  // The first argument false adds the "Alpha, " prefix; then come the texture size, the level
  // count, the shown level's index and size, and the zoom.
  EXPECT_EQ(viewStatusText(true, 256, 128, 9, 0, 256, 128, 100), "Size: 256x128, 9 MIPs, #0 (256x128), 100%");
  EXPECT_EQ(viewStatusText(false, 256, 128, 9, 2, 64, 32, 100), "Alpha, Size: 256x128, 9 MIPs, #2 (64x32), 100%");
}

TEST(ViewLevels, FramesFacesAndSlicesStepAroundBothEnds) {
  struct Case {
    uint32_t current, count;
    int delta;
    uint32_t next;
  };
  // Steps wrap at both ends: 7 of 8 plus 1 gives 0, and 0 minus 1 gives 7. A count of 0 gives 0,
  // and a current of 9 past a count of 4 is expected to come back as 3.
  const Case cases[] = {{0, 8, 1, 1}, {7, 8, 1, 0}, {0, 8, -1, 7}, {3, 8, -1, 2}, {0, 1, 1, 0},
                        {0, 1, -1, 0}, {5, 0, 1, 0}, {9, 4, 1, 3}};
  for (const Case& c : cases)
    EXPECT_EQ(stepWrapped(c.current, c.count, c.delta), c.next) << c.current << " of " << c.count << " by " << c.delta;
}

TEST(ViewLevels, StatusTextOfTexturesOfEveryVersion) {
  struct Case {
    ViewImageChoice choice;
    const char* detail;
  };
  // A choice lists frame, frame count, face, face count, slice and slice count. Numbers print
  // 1-based, and only parts whose count is above one are named, so {0, 1, 1, 6} names the face
  // alone.
  const Case cases[] = {
      {{}, ", BGRA8888"},
      {{2, 8}, ", BGRA8888, frame 3/8"},
      {{0, 1, 1, 6}, ", BGRA8888, face 2/6"},
      {{7, 8, 5, 6, 3, 4}, ", BGRA8888, frame 8/8, face 6/6, slice 4/4"},
  };
  for (const Case& c : cases) EXPECT_EQ(viewImageDetail("BGRA8888", c.choice), c.detail);
  EXPECT_EQ(viewStatusText(true, 256, 128, 9, 1, 128, 64, 100, viewImageDetail("DXT5", {1, 3})),
            "Size: 256x128, 9 MIPs, #1 (128x64), 100%, DXT5, frame 2/3");
  // The longest texts stay within the status bar's 127 characters.
  const std::string longest =
      viewStatusText(false, 16384, 16384, 15, 14, 16384, 16384, 800,
                     viewImageDetail("RGBA16161616F", {65534, 65535, 6, 7, 16383, 16384}));
  EXPECT_LE(longest.size(), 127u);
  EXPECT_NE(longest.find("slice 16384/16384"), std::string::npos) << longest;
  // Anything longer is cut to exactly 127 characters, as the 200 x's show.
  EXPECT_EQ(viewStatusText(true, 1, 1, 1, 0, 1, 1, 100, std::string(200, 'x')).size(), 127u);
}

// What a view saves of a texture of any version is the image the reader
// decodes for the frame, face and slice shown, level by level.
TEST(ViewLevels, ShownImagesAreTheChosenFrameFaceAndSlice) {
  struct Case {
    const char* name;
    test::VtfRecipe recipe;
    ViewImageChoice choice;
  };
  // Three recipes, each 16x8 with three mips: three frames at minor 5, six faces of an environment
  // map at minor 4, and four slices deep at minor 3.
  test::VtfRecipe frames;
  frames.minor = 5;
  frames.width = 16;
  frames.height = 8;
  frames.mips = 3;
  frames.frames = 3;
  frames.format = static_cast<uint32_t>(VtfPixelFormat::BGRA8888);
  test::VtfRecipe cube = frames;
  cube.minor = 4;
  cube.frames = 1;
  cube.faces = 6;
  cube.flags = kVtfFlagEnvMap;
  cube.firstFrame = 0xFFFF;
  cube.format = static_cast<uint32_t>(VtfPixelFormat::RGB888);
  test::VtfRecipe volume = frames;
  volume.minor = 3;
  volume.frames = 1;
  volume.depth = 4;
  const Case cases[] = {{"frame 2 of 3", frames, {2, 3}},
                        {"face 4 of 6", cube, {0, 1, 4, 6}},
                        {"slice 3 of 4, fewer on smaller levels", volume, {0, 1, 0, 1, 3, 4}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const test::BuiltVtf built = test::buildVtf(c.recipe);
    VtfTextureFile file;
    file.bytes = built.bytes;
    std::string why;
    const std::optional<VtfTexture> texture = parseVtfTexture(file.bytes.data(), file.bytes.size(), &why);
    ASSERT_TRUE(texture) << why;
    file.texture = *texture;
    auto expected = [&](uint32_t mip) {
      // Smaller volume levels hold fewer slices, so the slice is clamped to the level's last one;
      // if a level holds two slices, slice 3 reads slice 1.
      const uint32_t slice = std::min(c.choice.slice, vtfMipSide(c.recipe.depth, mip) - 1);
      return *decodeVtfImage(file.texture, file.bytes.data(), file.bytes.size(),
                             {mip, c.choice.frame, c.choice.face, slice});
    };
    const VtfRgbaImage level0 = expected(0);
    const VtfRgbaImage first = *decodeVtfImage(file.texture, file.bytes.data(), file.bytes.size(), {});
    ASSERT_NE(level0.rgba, first.rgba) << "the case must show another image than the first";

    std::vector<uint8_t> rgb, alpha;
    ASSERT_TRUE(decodeShownLevel0(file, c.choice, rgb, alpha));
    // Level 0 comes back as 3 bytes per pixel, and the alpha plane is filled only when the texture
    // has alpha; both are matched against the RGBA decode.
    ASSERT_EQ(rgb.size(), size_t{16} * 8 * 3);
    EXPECT_EQ(alpha.size(), file.texture.hasAlpha ? size_t{16} * 8 : 0u);
    for (size_t i = 0; i < size_t{16} * 8; ++i) {
      ASSERT_EQ(0, std::memcmp(&rgb[i * 3], &level0.rgba[i * 4], 3)) << i;
      if (!alpha.empty()) {
        ASSERT_EQ(alpha[i], level0.rgba[i * 4 + 3]) << i;
      }
    }

    MipAtlas atlas;
    ASSERT_TRUE(decodeShownAtlas(file, c.choice, atlas, &why)) << why;
    EXPECT_EQ(atlas.alpha, file.texture.hasAlpha ? 1 : 0);
    const std::vector<LevelPlace> places = viewLevelPlaces(16, 8);
    // The stride 24 is 16 + 8: level 0's width plus the column of smaller levels, which is half as
    // wide.
    ASSERT_EQ(atlas.stride, 24);
    ASSERT_EQ(atlas.rows, mipAtlasRows(16, 8));
    std::vector<uint8_t> bgrx;
    for (size_t f = 0; f < places.size(); ++f) {
      SCOPED_TRACE(f);
      // 16x8 has five level places but the texture holds three mips, so each buffer is zeroed
      // before converting. Red is checked at byte 2 and blue at byte 0.
      bgrx.assign(levelBgrxBytes(places[f]), 0);
      ASSERT_TRUE(atlasLevelToBgrx(atlas, places[f], 0, bgrx.data()));
      // Levels past the three the texture holds stay black.
      const std::optional<VtfRgbaImage> image =
          f < 3 ? std::optional<VtfRgbaImage>(expected(static_cast<uint32_t>(f))) : std::nullopt;
      for (size_t i = 0; i < bgrx.size() / 4; ++i) {
        const uint8_t* want = image ? &image->rgba[i * 4] : nullptr;
        ASSERT_EQ(bgrx[i * 4 + 2], want ? want[0] : 0) << i;
        ASSERT_EQ(bgrx[i * 4 + 0], want ? want[2] : 0) << i;
      }
      // The alpha part carries the alpha value in byte 0, the only byte checked here.
      if (atlas.alpha && image) {
        ASSERT_TRUE(atlasLevelToBgrx(atlas, places[f], 1, bgrx.data()));
        for (size_t i = 0; i < bgrx.size() / 4; ++i) {
          ASSERT_EQ(bgrx[i * 4], image->rgba[i * 4 + 3]) << i;
        }
      }
    }
  }
}

TEST(ViewLevels, NamesForTheFlagsDialogAndSaving) {
  // The name starts after the last backslash, slash or drive colon.
  EXPECT_EQ(fileNameOfPath("C:\\maps\\materials\\wall.vtf"), "wall.vtf");
  EXPECT_EQ(fileNameOfPath("c:wall.vtf"), "wall.vtf");
  EXPECT_EQ(fileNameOfPath("a/b\\c/wall.vtf"), "wall.vtf");
  EXPECT_EQ(fileNameOfPath("wall.vtf"), "wall.vtf");

  // The proposed save name swaps the texture's extension for .bmp.
  EXPECT_EQ(proposedImageName("C:\\maps\\wall.vtf"), "C:\\maps\\wall.bmp");

  struct Case {
    const char* chosen;
    const char* tga;
  };
  const Case cases[] = {
      {"C:\\maps\\wall.bmp", "C:\\maps\\wall.tga"},
      {"C:\\maps\\wall.tga", "C:\\maps\\wall.tga"},
      // Without a four-letter ending nothing of the name is cut off.
      {"C:\\maps\\wall", "C:\\maps\\wall.tga"},
      {"C:\\my.maps\\wallpaper", "C:\\my.maps\\wallpaper.tga"},
      {"a", "a.tga"},
  };
  for (const Case& c : cases) EXPECT_EQ(tgaNameFor(c.chosen), c.tga) << c.chosen;
}

}  // namespace
}  // namespace tesk
