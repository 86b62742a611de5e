// exportVtfImage: textures the 7.1 reader takes export to the very bytes of
// today's three exports, and what they show is what the full reader decodes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "codec/convert.h"
#include "codec/vtf_export.h"
#include "codec/vtf_file.h"
#include "codec/vtf_pixel_formats.h"
#include "codec/vtf_texture.h"
#include "imagefiles/bmp.h"
#include "imagefiles/tga.h"
#include "tests/codec/vtf_texture_builder.h"
#include "tests/support/test_support.h"

namespace tesk {
namespace {

// The exports of a texture the 7.1 reader takes against the files today's
// export functions write for it (level 0 as BMP and TGA; the mip atlas too
// when `mips`).
void expectTodaysBytes(const std::string& path, const std::vector<uint8_t>& bytes, bool mips) {
  test::TempDir dir;
  const struct {
    VtfExportKind kind;
    bool mips;
    int (*save)(const std::string&, const std::string&, VtfError*);
  } exports[] = {{VtfExportKind::Bmp, false, saveVTFasBmp},
                 {VtfExportKind::Tga, false, saveVTFasTga},
                 {VtfExportKind::Bmp, true, saveVTFmipsAsBmp}};
  for (const auto& e : exports) {
    if (e.mips && !mips) continue;
    VtfExportRequest request;
    request.kind = e.kind;
    request.mips = e.mips;
    const VtfExportResult result = exportVtfImage(bytes.data(), bytes.size(), request);
    ASSERT_EQ(result.status, VtfExportResult::Ok) << result.message;
    const std::string out = dir.path("today");
    ASSERT_EQ(e.save(path, out, nullptr), 0);
    EXPECT_EQ(result.file, test::readFile(out)) << (e.mips ? "mips" : e.kind == VtfExportKind::Tga ? "tga" : "bmp");
  }
}

// Textures as tesk writes them export to today's bytes, every level.
TEST(VtfExport, TesksOwnTexturesKeepTodaysBytes) {
  test::TempDir dir;
  struct Case {
    int32_t width, height;
    bool alpha, normal;
  };
  for (const Case& c : {Case{64, 32, false, false}, Case{16, 128, true, false}, Case{32, 32, false, true}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    std::vector<uint8_t> rgb(static_cast<size_t>(c.width) * c.height * 3), alpha;
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>((i * 7919) >> (i % 5));
    if (c.alpha) alpha = std::vector<uint8_t>(rgb.begin(), rgb.begin() + rgb.size() / 3);
    const std::vector<uint8_t> bytes = encodeVTF(rgb, alpha, c.width, c.height, c.normal);
    const std::string path = dir.path("own.vtf");
    test::writeFile(path, bytes);
    expectTodaysBytes(path, bytes, true);
  }
}

// Real 7.1 textures whose level 0 the full reader shows as today's reader
// does export level 0 to today's bytes; a DXT1 texture with three-colour blocks, which today's reader
// shows with four, is exported as the full reader decodes it.
TEST(VtfExport, TexturesOfTheSevenOneReaderKeepTodaysBytes) {
  TESK_REQUIRE_CORPUS();
  int same = 0, threeColour = 0;
  for (const auto& entry : std::filesystem::directory_iterator(test::corpusPath("vtf"))) {
    const std::string path = entry.path().string();
    const std::vector<uint8_t> bytes = test::readFile(path);
    VtfFile file;
    if (!parseVtfFile(bytes.data(), bytes.size(), bytes.size(), file)) continue;
    SCOPED_TRACE(path);
    VtfLevel0 level;
    ASSERT_TRUE(decodeVTFlevel0(bytes.data(), bytes.size(), true, level));
    const auto texture = parseVtfTexture(bytes.data(), bytes.size());
    ASSERT_TRUE(texture);
    const auto image = decodeVtfImage(*texture, bytes.data(), bytes.size(), {});
    ASSERT_TRUE(image);
    const size_t pixels = static_cast<size_t>(level.width) * level.height;
    std::vector<uint8_t> rgb(pixels * 3);
    bool differs = false;
    for (size_t i = 0; i < pixels; ++i)
      for (int c = 0; c < 4; ++c) {
        if (c < 3) rgb[i * 3 + c] = image->rgba[i * 4 + c];
        differs |= (c < 3 ? level.rgb[i * 3 + c] : level.alpha.empty() ? 255 : level.alpha[i]) != image->rgba[i * 4 + c];
      }
    VtfExportRequest request;
    if (differs) {
      ++threeColour;
      EXPECT_EQ(texture->format, static_cast<uint32_t>(VtfPixelFormat::DXT1));
      const VtfExportResult result = exportVtfImage(bytes.data(), bytes.size(), request);
      ASSERT_EQ(result.status, VtfExportResult::Ok) << result.message;
      EXPECT_EQ(result.file, encodeBmp(level.width, level.height, rgb.data()));
      continue;
    }
    ++same;
    expectTodaysBytes(path, bytes, false);
  }
  EXPECT_GE(same, 5);
  EXPECT_GE(threeColour, 1);
}

// The 7.1 reader takes DXT3 blocks for DXT5's; such a texture is exported
// through the full reader, whose explicit alpha (4 bits times 17) shows.
TEST(VtfExport, SevenOneDxt3ShowsItsOwnAlpha) {
  test::VtfRecipe recipe;
  recipe.minor = 1;
  recipe.width = recipe.height = 4;
  recipe.mips = 3;
  recipe.format = static_cast<uint32_t>(VtfPixelFormat::DXT3);
  recipe.lowFormat = static_cast<uint32_t>(VtfPixelFormat::DXT1);
  recipe.lowWidth = recipe.lowHeight = 4;
  test::BuiltVtf built = test::buildVtf(recipe);
  // Level 0's explicit alpha: 0x0, 0xF, 0x5 and 0xA in turn.
  const size_t at = built.bytes.size() - 16;
  for (int i = 0; i < 8; ++i) built.bytes[at + i] = 0xF0;
  built.bytes[at + 2] = built.bytes[at + 3] = 0xA5;
  VtfFile file;
  ASSERT_TRUE(parseVtfFile(built.bytes.data(), built.bytes.size(), built.bytes.size(), file));
  VtfExportRequest request;
  request.kind = VtfExportKind::Tga;
  const VtfExportResult result = exportVtfImage(built.bytes.data(), built.bytes.size(), request);
  ASSERT_EQ(result.status, VtfExportResult::Ok) << result.message;
  int32_t w = 0, h = 0;
  std::vector<uint8_t> alpha;
  ASSERT_TRUE(readTgaMemory(result.file.data(), result.file.size(), w, h, alpha));
  ASSERT_EQ(alpha.size(), 16u);
  EXPECT_EQ(std::vector<uint8_t>(alpha.begin(), alpha.begin() + 8),
            (std::vector<uint8_t>{0, 255, 0, 255, 85, 170, 85, 170}));
}

}  // namespace
}  // namespace tesk
