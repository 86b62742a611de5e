// readImage on the kinds the decoder takes (PNG, JPEG, GIF, PSD and the BMP
// and TGA forms tesk's own readers refuse) and on RLE BMP files: small files
// made once with ImageMagick (tests/data/images) and fixtures built here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "imagefiles/image_decoder.h"
#include "imagefiles/png.h"
#include "imagefiles/read_image.h"
#include "imagefiles/rgb_image.h"
#include "imagefiles/row_feed.h"
#include "tests/support/test_support.h"

namespace tesk {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes fixture(const std::string& name) { return test::readFile(std::string(TESK_TEST_IMAGES) + "/" + name); }

Bytes head(Bytes b, size_t n) {
  b.resize(n);
  return b;
}

struct Read {
  int ok = 0;
  RgbImage image;
  std::string why;
};

Read readBytes(Bytes bytes, const std::string& name = "image") {
  Read r;
  r.ok = readImageBytes(std::move(bytes), name, r.image, &r.why);
  return r;
}

void put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
void put32be(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * (3 - i)));
}

// The 8x8 pictures every fixture holds: the colours of rgb.bmp (which
// tesk's own BMP reader reads) and the colours and alpha of rgba.tga (its
// own TGA reader's).
RgbImage reference(const char* file) {
  Read r = readBytes(fixture(file), file);
  EXPECT_EQ(r.ok, 1) << file << ": " << r.why;
  return r.image;
}

