// The reader of every VTF texture: layouts of each version built here (frames,
// cube faces, depth slices, resources), the decoding rule of each format,
// refusals with their reasons, cut and corrupted files, and the real files of
// both corpora.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "codec/vtf_pixel_formats.h"
#include "codec/vtf_texture.h"
#include "tests/codec/vtf_texture_builder.h"
#include "tests/support/test_support.h"

namespace tesk {
namespace {

using test::buildVtf;
using test::BuiltVtf;
using test::VtfExtraResource;
using test::VtfRecipe;
using F = VtfPixelFormat;

// Turns a format enum into the raw number that recipes and header fields store, so cases can write
// fmt(F::DXT1) where a uint32_t is expected.
constexpr uint32_t fmt(F f) { return static_cast<uint32_t>(f); }

// Parses a whole byte vector. The reason for a refusal goes to why only when the caller passes
// one, so tests that expect success can leave it out.
std::optional<VtfTexture> parse(const std::vector<uint8_t>& bytes, std::string* why = nullptr) {
  return parseVtfTexture(bytes.data(), bytes.size(), why);
}

// Every image the texture has, decoded; fails the test on the first that won't.
void decodeEverything(const VtfTexture& t, const std::vector<uint8_t>& bytes) {
  // One RGBA buffer is reused for every image. It is resized to each level's pixel count before
  // each decode.
  std::vector<uint8_t> rgba;
  // Walks the same mip, frame, face and slice space the reader reports. Slices per level come from
  // vtfMipSide(t.depth, m), so a volume has fewer slices at smaller levels.
  for (uint32_t m = 0; m < t.mipCount; ++m)
    for (uint32_t f = 0; f < t.frames; ++f)
      for (uint32_t c = 0; c < t.faces; ++c)
        for (uint32_t s = 0; s < vtfMipSide(t.depth, m); ++s) {
          // The multiply starts from size_t so the width times height times 4 product is not done
          // in 32 bits.
          rgba.assign(size_t{vtfMipSide(t.width, m)} * vtfMipSide(t.height, m) * 4, 0);
          std::string why;
          // An ASSERT in this void helper returns only from the helper, and the calling test
          // carries on. The message names the first image that failed.
          ASSERT_TRUE(decodeVtfImageInto(t, bytes.data(), bytes.size(), {m, f, c, s}, rgba.data(), &why))
              << "mip " << m << " frame " << f << " face " << c << " slice " << s << ": " << why;
        }
  // The low-resolution image is decoded only when the reader found one.
  if (t.hasLowRes) {
    std::string why;
    ASSERT_TRUE(decodeVtfLowRes(t, bytes.data(), bytes.size(), &why)) << why;
  }
}

// ---------------------------------------------------------------- layouts

TEST(VtfTexture, EveryVersionPlacesEachImageWhereItsWriterPutIt) {
  // Each case pairs a recipe with the face and slice counts the reader must report. Both can
  // differ from what the recipe stores.
  const uint32_t dxt1 = fmt(F::DXT1);
  struct Case {
    const char* name;
    VtfRecipe recipe;
    uint32_t faces, depth;
  };
  // Builds a recipe with only version, size and level count set. All other fields keep the
  // builder's defaults, including RGBA8888 images, one frame, one face and depth 1.
  auto recipe = [](uint32_t minor, uint16_t w, uint16_t h, uint8_t mips) {
    VtfRecipe s;
    s.minor = minor;
    s.width = w;
    s.height = h;
    s.mips = mips;
    return s;
  };
  std::vector<Case> cases;
  {
    // Levels are 5x3, 2x1 and 1x1. The DXT1 low-resolution image then needs partial blocks: two
    // blocks across and one down.
    VtfRecipe s = recipe(0, 5, 3, 3);  // sides that are neither powers of two nor whole blocks
    s.frames = 3;
    s.lowFormat = dxt1, s.lowWidth = 5, s.lowHeight = 3;
    cases.push_back({"7.0, three frames, 5x3 with every level", s, 1, 1});
  }
  cases.push_back({"7.1, one level, no low-resolution image", recipe(1, 16, 4, 1), 1, 1});
  {
    VtfRecipe s = recipe(1, 4, 4, 3);
    // The environment-map flag makes a cube map. Faces must also be set, because the builder
    // stores exactly s.faces images per frame and level.
    s.flags = kVtfFlagEnvMap;
    s.faces = 7;
    s.lowFormat = dxt1, s.lowWidth = 4, s.lowHeight = 4;
    cases.push_back({"7.1 cube map with its sphere map", s, 7, 1});
    // The same recipe is reused. With firstFrame 0xFFFF, a 7.1 cube map has only six faces, so six
    // are stored and six are expected.
    s.firstFrame = 0xFFFF;
    s.faces = 6;
    cases.push_back({"7.1 cube map whose first frame is 0xFFFF has no sphere map", s, 6, 1});
  }
  {
    VtfRecipe s = recipe(2, 4, 8, 4);
    s.depth = 4;
    s.frames = 2;
    // With 4 levels from depth 4, the slices per level are 4, 2, 1 and 1. Every slice of every
    // frame is checked below.
    cases.push_back({"7.2 volume: slices halve with the levels", s, 1, 4});
    // The builder stores one slice for depth 0, and the reader must report depth 1.
    s.depth = 0;
    s.mips = 1;
    cases.push_back({"7.2 depth field 0 is one slice", s, 1, 1});
  }
  {
    VtfRecipe s = recipe(3, 8, 8, 4);
    s.lowFormat = fmt(F::RGB888), s.lowWidth = 2, s.lowHeight = 2;
    // A CRC entry that carries its value in the directory entry itself (no-data flag), so nothing
    // is stored after the images.
    s.extras = {{kVtfResourceCrc, kVtfResourceNoData, 0xDEADBEEF, {}}};
    cases.push_back({"7.3 with a low-resolution image and a CRC", s, 1, 1});
  }
  {
    VtfRecipe s = recipe(4, 8, 2, 2);
    s.flags = kVtfFlagEnvMap;
    s.faces = 7;
    s.frames = 2;
    cases.push_back({"7.4 cube map, two frames, sphere map", s, 7, 1});
  }
  {
    VtfRecipe s = recipe(4, 6, 6, 3);
    s.lowFormat = dxt1, s.lowWidth = 3, s.lowHeight = 3;
    // The builder writes 16 filler bytes after the header, then the image data, then the
    // low-resolution image. So here the image data does not end the file.
    s.highResFirst = true;
    cases.push_back({"7.4 directory listing the image data first, after a gap", s, 1, 1});
  }
  {
    VtfRecipe s = recipe(5, 8, 8, 4);
    s.flags = kVtfFlagEnvMap;
    s.faces = 6;
    cases.push_back({"7.5 cube map has six faces", s, 6, 1});
  }
  // Each recipe is built, parsed and compared against what the builder recorded. The case name
  // stays in every failure through SCOPED_TRACE.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BuiltVtf built = buildVtf(c.recipe);
    std::string why;
    const auto t = parse(built.bytes, &why);
    ASSERT_TRUE(t) << why;
    EXPECT_EQ(t->versionMinor, c.recipe.minor);
    EXPECT_EQ(t->faces, c.faces);
    EXPECT_EQ(t->depth, c.depth);
    EXPECT_EQ(t->frames, c.recipe.frames);
    EXPECT_EQ(t->mipCount, c.recipe.mips);
    // When the image data comes last, it must end exactly at the file's end. No case here adds a
    // resource with a chunk after it.
    if (!c.recipe.highResFirst) {
      EXPECT_EQ(t->highResOffset + t->highResSize, built.bytes.size());
    }
    // All images are RGBA8888, so a correct decode returns the stored bytes unchanged. Each image
    // has its own byte pattern, so reading from a wrong offset shows up as a mismatch.
    for (const auto& [index, stored] : built.images) {
      const auto image = decodeVtfImage(*t, built.bytes.data(), built.bytes.size(), index, &why);
      ASSERT_TRUE(image) << why;
      EXPECT_EQ(image->width, vtfMipSide(c.recipe.width, index.mip));
      EXPECT_EQ(image->height, vtfMipSide(c.recipe.height, index.mip));
      EXPECT_EQ(image->rgba, stored) << "mip " << index.mip << " frame " << index.frame << " face " << index.face
                                     << " slice " << index.slice;
    }
    // The builder fills lowRes only when a low format and both low sides are set, so an empty
    // lowRes means the reader must report no low-resolution image.
    ASSERT_EQ(t->hasLowRes, !built.lowRes.empty());
    if (t->hasLowRes) {
      const auto low = decodeVtfLowRes(*t, built.bytes.data(), built.bytes.size(), &why);
      ASSERT_TRUE(low) << why;
      // Only the width is checked directly. The expected buffer is sized from the decoded height,
      // so a wrong height shows up as a size mismatch at the next comparison.
      EXPECT_EQ(low->width, c.recipe.lowWidth);
      std::vector<uint8_t> expected(size_t{low->width} * low->height * 4);
      // The expected low-resolution pixels come from decoding the builder's stored bytes with
      // flags 0. So this checks that the low-resolution image is found in the right place, not how
      // it is decoded.
      decodeVtfSurface(t->lowResFormat, 0, built.lowRes.data(), low->width, low->height, expected.data());
      EXPECT_EQ(low->rgba, expected);
    }
  }
}

// Seven directory entries: low-resolution image, image data, then the five extras in recipe order.
// Two of these keep their value in the entry and three point at chunks.
TEST(VtfTexture, ResourcesAreKeptWithTheirValues) {
  VtfRecipe s;
  s.minor = 4;
  s.lowFormat = fmt(F::DXT1), s.lowWidth = 4, s.lowHeight = 4;
  // The LOD and texture-settings values live in their entries. The key values, the '+' resource
  // and the CRC live in chunks that start with their length.
  s.extras = {{kVtfResourceLod, kVtfResourceNoData, 0x0807, {}},
              {kVtfResourceKeyValues, 0, 0, "\"Information\" { \"Author\" \"tesk\" }"},
              {vtfResourceTag('+', 0, 0), 0, 0, "hotspot"},
              {kVtfResourceTextureSettings, kVtfResourceNoData, 0x12, {}},
              {kVtfResourceCrc, 0, 0, std::string("\x78\x56\x34\x12", 4)}};
  const BuiltVtf built = buildVtf(s);
  std::string why;
  const auto t = parse(built.bytes, &why);
  ASSERT_TRUE(t) << why;
  // Resource indices follow directory order: 2 is LOD, 3 is KVD, 4 is '+', 5 is texture settings
  // and 6 is CRC.
  ASSERT_EQ(t->resources.size(), 7u);
  EXPECT_EQ(t->resources[0].tag, kVtfResourceLowRes);
  EXPECT_EQ(t->resources[1].tag, kVtfResourceHighRes);
  EXPECT_EQ(t->resources[4].tag, vtfResourceTag('+', 0, 0));
  EXPECT_EQ(t->lodClamp, 0x0807u);
  EXPECT_EQ(t->textureSettings, 0x12u);
  // The chunk bytes 78 56 34 12, read little-endian, give 0x12345678.
  EXPECT_EQ(t->crc, 0x12345678u);  // a CRC kept in a chunk rather than in its entry
  EXPECT_EQ(t->keyValues, "\"Information\" { \"Author\" \"tesk\" }");
  // The 7.3+ header is 80 bytes plus 8 per directory entry: 80 + 7 * 8 = 136.
  EXPECT_EQ(t->headerSize, 80u + 7 * 8);
  EXPECT_EQ(describeVtfResourceTag(t->resources[0].tag), "low-resolution image");
  EXPECT_EQ(describeVtfResourceTag(t->resources[3].tag), "KVD");
  // A tag with no known name is described by its three tag bytes in hex; '+' is 0x2b.
  EXPECT_EQ(describeVtfResourceTag(t->resources[4].tag), "2b 00 00");
}

// ---------------------------------------------------------------- formats

TEST(VtfTexture, PixelFormatsDecodeByTheirRules) {
  // Each case stores exactly two pixels and gives their RGBA result, plus whether the format
  // counts as having alpha.
  struct Case {
    F format;
    std::vector<uint8_t> stored;  // two pixels
    std::array<uint8_t, 8> rgba;
    bool alpha;
  };
  // Packs 16-bit values little-endian, the byte order these formats are stored in.
  auto le16 = [](std::initializer_list<uint16_t> values) {
    std::vector<uint8_t> bytes;
    for (uint16_t v : values) bytes.insert(bytes.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
    return bytes;
  };
  // In 565, 0x8410 has fields 16, 32 and 16. Five bits widen as (16<<3)|(16>>2) = 132 and six bits
  // as (32<<2)|(32>>4) = 130. In BGRA4444 each nibble is multiplied by 17: 0x4321 gives blue 17,
  // green 34, red 51, alpha 68. The bluescreen formats turn pure blue into transparent black but
  // keep 254 blue. The 16-bit integers round v/257 to nearest: 128 gives 0, 129 gives 1. Half
  // floats clamp: NaN and the subnormal give 0, infinity gives 255, 0.25 gives 64.
  const Case cases[] = {
      {F::RGBA8888, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}, true},
      {F::ABGR8888, {4, 3, 2, 1, 8, 7, 6, 5}, {1, 2, 3, 4, 5, 6, 7, 8}, true},
      {F::ARGB8888, {2, 3, 4, 1, 6, 7, 8, 5}, {1, 2, 3, 4, 5, 6, 7, 8}, true},  // stored G, B, A, R
      {F::BGRA8888, {3, 2, 1, 4, 7, 6, 5, 8}, {1, 2, 3, 4, 5, 6, 7, 8}, true},
      {F::BGRX8888, {3, 2, 1, 4, 7, 6, 5, 8}, {1, 2, 3, 255, 5, 6, 7, 255}, false},
      {F::UVWQ8888, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}, true},
      {F::UVLX8888, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}, true},
      {F::RGB888, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 255, 4, 5, 6, 255}, false},
      {F::BGR888, {3, 2, 1, 6, 5, 4}, {1, 2, 3, 255, 4, 5, 6, 255}, false},
      {F::RGB888_BLUESCREEN, {0, 0, 255, 0, 0, 254}, {0, 0, 0, 0, 0, 0, 254, 255}, true},
      {F::BGR888_BLUESCREEN, {255, 0, 0, 254, 0, 0}, {0, 0, 0, 0, 0, 0, 254, 255}, true},
      // The 565 and 5551 channels widen by repeating their top bits: 16 -> 132.
      {F::RGB565, le16({0x001F, 0x8410}), {255, 0, 0, 255, 132, 130, 132, 255}, false},
      {F::BGR565, le16({0xF800, 0x8410}), {255, 0, 0, 255, 132, 130, 132, 255}, false},
      {F::BGRX5551, le16({0x7C00, 0x8000}), {255, 0, 0, 255, 0, 0, 0, 255}, false},
      {F::BGRA5551, le16({0x801F, 0x4210}), {0, 0, 255, 255, 132, 132, 132, 0}, true},
      {F::BGRA4444, {0x21, 0x43, 0xF0, 0x0F}, {51, 34, 17, 68, 255, 255, 0, 0}, true},
      {F::I8, {7, 200}, {7, 7, 7, 255, 200, 200, 200, 255}, false},
      {F::IA88, {7, 9, 200, 0}, {7, 7, 7, 9, 200, 200, 200, 0}, true},
      {F::A8, {9, 255}, {0, 0, 0, 9, 0, 0, 0, 255}, true},
      {F::UV88, {0x80, 0x7F, 0, 255}, {128, 127, 0, 255, 0, 255, 0, 255}, false},
      // 1, 0.5, -1, 2 | NaN, infinity, the smallest subnormal, 0.25
      {F::RGBA16161616F,
       le16({0x3C00, 0x3800, 0xBC00, 0x4000, 0x7E00, 0x7C00, 0x0001, 0x3400}),
       {255, 128, 0, 255, 0, 255, 0, 64},
       true},
      {F::RGBA16161616, le16({65535, 32768, 0, 257, 128, 129, 65400, 65408}), {255, 128, 0, 1, 0, 1, 254, 255}, true},
  };
  for (const Case& c : cases) {
    const uint32_t format = fmt(c.format);
    SCOPED_TRACE(vtfPixelFormatName(format));
    // The expected storage size of a 2x1 surface must match the case's bytes before decoding, so a
    // wrong bytes-per-pixel fails here first.
    ASSERT_EQ(vtfSurfaceBytes(format, 2, 1), c.stored.size());
    std::array<uint8_t, 12> out;
    // The output holds three pixels and is pre-filled with 0xAB. Only the first two may change,
    // and byte 8 shows whether the decoder wrote past the surface.
    out.fill(0xAB);
    decodeVtfSurface(format, 0, c.stored.data(), 2, 1, out.data());
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 8), std::vector<uint8_t>(c.rgba.begin(), c.rgba.end()));
    EXPECT_EQ(out[8], 0xAB) << "wrote past the surface";
    EXPECT_EQ(vtfPixelFormatHasAlpha(format, 0), c.alpha);
  }
}

