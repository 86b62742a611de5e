// The image-file layer: BMP and TGA readers and writers and readImage, on
// fixtures assembled byte by byte here and on the shared corpus of real files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "imagefiles/bmp.h"
#include "imagefiles/read_image.h"
#include "imagefiles/rgb_image.h"
#include "imagefiles/tga.h"
#include "platform/platform.h"
#include "tests/support/test_support.h"

namespace tesk {
namespace {

using Bytes = std::vector<uint8_t>;

// Fixtures spell their numbers out themselves rather than through the
// layer's own little-endian helpers, so a fault there cannot hide in both.
void put16(Bytes& b, size_t at, uint32_t v) {
  // Stores the low byte first and then the next one, as BMP and TGA headers expect. The casts drop
  // any bits above 0xFFFF, so put16(b, 26, 1) writes 01 00.
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
// Little-endian 32-bit store made of two put16 calls: the low half goes at `at` and the high half
// at at + 2. For example, 70 becomes 46 00 00 00. A negative width cast to uint32_t keeps its
// two's-complement bytes, so -2 becomes FE FF FF FF.
void put32(Bytes& b, size_t at, uint32_t v) {
  put16(b, at, v & 0xFFFF);
  put16(b, at + 2, v >> 16);
}

// `a` arrives by value, so the caller's vector stays as it was. The result is a copy with b
// appended, which lets makeBmp nest calls to build header, palette, gap and block in order.
Bytes concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// Keeps the first n bytes, which gives files cut short. Every call here passes an n below the
// size. A larger n would make resize append zero bytes instead of cutting.
Bytes head(Bytes b, size_t n) {
  b.resize(n);
  return b;
}
// Returns a copy with one byte replaced. `at` must lie inside b, because operator[] does not check
// it.
Bytes patched(Bytes b, size_t at, uint8_t value) {
  b[at] = value;
  return b;
}

// A top-row-first RGB plane whose every byte differs from its neighbours.
Bytes pattern(int32_t w, int32_t h, int seed = 0) {
  // The size is computed in size_t after widening w, so w * h * 3 cannot overflow int. Byte i is
  // (i * 37 + seed * 11 + 5) mod 256. Neighbours differ by 37, which is never 0 mod 256, so no two
  // adjacent bytes are equal. With seed 0 the plane starts 5, 42, 79.
  Bytes plane(static_cast<size_t>(w) * h * 3);
  for (size_t i = 0; i < plane.size(); ++i) plane[i] = static_cast<uint8_t>(i * 37 + seed * 11 + 5);
  return plane;
}
// One alpha byte per pixel, counting down by 13 from 250: 250, 237, 224 and so on. It wraps modulo
// 256 once it passes 0, so the values vary but are not ordered over larger planes.
Bytes alphaPattern(int32_t w, int32_t h) {
  Bytes plane(static_cast<size_t>(w) * h);
  for (size_t i = 0; i < plane.size(); ++i) plane[i] = static_cast<uint8_t>(250 - i * 13);
  return plane;
}

// ---- BMP fixtures ----

struct BmpFixture {
  // The fields describe one BMP to be assembled by makeBmp. The defaults are a 2x2, 24-bit,
  // uncompressed file with a 40-byte information header and no palette.
  int32_t width = 2;
  int32_t height = 2;
  uint16_t bitCount = 24;
  // Written at byte 30. 0 is uncompressed, and the cases below set 1, 2, 3, 4 and 9 to see how
  // each is refused.
  uint32_t compression = 0;
  std::optional<uint32_t> blockSizeField;  // the real block size unless set
  // Written at byte 46. For 8-bit files the cases expect 0 to mean a full 256-entry palette: a
  // 2-entry file with 0 here is refused as needing 1078 bytes, that is 54 + 256 * 4.
  uint32_t coloursUsed = 0;
  uint32_t infoSize = 40;   // 108 and 124 for the V4 and V5 headers
  size_t gap = 0;           // bytes between the palette (or headers) and the pixels
  std::optional<uint32_t> offsetField;  // where the pixels really start unless set
  // Raw 4-byte entries (blue, green, red, reserved), placed directly after the information header.
  Bytes palette;
  // The stored pixel bytes exactly as the file holds them. Their size is also the default pixel
  // data size field.
  Bytes block;
};

Bytes makeBmp(const BmpFixture& f) {
  // The V4 and V5 fields past the first 40 bytes (masks, colour space, gamma,
  // profile) and the gap hold junk: the reader must read past them.
  Bytes file(14 + f.infoSize, 0x5A);
  // Only the file header and the first 40 information bytes are zeroed. Reserved fields,
  // resolutions and the rest are therefore 0, while the bytes of a V4 or V5 header past byte 54
  // keep the 0x5A junk. infoSize is never below 40 here, so begin() + 54 stays inside the vector.
  std::fill(file.begin(), file.begin() + 54, 0);
  file[0] = 'B';
  file[1] = 'M';
  // The offset where the block really lands. For the default 2x2 24-bit file it is 54, giving a
  // 70-byte file. A V5 header gives 138, and a 256-entry 8-bit palette gives 1078.
  const size_t pixelsAt = file.size() + f.palette.size() + f.gap;
  put32(file, 2, static_cast<uint32_t>(pixelsAt + f.block.size()));
  // An explicit offsetField lets a case point inside the headers or palette, or past the end,
  // without moving any bytes.
  put32(file, 10, f.offsetField.value_or(static_cast<uint32_t>(pixelsAt)));
  put32(file, 14, f.infoSize);
  put32(file, 18, static_cast<uint32_t>(f.width));
  put32(file, 22, static_cast<uint32_t>(f.height));
  put16(file, 26, 1);
  put16(file, 28, f.bitCount);
  put32(file, 30, f.compression);
  // An explicit blockSizeField lets the size field disagree with the bytes present. On the 70-byte
  // 2x2 file, 17 makes the reader want 54 + 17 = 71 bytes.
  put32(file, 34, f.blockSizeField.value_or(static_cast<uint32_t>(f.block.size())));
  put32(file, 46, f.coloursUsed);
  // The gap is filled with 0xA5, distinct from the header junk 0x5A. A reader that starts at the
  // wrong place therefore gets bytes it cannot mistake for the picture.
  return concat(concat(concat(file, f.palette), Bytes(f.gap, 0xA5)), f.block);
}

// The stored 24-bit block of a top-first RGB plane: bottom row first, blue
// green red, each row padded to four bytes with `pad` (not zero, so a reader
// that takes padding for pixels shows it).
Bytes bgrBlock(int32_t w, int32_t h, const Bytes& rgb, uint8_t pad = 0xEE) {
  Bytes block;
  // Each stored row is padded up to a multiple of four. Since every earlier row ends on such a
  // multiple, a row of w pixels gets (4 - 3w % 4) % 4 bytes of `pad`. Widths 1, 2, 3, 4 and 5 get
  // 1, 2, 3, 0 and 1 bytes.
  for (int32_t k = 0; k < h; ++k) {
    // Stored row k is plane row h - 1 - k, so the plane's bottom row is written first.
    const uint8_t* row = rgb.data() + static_cast<size_t>(h - 1 - k) * w * 3;
    // Red and blue swap places: each plane pixel (r, g, b) is stored as b, g, r.
    for (int32_t i = 0; i < w; ++i) block.insert(block.end(), {row[i * 3 + 2], row[i * 3 + 1], row[i * 3]});
    while (block.size() % 4) block.push_back(pad);
  }
  return block;
}

// A plain 24-bit fixture. Only size and block change from the defaults, and the block's length
// also becomes the size field.
BmpFixture bmp24(int32_t w, int32_t h, const Bytes& rgb) {
  BmpFixture f;
  f.width = w;
  f.height = h;
  f.block = bgrBlock(w, h, rgb);
  return f;
}

// ---- TGA fixtures ----

Bytes makeTga(uint16_t w, uint16_t h, uint8_t depth, uint8_t descriptor, const Bytes& pixels) {
  // An 18-byte TGA header that is zero apart from image type 2 (uncompressed truecolour), the
  // 16-bit width and height at bytes 12 and 14, the depth and the descriptor. So there is no image
  // ID, no colour map and no origin offset. TGA rows carry no padding, so the pixels follow as
  // given.
  Bytes file(18, 0);
  file[2] = 2;
  put16(file, 12, w);
  put16(file, 14, h);
  file[16] = depth;
  // The descriptor's low bits give the alpha bits: 0 for the 24-bit files here and 8 for 32-bit.
  // The cases below patch in 0x20 for a top-left origin and 0x10 for right-to-left.
  file[17] = descriptor;
  return concat(file, pixels);
}

// The stored pixels of a top-first plane: bottom row first, blue green red
// and, when an alpha plane is given, alpha.
Bytes bgraPixels(int32_t w, int32_t h, const Bytes& rgb, const Bytes* alpha) {
  // Unlike bgrBlock, no row padding is added. A w x h picture takes exactly w * h * 3 bytes, or w
  // * h * 4 with alpha.
  Bytes out;
  for (int32_t k = 0; k < h; ++k) {
    // r is the plane row that stored row k holds, the bottom row first.
    const size_t r = static_cast<size_t>(h - 1 - k);
    for (int32_t i = 0; i < w; ++i) {
      const size_t p = r * w + i;
      out.insert(out.end(), {rgb[p * 3 + 2], rgb[p * 3 + 1], rgb[p * 3]});
      // Alpha follows each pixel's blue, green and red, making 4 bytes a pixel in the order the
      // 32-bit reader and writer use.
      if (alpha) out.push_back((*alpha)[p]);
    }
  }
  return out;
}

// A 24-bit file with descriptor 0. The pixels take 2 * 2 * 3 = 12 bytes for kPlane2x2, so 30 bytes
// in all.
Bytes tga24(int32_t w, int32_t h, const Bytes& rgb) {
  return makeTga(static_cast<uint16_t>(w), static_cast<uint16_t>(h), 24, 0, bgraPixels(w, h, rgb, nullptr));
}
// A 32-bit file with descriptor 8, that is 8 alpha bits. For 2x2 it is 18 + 16 = 34 bytes.
Bytes tga32(int32_t w, int32_t h, const Bytes& rgb, const Bytes& alpha) {
  return makeTga(static_cast<uint16_t>(w), static_cast<uint16_t>(h), 32, 8, bgraPixels(w, h, rgb, &alpha));
}

// 2x2: top row (1,2,3) (4,5,6), bottom row (7,8,9) (10,11,12).
const Bytes kPlane2x2 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
// One alpha value per pixel, top-left first. Its four distinct values make a swapped row or pixel
// visible.
const Bytes kAlpha2x2 = {0x10, 0x20, 0x30, 0x40};

// ---- BMP reading ----

TEST(BmpRead, TwentyFourBitRowsArePaddedStoredBottomUpAndBgr) {
  // Widths 1 to 5 give every padding from 0 to 3 bytes per row.
  for (int32_t w : {1, 2, 3, 4, 5}) {
    // The trace names the width, because each width has a different padding.
    SCOPED_TRACE(w);
    const int32_t h = 3;
    const Bytes plane = pattern(w, h, w);
    const Bytes file = makeBmp(bmp24(w, h, plane));
    // The outputs start at -1, so a reader that never set them would fail the checks.
    int32_t width = -1, height = -1;
    // "x.bmp" is only the name the reader would use in its messages and trace. The bytes come from
    // memory.
    const auto rgb = readBmpMemory(file.data(), file.size(), "x.bmp", width, height);
    ASSERT_TRUE(rgb.has_value());
    EXPECT_EQ(width, w);
    EXPECT_EQ(height, h);
    EXPECT_EQ(*rgb, plane);
  }
}

TEST(BmpRead, BlueInTheFileReadsAsBlueAndTheLastStoredRowComesFirst) {
  test::TempDir dir;
  BmpFixture f;
  f.width = 1;
  f.height = 2;
  f.block = {0xFF, 0x00, 0x00, 0xEE,   // stored first: the bottom row, blue
             0x00, 0xFF, 0x00, 0xEE};  // stored last: the top row, green
  test::writeFile(dir.path("blue.bmp"), makeBmp(f));
  int32_t width = 0, height = 0;
  // Both outputs start as {9}, so the test can see whether a 24-bit read touches them.
  Bytes palette = {9}, indices = {9};
  const auto rgb = readBmp(dir.path("blue.bmp"), width, height, &palette, &indices);
  ASSERT_TRUE(rgb.has_value());
  // The top row, stored last, is green and comes first. The bottom row is blue, read from the
  // stored bytes FF 00 00 as blue, green, red.
  EXPECT_EQ(*rgb, (Bytes{0, 255, 0, 0, 0, 255}));
  // A 24-bit file leaves the 8-bit outputs alone.
  EXPECT_EQ(palette, Bytes{9});
  EXPECT_EQ(indices, Bytes{9});
}

TEST(BmpRead, EightBitLooksUpThePaletteAndHandsOutPaletteAndRawBlock) {
  struct Case {
    uint32_t coloursUsed;
    size_t entries;
  };
  // 0 colours used must mean all 256 entries, while 16 must limit the palette to 16. Both cases
  // hold the same indices.
  for (const Case c : {Case{0, 256}, Case{16, 16}}) {
    SCOPED_TRACE(c.coloursUsed);
    BmpFixture f;
    f.width = 3;  // rows of 3 indices and one padding byte
    f.height = 2;
    f.bitCount = 8;
    f.coloursUsed = c.coloursUsed;
    // Entry k holds blue k, green 255 - k, red k * 7 + 1 and a non-zero reserved byte. That
    // reserved byte must not show up in the colours.
    for (size_t k = 0; k < c.entries; ++k)
      f.palette.insert(f.palette.end(), {static_cast<uint8_t>(k), static_cast<uint8_t>(255 - k),
                                         static_cast<uint8_t>(k * 7 + 1), 0xAA});
    // The padding byte 0xEE lies past a 16-entry palette: it must not be read.
    f.block = {0, 15, 3, 0xEE,   // bottom row
               7, 1, 12, 0xEE};  // top row
    const Bytes file = makeBmp(f);
    // With 16 entries the file is 54 + 64 + 8 = 126 bytes, and with 256 entries 54 + 1024 + 8 =
    // 1086. There is no gap, so the palette's own length places the pixels.
    ASSERT_EQ(file.size(), 54 + c.entries * 4 + 8);  // pixels follow the palette directly

    int32_t width = 0, height = 0;
    Bytes palette, indices;
    const auto rgb = readBmpMemory(file.data(), file.size(), "p.bmp", width, height, &palette, &indices);
    ASSERT_TRUE(rgb.has_value());
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    Bytes expected;
    // The plane's top row is the stored second row {7, 1, 12}. Index 7 becomes (red 50, green 248,
    // blue 7).
    for (uint8_t index : {7, 1, 12, 0, 15, 3})
      expected.insert(expected.end(), {static_cast<uint8_t>(index * 7 + 1), static_cast<uint8_t>(255 - index), index});
    EXPECT_EQ(*rgb, expected);
    // The palette comes out raw, reserved bytes included. The indices come out as the stored
    // block, bottom row first, with padding.
    EXPECT_EQ(palette, f.palette);
    EXPECT_EQ(indices, f.block);
  }
}

// The pixels start where the file header says, the palette right after the
// information header, whatever its size: files of other programs (the V5
// header is ImageMagick's default, with the pixels at byte 138) and files
// with a gap before the pixels read like the plain ones.
TEST(BmpRead, PixelsStartAtTheOffsetTheFileGives) {
  const Bytes plane = pattern(3, 2);
  BmpFixture pal8;
  pal8.bitCount = 8;
  pal8.width = 3;
  pal8.height = 2;
  pal8.coloursUsed = 3;
  pal8.palette = {10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90, 0};
  pal8.block = {2, 1, 0, 0xEE, 0, 0, 1, 0xEE};
  // Palette entry 0 (blue 10, green 20, red 30) reads as (30, 20, 10), entry 1 as (60, 50, 40) and
  // entry 2 as (90, 80, 70). The stored top row {0, 0, 1} comes first, then the bottom row {2, 1,
  // 0}.
  const Bytes pal8Plane = {30, 20, 10, 30, 20, 10, 60, 50, 40, 90, 80, 70, 60, 50, 40, 30, 20, 10};
  // The fixture is taken by value, so each case changes a copy and the base fixtures stay plain.
  const auto with = [](BmpFixture f, uint32_t infoSize, size_t gap) {
    f.infoSize = infoSize;
    f.gap = gap;
    return f;
  };
  struct Case {
    const char* name;
    BmpFixture fixture;
    // A reference: the cases refer to plane and pal8Plane, which outlive the array.
    const Bytes& expected;
  };
  // The 1024-byte gap after a 40-byte header puts a 24-bit file's pixels at 1078, where an unused
  // 256-entry palette would end. A V5 header puts them at 138.
  const Case cases[] = {
      {"24-bit, V5 header, pixels at 138", with(bmp24(3, 2, plane), 124, 0), plane},
      {"24-bit, V4 header", with(bmp24(3, 2, plane), 108, 0), plane},
      {"24-bit, 40-byte header, an unused palette before the pixels", with(bmp24(3, 2, plane), 40, 1024), plane},
      {"24-bit, V5 header and a gap", with(bmp24(3, 2, plane), 124, 5), plane},
      {"8-bit, V5 header, palette at 138", with(pal8, 124, 0), pal8Plane},
      {"8-bit, V4 header", with(pal8, 108, 0), pal8Plane},
      {"8-bit, a gap after the palette", with(pal8, 40, 7), pal8Plane},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = makeBmp(c.fixture);
    int32_t width = 0, height = 0;
    Bytes palette, indices;
    std::string why;
    const auto rgb = readBmpMemory(file.data(), file.size(), "x.bmp", width, height, &palette, &indices, &why);
    ASSERT_TRUE(rgb.has_value()) << why;
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    EXPECT_EQ(*rgb, c.expected);
    // Only 8-bit files hand out palette and indices, so only those cases compare them.
    if (c.fixture.bitCount == 8) {
      EXPECT_EQ(palette, c.fixture.palette);
      EXPECT_EQ(indices, c.fixture.block);
    }
  }
}

// Other bit depths leave their three diagnostic lines in the trace, never on
// standard output (which the command-line tool keeps for its results).
TEST(BmpRead, OtherBitDepthTracesPathSizeColoursAndBitCount) {
  test::TempDir dir;
  BmpFixture f;
  f.width = 3;
  f.height = 2;
  f.bitCount = 32;
  f.coloursUsed = 7;
  // 24 bytes is 3 pixels of 4 bytes times 2 rows. 32-bit rows are always a multiple of four bytes,
  // so there is no padding.
  f.block = Bytes(24, 0x80);
  const std::string path = dir.path("deep.bmp");
  test::writeFile(path, makeBmp(f));
  std::string traced;
  // setTraceHook hands back the hook it replaces. It is put back before the checks, and the lambda
  // holds `traced` by reference, so the hook must not outlive this test.
  const TraceHook previous = setTraceHook([&](const std::string& line) { traced += line; });
  int32_t width = -1, height = -1;
  std::string why;
  // Standard output is captured around the read alone, so anything the reader printed would show
  // up in `printed`.
  testing::internal::CaptureStdout();
  const auto rgb = readBmp(path, width, height, nullptr, nullptr, &why);
  const std::string printed = testing::internal::GetCapturedStdout();
  setTraceHook(previous);
  EXPECT_FALSE(rgb.has_value());
  EXPECT_EQ(printed, "");
  // Three lines: the path with its width x height, the colours-used field and the bit count, each
  // ending in a newline.
  EXPECT_EQ(traced, path + ": 3x2\ncolors used: 7\nbitcount: 32\n");
  EXPECT_EQ(why, "32-bit BMP is not supported");
  // A refused file leaves width and height as the caller set them.
  EXPECT_EQ(width, -1);
  EXPECT_EQ(height, -1);
}

TEST(BmpRead, RefusesForeignBrokenAndOverflowingFilesWithTheirReason) {
  // 2 rows of 6 bytes, each padded to 8. The whole file is 54 + 16 = 70 bytes, and the size counts
  // below start from that.
  const BmpFixture valid = bmp24(2, 2, kPlane2x2);  // 16-byte block
  // Applies one change to a copy of the fixture and assembles its bytes.
  const auto with = [](BmpFixture f, const std::function<void(BmpFixture&)>& change) {
    change(f);
    return makeBmp(f);
  };
  // A 2x1 8-bit file with two palette entries (8 bytes) and one row of 2 indices padded to 4. It
  // is 54 + 8 + 4 = 66 bytes, and its palette ends at 62.
  BmpFixture pal8;
  pal8.bitCount = 8;
  pal8.width = 2;
  pal8.height = 1;
  pal8.coloursUsed = 2;
  pal8.palette = Bytes(8, 0x40);
  pal8.block = {0, 1, 0, 0};

  // tracedBitCount names the bit count the diagnostic lines should show. Only uncompressed files
  // of 1, 4, 16 and 32 bits expect them. The 32-bit file with compression 3 gives the same reason
  // but no trace.
  struct Case {
    const char* name;
    Bytes file;
    std::string why;
    int tracedBitCount = 0;  // the diagnostic lines expected, or 0 for none
  };
  // The counts follow from the 70-byte file. A size field of 17 needs 71 bytes. An offset of 56
  // plus 16 block bytes needs 72. An offset of 71 lies past 70 bytes. The V5 header needs 14 + 124
  // = 138 bytes. The 8-bit file with colours used 0 needs 54 + 1024 = 1078.
  const Case cases[] = {
      {"empty file", {}, "the file is empty"},
      {"wrong signature", patched(makeBmp(valid), 1, 'A'), "not a BMP file (it does not start with \"BM\")"},
      {"file header only", head(makeBmp(valid), 14), "the file ends early (14 of 54 bytes)"},
      {"information header one byte short", head(makeBmp(valid), 53), "the file ends early (53 of 54 bytes)"},
      {"V5 header cut short", head(with(valid, [](BmpFixture& f) { f.infoSize = 124; }), 100),
       "the file ends early (100 of 138 bytes)"},
      {"compression 1", with(valid, [](BmpFixture& f) { f.compression = 1; }), "RLE-compressed BMP is not supported"},
      {"compression 2", with(valid, [](BmpFixture& f) { f.compression = 2; }), "RLE-compressed BMP is not supported"},
      {"32-bit with bit fields", with(valid, [](BmpFixture& f) { f.bitCount = 32, f.compression = 3; }),
       "32-bit BMP is not supported"},
      {"compression 4", with(valid, [](BmpFixture& f) { f.compression = 4; }), "JPEG-compressed BMP is not supported"},
      {"compression 9", with(valid, [](BmpFixture& f) { f.compression = 9; }),
       "BMP with compression 9 is not supported"},
      {"1-bit", with(valid, [](BmpFixture& f) { f.bitCount = 1; }), "1-bit BMP is not supported", 1},
      {"4-bit", with(valid, [](BmpFixture& f) { f.bitCount = 4; }), "4-bit BMP is not supported", 4},
      {"16-bit", with(valid, [](BmpFixture& f) { f.bitCount = 16; }), "16-bit BMP is not supported", 16},
      {"32-bit", with(valid, [](BmpFixture& f) { f.bitCount = 32; }), "32-bit BMP is not supported", 32},
      {"OS/2 12-byte header", patched(makeBmp(valid), 14, 12), "OS/2 BMP (12-byte header) is not supported"},
      {"56-byte header", with(valid, [](BmpFixture& f) { f.infoSize = 56; }),
       "BMP with a 56-byte information header is not supported"},
      {"24-bit block size field 0", with(valid, [](BmpFixture& f) { f.blockSizeField = 0; }),
       "the BMP's pixel data size field is 0"},
      {"block one byte short of the rows", with(valid, [](BmpFixture& f) { f.blockSizeField = 15; }),
       "the BMP's pixel data size field (15 bytes) is less than its 2x2 pixels need"},
      {"block size past the end of the file", with(valid, [](BmpFixture& f) { f.blockSizeField = 17; }),
       "the file ends early (70 of 71 bytes)"},
      {"pixels cut short", head(makeBmp(valid), 69), "the file ends early (69 of 70 bytes)"},
      {"offset inside the headers", with(valid, [](BmpFixture& f) { f.offsetField = 40; }),
       "the BMP's pixel data offset 40 points inside its headers, which end at 54"},
      {"offset inside the V5 header", with(valid, [](BmpFixture& f) { f.infoSize = 124, f.offsetField = 54; }),
       "the BMP's pixel data offset 54 points inside its headers, which end at 138"},
      {"offset inside the palette", with(pal8, [](BmpFixture& f) { f.offsetField = 58; }),
       "the BMP's pixel data offset 58 points inside its palette, which end at 62"},
      {"offset past the end", with(valid, [](BmpFixture& f) { f.offsetField = 71; }),
       "the BMP's pixel data offset 71 lies past the end of the file (70 bytes)"},
      {"offset leaving too few bytes for the block", with(valid, [](BmpFixture& f) { f.offsetField = 56; }),
       "the file ends early (70 of 72 bytes)"},
      {"width 0", with(valid, [](BmpFixture& f) { f.width = 0; }), "BMP size 0x2 holds no picture"},
      {"negative width", with(valid, [](BmpFixture& f) { f.width = -2; }), "BMP size -2x2 holds no picture"},
      {"negative height (top-down)", with(valid, [](BmpFixture& f) { f.height = -2; }),
       "top-down BMP (negative height) is not supported"},
      {"height 0", with(valid, [](BmpFixture& f) { f.height = 0; }), "BMP size 2x0 holds no picture"},
      {"8-bit index past the palette", with(pal8, [](BmpFixture& f) { f.block[1] = 5; }),
       "a pixel of the BMP uses colour 5 of a 2-colour palette"},
      {"8-bit palette past the end of the file", with(pal8, [](BmpFixture& f) { f.coloursUsed = 0; }),
       "the file ends early (66 of 1078 bytes)"},
      {"8-bit block size field 0", with(pal8, [](BmpFixture& f) { f.blockSizeField = 0; }),
       "the BMP's pixel data size field is 0"},
      {"8-bit block shorter than a row", with(pal8, [](BmpFixture& f) { f.blockSizeField = 1; }),
       "the BMP's pixel data size field (1 bytes) is less than its 2x1 pixels need"},
      {"largest size on a tiny file", with(valid, [](BmpFixture& f) { f.width = f.height = 0x7FFFFFFF; }),
       "the BMP's pixel data size field (16 bytes) is less than its 2147483647x2147483647 pixels need"},
      // Row need 0x30000 * 0x10001 wraps to 0x30000 in 32 bits, and the file
      // really holds that many bytes: only 64-bit arithmetic sees the lie.
      {"24-bit width*height wrapping 32 bits",
       with(valid,
            [](BmpFixture& f) {
              // A 24-bit row of 0x10000 pixels takes 0x30000 bytes with no padding. 0x10001 rows
              // need 0x300030000 bytes, whose low 32 bits are 0x30000, exactly the block size
              // field.
              f.width = 0x10000;
              f.height = 0x10001;
              // The block really is 196608 bytes. The file is therefore long enough for the
              // wrapped size, and only the 64-bit product exposes the shortfall.
              f.block = Bytes(0x30000, 0);
            }),
       "the BMP's pixel data size field (196608 bytes) is less than its 65536x65537 pixels need"},
      {"8-bit width*height wrapping 32 bits",
       with(pal8,
            [](BmpFixture& f) {
              // An 8-bit row of 0x10000 indices is 0x10000 bytes. Times 0x10001 rows gives
              // 0x100010000, which wraps to 0x10000 in 32 bits.
              f.width = 0x10000;
              f.height = 0x10001;
              // The real block matches the wrapped size, so the file holds all the bytes the
              // 32-bit product would claim.
              f.block = Bytes(0x10000, 0);
            }),
       "the BMP's pixel data size field (65536 bytes) is less than its 65536x65537 pixels need"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t width = -1, height = -1;
    // These start as {9} so the test can check that no refused file touches the 8-bit outputs.
    Bytes palette = {9}, indices = {9};
    std::string why, traced;
    // A fresh hook per case: lines traced by one case cannot leak into the next case's check.
    const TraceHook previous = setTraceHook([&](const std::string& line) { traced += line; });
    const auto rgb = readBmpMemory(c.file.data(), c.file.size(), "t.bmp", width, height, &palette, &indices, &why);
    setTraceHook(previous);
    EXPECT_FALSE(rgb.has_value());
    EXPECT_EQ(why, c.why);
    EXPECT_EQ(width, -1);
    EXPECT_EQ(height, -1);
    EXPECT_EQ(palette, Bytes{9});
    EXPECT_EQ(indices, Bytes{9});
    // The expected trace uses 2x2 and colours used 0, because every case with a tracedBitCount is
    // built from `valid`.
    const std::string expected =
        c.tracedBitCount ? "t.bmp: 2x2\ncolors used: 0\nbitcount: " + std::to_string(c.tracedBitCount) + "\n" : "";
    EXPECT_EQ(traced, expected);
  }
}

// ---- BMP writing ----

TEST(BmpWrite, TwoByTwoGivesTheExactSeventyByteFile) {
  test::TempDir dir;
  ASSERT_TRUE(writeBmp(dir.path("out.bmp"), 2, 2, kPlane2x2.data()));
  // The writer always leaves resolutions and colour counts at 0 and pads each 6-byte row with two
  // zero bytes. The size is 54 + 2 * 8 = 70.
  const Bytes expected = {
      'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header: size 70, pixels at 54
      40, 0, 0, 0,                                     // information header size
      2, 0, 0, 0, 2, 0, 0, 0,                          // width, height
      1, 0, 24, 0, 0, 0, 0, 0,                         // planes, bits, no compression
      16, 0, 0, 0,                                     // pixel block size
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // resolutions, colours
      9, 8, 7, 12, 11, 10, 0, 0,                       // bottom row, padded
      3, 2, 1, 6, 5, 4, 0, 0,                          // top row, padded
  };
  EXPECT_EQ(test::readFile(dir.path("out.bmp")), expected);
}

TEST(BmpWrite, WriteThenReadGivesTheSamePlane) {
  test::TempDir dir;
  for (int32_t w : {1, 2, 3, 4, 5}) {
    SCOPED_TRACE(w);
    const int32_t h = 3;
    const Bytes plane = pattern(w, h, w);
    const std::string path = dir.path("rt" + std::to_string(w) + ".bmp");
    ASSERT_TRUE(writeBmp(path, w, h, plane.data()));
    // Each row of w * 3 bytes is rounded up to a multiple of four. For w = 5 that is 15 rounded to
    // 16, times 3 rows plus 54, giving 102 bytes.
    EXPECT_EQ(test::readFile(path).size(), 54u + h * ((w * 3 + 3) / 4 * 4));
    int32_t width = 0, height = 0;
    const auto rgb = readBmp(path, width, height);
    ASSERT_TRUE(rgb.has_value());
    EXPECT_EQ(width, w);
    EXPECT_EQ(height, h);
    EXPECT_EQ(*rgb, plane);
  }
}

// ---- TGA reading ----

TEST(TgaRead, ReadsBottomUpBgrWithAndWithoutAlpha) {
  test::TempDir dir;
  const int32_t w = 3, h = 2;
  const Bytes plane = pattern(w, h);
  const Bytes alphaPlane = alphaPattern(w, h);
  for (bool withAlpha : {false, true}) {
    SCOPED_TRACE(withAlpha);
    const Bytes file = withAlpha ? tga32(w, h, plane, alphaPlane) : tga24(w, h, plane);
    const std::string path = dir.path(withAlpha ? "a.tga" : "n.tga");
    test::writeFile(path, file);
    int32_t width = 0, height = 0;
    // The comment on this line notes that a 24-bit file clears the alpha output. The check below
    // expects it empty when withAlpha is false.
    Bytes alpha = {9};  // a 24-bit file clears it
    const auto rgb = readTga(path, width, height, alpha);
    ASSERT_TRUE(rgb.has_value());
    EXPECT_EQ(width, w);
    EXPECT_EQ(height, h);
    EXPECT_EQ(*rgb, plane);
    EXPECT_EQ(alpha, withAlpha ? alphaPlane : Bytes{});
    if (withAlpha) {
      // The top-left pixel is the first pixel of the file's last row.
      ASSERT_FALSE(alpha.empty());
      // The last stored row starts after the 18-byte header and h - 1 rows of w * 4 bytes. For 3x2
      // that is byte 30, and its alpha is byte 33.
      EXPECT_EQ(alpha[0], file[18 + (h - 1) * w * 4 + 3]);
    }
  }
}

TEST(TgaRead, RefusesEveryOtherKindAndBrokenFilesWithTheirReason) {
  const Bytes t24 = tga24(2, 2, kPlane2x2);
  const Bytes t32 = tga32(2, 2, kPlane2x2, kAlpha2x2);
  struct Case {
    const char* name;
    Bytes file;
    const char* why;
  };
  // t24 is 18 + 12 = 30 bytes and t32 is 18 + 16 = 34 bytes. A 65535x65535 32-bit file needs 18 +
  // 65535 * 65535 * 4 = 17179344918 bytes, a count that only fits in 64 bits. In the BMP, byte 2
  // (the low byte of its size, 70) sits where a TGA keeps its image type.
  const Case cases[] = {
      {"empty file", {}, "the file is empty"},
      {"header one byte short", head(t24, 17), "the file ends early (17 of 18 bytes)"},
      {"24-bit with top-left origin 0x20", patched(t24, 17, 0x20), "TGA with a top-left origin is not supported"},
      {"24-bit with alpha bits 8", patched(t24, 17, 8), "24-bit TGA with 8 alpha bits is not supported"},
      {"32-bit with descriptor 0", patched(t32, 17, 0), "32-bit TGA with 0 alpha bits is not supported"},
      {"32-bit with top-left origin 0x28", patched(t32, 17, 0x28), "TGA with a top-left origin is not supported"},
      {"right-to-left 0x10", patched(t24, 17, 0x10), "TGA with a right-to-left origin is not supported"},
      {"16-bit", patched(t24, 16, 16), "16-bit TGA is not supported"},
      {"run-length type 10", patched(t24, 2, 10), "RLE-compressed TGA is not supported"},
      {"colour-mapped type 1", patched(t24, 2, 1), "colour-mapped TGA is not supported"},
      {"run-length colour-mapped type 9", patched(t24, 2, 9), "RLE-compressed TGA is not supported"},
      {"grey type 3", patched(t24, 2, 3), "greyscale TGA is not supported"},
      {"image ID present", patched(t24, 0, 1), "TGA with an image ID is not supported"},
      {"colour map present", patched(t24, 1, 1), "TGA with a colour map is not supported"},
      {"colour map length set", patched(t24, 5, 1), "TGA with a colour map is not supported"},
      {"colour map type 2", patched(t24, 1, 2), "not a TGA file"},
      {"image type 4", patched(t24, 2, 4), "not a TGA file"},
      {"width 0", patched(patched(t24, 12, 0), 13, 0), "TGA size 0x2 holds no picture"},
      {"height 0", patched(patched(t24, 14, 0), 15, 0), "TGA size 2x0 holds no picture"},
      {"pixel block one byte short", head(t24, t24.size() - 1), "the file ends early (29 of 30 bytes)"},
      {"32-bit pixel block one byte short", head(t32, t32.size() - 1), "the file ends early (33 of 34 bytes)"},
      {"65535x65535 on a tiny file", makeTga(65535, 65535, 32, 8, Bytes(16, 0)),
       "the file ends early (34 of 17179344918 bytes)"},
      {"a BMP file", makeBmp(bmp24(2, 2, kPlane2x2)), "not a TGA file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t width = -1, height = -1;
    Bytes alpha = {9};
    std::string why;
    EXPECT_FALSE(readTgaMemory(c.file.data(), c.file.size(), width, height, alpha, &why).has_value());
    EXPECT_EQ(why, c.why);
    EXPECT_EQ(width, -1);
    EXPECT_EQ(height, -1);
    // Refused files leave the alpha output as it was, not cleared.
    EXPECT_EQ(alpha, Bytes{9});
  }
}

// ---- TGA writing ----

TEST(TgaWrite, TwoByTwoGivesTheExactFileWithAndWithoutAlpha) {
  test::TempDir dir;
  ASSERT_TRUE(writeTga(dir.path("rgb.tga"), 2, 2, kPlane2x2.data(), nullptr));
  ASSERT_TRUE(writeTga(dir.path("rgba.tga"), 2, 2, kPlane2x2.data(), kAlpha2x2.data()));
  // The header is zero apart from type 2 at byte 2, width and height 2 at bytes 12 and 14, and
  // depth 24 with descriptor 0.
  const Bytes rgb = {
      0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0,  // header: type 2, 2x2, 24 bits
      9, 8, 7, 12, 11, 10,                                    // bottom row
      3, 2, 1, 6, 5, 4,                                       // top row
  };
  // The bottom row's alpha values 0x30 and 0x40 are kAlpha2x2's third and fourth entries, because
  // the plane's bottom row is stored first.
  const Bytes rgba = {
      0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 32, 8,  // 32 bits, 8 alpha bits
      9, 8, 7, 0x30, 12, 11, 10, 0x40,                        // bottom row
      3, 2, 1, 0x10, 6, 5, 4, 0x20,                           // top row
  };
  EXPECT_EQ(test::readFile(dir.path("rgb.tga")), rgb);
  EXPECT_EQ(test::readFile(dir.path("rgba.tga")), rgba);
}

TEST(TgaWrite, WriteThenReadGivesTheSamePlanes) {
  test::TempDir dir;
  const int32_t w = 5, h = 3;
  const Bytes plane = pattern(w, h);
  const Bytes alphaPlane = alphaPattern(w, h);
  for (bool withAlpha : {false, true}) {
    SCOPED_TRACE(withAlpha);
    const std::string path = dir.path(withAlpha ? "a.tga" : "n.tga");
    // A null alpha plane writes a 24-bit file, and reading it back must clear `alpha`.
    ASSERT_TRUE(writeTga(path, w, h, plane.data(), withAlpha ? alphaPlane.data() : nullptr));
    int32_t width = 0, height = 0;
    Bytes alpha;
    const auto rgb = readTga(path, width, height, alpha);
    ASSERT_TRUE(rgb.has_value());
    EXPECT_EQ(width, w);
    EXPECT_EQ(height, h);
    EXPECT_EQ(*rgb, plane);
    EXPECT_EQ(alpha, withAlpha ? alphaPlane : Bytes{});
  }
}

// ---- Both writers ----

struct Writer {
  // The trace name, a call that writes to a path, and a call that encodes the same picture in
  // memory. Tests compare the file against the encoding.
  const char* name;
  std::function<bool(const std::string&, int32_t, int32_t, const uint8_t*)> write;
  std::function<std::optional<Bytes>(int32_t, int32_t, const uint8_t*)> encode;
};

// The TGA entries pass no alpha, so both writers fit the same plain-RGB signature.
const Writer kWriters[] = {
    {"bmp", [](const std::string& p, int32_t w, int32_t h, const uint8_t* rgb) { return writeBmp(p, w, h, rgb); },
     [](int32_t w, int32_t h, const uint8_t* rgb) { return encodeBmp(w, h, rgb); }},
    {"tga",
     [](const std::string& p, int32_t w, int32_t h, const uint8_t* rgb) { return writeTga(p, w, h, rgb, nullptr); },
     [](int32_t w, int32_t h, const uint8_t* rgb) { return encodeTga(w, h, rgb, nullptr); }},
};

TEST(ImageWriters, MissingFolderFailsAndCreatesNothing) {
  for (const Writer& writer : kWriters) {
    SCOPED_TRACE(writer.name);
    test::TempDir dir;
    // The folder "missing" is never created, so the write must fail.
    EXPECT_FALSE(writer.write(dir.path("missing/out.img"), 2, 2, kPlane2x2.data()));
    // The temporary folder must stay empty: no partial output and no temporary file is left
    // behind.
    EXPECT_TRUE(std::filesystem::is_empty(dir.dir()));
  }
}

TEST(ImageWriters, ReplaceAnExistingFileWholeAndLeaveNoTemporaryFile) {
  for (const Writer& writer : kWriters) {
    SCOPED_TRACE(writer.name);
    test::TempDir dir;
    const std::string path = dir.path("out.img");
    test::writeFile(path, Bytes(500, 0x77));  // longer than what replaces it
    ASSERT_TRUE(writer.write(path, 2, 2, kPlane2x2.data()));
    // The file must equal the encoding byte for byte. That proves the old 500 bytes, longer than
    // either 2x2 encoding, did not survive past its end.
    EXPECT_EQ(test::readFile(path), writer.encode(2, 2, kPlane2x2.data()).value());
    // The writer's temporary name is the path with ".tesk~" appended. It must be gone after a
    // successful write.
    EXPECT_FALSE(test::fileExists(path + ".tesk~"));
  }
}

TEST(ImageWriters, RefusedSizesLeaveTheExistingFileAsItWas) {
  // 65536 * 3 bytes is enough for the widest case (65536x1), so every refused write has a full
  // plane to read.
  const Bytes wide(65536 * 3, 0);
  struct Case {
    const char* writer;
    int32_t width, height;
  };
  // BMP is refused at zero width and negative height, and TGA at zero sizes and at 65536 wide.
  // 65536 is one past what the 16-bit width field written by makeTga's put16 can hold.
  const Case cases[] = {{"bmp", 0, 2}, {"bmp", 2, -1}, {"tga", 0, 1}, {"tga", 1, 0}, {"tga", 65536, 1}};
  for (const Case& c : cases) {
    // Picks the writer by the case's name, "bmp" or anything else for TGA.
    const Writer& writer = std::string(c.writer) == "bmp" ? kWriters[0] : kWriters[1];
    SCOPED_TRACE(std::string(c.writer) + " " + std::to_string(c.width) + "x" + std::to_string(c.height));
    test::TempDir dir;
    const std::string path = dir.path("keep.img");
    test::writeFile(path, {1, 2, 3});
    EXPECT_FALSE(writer.write(path, c.width, c.height, wide.data()));
    // A refused size must leave the earlier three bytes as they were.
    EXPECT_EQ(test::readFile(path), (Bytes{1, 2, 3}));
    EXPECT_FALSE(test::fileExists(path + ".tesk~"));
  }
}

// ---- readImage ----

TEST(ReadImage, ChoosesTheReaderBySignatureThenByName) {
  const Bytes bmp = makeBmp(bmp24(2, 2, kPlane2x2));
  const Bytes tga = tga32(2, 2, kPlane2x2, kAlpha2x2);
  struct Case {
    const char* name;
    const Bytes* content;  // null: no such file
    bool read;
    bool alpha;
  };
  // A name that ends in ".bmp" but lacks the "BM" signature is refused. Every other case is
  // decided by the bytes.
  const Case cases[] = {
      {"x.bmp", &bmp, true, false},
      {"X.BMP", &bmp, true, false},  // the "BM" signature decides, not the case of the name
      {"x.tga", &bmp, true, false},
      {"x.bmp", &tga, false, false},  // named a BMP but without its signature
      {"x.tga", &tga, true, true},
      {"ab", &tga, true, true},  // shorter than ".bmp": the TGA reader
      {"y.bmp", nullptr, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.content == &bmp ? " holding a BMP" : " holding a TGA"));
    test::TempDir dir;
    // A null content leaves the path absent, so the read fails as a missing file.
    if (c.content) test::writeFile(dir.path(c.name), *c.content);
    RgbImage image;
    // The image starts with values no read would produce, so a failure that touched any field
    // would show.
    image.width = 7;
    image.height = 9;
    image.rgb = {1, 2, 3};
    image.alpha = {4};
    const int result = readImage(dir.path(c.name), image);
    if (!c.read) {
      EXPECT_EQ(result, 0);
      // Untouched on failure.
      EXPECT_EQ(image.width, 7);
      EXPECT_EQ(image.height, 9);
      EXPECT_EQ(image.rgb, (Bytes{1, 2, 3}));
      EXPECT_EQ(image.alpha, Bytes{4});
      continue;
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(image.width, 2);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.rgb, kPlane2x2);
    // Only the 32-bit TGA carries alpha. The BMP reads leave it empty.
    EXPECT_EQ(image.alpha, c.alpha ? kAlpha2x2 : Bytes{});
  }
}

TEST(ReadImage, FailuresLeaveTheImageUntouchedAndSayWhy) {
  test::TempDir dir;
  // A folder with a BMP's name must be reported as a folder, not read.
  std::filesystem::create_directory(dir.path("folder.bmp"));
  // readImage reports the RLE BMP reader's reason and the decoder's reason for an RLE TGA.
  // readBmpMemory alone refuses compression 1 as unsupported, and readTgaMemory alone refuses type
  // 10 the same way.
  const struct {
    const char* name;
    Bytes content;  // none written when empty, but for "empty.tga"
    const char* why;
  } cases[] = {
      {"missing.bmp", {}, "no such file"},
      {"folder.bmp", {}, "it is a folder, not a file"},
      {"empty.tga", {}, "the file is empty"},
      {"b.bmp", patched(makeBmp(bmp24(2, 2, kPlane2x2)), 30, 1), "the BMP's RLE8 compression needs 8-bit pixels, not 24-bit"},
      {"b.tga", patched(tga24(2, 2, kPlane2x2), 2, 10), "the file ends early (cut-off RLE-compressed TGA)"},
      {"photo.png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0}, "the file ends early (cut-off PNG image)"},
      {"photo.jpg", {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10}, "the file ends early (cut-off JPEG image)"},
      {"anim.gif", {'G', 'I', 'F', '8', '9', 'a', 1, 0}, "the file ends early (cut-off GIF image)"},
      // A PNG under a BMP's name is still told by its bytes.
      {"photo.bmp", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0}, "the file ends early (cut-off PNG image)"},
      {"wall.vtf", {'V', 'T', 'F', 0, 7, 0, 0, 0},
       "VTF texture is not supported (tesk reads BMP, TGA, PNG, JPEG, GIF and PSD images)"},
      {"notes.tga", {'h', 'e', 'l', 'l', 'o'},
       "not an image of a kind tesk reads (tesk reads BMP, TGA, PNG, JPEG, GIF and PSD images)"},
      {"x.bmp", tga24(2, 2, kPlane2x2), "not a BMP file (it does not start with \"BM\")"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Cases with empty content write no file, except "empty.tga", which must exist with zero
    // bytes.
    if (!c.content.empty() || std::string(c.name) == "empty.tga") test::writeFile(dir.path(c.name), c.content);
    RgbImage image;
    // Only width and rgb are preset. The checks expect height 0 and alpha empty as well, that is,
    // left at their defaults.
    image.width = 7;
    image.rgb = {1, 2, 3};
    std::string why;
    EXPECT_EQ(readImage(dir.path(c.name), image, &why), 0);
    EXPECT_EQ(why, c.why);
    EXPECT_EQ(image.width, 7);
    EXPECT_EQ(image.height, 0);
    EXPECT_EQ(image.rgb, (Bytes{1, 2, 3}));
    EXPECT_TRUE(image.alpha.empty());
  }
}

// The limit is checked before anything is read: a file past it, even one
// that holds nothing but a hole, is refused by its length.
TEST(ReadImage, FilesPastTheLimitAreRefusedUnread) {
  test::TempDir dir;
  const std::string path = dir.path("huge.bmp");
  test::writeFile(path, makeBmp(bmp24(2, 2, kPlane2x2)));
  // resize_file grows the 70-byte BMP to 1 GiB. The added part needs no written bytes, so the
  // refusal must come from the length alone.
  std::filesystem::resize_file(path, uint64_t{1} << 30);
  RgbImage image;
  std::string why;
  EXPECT_EQ(readImage(path, image, &why), 0);
  EXPECT_EQ(why, "the file is 1 GB; the most tesk reads of this kind is 512 MB");
  int32_t width = 0, height = 0;
  std::string bmpWhy;
  // readBmp gives the very same reason, so the same limit applies when the BMP reader is called
  // directly.
  EXPECT_FALSE(readBmp(path, width, height, nullptr, nullptr, &bmpWhy).has_value());
  EXPECT_EQ(bmpWhy, why);
}

// ---- The corpus of real files ----

int readCorpusImage(const char* file, RgbImage& image, std::string* why = nullptr) {
  // Corpus files live under "images/" in the corpus path.
  const std::string path = test::corpusPath(std::string("images/") + file);
  // A missing corpus file is named here, before readImage's own failure.
  EXPECT_TRUE(test::fileExists(path)) << path;
  return readImage(path, image, why);
}

TEST(ImageCorpus, EveryRealFileReadsWithItsSizeAndAlpha) {
  TESK_REQUIRE_CORPUS();
  struct Case {
    const char* file;
    int32_t width, height;
    bool alpha;
  };
  const Case cases[] = {
      {"sdk__Roof002.tga", 512, 512, true},
      {"sdk__diagonal.tga", 480, 42, true},
      {"sdk__800corner.tga", 8, 8, false},
      {"sdk__icon_newfolder.tga", 16, 16, false},
      {"wire__icon.tga", 32, 32, true},
      {"darkrp__template.tga", 512, 512, true},
      {"bee__paint_fizz_footer.tga", 128, 128, false},
      {"bee__glow_blue_4x256.tga", 4, 256, true},
      {"sdk__installer_8bit.bmp", 162, 352, false},
      {"gmod__game-icon_24bit.bmp", 128, 128, false},
      {"pil__bmpsuite_rgb24.bmp", 127, 64, false},
      {"pil__bmpsuite_pal8.bmp", 127, 64, false},
      {"pil__bmpsuite_rgb24pal.bmp", 127, 64, false},
      {"pil__bmpsuite_pal8v5.bmp", 127, 64, false},
      // The forms tesk's own readers refuse, read by the RLE BMP reader and
      // the decoder. A 32-bit TGA whose descriptor gives no alpha bits has
      // alpha all the same (these hold real alpha there).
      {"sdk__800corner1.tga", 8, 8, true},
      {"bee__protrud_frames_p1_32nodesc.tga", 128, 16, true},
      {"sdk__half-life-000.tga", 180, 100, false},
      {"mom__test_topleft.tga", 128, 256, true},
      {"bee__laser_pipe_glow_topleft.tga", 32, 128, true},
      {"bee__grid0b_24_topleft.tga", 128, 128, false},
      {"sdk__icon_momentum_rle.tga", 32, 32, true},
      {"bee__out_DN_rle24.tga", 8, 8, false},
      {"bee__quarter_barrier_rle32_topleft.tga", 256, 256, true},
      {"bee__cube_holder_output_grey.tga", 128, 128, false},
      {"sdk__eye_default_rle8.bmp", 500, 250, false},
      {"sdk__game-icon_32bit_hdr56.bmp", 48, 48, true},
      {"mom__game-icon_v5.bmp", 128, 128, true},
      {"sdk__PythonPowered_4bit.bmp", 110, 44, false},
      {"pil__bmpsuite_pal8topdown.bmp", 127, 64, false},
      {"pil__bmpsuite_pal8-0.bmp", 127, 64, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    RgbImage image;
    std::string why;
    ASSERT_EQ(readCorpusImage(c.file, image, &why), 1) << why;
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    // The sizes are computed in size_t. For example, 512x512 needs 786432 colour bytes and, with
    // alpha, 262144 alpha bytes.
    EXPECT_EQ(image.rgb.size(), static_cast<size_t>(c.width) * c.height * 3);
    // Files without alpha must leave the alpha plane empty, not filled with 255.
    EXPECT_EQ(image.alpha.size(), c.alpha ? static_cast<size_t>(c.width) * c.height : 0u);
  }
  // Every image of the corpus is in the table.
  for (const auto& entry : std::filesystem::directory_iterator(test::corpusPath("images"))) {
    const std::string file = entry.path().filename().string();
    // The reverse check: a file added to the corpus without a row in the table fails here.
    EXPECT_TRUE(std::any_of(std::begin(cases), std::end(cases), [&file](const Case& c) { return file == c.file; }))
        << file << " is not in the table";
  }
}

// Files that were read from the wrong place before: an unused palette before
// the pixels, and a V5 header before the palette; and files the decoder
// reads: rows stored top-down, and a pixel data size field of 0. Each holds
// the picture of its plain twin, so both must read alike.
TEST(ImageCorpus, FilesWithMovedPixelsReadLikeTheirPlainTwins) {
  TESK_REQUIRE_CORPUS();
  struct Case {
    const char* file;
    const char* twin;
  };
  for (const Case c : {Case{"pil__bmpsuite_rgb24pal.bmp", "pil__bmpsuite_rgb24.bmp"},
                       Case{"pil__bmpsuite_pal8v5.bmp", "pil__bmpsuite_pal8.bmp"},
                       Case{"pil__bmpsuite_pal8topdown.bmp", "pil__bmpsuite_pal8.bmp"},
                       Case{"pil__bmpsuite_pal8-0.bmp", "pil__bmpsuite_pal8.bmp"}}) {
    SCOPED_TRACE(c.file);
    RgbImage image, twin;
    ASSERT_EQ(readCorpusImage(c.file, image), 1);
    ASSERT_EQ(readCorpusImage(c.twin, twin), 1);
    EXPECT_EQ(image.width, twin.width);
    EXPECT_EQ(image.height, twin.height);
    // EXPECT_TRUE on == reports a mismatch without printing both whole planes.
    EXPECT_TRUE(image.rgb == twin.rgb);
  }
}

TEST(ImageCorpus, RealFilesWrittenBackGiveTheirOwnPixelBytes) {
  TESK_REQUIRE_CORPUS();
  // Files made by other programs, read and written again: the TGAs come back
  // whole, the BMPs (whose headers carry resolutions) from the pixels on.
  struct Case {
    const char* file;
    // The first byte compared: 0 compares a TGA whole, and 54 skips a BMP's file and information
    // headers.
    size_t from;
  };
  for (const Case c : {Case{"darkrp__template.tga", 0}, Case{"sdk__800corner.tga", 0},
                       Case{"pil__bmpsuite_rgb24.bmp", 54}, Case{"gmod__game-icon_24bit.bmp", 54}}) {
    SCOPED_TRACE(c.file);
    RgbImage image;
    ASSERT_EQ(readCorpusImage(c.file, image), 1);
    // A non-zero `from` marks the BMPs, so they are encoded as BMP and the rest as TGA.
    const auto encoded = c.from ? encodeBmp(image.width, image.height, image.rgb.data())
                                : encodeTga(image.width, image.height, image.rgb.data(),
                                            image.hasAlpha() ? image.alpha.data() : nullptr);
    ASSERT_TRUE(encoded.has_value());
    const Bytes original = test::readFile(test::corpusPath(std::string("images/") + c.file));
    // The encoding may not be longer than the original. That keeps std::equal from reading past
    // the original's end.
    ASSERT_LE(encoded->size(), original.size());
    // Compares every encoded byte from `from` on with the original's bytes at the same offsets.
    // Bytes the original has past the encoding's end are not compared.
    EXPECT_TRUE(std::equal(encoded->begin() + c.from, encoded->end(), original.begin() + c.from));
  }
}

}  // namespace
}  // namespace tesk