TEST(DecodedImages, EveryKindOfTheSamePixelsReadsAsTheOwnReadersRead) {
  const RgbImage rgb = reference("rgb.bmp");
  const RgbImage rgba = reference("rgba.tga");
  ASSERT_EQ(rgb.width, 8);
  ASSERT_FALSE(rgb.hasAlpha());
  ASSERT_TRUE(rgba.hasAlpha());
  ASSERT_EQ(rgb.rgb, rgba.rgb);
  // A top-left TGA: the rows of rgb.tga in the other order.
  Bytes topLeft = fixture("rgb.tga");
  for (int row = 0; row < 4; ++row)
    std::swap_ranges(topLeft.begin() + 18 + row * 24, topLeft.begin() + 18 + row * 24 + 24,
                     topLeft.begin() + 18 + (7 - row) * 24);
  topLeft[17] = 0x20;
  // 32-bit TGAs whose descriptor gives no alpha bits: their fourth bytes are
  // alpha unless all of them are 0 (left unused).
  Bytes noAlphaBits = fixture("rgba.tga");
  noAlphaBits[17] = 0;
  Bytes unusedAlpha = noAlphaBits;
  for (size_t i = 18 + 3; i < 18 + 64 * 4; i += 4) unusedAlpha[i] = 0;
  const struct {
    const char* name;
    Bytes bytes;
    bool alpha;
  } cases[] = {
      {"rgb.png", fixture("rgb.png"), false},
      {"rgb16.png (16 bits a channel)", fixture("rgb16.png"), false},
      {"rgb_pal.png (palette)", fixture("rgb_pal.png"), false},
      {"rgb.tga", fixture("rgb.tga"), false},
      {"rgb_rle.tga", fixture("rgb_rle.tga"), false},
      {"top-left TGA", topLeft, false},
      {"32-bit TGA, 0 alpha bits, fourth bytes all 0", unusedAlpha, false},
      {"32-bit TGA, 0 alpha bits", noAlphaBits, true},
      {"rgb.psd", fixture("rgb.psd"), false},
      {"rgb16.psd (16 bits a channel)", fixture("rgb16.psd"), false},
      {"rgb_rle.psd (PackBits)", fixture("rgb_rle.psd"), false},
      {"rgb_rle8.bmp", fixture("rgb_rle8.bmp"), false},
      {"rgb.gif (no transparent colour)", fixture("rgb.gif"), false},
      {"rgba.png", fixture("rgba.png"), true},
      {"rgba16.png (16 bits a channel)", fixture("rgba16.png"), true},
      {"rgba_trns.png (palette with tRNS)", fixture("rgba_trns.png"), true},
      {"rgba.psd", fixture("rgba.psd"), true},
      {"rgba_rle.psd (PackBits)", fixture("rgba_rle.psd"), true},
      {"rgba_v5.bmp (alpha bit field)", fixture("rgba_v5.bmp"), true},
      {"rgba_rle.tga", fixture("rgba_rle.tga"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Read r = readBytes(c.bytes);
    ASSERT_EQ(r.ok, 1) << r.why;
    EXPECT_EQ(r.image.width, 8);
    EXPECT_EQ(r.image.height, 8);
    EXPECT_TRUE(r.image.rgb == rgb.rgb);
    EXPECT_EQ(r.image.hasAlpha(), c.alpha);
    if (c.alpha) {
      EXPECT_TRUE(r.image.alpha == rgba.alpha);
    }
  }
}

// A baseline JPEG read ahead on a thread has its rows converted while the
// scan is decoded, and gives the decoder's own pixels: every sampling of the
// chroma, grey, restart intervals and Adobe's untransformed RGB (45x70
// pictures, so bands of MCU rows end inside and at the picture's edges;
// made once with ImageMagick and cjpeg). A progressive or CMYK file is left
// to the decoder, and one cut off in its scan is found broken.
TEST(DecodedImages, ABaselineJpegReadAheadGivesTheDecodersPixels) {
  for (const char* name : {"h2v2.jpg", "h2v1.jpg", "h1v2.jpg", "h1v1.jpg", "h4v1.jpg", "grey.jpg", "restart.jpg",
                           "adobe_rgb.jpg"}) {
    SCOPED_TRACE(name);
    const Bytes file = fixture(std::string("jpeg/") + name);
    RgbImage direct, ahead;
    int64_t width = 0, height = 0;
    ASSERT_EQ(decodeImage(file.data(), file.size(), direct, width, height), DecodeResult::Decoded);
    std::unique_ptr<RowFeed> feed = startDecodeAhead(file.data(), file.size(), ahead);
    ASSERT_TRUE(feed);
    EXPECT_TRUE(feed->waitFor(ahead.height));
    feed.reset();
    EXPECT_EQ(ahead.width, 45);
    EXPECT_EQ(ahead.height, 70);
    EXPECT_TRUE(ahead.rgb == direct.rgb);
    EXPECT_FALSE(ahead.hasAlpha());
  }
  for (const char* name : {"progressive.jpg", "cmyk.jpg"}) {
    const Bytes file = fixture(std::string("jpeg/") + name);
    RgbImage ahead;
    EXPECT_FALSE(startDecodeAhead(file.data(), file.size(), ahead)) << name;
    EXPECT_EQ(readBytes(file).ok, 1) << name;
  }
  // A second scan would rewrite rows already told: the feed gives up, and
  // the file is read the usual way.
  Bytes twice = fixture("jpeg/h2v2.jpg");
  size_t sos = 2;
  while (sos + 1 < twice.size() && !(twice[sos] == 0xFF && twice[sos + 1] == 0xDA)) ++sos;
  twice.insert(twice.end() - 2, twice.begin() + static_cast<ptrdiff_t>(sos), twice.end() - 2);
  {
    RgbImage rows;
    std::unique_ptr<RowFeed> feed = startDecodeAhead(twice.data(), twice.size(), rows);
    ASSERT_TRUE(feed);
    EXPECT_FALSE(feed->waitFor(rows.height));
    EXPECT_EQ(readBytes(twice).ok, 1);
  }
  const Bytes cut = head(fixture("jpeg/h2v2.jpg"), 900);
  RgbImage ahead;
  std::unique_ptr<RowFeed> feed = startDecodeAhead(cut.data(), cut.size(), ahead);
  ASSERT_TRUE(feed);
  EXPECT_FALSE(feed->waitFor(ahead.height));
}

// A JPEG whose header promises more rows than its scan holds (its restart
// intervals end, and the decoder stops there) leaves blocks the decoder never
// writes. They read as zero, the colour (0, 135, 0), however the memory was
// used before: here by the same rows of another picture, read just before.
TEST(DecodedImages, RowsAJpegNeverDecodesAreTheSameEveryTime) {
  Bytes taller = fixture("jpeg/restart.jpg");
  size_t sof = 2;
  while (sof + 9 < taller.size() && !(taller[sof] == 0xFF && taller[sof + 1] == 0xC0)) ++sof;
  ASSERT_LT(sof + 9, taller.size());
  taller[sof + 5] = 0;
  taller[sof + 6] = 179;  // of 70 rows
  for (bool ahead : {false, true}) {
    SCOPED_TRACE(ahead ? "read ahead" : "read at once");
    EXPECT_EQ(readBytes(fixture("jpeg/h1v1.jpg")).ok, 1);
    RgbImage image;
    if (ahead) {
      std::unique_ptr<RowFeed> feed = startDecodeAhead(taller.data(), taller.size(), image);
      ASSERT_TRUE(feed);
      ASSERT_TRUE(feed->waitFor(image.height));
    } else {
      Read r = readBytes(taller);
      ASSERT_EQ(r.ok, 1) << r.why;
      image = std::move(r.image);
    }
    ASSERT_EQ(image.height, 179);
    for (size_t p = size_t{100} * 45; p < size_t{179} * 45; ++p)
      ASSERT_TRUE(image.rgb[p * 3] == 0 && image.rgb[p * 3 + 1] == 135 && image.rgb[p * 3 + 2] == 0) << "pixel " << p;
  }
}

TEST(DecodedImages, AlphaIsKeptOnlyWhereTheFileHasIt) {
  // GIF: the transparent colour, used by the first frame.
  const Read gif = readBytes(fixture("rgba.gif"));
  ASSERT_EQ(gif.ok, 1) << gif.why;
  ASSERT_TRUE(gif.image.hasAlpha());
  EXPECT_TRUE(std::all_of(gif.image.alpha.begin(), gif.image.alpha.end(), [](uint8_t a) { return a == 0 || a == 255; }));
  EXPECT_TRUE(std::count(gif.image.alpha.begin(), gif.image.alpha.end(), 0) > 0);

  // An RGBA PNG whose alpha is 255 everywhere still has its channel, as a
  // 32-bit TGA does.
  const Bytes opaque(4 * 4, 255), colours(4 * 4 * 3, 90);
  const Read png = readBytes(*encodePng(4, 4, colours.data(), opaque.data()));
  ASSERT_EQ(png.ok, 1) << png.why;
  EXPECT_EQ(png.image.alpha, opaque);

  // A truecolour PNG with tRNS: its one transparent colour (the first
  // pixel's) is alpha 0, everything else 255.
  const Read keyed = readBytes(fixture("rgb_trns.png"));
  ASSERT_EQ(keyed.ok, 1) << keyed.why;
  ASSERT_TRUE(keyed.image.hasAlpha());
  EXPECT_EQ(keyed.image.alpha[0], 0);
  EXPECT_EQ(std::count(keyed.image.alpha.begin(), keyed.image.alpha.end(), 255), 63);

  // Grey PNG: grey in all three colours, no alpha.
  const Read grey = readBytes(fixture("grey.png"));
  ASSERT_EQ(grey.ok, 1) << grey.why;
  EXPECT_FALSE(grey.image.hasAlpha());
  for (size_t i = 0; i < grey.image.rgb.size(); i += 3) {
    EXPECT_EQ(grey.image.rgb[i], grey.image.rgb[i + 1]);
    EXPECT_EQ(grey.image.rgb[i], grey.image.rgb[i + 2]);
  }

  // A 32-bit BI_RGB BMP (40-byte header, stored top-down): its fourth bytes,
  // all 0, are unused, and the rows come out in their stored order.
  Bytes bmp(54 + 2 * 2 * 4, 0);
  bmp[0] = 'B';
  bmp[1] = 'M';
  put32(bmp, 2, static_cast<uint32_t>(bmp.size()));
  put32(bmp, 10, 54);
  put32(bmp, 14, 40);
  put32(bmp, 18, 2);
  put32(bmp, 22, static_cast<uint32_t>(-2));
  bmp[26] = 1;
  bmp[28] = 32;
  const uint8_t pixels[] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 10, 0, 11, 12, 13, 0};  // blue, green, red, unused
  std::copy(std::begin(pixels), std::end(pixels), bmp.begin() + 54);
  const Read deep = readBytes(bmp);
  ASSERT_EQ(deep.ok, 1) << deep.why;
  EXPECT_FALSE(deep.image.hasAlpha());
  EXPECT_EQ(deep.image.rgb, (Bytes{3, 2, 1, 6, 5, 4, 10, 8, 7, 13, 12, 11}));

  // JPEG: colours near the picture's (it is lossy), never alpha.
  const RgbImage rgb = reference("rgb.bmp");
  const Read jpeg = readBytes(fixture("rgb.jpg"));
  ASSERT_EQ(jpeg.ok, 1) << jpeg.why;
  EXPECT_FALSE(jpeg.image.hasAlpha());
  ASSERT_EQ(jpeg.image.rgb.size(), rgb.rgb.size());
  int worst = 0;
  for (size_t i = 0; i < rgb.rgb.size(); ++i) worst = std::max(worst, std::abs(jpeg.image.rgb[i] - rgb.rgb[i]));
  EXPECT_LT(worst, 40);
}

TEST(DecodedImages, TheBytesDecideTheKindNotTheName) {
  const RgbImage rgb = reference("rgb.bmp");
  for (const char* name : {"photo.tga", "photo.bmp", "photo.PNG", "photo"}) {
    SCOPED_TRACE(name);
    const Read r = readBytes(fixture("rgb.png"), name);
    ASSERT_EQ(r.ok, 1) << r.why;
    EXPECT_TRUE(r.image.rgb == rgb.rgb);
  }
  // An RLE TGA is a TGA under any name but a lower-case .bmp one (no "BM").
  EXPECT_EQ(readBytes(fixture("rgb_rle.tga"), "x.png").ok, 1);
  EXPECT_EQ(readBytes(fixture("rgb_rle.tga"), "x.bmp").why, "not a BMP file (it does not start with \"BM\")");
}

// A PNG header alone: its size is refused before anything else is read.
Bytes pngHeader(uint32_t width, uint32_t height) {
  Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  b.resize(b.size() + 13 + 4, 0);
  put32be(b, 16, width);
  put32be(b, 20, height);
  b[24] = 8;  // bits
  b[25] = 2;  // RGB
  return b;
}

TEST(DecodedImages, BrokenForeignAndOversizedFilesAreRefusedWithTheirKind) {
  const std::string tail = " is larger than tesk reads (at most 65535 pixels a side and 134217728 in all)";
  const Bytes png = fixture("rgb.png");
  Bytes rightToLeft = fixture("rgb_rle.tga");
  rightToLeft[17] = 0x10;
  Bytes huffman = fixture("rgb.tga");
  huffman[2] = 32;
  Bytes jpegBmp = fixture("rgb.bmp");
  jpegBmp[30] = 4;
  // A Huffman table whose 16 counts add up to 17 * 16.
  Bytes dhtOverflow = fixture("rgb.jpg");
  const Bytes dht = {0xFF, 0xC4, 291 >> 8, 291 & 0xFF, 0x00, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17, 17};
  dhtOverflow.insert(dhtOverflow.begin() + 2, dht.begin(), dht.end());
  // An IDAT chunk whose length claims 2 GB of a file of a few hundred bytes.
  Bytes longIdat = png;
  const auto idat = std::search(longIdat.begin(), longIdat.end(), std::begin("IDAT"), std::begin("IDAT") + 4);
  put32be(longIdat, static_cast<size_t>(idat - longIdat.begin()) - 4, 0x7FFFFFF0);
  Bytes garbledPng = png;
  std::fill(garbledPng.begin() + 8, garbledPng.end(), 0x55);
  const struct {
    const char* name;
    Bytes bytes;
    std::string why;
  } cases[] = {
      {"cut PNG", head(png, png.size() / 2), "the file ends early (cut-off PNG image)"},
      {"cut RLE TGA", head(fixture("rgb_rle.tga"), 100), "the file ends early (cut-off RLE-compressed TGA)"},
      {"cut JPEG", head(fixture("rgb.jpg"), 300), "the file ends early (cut-off JPEG image)"},
      {"cut PSD", head(fixture("rgb.psd"), 200), "the file ends early (cut-off Photoshop image)"},
      {"cut GIF", head(fixture("rgb.gif"), 200), "the file ends early (cut-off GIF image)"},
      {"garbled PNG", garbledPng, ""},
      {"PNG chunk past the end", longIdat, "the file ends early (cut-off PNG image)"},
      {"JPEG Huffman table of 272 codes", dhtOverflow, "broken JPEG image (a Huffman table of more than 256 codes)"},
      // 64 Mi pixels in a GIF of 14 bytes: cut off, refused before the decoder
      // allocates its canvas (a quarter of a gigabyte and more).
      {"GIF screen of 8192x8192", {'G', 'I', 'F', '8', '9', 'a', 0, 0x20, 0, 0x20, 0, 0, 0, ';'},
       "the file ends early (cut-off GIF image)"},
      {"PNG 70000 wide", pngHeader(70000, 1), "PNG image of 70000x1 pixels" + tail},
      {"PNG of 144 Mi pixels", pngHeader(12288, 12288), "PNG image of 12288x12288 pixels" + tail},
      {"PNG past the decoder's own limits", pngHeader(1u << 30, 1u << 30), "PNG image of 1073741824x1073741824 pixels" + tail},
      {"JPEG, its frame header after an APP0", {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0, 0xFF, 0xC0, 0, 17, 8, 0xFF, 0xFF, 0xFF, 0xFF, 3, 1, 0x11, 0, 2, 0x11, 0, 3, 0x11, 0},
       "JPEG image of 65535x65535 pixels" + tail},
      {"WebP", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'},
       "WebP image is not supported (tesk reads BMP, TGA, PNG, JPEG, GIF and PSD images)"},
      {"TIFF", {'I', 'I', '*', 0, 8, 0, 0, 0}, "TIFF image is not supported (tesk reads BMP, TGA, PNG, JPEG, GIF and PSD images)"},
      {"text", {'h', 'e', 'l', 'l', 'o'}, "not an image of a kind tesk reads (tesk reads BMP, TGA, PNG, JPEG, GIF and PSD images)"},
      // Kinds nothing in tesk reads keep the reader's reason.
      {"right-to-left TGA", rightToLeft, "RLE-compressed TGA is not supported"},
      {"Huffman TGA", huffman, "Huffman-compressed TGA is not supported"},
      {"JPEG-compressed BMP", jpegBmp, "JPEG-compressed BMP is not supported"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Read r = readBytes(c.bytes);
    EXPECT_EQ(r.ok, 0);
    EXPECT_TRUE(r.image.rgb.empty());
    if (c.why.empty())
      EXPECT_EQ(r.why.rfind("broken PNG image (", 0), 0u) << r.why;
    else
      EXPECT_EQ(r.why, c.why);
  }
}

// ---- PSD ----

// A 2x1 RGBA Photoshop file of raw planes (red, green, blue, alpha), the
// three sections between header and pixels empty.
Bytes psd(const Bytes& planes, uint16_t compression = 0, uint16_t mode = 3, uint16_t version = 1) {
  Bytes b = {'8', 'B', 'P', 'S', 0, static_cast<uint8_t>(version), 0, 0, 0, 0, 0, 0, 0, 4};
  b.resize(26 + 12 + 2, 0);
  put32be(b, 14, 1);  // height
  put32be(b, 18, 2);  // width
  b[23] = 8;
  b[25] = static_cast<uint8_t>(mode);
  b[39] = static_cast<uint8_t>(compression);
  b.insert(b.end(), planes.begin(), planes.end());
  return b;
}

TEST(Psd, TheWhiteIsTakenOutOfHalfTransparentPixelsAndBrokenFilesAreRefused) {
  // Black at alpha 128 is stored blended onto white as 127; blue stays blue.
  const Read r = readBytes(psd({127, 200, 127, 100, 255, 50, 128, 255}));
  ASSERT_EQ(r.ok, 1) << r.why;
  EXPECT_EQ(r.image.rgb, (Bytes{0, 0, 255, 200, 100, 50}));
  EXPECT_EQ(r.image.alpha, (Bytes{128, 255}));

  const struct {
    const char* name;
    Bytes file;
    std::string why;
  } cases[] = {
      {"ZIP", psd({1, 2, 3, 4, 5, 6, 7, 8}, 2), "ZIP-compressed Photoshop image is not supported"},
      {"greyscale", psd({1, 2, 3, 4, 5, 6, 7, 8}, 0, 1),
       "Photoshop image in colour mode 1 is not supported (only RGB is read)"},
      {"PSB", psd({1, 2, 3, 4, 5, 6, 7, 8}, 0, 3, 2), "large-document Photoshop image (PSB) is not supported"},
      {"planes cut short", psd({1, 2, 3, 4, 5, 6, 7}), "the file ends early (cut-off Photoshop image)"},
      // PackBits: a row table of four 2-byte lengths, then rows that stop early.
      {"PackBits cut short", psd({0, 2, 0, 2, 0, 2, 0, 2, 1, 9}, 1), "the file ends early (cut-off Photoshop image)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Read bad = readBytes(c.file);
    EXPECT_EQ(bad.ok, 0);
    EXPECT_EQ(bad.why, c.why);
  }
}

// ---- RLE BMP ----

// A 4x2 RLE BMP of `bits` (8 or 4) over a four-colour palette, its
// compressed pixels given.
Bytes rleBmp(int bits, const Bytes& pixels, int32_t width = 4, int32_t height = 2) {
  const uint32_t offset = 54 + 4 * 4;
  Bytes b(offset + pixels.size(), 0);
  b[0] = 'B';
  b[1] = 'M';
  put32(b, 2, static_cast<uint32_t>(offset + pixels.size()));
  put32(b, 10, offset);
  put32(b, 14, 40);
  put32(b, 18, static_cast<uint32_t>(width));
  put32(b, 22, static_cast<uint32_t>(height));
  b[26] = 1;
  b[28] = static_cast<uint8_t>(bits);
  b[30] = bits == 8 ? 1 : 2;
  put32(b, 34, static_cast<uint32_t>(pixels.size()));
  put32(b, 46, 4);
  const uint8_t palette[] = {0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0};  // black, blue, green, red
  std::copy(std::begin(palette), std::end(palette), b.begin() + 54);
  std::copy(pixels.begin(), pixels.end(), b.begin() + offset);
  return b;
}

// Top row first, as palette indices.
Bytes colours(std::initializer_list<int> indices) {
  static const uint8_t rgb[4][3] = {{0, 0, 0}, {0, 0, 255}, {0, 255, 0}, {255, 0, 0}};
  Bytes plane;
  for (int i : indices) plane.insert(plane.end(), rgb[i], rgb[i] + 3);
  return plane;
}

TEST(RleBmp, RunsStretchesMovesAndEndsDecode) {
  const struct {
    const char* name;
    Bytes file;
    Bytes plane;
  } cases[] = {
      // Bottom row: a run of two 1s, then a stretch of three (padded to four
      // bytes) of which one is past the row's end; top row: one run.
      {"RLE8", rleBmp(8, {2, 1, 0, 3, 2, 3, 1, 0, 0, 0, 4, 3, 0, 1}), colours({3, 3, 3, 3, 1, 1, 2, 3})},
      {"RLE4", rleBmp(4, {3, 0x12, 1, 0x30, 0, 0, 4, 0x33, 0, 1}), colours({3, 3, 3, 3, 1, 2, 1, 3})},
      {"RLE4 odd stretch", rleBmp(4, {0, 3, 0x12, 0x30, 0, 0, 0, 4, 0x21, 0x32, 0, 1}), colours({2, 1, 3, 2, 1, 2, 3, 0})},
      // A move right by 1 and up by 1 leaves black behind it.
      {"move", rleBmp(8, {1, 1, 0, 2, 1, 1, 2, 2, 0, 1}), colours({0, 0, 2, 2, 1, 0, 0, 0})},
      // Runs far past the row and the picture are clipped.
      {"long runs", rleBmp(8, {255, 2, 255, 2, 255, 2, 0, 1}), colours({0, 0, 0, 0, 2, 2, 2, 2})},
      // Every row ended, but no end-of-picture mark.
      {"no end mark", rleBmp(8, {4, 1, 0, 0, 4, 2, 0, 0}), colours({2, 2, 2, 2, 1, 1, 1, 1})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Read r = readBytes(c.file);
    ASSERT_EQ(r.ok, 1) << r.why;
    EXPECT_EQ(r.image.width, 4);
    EXPECT_EQ(r.image.height, 2);
    EXPECT_FALSE(r.image.hasAlpha());
    EXPECT_EQ(r.image.rgb, c.plane);
  }
}

TEST(RleBmp, BrokenFilesAreRefusedWithTheirReason) {
  Bytes pastPalette = rleBmp(8, {4, 1, 0, 0, 4, 9, 0, 1});
  Bytes wrongDepth = rleBmp(8, {0, 1});
  wrongDepth[28] = 24;
  const struct {
    const char* name;
    Bytes file;
    std::string why;
  } cases[] = {
      {"stops in a row", rleBmp(8, {4, 1, 0, 0, 2, 2}), "the file ends early (the RLE-compressed pixels stop in row 2 of 2)"},
      {"cut stretch", rleBmp(8, {0, 6, 1, 2}), "the file ends early (in a stretch of the RLE-compressed pixels)"},
      {"cut move", rleBmp(8, {0, 2, 1}), "the file ends early (in a move of the RLE-compressed pixels)"},
      {"colour past the palette", pastPalette, "a pixel of the BMP uses colour 9 of a 4-colour palette"},
      {"RLE8 of 24-bit pixels", wrongDepth, "the BMP's RLE8 compression needs 8-bit pixels, not 24-bit"},
      {"top-down", rleBmp(8, {0, 1}, 4, -2), "BMP size 4x-2 holds no picture"},
      {"more pixels than its bytes can hold", rleBmp(8, {0, 1}, 4096, 2048),
       "an RLE-compressed BMP of 72 bytes can't hold 4096x2048 pixels"},
      {"too large", rleBmp(8, {0, 1}, 65536, 1),
       "RLE-compressed BMP of 65536x1 pixels is larger than tesk reads (at most 65535 pixels a side and 134217728 in "
       "all)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Read r = readBytes(c.file);
    EXPECT_EQ(r.ok, 0);
    EXPECT_EQ(r.why, c.why);
  }
}

}  // namespace
}  // namespace tesk