// Builds a DXT colour block with both 565 endpoints little-endian. codes * 0x55 repeats a 2-bit
// code four times in a byte, so code 2 gives 0xAA and every pixel uses that code.
std::array<uint8_t, 8> colourBlock(uint16_t colour0, uint16_t colour1, uint8_t codes) {
  const uint8_t row = static_cast<uint8_t>(codes * 0x55);  // the same code in all four columns
  return {static_cast<uint8_t>(colour0), static_cast<uint8_t>(colour0 >> 8), static_cast<uint8_t>(colour1),
          static_cast<uint8_t>(colour1 >> 8), row, row, row, row};
}

// Endpoints widen by a plain shift here: 0xF800 gives 248 and 0x07E0 gives 252, with no repeated
// top bits. Four-colour thirds truncate: 2 * 248 / 3 = 165 and 252 * 2 / 3 = 168. In three-colour
// mode (colour0 not greater than colour1), code 2 is the average 124/126.
TEST(VtfTexture, DxtBlocksDecodeByTheReaderRulesWithTheThreeColourModeOfDxt1) {
  struct Case {
    const char* name;
    F format;
    uint32_t flags;
    std::vector<uint8_t> block;
    std::array<uint8_t, 4> pixel;  // every pixel of the block
  };
  auto join = [](std::initializer_list<std::array<uint8_t, 8>> parts) {
    std::vector<uint8_t> bytes;
    for (const auto& p : parts) bytes.insert(bytes.end(), p.begin(), p.end());
    return bytes;
  };
  // Alpha endpoints 255 and 0 with the 3-bit code 2 packed into all sixteen pixels. In the
  // eight-value mode this gives 6 * 255 / 7, truncated to 218.
  const std::array<uint8_t, 8> alpha255over0code2 = {255, 0, 0x92, 0x24, 0x49, 0x92, 0x24, 0x49};
  const std::array<uint8_t, 8> opaque = {255, 255, 255, 255, 255, 255, 255, 255};
  // Every 4-bit explicit alpha is 5, which widens to 5 * 17 = 85.
  const std::array<uint8_t, 8> explicitAlpha5 = {0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55};
  // Both alpha endpoints are 128 and every code is 0, so the channel is 128 everywhere.
  const std::array<uint8_t, 8> all128 = {128, 128, 0, 0, 0, 0, 0, 0};
  // For ATI2N, the first block is x (red) and the second is y (green), and z is rebuilt into blue.
  // A flat normal gives blue 255, while x at 255 leaves no room for z and gives 128, the middle of
  // the range.
  const Case cases[] = {
      {"DXT1 four colours: thirds truncate", F::DXT1, 0, join({colourBlock(0xFFFF, 0x0000, 2)}), {165, 168, 165, 255}},
      {"DXT1 three colours: code 2 is the average", F::DXT1, 0, join({colourBlock(0x0000, 0xFFFF, 2)}),
       {124, 126, 124, 255}},
      {"DXT1 three colours: code 3 is opaque black", F::DXT1, 0, join({colourBlock(0x0000, 0xFFFF, 3)}),
       {0, 0, 0, 255}},
      {"DXT1 equal endpoints are the three-colour mode", F::DXT1, 0, join({colourBlock(0x8A52, 0x8A52, 3)}),
       {0, 0, 0, 255}},
      {"DXT1 with the one-bit-alpha flag: code 3 is transparent", F::DXT1, kVtfFlagOneBitAlpha,
       join({colourBlock(0x0000, 0xFFFF, 3)}), {0, 0, 0, 0}},
      {"DXT1_ONEBITALPHA: code 3 is transparent", F::DXT1_ONEBITALPHA, 0, join({colourBlock(0x0000, 0xFFFF, 3)}),
       {0, 0, 0, 0}},
      {"DXT1_ONEBITALPHA four colours: code 3 is a colour", F::DXT1_ONEBITALPHA, 0,
       join({colourBlock(0xFFFF, 0x0000, 3)}), {82, 84, 82, 255}},
      {"DXT3: explicit alpha times 17, colours always four", F::DXT3, 0,
       join({explicitAlpha5, colourBlock(0x0000, 0xFFFF, 3)}), {166, 168, 166, 85}},
      {"DXT5: interpolated alpha, colours always four", F::DXT5, 0,
       join({alpha255over0code2, colourBlock(0x0000, 0xFFFF, 3)}), {166, 168, 166, 218}},
      {"ATI1N: one channel as grey", F::ATI1N, 0, join({alpha255over0code2}), {218, 218, 218, 255}},
      {"ATI2N: flat normal rebuilds z", F::ATI2N, 0, join({all128, all128}), {128, 128, 255, 255}},
      {"ATI2N: x at 1 leaves z at 0", F::ATI2N, 0, join({opaque, all128}), {255, 128, 128, 255}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const uint32_t format = fmt(c.format);
    // A 4x4 surface of these formats is exactly one block (8 or 16 bytes), so each case supplies a
    // whole block.
    ASSERT_EQ(vtfSurfaceBytes(format, 4, 4), c.block.size());
    std::vector<uint8_t> out(16 * 4);
    decodeVtfSurface(format, c.flags, c.block.data(), 4, 4, out.data());
    for (int i = 0; i < 16; ++i)
      ASSERT_EQ((std::array<uint8_t, 4>{out[i * 4], out[i * 4 + 1], out[i * 4 + 2], out[i * 4 + 3]}), c.pixel)
          << "pixel " << i;
  }
}

// A 5x3 DXT1 surface is two blocks across, since the sides round up to multiples of 4: 2 * 1 * 8 =
// 16 bytes. Even a 1x1 DXT5 level takes one whole 16-byte block.
TEST(VtfTexture, BlockLevelsSmallerThanTheirBlocksKeepTheirOwnPixels) {
  // A 5x3 DXT1 level is two blocks side by side; a 1x1 level is one whole block.
  std::vector<uint8_t> blocks;
  // Each block uses equal endpoints and code 0, so every pixel is colour0: red is 248 from 0xF800
  // and blue is 248 from 0x001F.
  const auto red = colourBlock(0xF800, 0xF800, 0), blue = colourBlock(0x001F, 0x001F, 0);
  blocks.insert(blocks.end(), red.begin(), red.end());
  blocks.insert(blocks.end(), blue.begin(), blue.end());
  ASSERT_EQ(vtfSurfaceBytes(fmt(F::DXT1), 5, 3), 16u);
  ASSERT_EQ(vtfSurfaceBytes(fmt(F::DXT5), 1, 1), 16u);
  // Four sentinel bytes follow the 60 bytes of 5x3 RGBA, to catch writes for the three unused
  // columns or one unused row of the blocks.
  std::vector<uint8_t> out(5 * 3 * 4 + 4, 0xAB);
  decodeVtfSurface(fmt(F::DXT1), 0, blocks.data(), 5, 3, out.data());
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) {
      const uint8_t* p = &out[(y * 5 + x) * 4];
      // Columns 0 to 3 come from the first block and column 4 from the second. The second block's
      // other pixels must be dropped, not wrapped into the next row.
      EXPECT_EQ(p[0], x < 4 ? 248 : 0) << x << "," << y;
      EXPECT_EQ(p[2], x < 4 ? 0 : 248) << x << "," << y;
    }
  EXPECT_EQ(out[60], 0xAB) << "wrote past the level";
}

