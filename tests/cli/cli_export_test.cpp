// tesk-cli export over textures of known content, built here: every format
// family (uncompressed, DXT, 16-bit float) read back pixel by pixel from the
// TGA and PNG files, the image asked for by level, frame, face and slice, and
// a whole folder exported as a tree.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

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

#include "imagefiles/tga.h"
#include "tests/cli/cli_run.h"
#include "tests/codec/vtf_texture_builder.h"
#include "tests/support/test_support.h"

namespace tesk {
namespace {

using test::CliRun;
using test::runCli;

struct Rgba {
  uint8_t r, g, b, a;
  bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// The picture of an exported TGA or PNG file as RGBA pixels (alpha 255 for
// a file without it), top row first.
std::vector<Rgba> picture(const std::string& path, int& width, int& height, bool& hasAlpha) {
  std::vector<Rgba> pixels;
  if (path.size() > 4 && path.substr(path.size() - 4) == ".png") {
    int channels = 0;
    uint8_t* data = stbi_load(path.c_str(), &width, &height, &channels, 4);
    if (!data) return pixels;
    hasAlpha = channels == 4;
    for (int i = 0; i < width * height; ++i) pixels.push_back({data[4 * i], data[4 * i + 1], data[4 * i + 2], data[4 * i + 3]});
    stbi_image_free(data);
    return pixels;
  }
  int32_t w = 0, h = 0;
  std::vector<uint8_t> alpha;
  const auto rgb = readTga(path, w, h, alpha);
  if (!rgb) return pixels;
  width = w;
  height = h;
  hasAlpha = !alpha.empty();
  for (int i = 0; i < w * h; ++i)
    pixels.push_back({(*rgb)[3 * i], (*rgb)[3 * i + 1], (*rgb)[3 * i + 2], hasAlpha ? alpha[i] : uint8_t{255}});
  return pixels;
}

// A 4x4 texture of one level whose stored bytes are `stored`.
std::vector<uint8_t> texture4x4(VtfPixelFormat format, const std::vector<uint8_t>& stored, uint32_t flags = 0) {
  test::VtfRecipe recipe;
  recipe.width = recipe.height = 4;
  recipe.format = static_cast<uint32_t>(format);
  recipe.flags = flags;
  test::BuiltVtf built = test::buildVtf(recipe);
  EXPECT_EQ(built.images.size(), 1u);
  EXPECT_EQ(built.images[0].second.size(), stored.size());
  std::copy(stored.begin(), stored.end(), built.bytes.end() - static_cast<std::ptrdiff_t>(stored.size()));
  return built.bytes;
}

std::vector<uint8_t> repeat(const std::vector<uint8_t>& unit, int times) {
  std::vector<uint8_t> out;
  for (int i = 0; i < times; ++i) out.insert(out.end(), unit.begin(), unit.end());
  return out;
}

// One colour per row of a 4x4 picture.
std::vector<Rgba> rows(Rgba r0, Rgba r1, Rgba r2, Rgba r3) {
  std::vector<Rgba> out;
  for (const Rgba& c : {r0, r1, r2, r3})
    for (int x = 0; x < 4; ++x) out.push_back(c);
  return out;
}

// Each texture is exported to TGA and to PNG and read back. The expected
// pixels are worked out by hand from the stored bytes.
TEST(CliExportPixels, EveryFormatFamilyReadsBackExactly) {
  // DXT1 block: red (F800) and blue (001F) endpoints, four-colour mode; one
  // code per row: 0, 1, then the thirds: colour1 + (colour0 - colour1) * 2/3
  // and * 1/3, each step truncated toward zero (blue 248 - 165 = 83).
  const std::vector<uint8_t> dxt1Block{0x00, 0xF8, 0x1F, 0x00, 0x00, 0x55, 0xAA, 0xFF};
  const Rgba red{248, 0, 0, 255}, blue{0, 0, 248, 255}, third2{165, 0, 83, 255}, third1{82, 0, 166, 255};
  // The same endpoints swapped: three-colour mode; code 2 is the average and
  // code 3 black, transparent with one-bit alpha.
  const std::vector<uint8_t> dxt1Three{0x1F, 0x00, 0x00, 0xF8, 0x00, 0x55, 0xAA, 0xFF};
  const Rgba average{124, 0, 124, 255};
  // DXT5: alpha endpoints 255 and 0, codes 0 (rows 0-1) and 1 (rows 2-3),
  // then the DXT1 block above.
  std::vector<uint8_t> dxt5Block{0xFF, 0x00, 0x00, 0x00, 0x00, 0x49, 0x92, 0x24};
  dxt5Block.insert(dxt5Block.end(), dxt1Block.begin(), dxt1Block.end());
  // RGBA16161616F halves: 0.25, 1.0, 2.0 (clamped) and -1.0 (clamped).
  const std::vector<uint8_t> halfPixel{0x00, 0x34, 0x00, 0x3C, 0x00, 0x40, 0x00, 0xBC};

  struct Case {
    const char* name;
    std::vector<uint8_t> vtf;
    std::vector<Rgba> expected;
    bool alpha;  // whether the files carry alpha
  };
  const Case cases[] = {
      {"RGBA8888", texture4x4(VtfPixelFormat::RGBA8888, repeat({10, 20, 30, 40}, 16)),
       std::vector<Rgba>(16, Rgba{10, 20, 30, 40}), true},
      {"BGR888", texture4x4(VtfPixelFormat::BGR888, repeat({10, 20, 30}, 16)),
       std::vector<Rgba>(16, Rgba{30, 20, 10, 255}), false},
      // Red in the low 5 bits: 31 -> 255; green 32 of 63 -> 130.
      {"RGB565", texture4x4(VtfPixelFormat::RGB565, repeat({0x1F, 0x04}, 16)),
       std::vector<Rgba>(16, Rgba{255, 130, 0, 255}), false},
      {"IA88", texture4x4(VtfPixelFormat::IA88, repeat({77, 99}, 16)), std::vector<Rgba>(16, Rgba{77, 77, 77, 99}),
       true},
      {"DXT1", texture4x4(VtfPixelFormat::DXT1, dxt1Block), rows(red, blue, third2, third1), false},
      {"DXT1 one-bit alpha", texture4x4(VtfPixelFormat::DXT1_ONEBITALPHA, dxt1Three),
       rows(blue, red, average, Rgba{0, 0, 0, 0}), true},
      {"DXT5", texture4x4(VtfPixelFormat::DXT5, dxt5Block),
       rows(red, blue, Rgba{165, 0, 83, 0}, Rgba{82, 0, 166, 0}), true},
      {"RGBA16161616F", texture4x4(VtfPixelFormat::RGBA16161616F, repeat(halfPixel, 16)),
       std::vector<Rgba>(16, Rgba{64, 255, 255, 0}), true},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string vtf = dir.path("in.vtf");
    test::writeFile(vtf, c.vtf);
    for (const char* out : {"out.tga", "out.png"}) {
      SCOPED_TRACE(out);
      const CliRun run = runCli({"export", vtf, dir.path(out)});
      ASSERT_EQ(run.status, 0) << run.err;
      int width = 0, height = 0;
      bool alpha = false;
      const std::vector<Rgba> pixels = picture(dir.path(out), width, height, alpha);
      EXPECT_EQ(width, 4);
      EXPECT_EQ(height, 4);
      EXPECT_EQ(alpha, c.alpha);
      ASSERT_EQ(pixels.size(), c.expected.size());
      for (size_t i = 0; i < pixels.size(); ++i) {
        const Rgba want = c.alpha ? c.expected[i] : Rgba{c.expected[i].r, c.expected[i].g, c.expected[i].b, 255};
        EXPECT_EQ(pixels[i], want) << "pixel " << i << ": " << int(pixels[i].r) << "," << int(pixels[i].g) << ","
                                   << int(pixels[i].b) << "," << int(pixels[i].a);
      }
    }
  }
}

// Level, frame, face and slice pick exactly that image: the builder fills
// every image with its own pattern, and I8 shows each stored byte as grey.
TEST(CliExportPixels, PicksTheImageAskedFor) {
  test::VtfRecipe recipe;
  recipe.width = 8;
  recipe.height = 4;
  recipe.mips = 3;
  recipe.frames = 2;
  recipe.faces = 6;
  recipe.flags = kVtfFlagEnvMap;
  recipe.format = static_cast<uint32_t>(VtfPixelFormat::I8);
  const test::BuiltVtf built = test::buildVtf(recipe);
  test::VtfRecipe volume = recipe;
  volume.minor = 2;
  volume.frames = volume.faces = 1;
  volume.flags = 0;
  volume.depth = 4;
  const test::BuiltVtf builtVolume = test::buildVtf(volume);
  test::TempDir dir;
  const std::string cube = dir.path("cube.vtf"), slices = dir.path("volume.vtf");
  test::writeFile(cube, built.bytes);
  test::writeFile(slices, builtVolume.bytes);
  struct Case {
    const test::BuiltVtf* texture;
    std::string path;
    VtfImageIndex index;
  };
  const Case cases[] = {
      {&built, cube, {0, 0, 0, 0}}, {&built, cube, {1, 1, 5, 0}}, {&built, cube, {2, 0, 3, 0}},
      {&builtVolume, slices, {0, 0, 0, 3}}, {&builtVolume, slices, {1, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    const VtfImageIndex& i = c.index;
    SCOPED_TRACE(c.path + " level " + std::to_string(i.mip) + " frame " + std::to_string(i.frame) + " face " +
                 std::to_string(i.face) + " slice " + std::to_string(i.slice));
    const std::string out = dir.path("out.png");
    const CliRun run = runCli({"export", c.path, out, "--level", std::to_string(i.mip), "--frame",
                               std::to_string(i.frame), "--face", std::to_string(i.face), "--slice",
                               std::to_string(i.slice)});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<uint8_t>* stored = nullptr;
    for (const auto& [index, bytes] : c.texture->images)
      if (index.mip == i.mip && index.frame == i.frame && index.face == i.face && index.slice == i.slice)
        stored = &bytes;
    ASSERT_NE(stored, nullptr);
    int width = 0, height = 0;
    bool alpha = false;
    const std::vector<Rgba> pixels = picture(out, width, height, alpha);
    EXPECT_EQ(width, std::max(1, 8 >> i.mip));
    EXPECT_EQ(height, std::max(1, 4 >> i.mip));
    ASSERT_EQ(pixels.size(), stored->size());
    for (size_t p = 0; p < pixels.size(); ++p) EXPECT_EQ(pixels[p], (Rgba{(*stored)[p], (*stored)[p], (*stored)[p], 255}));
  }
  // The volume's second level has 2 slices.
  const CliRun past = runCli({"export", slices, dir.path("x.png"), "--level", "1", "--slice", "2"});
  EXPECT_EQ(past.status, 2);
  EXPECT_EQ(past.err, "tesk-cli: " + slices + ": --slice 2: the texture has 2 slices at level 1 (0 to 1)\n");
}

// A folder exports as a tree of images beside the same relative paths; a
// refused texture is named with its reason and the others are still written;
// the sources are left alone. Run on several cores, the result is the same.
TEST(CliExportFolder, ExportsEveryTextureBeneath) {
  test::TempDir src;
  test::VtfRecipe recipe;
  const std::vector<uint8_t> good = test::buildVtf(recipe).bytes;
  std::filesystem::create_directories(src.dir() / "materials" / "deep" / "er");
  const std::vector<std::string> names{"a.vtf", "materials/B.VTF", "materials/deep/er/c.vtf", "materials/d.vtf"};
  for (const std::string& name : names) test::writeFile(src.path(name), good);
  std::vector<uint8_t> broken = good;
  broken.resize(100);
  test::writeFile(src.path("materials/deep/broken.vtf"), broken);
  test::writeFile(src.path("materials/notes.txt"), {'h', 'i'});

  for (const char* jobs : {"1", "3"}) {
    SCOPED_TRACE(jobs);
    test::TempDir out;
    const std::string outDir = out.path("images");  // made by export
    const CliRun run = runCli({"export", src.dir().string(), "-o", outDir, "--format", "tga", "-j", jobs});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "exported 4 of 5 textures, 1 failed\n");
    // Five progress lines in any order, then the failure.
    const std::vector<std::string> lines = test::linesOf(run.err);
    ASSERT_EQ(lines.size(), 6u) << run.err;
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(lines[i].rfind("[" + std::to_string(i + 1) + "/5] ", 0), 0u) << lines[i];
    EXPECT_EQ(lines[5].rfind("tesk-cli: " + (src.dir() / "materials/deep/broken.vtf").string() +
                                 ": can't read VTF file: the image data ends at byte",
                             0),
              0u)
        << lines[5];
    for (const char* image : {"a.tga", "materials/B.tga", "materials/deep/er/c.tga", "materials/d.tga"}) {
      int32_t w = 0, h = 0;
      std::vector<uint8_t> alpha;
      EXPECT_TRUE(readTga(outDir + "/" + image, w, h, alpha).has_value()) << image;
      EXPECT_EQ(w, 8);
    }
    EXPECT_FALSE(std::filesystem::exists(outDir + "/materials/deep/broken.tga"));
    EXPECT_FALSE(std::filesystem::exists(outDir + "/materials/notes.tga"));
  }
  EXPECT_EQ(test::readFile(src.path("a.vtf")), good);

  // -q leaves the failure alone on standard error; exported into the
  // folder itself, the images lie beside their textures.
  const CliRun quiet = runCli({"export", src.dir().string(), "-o", src.dir().string(), "--format", "png", "-q"});
  EXPECT_EQ(quiet.status, 1);
  EXPECT_EQ(quiet.out, "");
  EXPECT_EQ(test::linesOf(quiet.err).size(), 1u) << quiet.err;
  EXPECT_TRUE(std::filesystem::exists(src.path("materials/deep/er/c.png")));
  EXPECT_EQ(test::readFile(src.path("materials/deep/er/c.vtf")), good);
}

}  // namespace
}  // namespace tesk
