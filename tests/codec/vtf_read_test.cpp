// Reading VTF textures: loadVTF's atlas layout, the header check, short files,
// the 64x64 preview and the three exports, on small files built here, and the
// verdicts the shared corpus records for real files.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "codec/vtf_export.h"
#include "codec/vtf_file.h"
#include "codec/vtf_format.h"
#include "codec/vtf_read.h"
#include "codec/vtf_texture.h"
#include "imagefiles/bmp.h"
#include "imagefiles/rgb_image.h"
#include "imagefiles/tga.h"
#include "platform/byte_order.h"
#include "platform/platform.h"
#include "tests/support/test_support.h"

namespace tesk {
namespace {

using Rgb = std::array<uint8_t, 3>;

// --- Test textures -------------------------------------------------------
// Every block of every level has its own pair of colours and alphas, and
// inside a block the pixels above the diagonal (column > row) take the
// second of each pair, so a level, a block or a pixel out of place shows.

uint16_t colour0Of(int k, int bx, int by) {
  // Packs an RGB565 colour: the level goes in red (k + 1, at most 14 for the 14 levels of an 8192
  // side), the block column in green and the block row in blue. For example, k 0, bx 2, by 1 gives
  // (1 << 11) | (2 << 5) | 1 = 0x0841. Green wraps every 64 block columns and blue every 32 block
  // rows. Bit 15 stays clear, so c is always below c ^ 0xFFFF.
  return static_cast<uint16_t>(((k + 1) << 11) | ((bx & 63) << 5) | (by & 31));
}
// The result is always 1 to 254, so 255 - a is too and never equals a. The two alphas of a block
// therefore differ, and neither is 0 or 255. For example, k 1, bx 2, by 1 gives 1 + (40 + 6 + 7) %
// 254 = 54.
uint8_t alpha0Of(int k, int bx, int by) { return static_cast<uint8_t>(1 + (k * 40 + bx * 3 + by * 7) % 254); }

// Widens 565 to 8 bits by shifting alone, without copying high bits into the low ones, so the
// decoder under test must widen the same way. 0x0841 becomes (8, 8, 8) and 0xF7BE becomes (240,
// 244, 240).
Rgb widen(uint16_t c) {
  return {static_cast<uint8_t>((c >> 11) * 8), static_cast<uint8_t>(((c >> 5) & 63) * 4),
          static_cast<uint8_t>((c & 31) * 8)};
}

// Pixel (x, y) of level k as the decoder must give it.
Rgb colourAt(int k, int x, int y) {
  // Inside each 4x4 block, a pixel with column > row takes the block's second colour, c ^ 0xFFFF.
  // This is the same rule the index rows written by makeVtf encode.
  const uint16_t c = colour0Of(k, x / 4, y / 4);
  return widen(x % 4 > y % 4 ? static_cast<uint16_t>(c ^ 0xFFFF) : c);
}
uint8_t alphaAt(int k, int x, int y) {
  // Uses the same diagonal rule as colours: pixels with column > row get the block's second alpha,
  // 255 - a.
  const uint8_t a = alpha0Of(k, x / 4, y / 4);
  return x % 4 > y % 4 ? static_cast<uint8_t>(255 - a) : a;
}

// The side is never below 1: 16 >> 5 is 0, but that level is still 1 pixel.
int levelSide(int side, int k) { return std::max(1, side >> k); }
int levelCount(int width, int height) {
  int n = 0;
  // Counts the halvings of the longer side down to 1, which is its bit length for a power of two.
  // 8x8 gives 4 levels, 256x16 gives 9 and 8192 gives 14.
  for (int s = std::max(width, height); s; s >>= 1) ++n;
  return n;
}

VtfHeader makeHeader(int width, int height, uint32_t format) {
  VtfHeader h;
  h.signature = {'V', 'T', 'F', 0};
  h.versionMajor = 7;
  h.versionMinor = 1;
  h.headerSize = 64;
  h.width = static_cast<uint16_t>(width);
  h.height = static_cast<uint16_t>(height);
  // Bit 1 of the format number is this test's own sign of alpha. It is set for format 14 and for
  // the DXT5 constant and clear for DXT1, as the file sizes and the alpha values the atlas cases
  // expect show.
  h.flags = (format & 2) ? kVtfFlagEightBitAlpha : 0;
  h.frames = 1;
  h.bumpScale = 1.0f;
  h.imageFormat = format;
  // Announces a full chain; any other count is refused, as the mip-chain header cases show.
  h.mipCount = static_cast<uint8_t>(levelCount(width, height));
  h.lowResFormat = kVtfFormatDXT1;
  int k = 0;
  while (levelSide(width, k) > 16 || levelSide(height, k) > 16) ++k;
  h.lowResWidth = static_cast<uint8_t>(levelSide(width, k));
  h.lowResHeight = static_cast<uint8_t>(levelSide(height, k));
  return h;
}

void appendLE16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

// The file tesk writes for this header: low-resolution image (flat green
// blocks), then the levels smallest first in the test pattern.
std::vector<uint8_t> makeVtf(const VtfHeader& h) {
  // The 64-byte header comes first and every block is appended after it, so every offset follows
  // from the block sizes alone.
  std::vector<uint8_t> file(kVtfHeaderSize);
  writeVtfHeader(h, file.data());
  if (h.lowResWidth || h.lowResHeight) {
    // Rounds each side up to 4 pixels: a 16x1 low-resolution image is 4 x 1 blocks. It is always
    // DXT1 at 8 bytes a block, so that is 32 bytes.
    const int blocks = std::max<int>(h.lowResWidth, 4) / 4 * (std::max<int>(h.lowResHeight, 4) / 4);
    for (int i = 0; i < blocks; ++i) {
      // Both end colours are 0x07E0, pure green in 565, and every index is 0, so the
      // low-resolution image is flat and can't pass for a level.
      appendLE16(file, 0x07E0);
      appendLE16(file, 0x07E0);
      file.insert(file.end(), 4, 0);
    }
  }
  const bool alpha = (h.imageFormat & 2) != 0;
  // Writes the smallest level first. For example, 8x8 DXT1 is 64 + 32 for the low-resolution image
  // + 8 x (1 + 1 + 1 + 4 blocks) = 152 bytes.
  for (int k = levelCount(h.width, h.height) - 1; k >= 0; --k) {
    const int blocksX = std::max(levelSide(h.width, k), 4) / 4;
    const int blocksY = std::max(levelSide(h.height, k), 4) / 4;
    for (int by = 0; by < blocksY; ++by)
      for (int bx = 0; bx < blocksX; ++bx) {
        if (alpha) {
          // The alpha block holds the two end alphas, then sixteen 3-bit indices, pixel i = 4 *
          // row + column at bit 3i. Index 1 (the second alpha) goes to column > row and index 0 to
          // the rest. Indices 0 and 1 are the end alphas whatever their order, so no interpolated
          // value is ever used.
          const uint8_t a = alpha0Of(k, bx, by);
          file.push_back(a);
          file.push_back(static_cast<uint8_t>(255 - a));
          uint64_t bits = 0;
          for (int i = 0; i < 16; ++i)
            if (i % 4 > i / 4) bits |= uint64_t{1} << (3 * i);
          // Stores the 48 index bits as six bytes, low byte first.
          for (int i = 0; i < 6; ++i) file.push_back(static_cast<uint8_t>(bits >> (8 * i)));
        }
        // colour0 is below colour1, which in DXT1 selects three-colour mode. Only indices 0 and 1
        // appear, and those are the two end colours in either mode, so the mode never changes the
        // picture.
        const uint16_t c = colour0Of(k, bx, by);
        appendLE16(file, c);
        appendLE16(file, static_cast<uint16_t>(c ^ 0xFFFF));
        // Two bits per pixel with pixel 0 in the low bits: 0x54 gives row 0 indices 0,1,1,1, 0x50
        // gives row 1 0,0,1,1, 0x40 gives row 2 0,0,0,1, and row 3 is all 0. This is the column >
        // row rule.
        for (uint8_t row : {0x54, 0x50, 0x40, 0x00}) file.push_back(row);
      }
  }
  return file;
}

std::vector<uint8_t> makeVtf(int width, int height, uint32_t format) {
  return makeVtf(makeHeader(width, height, format));
}

// Round-trips the header through its parsed form, so an edit changes only header fields and the
// rest of the file keeps its bytes.
void editHeader(std::vector<uint8_t>& file, const std::function<void(VtfHeader&)>& edit) {
  VtfHeader h = parseVtfHeader(file.data());
  edit(h);
  writeVtfHeader(h, file.data());
}

// --- Expected pictures ---------------------------------------------------

struct Picture {
  int32_t width;
  int bytesPerPixel;  // 3: red, green, blue; 4: blue, green, red, fourth byte
  std::vector<uint8_t> bytes;