// ---------------------------------------------------------------- refusals

// A 7.4 texture with a low-resolution image and a key-values chunk at the end,
// and a 7.2 one, to break in the ways below.
BuiltVtf sample74() {
  // DXT5 8x8 with 4 levels stores 64 + 16 + 16 + 16 = 112 bytes. The low-resolution image is DXT1
  // 8x8 (32 bytes), and the key values "k v" are stored as a 7-byte chunk.
  VtfRecipe s;
  s.minor = 4;
  s.format = fmt(F::DXT5);
  s.mips = 4;
  s.lowFormat = fmt(F::DXT1), s.lowWidth = 8, s.lowHeight = 8;
  s.extras = {{kVtfResourceKeyValues, 0, 0, "k v"}};
  return buildVtf(s);
}
BuiltVtf sample72() {
  // BGR888 8x8 with 4 levels stores 192 + 48 + 12 + 3 = 255 bytes. It has no directory, so the
  // 80-byte header is followed by the low-resolution image and then the image data.
  VtfRecipe s;
  s.minor = 2;
  s.format = fmt(F::BGR888);
  s.mips = 4;
  s.lowFormat = fmt(F::DXT1), s.lowWidth = 8, s.lowHeight = 8;
  return buildVtf(s);
}

TEST(VtfTexture, BrokenOrUnsupportedFilesAreRefusedWithWhatIsWrong) {
  // Each case below edits a copy of one of these two files. The reasons then quote offsets and
  // sizes that follow from these layouts.
  const std::vector<uint8_t> v74 = sample74().bytes, v72 = sample72().bytes;
  // 7.4: header 104 (three entries), low-res at 104, image data at 136, key values at 248.
  ASSERT_EQ(v74.size(), 104u + 32 + (3 * 16 + 64) + 7);
  // 80 + 32 + 255 = 367, the size quoted by the 7.2 reasons.
  ASSERT_EQ(v72.size(), 80u + 32 + 3 * (64 + 16 + 4 + 1));
  using Edit = std::function<void(std::vector<uint8_t>&)>;
  // Edit helpers write a little-endian 32-bit value or one byte at an offset, or truncate the file
  // to a size.
  auto at32 = [](size_t offset, uint32_t value) -> Edit {
    return [=](std::vector<uint8_t>& b) { test::put32(b, offset, value); };
  };
  auto at8 = [](size_t offset, uint8_t value) -> Edit { return [=](std::vector<uint8_t>& b) { b[offset] = value; }; };
  auto cut = [](size_t size) -> Edit { return [=](std::vector<uint8_t>& b) { b.resize(size); }; };
  struct Case {
    const char* name;
    const std::vector<uint8_t>& base;
    Edit edit;
    std::string reason;
  };
  // 7.4 entries start at 80, 88 and 96, each a tag with flags in its fourth byte, then a value. So
  // 84 is the low-resolution offset, 92 the image-data offset, and 248 the key-values length.
  // Offset 16 writes width and height together: 0x0008FFFF is 65535x8 and 0x20002001 is 8193x8192.
  // Byte 21 set to 0x40 turns the 7.2 file into a cube map. The expected end is then 80 + 32 + 7 *
  // 255 = 1897, and two frames make 112 + 2 * 255 = 622. The offset 0xFFFFFFF0 plus 112 gives
  // 4294967392, so the end is computed without 32-bit wrap. The key-values length 8 ends at 248 +
  // 4 + 8 = 260.
  const Case cases[] = {
      {"empty", v74, cut(0), "not a VTF file (it doesn't start with \"VTF\")"},
      {"foreign", v74, at8(0, 'X'), "not a VTF file (it doesn't start with \"VTF\")"},
      {"signature alone", v74, cut(10), "the file has 10 bytes; a VTF header needs at least 64"},
      {"version 8", v74, at32(4, 8), "VTF version 8.4 is not supported"},
      {"version 7.7", v74, at32(8, 7), "VTF version 7.7 is not supported"},
      {"version 7.6", v74, at32(8, 6), "VTF 7.6 (compressed) is not supported"},
      {"7.2 header cut short", v72, cut(70), "the file has 70 bytes; a VTF 7.2 header needs 80"},
      {"header size below the directory", v74, at32(12, 96),
       "the header size is 96 but a VTF 7.4 header with 3 resources needs 104"},
      {"7.2 header size below 80", v72, at32(12, 64), "the header size is 64 but a VTF 7.2 header needs 80"},
      {"header size past the end", v72, at32(12, 100000), "the header ends at byte 100000 but the file has 367 bytes"},
      {"too many resources", v74, at32(68, 33), "the resource directory has 33 entries; a texture has at most 32"},
      {"no width", v74, at8(16, 0), "the texture is 0x8"},
      {"side beyond the limit", v74, at32(16, 0x0008FFFF), "the texture is 65535x8; the largest side tesk reads is 16384"},
      {"too many pixels", v74, at32(16, 0x20002000 + 1),
       "the texture is 8193x8192; the most pixels tesk decodes in one image is 67108864"},
      {"P8", v74, at32(52, fmt(F::P8)), "image format P8 is not supported"},
      {"float format", v74, at32(52, 27), "image format R32F is not supported"},
      {"unknown format", v74, at32(52, 99), "image format 99 is not supported"},
      {"no format", v74, at32(52, kVtfNoFormat), "image format -1 is not supported"},
      {"low-resolution P8", v72, at32(57, fmt(F::P8)), "low-resolution image format P8 is not supported"},
      {"no mip levels", v74, at8(56, 0), "the mip count is 0"},
      {"more levels than the sides allow", v74, at8(56, 5), "the mip count is 5; a texture of 8x8 has at most 4 levels"},
      {"7.2 image data cut short", v72, cut(366), "the image data ends at byte 367 but the file has 366 bytes"},
      {"7.2 low-resolution image cut short", v72, cut(100),
       "the low-resolution image ends at byte 112 but the file has 100 bytes"},
      {"7.2 cube map without the sphere map its version has", v72, at8(21, 0x40),
       "the image data ends at byte 1897 but the file has 367 bytes"},
      {"7.2 more frames than stored", v72, at8(24, 2), "the image data ends at byte 622 but the file has 367 bytes"},
      {"7.4 image data moved past the end", v74, at32(92, 200),
       "the image data ends at byte 312 but the file has 255 bytes"},
      {"7.4 image data inside the header", v74, at32(92, 40),
       "the image data starts at byte 40, inside the header (104 bytes)"},
      {"7.4 image data offset near 4 GB", v74, at32(92, 0xFFFFFFF0),
       "the image data ends at byte 4294967392 but the file has 255 bytes"},
      {"7.4 image data listed twice", v74, at8(80, 0x30), "the resource directory lists the image data twice"},
      {"7.4 no image data", v74, at8(88, 0x31), "the resource directory has no image data"},
      {"7.4 image data without an offset", v74, at8(91, kVtfResourceNoData),
       "the resource directory gives the image data no offset"},
      {"7.4 low-resolution image past the end", v74, at32(84, 240),
       "the low-resolution image ends at byte 272 but the file has 255 bytes"},
      {"7.4 key values longer than the file", v74, at32(248, 8),
       "the resource KVD at byte 248 runs past the end of the file (255 bytes)"},
      {"7.4 key values cut", v74, cut(253), "the resource KVD at byte 248 runs past the end of the file (253 bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case edits its own copy, so one edit never leaks into the next case.
    std::vector<uint8_t> bytes = c.base;
    c.edit(bytes);
    std::string why;
    EXPECT_FALSE(parse(bytes, &why));
    EXPECT_EQ(why, c.reason);
  }
}

TEST(VtfTexture, CutOrCorruptedFilesOfEveryVersionAreRefusedOrReadSafely) {
  // For each version 7.0 to 7.5 there are two files: a textured one with depth 2 from 7.2, and a
  // cube map with a sphere map before 7.5. Odd versions use DXT1 and even ones BGRA4444, so both
  // block and plain sizes are cut.
  std::vector<BuiltVtf> files;
  for (uint32_t minor = 0; minor <= 5; ++minor) {
    VtfRecipe s;
    s.minor = minor;
    s.width = 8, s.height = 4, s.mips = 4, s.frames = 2;
    s.format = minor % 2 ? fmt(F::DXT1) : fmt(F::BGRA4444);
    s.lowFormat = fmt(F::DXT1), s.lowWidth = 4, s.lowHeight = 2;
    if (minor >= 2) s.depth = 2;
    // From 7.3, the directory has four entries: low-resolution image, image data, an in-entry CRC
    // and a key-values chunk. That makes a 112-byte header.
    if (minor >= 3) s.extras = {{kVtfResourceCrc, kVtfResourceNoData, 1, {}}, {kVtfResourceKeyValues, 0, 0, "kv"}};
    files.push_back(buildVtf(s));
    s.flags = kVtfFlagEnvMap;
    s.faces = minor < 5 ? 7 : 6;
    s.depth = 1;
    files.push_back(buildVtf(s));
  }
  for (const BuiltVtf& file : files) {
    const std::vector<uint8_t>& whole = file.bytes;
    // Byte 8 is the low byte of the minor version.
    SCOPED_TRACE("version 7." + std::to_string(whole[8]));
    ASSERT_TRUE(parse(whole));
    // Every part of these files is checked, so every cut is refused.
    for (size_t size = 0; size < whole.size(); ++size) {
      // Takes every prefix from empty up to one byte short of the whole file. Each one must be
      // refused with a reason.
      std::vector<uint8_t> cutFile(whole.begin(), whole.begin() + size);
      std::string why;
      ASSERT_FALSE(parse(cutFile, &why)) << "cut at " << size;
      ASSERT_FALSE(why.empty()) << "cut at " << size;
    }
    // Header and directory bytes set to values that break sizes and offsets.
    const size_t header = std::min<size_t>(whole.size(), 80 + 8 * 4);
    // Starts after the signature, so each change reaches the checks beyond it. Each of the five
    // values is tried at every byte.
    for (size_t at = 4; at < header; ++at)
      for (uint8_t value : {0x00, 0x01, 0x7F, 0x80, 0xFF}) {
        std::vector<uint8_t> bytes = whole;
        bytes[at] = value;
        std::string why;
        const auto t = parse(bytes, &why);
        if (!t) {
          ASSERT_FALSE(why.empty()) << "byte " << at << " = " << int(value);
          continue;
        }
        // Any change the reader accepts must still let every image and the low-resolution image
        // decode. That means the checked sizes and offsets really bound the reads.
        decodeEverything(*t, bytes);
      }
  }
}

TEST(VtfTexture, DecodingNeedsAnImageTheTextureHasAndTheBytesItWasReadFrom) {
  const BuiltVtf built = sample74();
  const auto t = parse(built.bytes);
  ASSERT_TRUE(t);
  std::string why;
  // Each index is one past the last of one field: mip 4 of 4 levels, frame 1, face 1 and slice 1
  // of a single one.
  for (const VtfImageIndex& index : {VtfImageIndex{4, 0, 0, 0}, VtfImageIndex{0, 1, 0, 0},
                                     VtfImageIndex{0, 0, 1, 0}, VtfImageIndex{0, 0, 0, 1}}) {
    EXPECT_FALSE(decodeVtfImage(*t, built.bytes.data(), built.bytes.size(), index, &why));
    // rfind with position 0 checks that the reason starts with this text.
    EXPECT_EQ(why.rfind("the texture has no image mip ", 0), 0u) << why;
  }
  // The texture remembers the size it was parsed from (255 here). A buffer of any other length is
  // refused before decoding.
  EXPECT_FALSE(decodeVtfImage(*t, built.bytes.data(), built.bytes.size() - 1, {}, &why));
  EXPECT_EQ(why, "the texture was read from 255 bytes, not 254");

  // The default recipe sets no low-resolution format, so the texture has no low-resolution image
  // to decode.
  VtfRecipe s;
  const BuiltVtf plain = buildVtf(s);
  const auto t2 = parse(plain.bytes);
  ASSERT_TRUE(t2);
  EXPECT_FALSE(decodeVtfLowRes(*t2, plain.bytes.data(), plain.bytes.size(), &why));
  EXPECT_EQ(why, "the texture has no low-resolution image");
}

TEST(VtfTexture, AFileIsReadWholeWithItsLayoutOrSaysWhyNot) {
  test::TempDir dir;
  VtfRecipe recipe;
  recipe.frames = 2;
  // Two RGBA8888 8x8 frames in a 7.5 file: 88 header bytes + 2 * 256 = 600. That is why the cut
  // file below reports 600 against 599.
  const BuiltVtf built = buildVtf(recipe);
  test::writeFile(dir.path("two.vtf"), built.bytes);
  std::string why;
  const auto file = readVtfTextureFile(dir.path("two.vtf"), &why);
  ASSERT_TRUE(file) << why;
  EXPECT_EQ(file->bytes, built.bytes);
  EXPECT_EQ(file->texture.frames, 2u);
  const auto image = decodeVtfImage(file->texture, file->bytes.data(), file->bytes.size(), {0, 1, 0, 0}, &why);
  ASSERT_TRUE(image) << why;
  // The builder stores frame 0 and then frame 1 of the single level, so images[1] holds frame 1.
  EXPECT_EQ(image->rgba, built.images[1].second);

  EXPECT_FALSE(readVtfTextureFile(dir.path("none.vtf"), &why));
  EXPECT_EQ(why, "no such file");
  // The same bytes less the last one, so the reader's own reason comes back through the file
  // reader.
  test::writeFile(dir.path("cut.vtf"), std::vector<uint8_t>(built.bytes.begin(), built.bytes.end() - 1));
  EXPECT_FALSE(readVtfTextureFile(dir.path("cut.vtf"), &why));
  EXPECT_EQ(why, "the image data ends at byte 600 but the file has 599 bytes");
}

// ---------------------------------------------------------------- real files

std::vector<std::filesystem::path> vtfFilesIn(const std::string& folder) {
  // Only files with the .vtf extension are kept, directly in the folder. Sorting gives a fixed
  // order, so failures repeat in the same order.
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".vtf") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

// Version 7.6 files are refused; every other real file is read, its image
// data ends where the file (or its key values) ends, and every image decodes.
void readRealFile(const std::filesystem::path& path, const VtfTexture** out, std::vector<uint8_t>* bytesOut,
                  std::optional<VtfTexture>* holder) {
  *bytesOut = test::readFile(path.string());
  std::string why;
  *holder = parse(*bytesOut, &why);
  *out = *holder ? &**holder : nullptr;
  // Files whose names contain "_v76" must be refused with the compressed-version reason. *out is
  // already null for them, so callers skip their checks.
  if (path.filename().string().find("_v76") != std::string::npos) {
    EXPECT_FALSE(*holder);
    EXPECT_EQ(why, "VTF 7.6 (compressed) is not supported");
    return;
  }
  // The results come back through pointers because gtest's ASSERT macros need a void function.
  // *out points into *holder, which must outlive the pointer's use.
  ASSERT_TRUE(*holder) << why;
  const VtfTexture& t = **holder;
  if (!t.keyValues) {
    EXPECT_EQ(t.highResOffset + t.highResSize, bytesOut->size());
  }
  decodeEverything(t, *bytesOut);
}

// Every file in the main corpus goes through readRealFile. Those that read must have a manifest
// line, and must match its version, header size, sides, format, levels, flags, frames and
// low-resolution image.
TEST(VtfTexture, EveryCorpusTextureReadsAsItsManifestDescribesIt) {
  TESK_REQUIRE_CORPUS();
  // Notes such as "v7.4 header 96; 16x16; format DXT1; mips 5; flags 0x0;
  // frames 1; low-res DXT1 16x16" were written by the corpus's own tools.
  std::map<std::string, std::smatch> notes;
  const std::string manifest = [] {
    const auto bytes = test::readFile(test::corpusPath("MANIFEST.tsv"));
    return std::string(bytes.begin(), bytes.end());
  }();
  // Groups: 1 is the name after "vtf/", 2 the minor version digit, 3 the header size, 4 and 5 the
  // sides, 6 the format name, 7 the levels, 8 the flags in hex, 9 the frames, and 10 to 12 the
  // low-resolution format and sides.
  const std::regex line(
      R"(vtf/(\S+)\t[^\n]*v7\.(\d) header (\d+); (\d+)x(\d+); format (\w+); mips (\d+); flags (0x[0-9A-Fa-f]+); frames (\d+); low-res (\w+) (\d+)x(\d+))");
  for (auto it = std::sregex_iterator(manifest.begin(), manifest.end(), line); it != std::sregex_iterator(); ++it)
    notes[(*it)[1].str()] = *it;
  const auto files = vtfFilesIn(test::corpusPath("vtf"));
  // A lower bound on the file count, so a missing or emptied folder fails rather than passing with
  // nothing checked.
  ASSERT_GE(files.size(), 60u);
  for (const auto& path : files) {
    const std::string name = path.filename().string();
    SCOPED_TRACE(name);
    const VtfTexture* t;
    std::vector<uint8_t> bytes;
    std::optional<VtfTexture> holder;
    readRealFile(path, &t, &bytes, &holder);
    if (!t) continue;
    // Checked only after a successful read, so files refused as 7.6 need no manifest line.
    ASSERT_TRUE(notes.count(name));
    const std::smatch& n = notes[name];
    EXPECT_EQ(t->versionMinor, std::stoul(n[2]));
    EXPECT_EQ(t->headerSize, std::stoul(n[3]));
    EXPECT_EQ(t->width, std::stoul(n[4]));
    EXPECT_EQ(t->height, std::stoul(n[5]));
    EXPECT_STREQ(vtfPixelFormatName(t->format), n[6].str().c_str());
    EXPECT_EQ(t->mipCount, std::stoul(n[7]));
    // Base 16 accepts the "0x" prefix the manifest writes.
    EXPECT_EQ(t->flags, std::stoul(n[8], nullptr, 16));
    EXPECT_EQ(t->frames, std::stoul(n[9]));
    // The manifest writes NONE, or a zero width, for a texture without a low-resolution image.
    // Both mean the reader must report none.
    const bool lowRes = n[10] != "NONE" && n[11] != "0";
    ASSERT_EQ(t->hasLowRes, lowRes);
    if (lowRes) {
      EXPECT_STREQ(vtfPixelFormatName(t->lowResFormat), n[10].str().c_str());
      EXPECT_EQ(t->lowResWidth, std::stoul(n[11]));
      EXPECT_EQ(t->lowResHeight, std::stoul(n[12]));
    }
  }
}

TEST(VtfTexture, EveryTextureOfTheSecondCorpusReads) {
  TESK_REQUIRE_CORPUS_EXTRA();
  struct Expected {
    // Brace lists fill the fields in order (faces, frames, minor, crc, lod, key values). Fields
    // left out keep their defaults.
    uint32_t faces = 1, frames = 1, minor = 0;
    bool crc = false, lod = false, keyValues = false;
  };
  const std::map<std::string, Expected> facts = {
      {"mom__cubemap_eyereflection_v72_env.vtf", {7, 1, 2}},
      {"mom__cubemap_uffizi_v74_env.vtf", {7, 1, 4, true}},
      {"mom__startup_loading_v74_6frames.vtf", {1, 6, 4}},
      {"zs__undertaker_v70_5frames.vtf", {1, 5, 0}},
      {"zs__nightmare_v74_4frames_nolowres.vtf", {1, 4, 4}},
      {"zs__zombie_phong_v73_crc_lod.vtf", {1, 1, 3, true, true}},
      {"wire__cross_v74_kvd.vtf", {1, 1, 4, false, false, true}},
  };
  const auto files = vtfFilesIn(test::corpusExtraPath("vtf"));
  // As in the main corpus, a minimum count guards against an empty folder.
  ASSERT_GE(files.size(), 50u);
  for (const auto& path : files) {
    const std::string name = path.filename().string();
    SCOPED_TRACE(name);
    const VtfTexture* t;
    std::vector<uint8_t> bytes;
    std::optional<VtfTexture> holder;
    readRealFile(path, &t, &bytes, &holder);
    const auto fact = facts.find(name);
    // Files without an entry in facts are only read and decoded by readRealFile.
    if (!t || fact == facts.end()) continue;
    EXPECT_EQ(t->faces, fact->second.faces);
    EXPECT_EQ(t->frames, fact->second.frames);
    EXPECT_EQ(t->versionMinor, fact->second.minor);
    // Each optional field must be present exactly when the file is listed as having that resource.
    EXPECT_EQ(t->crc.has_value(), fact->second.crc);
    EXPECT_EQ(t->lodClamp.has_value(), fact->second.lod);
    EXPECT_EQ(t->keyValues.has_value(), fact->second.keyValues);
  }
}

TEST(VtfTexture, UncompressedSamplesMatchAnIndependentDecode) {
  TESK_REQUIRE_CORPUS();
  TESK_REQUIRE_CORPUS_EXTRA();
  // Digests of srctools_png/<format>.png, another program's decode of the
  // same files, converted once to raw RGBA: the two decodes agree byte for byte.
  struct Case {
    const char* file;
    const char* digest;
  };
  const Case cases[] = {
      {"vtf/srct__sample_a8_v72.vtf", "eb71928240563f25"},
      {"vtf/srct__sample_abgr8888_v72.vtf", "280b0e8482a8c1f5"},
      {"vtf/srct__sample_argb8888_v72.vtf", "280b0e8482a8c1f5"},
      {"vtf/srct__sample_bgr565_v72.vtf", "579a896363a8c4fb"},
      {"vtf/srct__sample_bgr888_bluescreen_v72.vtf", "b01cca5a0ac6c4b1"},
      {"vtf/srct__sample_bgra5551_v72.vtf", "f0a20e80b3752825"},
      {"vtf/srct__sample_bgra8888_v72.vtf", "280b0e8482a8c1f5"},
      {"vtf/srct__sample_bgrx5551_v72.vtf", "a3aeceba4c57ae25"},
      {"vtf/srct__sample_bgrx8888_v72.vtf", "7faa1b1170808fb5"},
      {"vtf/srct__sample_rgb565_v72.vtf", "579a896363a8c4fb"},
      {"vtf/srct__sample_rgb888_v72.vtf", "7faa1b1170808fb5"},
      {"vtf/srct__sample_rgb888_bluescreen_v72.vtf", "b01cca5a0ac6c4b1"},
      {"vtf/srct__sample_rgba8888_v72.vtf", "280b0e8482a8c1f5"},
      {"vtf/srct__sample_uv88_v72.vtf", "5488b66ca6cdfaa1"},
      {"vtf/srct__sample_uvlx8888_v72.vtf", "280b0e8482a8c1f5"},
      {"vtf/srct__sample_uvwq8888_v72.vtf", "280b0e8482a8c1f5"},
      {"vtf/srct__save_bgra4444_v75.vtf", "f8c142ee9716e2f5"},
      {"main:vtf/srct__sample_bgr888.vtf", "7faa1b1170808fb5"},
      {"main:vtf/srct__sample_bgra4444.vtf", "f8c142ee9716e2f5"},
      {"main:vtf/srct__sample_i8.vtf", "91899beb1ee82259"},
      {"main:vtf/srct__sample_ia88.vtf", "14e6da78130f2759"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string file = c.file;
    // A "main:" prefix selects the main corpus, with the prefix stripped by substr(5). Other paths
    // are read from the second corpus as written.
    const auto bytes = test::readFile(file.rfind("main:", 0) == 0 ? test::corpusPath(file.substr(5))
                                                                  : test::corpusExtraPath(file));
    std::string why;
    const auto t = parse(bytes, &why);
    ASSERT_TRUE(t) << why;
    // Only the image at the default index is compared with its digest. Formats that share a digest
    // must decode to the same RGBA bytes.
    const auto image = decodeVtfImage(*t, bytes.data(), bytes.size(), {}, &why);
    ASSERT_TRUE(image) << why;
    EXPECT_EQ(test::digest(image->rgba), c.digest);
  }
}

}  // namespace
}  // namespace tesk