  // Writes red, green, blue at 3 bytes a pixel and blue, green, red at 4. The fourth byte is never
  // written and keeps its initial value, 128 in the preview pictures.
  void set(int x, int y, Rgb rgb) {
    uint8_t* p = &bytes[(static_cast<size_t>(y) * width + x) * bytesPerPixel];
    const bool bgr = bytesPerPixel == 4;
    p[0] = rgb[bgr ? 2 : 0];
    p[1] = rgb[1];
    p[2] = rgb[bgr ? 0 : 2];
  }
};

// Level k's pixels with their top-left corner at (left, top), and, unless
// alphaShift is -1, its alpha as grey that many rows further down.
void paintLevel(Picture& picture, int width, int height, int k, int left, int top, int alphaShift = -1) {
  // alphaShift puts the grey copy that many rows below the colour, which is where the atlas keeps
  // its alpha view.
  for (int y = 0; y < levelSide(height, k); ++y)
    for (int x = 0; x < levelSide(width, k); ++x) {
      picture.set(left + x, top + y, colourAt(k, x, y));
      if (alphaShift >= 0) {
        const uint8_t a = alphaAt(k, x, y);
        picture.set(left + x, top + y + alphaShift, {a, a, a});
      }
    }
}

// The atlas of a test texture: level 0 at the top left, the smaller levels in
// the column at x = width from the rows given (smallest level first), black
// elsewhere, and the alpha view `rows` further down.
Picture expectedAtlas(int width, int height, int32_t stride, int32_t rows, int alpha,
                      const std::vector<int>& tops) {
  // Starts all zero, so any pixel that no level covers must come out black. The buffer holds (1 +
  // alpha) times stride x rows pixels, colour part first.
  Picture p{stride, 3, std::vector<uint8_t>(static_cast<size_t>(stride) * rows * (1 + alpha) * 3, 0)};
  const int shift = alpha ? rows : -1;
  paintLevel(p, width, height, 0, 0, 0, shift);
  const int n = static_cast<int>(tops.size()) + 1;
  // tops[0] is the smallest level, n - 1. For example, 4x4 with tops {1, 2} puts level 2 (1x1) at
  // (4, 1) and level 1 (2x2) at (4, 2), leaving row 0 of that column black.
  for (int i = 0; i < n - 1; ++i) paintLevel(p, width, height, n - 1 - i, width, tops[i], shift);
  return p;
}

// "" when equal, else where the first difference lies.
template <typename Bytes>
std::string firstDifference(const Bytes& actual, const Picture& expected) {
  // Reports a size mismatch before comparing bytes, so pixel coordinates are only worked out for
  // planes of equal size.
  if (actual.size() != expected.bytes.size())
    return "size " + std::to_string(actual.size()) + ", want " + std::to_string(expected.bytes.size());
  for (size_t i = 0; i < actual.size(); ++i)
    if (actual[i] != expected.bytes[i]) {
      // Turns the byte offset back into (x, y) and the channel within the pixel, using the
      // picture's width and bytes per pixel.
      const size_t pixel = i / expected.bytesPerPixel;
      std::ostringstream out;
      out << "pixel (" << pixel % expected.width << ", " << pixel / expected.width << ") byte "
          << i % expected.bytesPerPixel << ": got " << int{actual[i]} << ", want " << int{expected.bytes[i]};
      return out.str();
    }
  return "";
}

// A rectangle of an RGB atlas as a plane of its own.
std::vector<uint8_t> atlasRegion(const MipAtlas& atlas, int top, int width, int height) {
  std::vector<uint8_t> out;
  for (int y = top; y < top + height; ++y) {
    // Rows are stride pixels of 3 bytes each. The region always starts at column 0, so it gives
    // level 0 from row 0 and its alpha view from row `rows`.
    const auto row = atlas.pixels.begin() + static_cast<ptrdiff_t>(y) * atlas.stride * 3;
    out.insert(out.end(), row, row + width * 3);
  }
  return out;
}

void expectOneWarning(const test::MessageRecorder& recorder, const std::string& text) {
  // Exactly one message is allowed, and its caption, style and missing owner are all checked, so a
  // second message or a changed dialog fails here.
  ASSERT_EQ(recorder.messages().size(), 1u);
  EXPECT_EQ(recorder.messages()[0].text, text);
  EXPECT_EQ(recorder.messages()[0].caption, " tesk ");
  EXPECT_EQ(recorder.messages()[0].style, kMsgOk | kIconWarning);
  EXPECT_EQ(recorder.messages()[0].owner, nullptr);
}

// --- loadVTF -------------------------------------------------------------

TEST(VtfRead, AtlasPlacesEveryLevelAndTheAlphaView) {
  struct Case {
    const char* name;
    int width, height;
    uint32_t format;
    size_t fileSize;
    int32_t stride, rows;
    int alpha;
    std::vector<int> tops;  // top row of each smaller level, smallest first
    bool noLowRes = false;
  };
  const Case cases[] = {
      {"4x4 DXT1", 4, 4, kVtfFormatDXT1, 96, 6, 4, 0, {1, 2}},
      {"256x16 DXT1, wider than tall", 256, 16, kVtfFormatDXT1, 2920, 384, 21, 0, {1, 2, 3, 4, 5, 6, 8, 12}},
      {"16x256 DXT1, taller than wide", 16, 256, kVtfFormatDXT1, 2920, 24, 256, 0, {1, 2, 4, 8, 16, 32, 64, 128}},
      {"256x16 DXT5", 256, 16, kVtfFormatDXT5, 5744, 384, 21, 1, {1, 2, 3, 4, 5, 6, 8, 12}},
      {"8x8 format 14 reads with alpha", 8, 8, kVtfFormatDXT3, 208, 12, 8, 1, {1, 2, 4}},
      {"8x4 DXT5 without a low-resolution image", 8, 4, kVtfFormatDXT5, 144, 12, 6, 1, {1, 2, 3}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    VtfHeader header = makeHeader(c.width, c.height, c.format);
    // Sets a flags word different from makeHeader's, so the header-word checks below show that the
    // atlas keeps the file's own flags.
    header.flags = 0x2080;
    if (c.noLowRes) header.lowResWidth = header.lowResHeight = 0;
    const auto file = makeVtf(header);
    // Pins the file size first, so a wrong file can't hide behind a wrong expected atlas. For
    // example, 8x4 DXT5 without a low-resolution image is 64 + 16 x (2 + 1 + 1 + 1 blocks) = 144.
    ASSERT_EQ(file.size(), c.fileSize);
    test::writeFile(dir.path("t.vtf"), file);

    test::MessageRecorder recorder;
    MipAtlas atlas;
    ASSERT_EQ(loadVTF(dir.path("t.vtf"), atlas), 0);
    // The recorder catches messages from its construction on; a successful load posts none.
    EXPECT_TRUE(recorder.messages().empty());
    EXPECT_EQ(atlas.width, c.width);
    EXPECT_EQ(atlas.height, c.height);
    EXPECT_EQ(atlas.stride, c.stride);
    EXPECT_EQ(atlas.rows, c.rows);
    EXPECT_EQ(atlas.alpha, c.alpha);
    EXPECT_EQ(firstDifference(atlas.pixels, expectedAtlas(c.width, c.height, c.stride, c.rows, c.alpha, c.tops)),
              "");
    // The atlas keeps all 16 header words as read little-endian from the first 64 bytes. Word 5 is
    // the flags and word 13 the format.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(atlas.header[i], readLE32(file.data() + 4 * i)) << "word " << i;
    EXPECT_EQ(atlas.header[5], 0x2080u);
    EXPECT_EQ(atlas.header[13], c.format);
  }
}

TEST(VtfRead, SidesFrom4To8192AreAccepted) {
  // Tests the two ends of the accepted range. 8192x4 has 14 levels whose rows come to 16, while
  // 4x8192 needs its full height.
  const struct {
    int width, height;
    int32_t rows;
  } cases[] = {{8192, 4, 16}, {4, 8192, 8192}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    test::TempDir dir;
    test::writeFile(dir.path("t.vtf"), makeVtf(c.width, c.height, kVtfFormatDXT1));
    test::MessageRecorder recorder;
    MipAtlas atlas;
    ASSERT_EQ(loadVTF(dir.path("t.vtf"), atlas), 0);
    EXPECT_TRUE(recorder.messages().empty());
    // The smaller levels sit in a column half as wide as level 0, so the stride is 8192 x 3 / 2 =
    // 12288, or 6 for a 4-wide texture.
    EXPECT_EQ(atlas.stride, c.width * 3 / 2);
    EXPECT_EQ(atlas.rows, c.rows);
    const auto at = [&](int x, int y) {
      const uint8_t* p = &atlas.pixels[(static_cast<size_t>(y) * atlas.stride + x) * 3];
      return Rgb{p[0], p[1], p[2]};
    };
    const int n = levelCount(c.width, c.height);
    // Checks three points instead of whole pictures: level 0's far corner, the smallest level at
    // (width, 1), and the black pixel above it at (width, 0).
    EXPECT_EQ(at(c.width - 1, c.height - 1), colourAt(0, c.width - 1, c.height - 1));
    EXPECT_EQ(at(c.width, 1), colourAt(n - 1, 0, 0));
    EXPECT_EQ(at(c.width, 0), (Rgb{0, 0, 0}));
  }
}

// Every reader refuses a file alike: the atlas, the preview and level 0 from
// the bytes in memory, with the same reason, and loadVTF from the file with
// its one message, leaving the caller's atlas as it was.
void expectRefusedEverywhere(const std::vector<uint8_t>& file, VtfError::Kind kind, const std::string& message,
                             const std::function<void(const VtfError&)>& check) {
  // Each memory reader must fail and fill in the error. None may post a message; only loadVTF from
  // a file does.
  const std::function<bool(VtfError&)> readers[] = {
      [&](VtfError& e) {
        MipAtlas atlas;
        return loadVTFMemory(file.data(), file.size(), atlas, &e) == 0;
      },
      [&](VtfError& e) { return loadVTFpreviewMemory(file.data(), file.size(), file.size(), &e).has_value(); },
      [&](VtfError& e) {
        VtfLevel0 level;
        return decodeVTFlevel0(file.data(), file.size(), true, level, &e);
      },
  };
  test::MessageRecorder recorder;
  for (const auto& read : readers) {
    VtfError error;
    EXPECT_FALSE(read(error));
    EXPECT_EQ(error.kind, kind);
    check(error);
  }
  EXPECT_TRUE(recorder.messages().empty());

  test::TempDir dir;
  test::writeFile(dir.path("t.vtf"), file);
  MipAtlas atlas;
  // Fills the atlas with sentinel values: a refused load must leave the caller's atlas as it was,
  // not cleared.
  atlas.stride = 77;
  atlas.pixels = {1, 2, 3};
  VtfError error;
  EXPECT_EQ(loadVTF(dir.path("t.vtf"), atlas, &error), -1);
  EXPECT_EQ(error.kind, kind);
  expectOneWarning(recorder, message);
  EXPECT_EQ(atlas.stride, 77);
  EXPECT_EQ(std::vector<uint8_t>(atlas.pixels.begin(), atlas.pixels.end()), (std::vector<uint8_t>{1, 2, 3}));
  // The list's preview shows what the reader of every texture takes, and
  // nothing else; either way without a message.
  EXPECT_EQ(loadVTFpreview(dir.path("t.vtf")).has_value(), parseVtfTexture(file.data(), file.size()).has_value());
  // Still one message: the preview adds none, whatever it returns.
  EXPECT_EQ(recorder.messages().size(), 1u);
}

TEST(VtfRead, RefusedHeadersAreRefusedByEveryReaderWithTheirReason) {
  using Edit = std::function<void(std::vector<uint8_t>&)>;
  // Wraps a header-field edit as a whole-file edit, so header edits and whole-file edits share one
  // case list.
  const auto header = [](std::function<void(VtfHeader&)> edit) -> Edit {
    return [edit](std::vector<uint8_t>& file) { editHeader(file, edit); };
  };
  using P = VtfHeaderProblem;
  const struct {
    const char* name;
    Edit edit;
    VtfHeaderProblem problem;
    const char* reason;
  } cases[] = {
      {"minor version 2", header([](VtfHeader& h) { h.versionMinor = 2; }), P::Version,
       "VTF version 7.2 is not supported (only 7.1)"},
      {"minor version 0", header([](VtfHeader& h) { h.versionMinor = 0; }), P::Version, nullptr},
      {"major version 8", header([](VtfHeader& h) { h.versionMajor = 8; }), P::Version, nullptr},
      {"signature VTX", header([](VtfHeader& h) { h.signature[2] = 'X'; }), P::Signature, nullptr},
      {"signature without its zero byte", header([](VtfHeader& h) { h.signature[3] = ' '; }), P::Signature, nullptr},
      {"header size 80", header([](VtfHeader& h) { h.headerSize = 80; }), P::HeaderSize, nullptr},
      {"format 0", header([](VtfHeader& h) { h.imageFormat = 0; }), P::Format,
       "VTF files in format RGBA8888 are not supported yet (only DXT1 and DXT5)"},
      {"format 3, 24-bit colour", header([](VtfHeader& h) { h.imageFormat = 3; }), P::Format, nullptr},
      {"format 12", header([](VtfHeader& h) { h.imageFormat = 12; }), P::Format, nullptr},
      {"format 16", header([](VtfHeader& h) { h.imageFormat = 16; }), P::Format, nullptr},
      {"format 99", header([](VtfHeader& h) { h.imageFormat = 99; }), P::Format,
       "VTF files in format 99 are not supported yet (only DXT1 and DXT5)"},
      {"2x2", header([](VtfHeader& h) { h.width = h.height = 2; }), P::Size, nullptr},
      {"12x16", header([](VtfHeader& h) { h.width = 12, h.height = 16; }), P::Size,
       "size 12x16 is not a power of two from 4 to 8192"},
      {"16384x4", header([](VtfHeader& h) { h.width = 16384, h.height = 4; }), P::Size, nullptr},
      {"8x0", header([](VtfHeader& h) { h.height = 0; }), P::Size, nullptr},
      // Frames and partial chains lie otherwise than one full chain: read as
      // one, they would show garbage.
      {"two frames, each a full chain",
       [](std::vector<uint8_t>& file) {
         editHeader(file, [](VtfHeader& h) { h.frames = 2; });
         file.insert(file.end(), file.begin() + 64 + 32, file.end());
       },
       P::Frames, "VTF files with 2 frames are not supported yet"},
      {"one mip level", header([](VtfHeader& h) { h.mipCount = 1; }), P::MipChain,
       "VTF files with a partial mip chain (1 of 4 levels) are not supported yet"},
      {"mip count 0", header([](VtfHeader& h) { h.mipCount = 0; }), P::MipChain, nullptr},
      {"empty file", [](std::vector<uint8_t>& file) { file.clear(); }, P::Short,
       "file is shorter than the 64-byte VTF header"},
      {"63 bytes", [](std::vector<uint8_t>& file) { file.resize(63); }, P::Short, nullptr},
      {"a BMP file",
       [](std::vector<uint8_t>& file) {
         // Makes 70 bytes, more than the 64-byte header, so the refusal comes from the signature
         // and not from shortness.
         file.assign(70, 0);
         file[0] = 'B';
         file[1] = 'M';
       },
       P::Signature, "not a VTF file (no \"VTF\" signature)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a valid 8x8 DXT1 file of 152 bytes, so the edit alone causes the
    // refusal.
    auto file = makeVtf(8, 8, kVtfFormatDXT1);
    c.edit(file);
    // Every header problem shares one message. The problem kind, and the reason text where one is
    // listed, tell them apart; cases with a null reason check only the kind.
    expectRefusedEverywhere(file, VtfError::Header, "error in VTF file header", [&](const VtfError& error) {
      EXPECT_EQ(error.problem, c.problem);
      if (c.reason) {
        EXPECT_EQ(describeVtfError(error), c.reason);
      }
    });
  }
}

// A file that ends before the levels its header announces is refused before
// anything is decoded or allocated for them, wherever it ends.
TEST(VtfRead, ShortFilesAreRefusedByEveryReader) {
  // Drops the last `drop` bytes. The expected need stays the whole file's size, for example 208
  // for 8x8 DXT5.
  const auto cut = [](int width, int height, uint32_t format, size_t drop) {
    auto file = makeVtf(width, height, format);
    file.resize(file.size() - drop);
    return file;
  };
  // Starts from a 4x4 file and copies only the large header's sides, mip count and low-resolution
  // sides, so the large file the header announces is never built.
  const auto headerAlone = [](int width, int height, uint32_t format) {
    auto file = makeVtf(4, 4, format);
    editHeader(file, [&](VtfHeader& h) {
      VtfHeader big = makeHeader(width, height, format);
      h.width = big.width, h.height = big.height, h.mipCount = big.mipCount;
      h.lowResWidth = big.lowResWidth, h.lowResHeight = big.lowResHeight;
    });
    // Keeps just the 64 header bytes.
    file.resize(kVtfHeaderSize);
    return file;
  };
  const struct {
    const char* name;
    std::vector<uint8_t> file;
    uint64_t needed;
  } cases[] = {
      {"8x8 DXT5 one byte short", cut(8, 8, kVtfFormatDXT5, 1), 208},
      {"8x8 DXT5 ending inside level 0", cut(8, 8, kVtfFormatDXT5, 20), 208},
      {"8x8 DXT1 that is only its header", cut(8, 8, kVtfFormatDXT1, 152 - 64), 152},
      {"8x8 DXT1 ending inside the low-resolution image", cut(8, 8, kVtfFormatDXT1, 152 - 70), 152},
      // A 64-byte header announcing 2048x2048 or 8192x8192 with alpha would
      // otherwise have the atlas and the exports allocate and write hundreds
      // of megabytes.
      {"2048x2048 DXT1 header alone", headerAlone(2048, 2048, kVtfFormatDXT1), 64 + 128 + 2796216},
      {"8192x8192 DXT5 header alone", headerAlone(8192, 8192, kVtfFormatDXT5), 64 + 128 + 89478512},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectRefusedEverywhere(c.file, VtfError::Truncated, "VTF file ends early", [&](const VtfError& error) {
      // Both sizes are checked. For 2048x2048 DXT1 the need is 64 + 128 for the 16x16
      // low-resolution image + 2796216 for the 12 levels: at 8 bytes per 4x4 block, level 0 alone
      // is 2097152 and the last three levels are 8 each.
      EXPECT_EQ(error.size, c.file.size());
      EXPECT_EQ(error.needed, c.needed);
    });
  }

  // Bytes past the last level are no harm.
  auto longer = makeVtf(8, 8, kVtfFormatDXT5);
  // Adds one byte past the 208 that 8x8 DXT5 needs; only too few bytes lead to a refusal.
  longer.push_back(0);
  MipAtlas atlas;
  EXPECT_EQ(loadVTFMemory(longer.data(), longer.size(), atlas), 0);
}

TEST(VtfRead, UnreadableFilesShowCantOpenWithTheCause) {
  test::TempDir dir;
  // Creates a folder named like a texture, which must be reported apart from a missing file.
  std::filesystem::create_directory(dir.path("folder.vtf"));
  test::MessageRecorder recorder;
  const struct {
    std::string path;
    FileError::Kind kind;
  } cases[] = {{dir.path("missing.vtf"), FileError::Missing}, {dir.path("folder.vtf"), FileError::Folder}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Uses one recorder for both cases and clears it, so each case sees only its own message.
    recorder.clear();
    MipAtlas atlas;
    VtfError error;
    EXPECT_EQ(loadVTF(c.path, atlas, &error), -1);
    expectOneWarning(recorder, "can't open VTF file");
    EXPECT_EQ(error.kind, VtfError::File);
    EXPECT_EQ(error.file.kind, c.kind);
    EXPECT_TRUE(atlas.pixels.empty());
    EXPECT_FALSE(loadVTFpreview(c.path).has_value());
  }
}

// --- loadVTFpreview ------------------------------------------------------

TEST(VtfPreview, ShowsTheLevelWithALongerSideOf64OnMidGrey) {
  const struct {
    const char* name;
    int width, height;
    uint32_t format;
    int level;
    std::function<void(VtfHeader&)> edit;
  } cases[] = {
      {"64x64: the whole texture", 64, 64, kVtfFormatDXT1, 0, nullptr},
      {"512x512: its 64x64 level", 512, 512, kVtfFormatDXT1, 3, nullptr},
      {"256x32: its 64x8 level at the top", 256, 32, kVtfFormatDXT1, 2, nullptr},
      {"16x256: its 4x64 level at the left", 16, 256, kVtfFormatDXT1, 2, nullptr},
      {"8x8: smaller than the preview", 8, 8, kVtfFormatDXT1, 0, nullptr},
      {"128x128 DXT5: alpha blocks skipped", 128, 128, kVtfFormatDXT5, 1, nullptr},
      {"no low-resolution image", 64, 64, kVtfFormatDXT1, 0,
       [](VtfHeader& h) { h.lowResWidth = h.lowResHeight = 0; }},
      // Over 64 KB: the list reads only the start of the file.
      {"a 252x252 low-resolution image", 256, 256, kVtfFormatDXT5, 2,
       [](VtfHeader& h) { h.lowResWidth = h.lowResHeight = 252; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    // Expects the first level whose longer side is at most 64: 512 >> 3 = 64 gives level 3, 256x32
    // gives level 2 at 64x8, and 8x8 stays at level 0.
    VtfHeader header = makeHeader(c.width, c.height, c.format);
    if (c.edit) c.edit(header);
    // With the 252x252 edit, the low-resolution image alone is 63 x 63 blocks x 8 = 31752 bytes.
    // Level 0 of 256x256 DXT5 adds 65536 more, so the file is over 64 KB.
    const auto file = makeVtf(header);
    test::writeFile(dir.path("t.vtf"), file);

    test::MessageRecorder recorder;
    const auto preview = loadVTFpreview(dir.path("t.vtf"));
    ASSERT_TRUE(preview.has_value());
    EXPECT_TRUE(recorder.messages().empty());
    // The preview reports the texture's own size, not the size of the level it shows.
    EXPECT_EQ(preview->width, c.width);
    EXPECT_EQ(preview->height, c.height);
    EXPECT_EQ(preview->alpha, (c.format & 2) ? 1 : 0);
    // Fills every byte, the fourth included, with mid-grey 128; paintLevel then covers only the
    // chosen level's rectangle at the top left.
    Picture want{64, 4, std::vector<uint8_t>(64 * 64 * 4, 128)};
    paintLevel(want, c.width, c.height, c.level, 0, 0);
    EXPECT_EQ(firstDifference(preview->pixels, want), "");
    // Decoding every byte from memory must give the same pixels as the file preview, which reads
    // only the start.
    const auto whole = loadVTFpreviewMemory(file.data(), file.size(), file.size());
    ASSERT_TRUE(whole.has_value());
    EXPECT_EQ(whole->pixels, preview->pixels);
  }
}

// --- Exports -------------------------------------------------------------

TEST(VtfExport, Level0AsBmpAndTgaMatchesTheAtlas) {
  const struct {
    const char* name;
    uint32_t format;
    uint8_t tgaDepth;
  } cases[] = {
      {"DXT1 gives a 24-bit TGA", kVtfFormatDXT1, 24},
      {"DXT5 gives a 32-bit TGA with the alpha view's values", kVtfFormatDXT5, 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Uses 16x8: not square and two block rows high, so a swapped axis or a wrong row order shows.
    const int w = 16, h = 8;
    test::TempDir dir;
    test::writeFile(dir.path("t.vtf"), makeVtf(w, h, c.format));
    test::MessageRecorder recorder;
    MipAtlas atlas;
    ASSERT_EQ(loadVTF(dir.path("t.vtf"), atlas), 0);
    Picture level0{w, 3, std::vector<uint8_t>(w * h * 3)};
    paintLevel(level0, w, h, 0, 0, 0);

    ASSERT_EQ(saveVTFasBmp(dir.path("t.vtf"), dir.path("out.bmp")), 0);
    int32_t bw = 0, bh = 0;
    const auto bmp = readBmp(dir.path("out.bmp"), bw, bh);
    ASSERT_TRUE(bmp.has_value());
    EXPECT_EQ(bw, w);
    EXPECT_EQ(bh, h);
    EXPECT_EQ(firstDifference(*bmp, level0), "");

    ASSERT_EQ(saveVTFasTga(dir.path("t.vtf"), dir.path("out.tga")), 0);
    // Byte 16 of a TGA header is its bits per pixel: 24 without alpha, 32 with.
    EXPECT_EQ(test::readFile(dir.path("out.tga")).at(16), c.tgaDepth);
    int32_t tw = 0, th = 0;
    std::vector<uint8_t> alpha;
    const auto tga = readTga(dir.path("out.tga"), tw, th, alpha);
    ASSERT_TRUE(tga.has_value());
    EXPECT_EQ(tw, w);
    EXPECT_EQ(th, h);
    EXPECT_EQ(firstDifference(*tga, level0), "");
    if (atlas.alpha) {
      std::vector<uint8_t> view;
      // The atlas's alpha view is grey, so the red byte of each of its pixels is the alpha the TGA
      // must carry.
      const auto grey = atlasRegion(atlas, atlas.rows, w, h);
      for (size_t i = 0; i < grey.size(); i += 3) view.push_back(grey[i]);
      EXPECT_EQ(alpha, view);
    } else {
      // A 24-bit TGA gives back no alpha plane.
      EXPECT_TRUE(alpha.empty());
    }
    EXPECT_TRUE(recorder.messages().empty());
  }
}

TEST(VtfExport, MipsAsBmpIsTheWholeAtlas) {
  const struct {
    const char* name;
    int width, height;
    uint32_t format;
    int32_t bmpWidth, bmpHeight;
  } cases[] = {
      {"256x16 with alpha", 256, 16, kVtfFormatDXT5, 384, 42},
      {"4x4", 4, 4, kVtfFormatDXT1, 6, 4},
      {"4x4 with alpha", 4, 4, kVtfFormatDXT5, 6, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    test::writeFile(dir.path("t.vtf"), makeVtf(c.width, c.height, c.format));
    test::MessageRecorder recorder;
    ASSERT_EQ(saveVTFmipsAsBmp(dir.path("t.vtf"), dir.path("mips.bmp")), 0);
    EXPECT_TRUE(recorder.messages().empty());
    MipAtlas atlas;
    ASSERT_EQ(loadVTF(dir.path("t.vtf"), atlas), 0);
    int32_t w = 0, h = 0;
    const auto bmp = readBmp(dir.path("mips.bmp"), w, h);
    ASSERT_TRUE(bmp.has_value());
    // The BMP is the whole atlas: stride wide and rows x (1 + alpha) high, so 256x16 DXT5 gives
    // 384 x 42.
    EXPECT_EQ(w, c.bmpWidth);
    EXPECT_EQ(h, c.bmpHeight);
    EXPECT_TRUE(*bmp == std::vector<uint8_t>(atlas.pixels.begin(), atlas.pixels.end()));
  }
}

TEST(VtfExport, FailuresShowTheirMessageAndWriteNothing) {
  const struct {
    const char* name;
    int (*save)(const std::string&, const std::string&, VtfError*);
  } exports[] = {
      {"saveVTFasBmp", saveVTFasBmp},
      {"saveVTFasTga", saveVTFasTga},
      {"saveVTFmipsAsBmp", saveVTFmipsAsBmp},
  };
  for (const auto& e : exports) {
    SCOPED_TRACE(e.name);
    test::TempDir dir;
    // Builds three VTFs for the four failures: minor version 2 for the header refusal, one 8 bytes
    // short, and a good one for the failed write.
    auto bad = makeVtf(8, 8, kVtfFormatDXT5);
    editHeader(bad, [](VtfHeader& h) { h.versionMinor = 2; });
    test::writeFile(dir.path("bad.vtf"), bad);
    auto cut = makeVtf(8, 8, kVtfFormatDXT5);
    cut.resize(cut.size() - 8);
    test::writeFile(dir.path("cut.vtf"), cut);
    test::writeFile(dir.path("good.vtf"), makeVtf(8, 8, kVtfFormatDXT5));
    // Points into a folder that doesn't exist; the export must fail to write and must not create
    // the folder.
    const std::string unwritable = dir.path("no such folder/out.img");
    const struct {
      const char* name;
      std::string vtf, image, message;
      VtfError::Kind kind;
    } failures[] = {
        {"wrong header", dir.path("bad.vtf"), dir.path("out.img"), "error in VTF file header", VtfError::Header},
        {"file ends early", dir.path("cut.vtf"), dir.path("out.img"), "VTF file ends early", VtfError::Truncated},
        {"missing VTF file", dir.path("missing.vtf"), dir.path("out.img"), "can't open VTF file", VtfError::File},
        {"image folder missing", dir.path("good.vtf"), unwritable, "can't write image file\n" + unwritable,
         VtfError::None},
    };
    for (const auto& f : failures) {
      SCOPED_TRACE(f.name);
      test::MessageRecorder recorder;
      VtfError error;
      EXPECT_EQ(e.save(f.vtf, f.image, &error), -1);
      expectOneWarning(recorder, f.message);
      // A failed write leaves the error kind None, because the VTF itself was read without fault.
      EXPECT_EQ(error.kind, f.kind);
      // No failure may leave anything at the image path.
      EXPECT_FALSE(test::fileExists(f.image));
    }
    EXPECT_FALSE(test::fileExists(dir.path("no such folder")));
  }
}

// --- The shared corpus ---------------------------------------------------

struct CorpusEntry {
  std::string file;     // below the corpus folder, e.g. "vtf/x.vtf"
  std::string verdict;  // "exact", "refused" or "differs"
  int width = 0, height = 0;
  std::string format;
};

// The VTF rows of MANIFEST.tsv, whose notes start with the strict reader's verdict.
std::vector<CorpusEntry> vtfCorpus() {
  // Only rows whose first cell starts with "vtf/" count, and rows with fewer than five
  // tab-separated cells are skipped.
  std::ifstream in(test::corpusPath("MANIFEST.tsv"));
  std::map<std::string, CorpusEntry> entries;
  // Takes size and format from the notes, as in "; 256x128; format DXT5;". Without a match, width
  // and height stay 0 and the format stays empty.
  const std::regex facts(R"(; (\d+)x(\d+); format ([A-Z0-9_]+);)");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("vtf/", 0) != 0) continue;
    std::vector<std::string> fields;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '\t');) fields.push_back(cell);
    if (fields.size() < 5) continue;
    const std::string& notes = fields[4];
    CorpusEntry e;
    e.file = fields[0];
    // Notes that start with none of the three verdicts leave the verdict empty, and the test's sum
    // check then fails.
    if (notes.rfind("7.1 reader: exact layout", 0) == 0)
      e.verdict = "exact";
    else if (notes.rfind("7.1 reader: header refused", 0) == 0)
      e.verdict = "refused";
    else if (notes.rfind("7.1 reader: header accepted, body differs", 0) == 0)
      e.verdict = "differs";
    std::smatch m;
    if (std::regex_search(notes, m, facts)) {
      e.width = std::stoi(m[1]);
      e.height = std::stoi(m[2]);
      e.format = m[3];
    }
    // Keys by path, so a repeated path keeps its last row, and the list comes out sorted by path.
    entries[e.file] = e;
  }
  std::vector<CorpusEntry> out;
  for (auto& [file, e] : entries) out.push_back(e);
  return out;
}

// Files whose header passes the old check but whose body lies otherwise are
// refused with their reason; the one among them laid out as tesk reads (no
// low-resolution image, which the header says) reads.
const std::map<std::string, std::string> kRefusedBodies = {
    {"vtf/mom__bg_00_v71_nomip.vtf", "VTF files with a partial mip chain (1 of 11 levels) are not supported yet"},
    {"vtf/neo__crosshair_v71_nomip.vtf", "VTF files with a partial mip chain (1 of 7 levels) are not supported yet"},
    {"vtf/zs__nhunter_v71_6frames.vtf", "VTF files with 6 frames are not supported yet"},
    {"vtf/mom__lgtning_v71_3frames.vtf", "VTF files with 3 frames are not supported yet"},
    {"vtf/sfx__glass_v71_rgba8888.vtf", "VTF files in format RGBA8888 are not supported yet (only DXT1 and DXT5)"},
    {"vtf/mom__conc_normal_v71_bgra.vtf", "VTF files in format BGRA8888 are not supported yet (only DXT1 and DXT5)"},
    {"vtf/mom__tilefloor_cmf_normal_v71_bgr888.vtf",
     "VTF files in format BGR888 are not supported yet (only DXT1 and DXT5)"},
    {"vtf/mom__bg_00_widescreen_v71_i8.vtf", "VTF files in format I8 are not supported yet (only DXT1 and DXT5)"},
    {"vtf/mom__l12g_emissive_v71_768.vtf", "size 768x768 is not a power of two from 4 to 8192"},
};

TEST(VtfCorpus, EveryFileIsReadWholeOrRefusedWithItsReason) {
  TESK_REQUIRE_CORPUS();
  const auto entries = vtfCorpus();
  std::map<std::string, int> seen;
  // Counts rows per verdict. Each verdict must occur and their sum must equal the row count, so no
  // row can have an unknown verdict.
  for (const CorpusEntry& e : entries) seen[e.verdict]++;
  ASSERT_GT(seen["exact"], 0);
  ASSERT_GT(seen["refused"], 0);
  ASSERT_GT(seen["differs"], 0);
  ASSERT_EQ(seen["exact"] + seen["refused"] + seen["differs"], static_cast<int>(entries.size()));

  test::TempDir out;
  for (const CorpusEntry& e : entries) {
    SCOPED_TRACE(e.file);
    const std::string path = test::corpusPath(e.file);
    // Besides the exact rows, the one file without a low-resolution image reads, since its layout
    // matches what its header says.
    const bool reads = e.verdict == "exact" || e.file == "vtf/zs__redeem_v71_nolowres.vtf";
    if (e.verdict == "differs" && !reads) {
      // Every other file whose body differs must have its refusal reason listed.
      ASSERT_TRUE(kRefusedBodies.count(e.file)) << "no reason listed";
    }
    test::MessageRecorder recorder;
    MipAtlas atlas;
    VtfError error;
    const int status = loadVTF(path, atlas, &error);
    if (reads) {
      EXPECT_EQ(status, 0);
      EXPECT_TRUE(recorder.messages().empty());
      // Only DXT5 rows expect an alpha view.
      const int alpha = e.format == "DXT5" ? 1 : 0;
      EXPECT_EQ(atlas.width, e.width);
      EXPECT_EQ(atlas.height, e.height);
      EXPECT_EQ(atlas.alpha, alpha);
      EXPECT_EQ(atlas.stride, e.width * 3 / 2);
      // Derives the atlas geometry from the manifest's size alone: stride is 1.5 x width, rows
      // come from mipAtlasRows, and the pixel count covers the colour part plus an equal alpha
      // part when there is alpha.
      EXPECT_EQ(atlas.rows, mipAtlasRows(e.width, e.height));
      EXPECT_EQ(atlas.pixels.size(), static_cast<size_t>(atlas.stride) * atlas.rows * (1 + alpha) * 3);
    } else {
      EXPECT_EQ(status, -1);
      // A refused body posts the same header message as a refused header; only the listed files
      // have their reason checked.
      expectOneWarning(recorder, "error in VTF file header");
      if (kRefusedBodies.count(e.file)) {
        EXPECT_EQ(describeVtfError(error), kRefusedBodies.at(e.file));
      }
    }

    // The exports share the check with loadVTF; the preview shows every
    // texture the reader of every version takes.
    const auto preview = loadVTFpreview(path);
    const std::vector<uint8_t> bytes = test::readFile(path);
    // The preview exists exactly when the 7.1 reader or the reader of every version takes the
    // file.
    EXPECT_EQ(preview.has_value(), reads || parseVtfTexture(bytes.data(), bytes.size()).has_value());
    if (preview) {
      EXPECT_EQ(preview->width, e.width);
      EXPECT_EQ(preview->height, e.height);
    }
    // The three exports share loadVTF's check, so each must return the same status, 0 or -1.
    EXPECT_EQ(saveVTFasBmp(path, out.path("level0.bmp")), status);
    EXPECT_EQ(saveVTFasTga(path, out.path("level0.tga")), status);
    EXPECT_EQ(saveVTFmipsAsBmp(path, out.path("mips.bmp")), status);
  }
}

TEST(VtfCorpus, ExportedLevel0IsTheAtlasLevel0) {
  TESK_REQUIRE_CORPUS();
  // A non-square DXT5 texture, so rows, columns and alpha all count.
  const std::string path = test::corpusPath("vtf/sdk__damageindicator_v71_dxt5.vtf");
  test::TempDir dir;
  MipAtlas atlas;
  // The exports and the atlas come from the same file, and the checks below compare them pixel for
  // pixel.
  ASSERT_EQ(loadVTF(path, atlas), 0);
  ASSERT_EQ(atlas.alpha, 1);
  const int w = atlas.width, h = atlas.height;
  ASSERT_EQ(saveVTFasBmp(path, dir.path("level0.bmp")), 0);
  ASSERT_EQ(saveVTFasTga(path, dir.path("level0.tga")), 0);

  int32_t bw = 0, bh = 0;
  const auto bmp = readBmp(dir.path("level0.bmp"), bw, bh);
  ASSERT_TRUE(bmp.has_value());
  ASSERT_EQ(bw, w);
  ASSERT_EQ(bh, h);
  // The BMP's level 0 is the atlas's first h rows, w pixels each from column 0.
  EXPECT_TRUE(*bmp == atlasRegion(atlas, 0, w, h));

  int32_t tw = 0, th = 0;
  std::vector<uint8_t> alpha;
  const auto tga = readTga(dir.path("level0.tga"), tw, th, alpha);
  ASSERT_TRUE(tga.has_value());
  // The TGA's colours equal the BMP's, and its alpha equals the red byte of each pixel of the
  // atlas's alpha view.
  EXPECT_TRUE(*tga == *bmp);
  std::vector<uint8_t> view;
  const auto grey = atlasRegion(atlas, atlas.rows, w, h);
  for (size_t i = 0; i < grey.size(); i += 3) view.push_back(grey[i]);
  EXPECT_TRUE(alpha == view);
}

}  // namespace
}  // namespace tesk
