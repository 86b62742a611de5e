// tesk-cli convert and alpha, run as a user runs them: the files written are
// the desktop program's, failures name the image and do not stop the others.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "codec/convert.h"
#include "codec/vtf_format.h"
#include "codec/vtf_read.h"
#include "imagefiles/bmp.h"
#include "imagefiles/png.h"
#include "imagefiles/tga.h"
#include "tests/cli/cli_run.h"
#include "tests/support/test_support.h"

namespace tesk {
namespace {

using test::CliRun;
using test::runCli;

// A w x h gradient image written as a 24-bit BMP (or a 32-bit TGA with alpha).
std::string writeGradient(const test::TempDir& dir, const std::string& name, int32_t w, int32_t h) {
  // Three bytes of RGB and one byte of alpha per pixel; index i counts rows of w pixels.
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3), alpha(static_cast<size_t>(w) * h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const size_t i = static_cast<size_t>(y) * w + x;
      // Red rises with x, green rises with y, blue wraps every 256 of x+y, and alpha falls with x;
      // for w = 64, the pixel at x = 32 gets red 127 and alpha 128.
      rgb[i * 3] = static_cast<uint8_t>(x * 255 / w);
      rgb[i * 3 + 1] = static_cast<uint8_t>(y * 255 / h);
      rgb[i * 3 + 2] = static_cast<uint8_t>((x + y) & 255);
      alpha[i] = static_cast<uint8_t>(255 - x * 255 / w);
    }
  const std::string path = dir.path(name);
  // The kind is chosen by the name's last four characters: only a .tga name gets the alpha plane,
  // and any other name is written as a BMP without one.
  const bool tga = name.size() > 4 && name.substr(name.size() - 4) == ".tga";
  EXPECT_TRUE(tga ? writeTga(path, w, h, rgb.data(), alpha.data()) : writeBmp(path, w, h, rgb.data()));
  return path;
}

// What convertBmp itself writes for the image, for comparison.
std::vector<uint8_t> desktopBytes(const std::string& image, int32_t w, int32_t h, int scale, int normal) {
  test::TempDir out;
  // The reference comes from the library call itself, so the command's output must match the
  // desktop conversion exactly; callers pass 0, 0, 0 when no size is chosen, and the size with
  // scale 1 when it is.
  EXPECT_EQ(convertBmp(image, out.dir().string(), w, h, scale, normal), kConvertWritten);
  // The file is read under the name textureNameForImage gives, which is where the conversion put
  // it.
  return test::readFile(out.path(textureNameForImage(image)));
}

// A file shorter than 64 bytes gives flags 0 instead of a header read past its end.
uint32_t flagsOf(const std::string& vtf) {
  const auto bytes = test::readFile(vtf);
  return bytes.size() >= 64 ? parseVtfHeader(bytes.data()).flags : 0;
}

TEST(CliConvert, WritesWhatTheDesktopWritesForEveryImageAndSumsUp) {
  test::TempDir in, out;
  const std::string wall = writeGradient(in, "wall.bmp", 64, 32);
  const std::string glass = writeGradient(in, "glass.tga", 16, 16);
  const std::string brick = writeGradient(in, "brick_NORMAL.bmp", 32, 32);
  // Three images on two cores; the summary counts images and is the only line on standard output.
  const CliRun run = runCli({"convert", wall, glass, brick, "-o", out.dir().string(), "-j", "2"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "converted 3 of 3 images\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(test::readFile(out.path("wall.vtf")), desktopBytes(wall, 0, 0, 0, 0));
  EXPECT_EQ(test::readFile(out.path("glass.vtf")), desktopBytes(glass, 0, 0, 0, 0));
  // A texture name ending in _normal.vtf, in any case, makes a normal map.
  EXPECT_EQ(test::readFile(out.path("brick_NORMAL.vtf")), desktopBytes(brick, 0, 0, 0, 1));
  // The equality checks also rule out any other flag: the normal-named texture carries only the
  // normal flag, and the TGA with alpha only the eight-bit-alpha flag.
  EXPECT_EQ(flagsOf(out.path("brick_NORMAL.vtf")), kVtfFlagNormal);
  EXPECT_EQ(flagsOf(out.path("glass.vtf")), kVtfFlagEightBitAlpha);
}

TEST(CliConvert, ScaleOptionsAndNormalSwitch) {
  test::TempDir in;
  // Neither 300 nor 200 is a power of two, so every case needs --scale.
  const std::string odd = writeGradient(in, "odd.bmp", 300, 200);
  struct Case {
    const char* name;
    std::vector<std::string> options;
    int32_t width, height;
    uint32_t flags;
  };
  // nearest turns 300 into 256 (44 away, against 212 for 512) and 200 into 256 (56 away, against
  // 72 for 128); in 64X64 an upper-case X also separates the sides.
  const Case cases[] = {
      {"fixed size", {"--scale", "512x128"}, 512, 128, 0},
      {"nearest powers of two, as the scale dialog proposes", {"--scale", "nearest"}, 256, 256, 0},
      {"normal map", {"--scale", "64X64", "--normal"}, 64, 64, kVtfFlagNormal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir out;
    std::vector<std::string> args = {"convert", odd, "-o", out.dir().string()};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliRun run = runCli(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const auto preview = loadVTFpreview(out.path("odd.vtf"));
    ASSERT_TRUE(preview.has_value());
    EXPECT_EQ(preview->width, c.width);
    EXPECT_EQ(preview->height, c.height);
    EXPECT_EQ(flagsOf(out.path("odd.vtf")), c.flags);
    // The desktop reference is run with the chosen size and scale 1, and with normal 1 only for
    // the case whose flags are set.
    EXPECT_EQ(test::readFile(out.path("odd.vtf")), desktopBytes(odd, c.width, c.height, 1, c.flags ? 1 : 0));
  }
}

TEST(CliConvert, AFailedImageDoesNotStopTheOthers) {
  test::TempDir in, out;
  const std::string good = writeGradient(in, "good.bmp", 8, 8);
  // odd fails because of its size, notes.tga holds no image, and good.tga would remake good.vtf
  // after good.bmp; only good.bmp converts.
  const std::string odd = writeGradient(in, "odd.bmp", 300, 200);
  const std::string text = in.path("notes.tga");
  test::writeFile(text, {'h', 'e', 'l', 'l', 'o'});
  const std::string twin = writeGradient(in, "good.tga", 8, 8);  // would make good.vtf again
  const CliRun run = runCli({"convert", odd, good, text, twin, "-o", out.dir().string()});
  // Status 1 once any image fails, and the summary gives both counts.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "converted 1 of 4 images, 3 failed\n");
  // The twin is refused by naming the earlier image that already made the texture.
  EXPECT_EQ(run.err,
            "tesk-cli: " + odd + ": size 300x200 is not a power of two from 4 to 2048 (use --scale WxH or --scale nearest)\n"
            "tesk-cli: " + text + ": can't read image: not an image of a kind tesk reads (tesk reads BMP, TGA, PNG, JPEG, GIF and PSD images)\n"
            "tesk-cli: " + twin + ": makes the same texture as " + good + "; not converted\n");
  // Only good.vtf ends up in the folder, so images that fail leave no file behind.
  EXPECT_EQ(test::namesIn(out.dir()), std::vector<std::string>{"good.vtf"});

  // The texture's place is taken by a folder: the reason comes from the system.
  std::filesystem::create_directories(in.path("taken/good.vtf"));
  // A folder standing where the texture goes fails that image with status 1, and the message names
  // the texture path.
  const CliRun unwritable = runCli({"convert", good, "-o", in.path("taken")});
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_EQ(unwritable.err,
            "tesk-cli: " + good + ": can't write " + in.path("taken/good.vtf") + ": it is a folder, not a file\n");
}

// -o names a folder that need not exist yet: it is made with its parents. One
// that can't be made is reported, and nothing is converted.
TEST(CliConvert, OutputFolderIsMadeWhenMissing) {
  test::TempDir in;
  const std::string wall = writeGradient(in, "wall.bmp", 8, 8);
  // Two missing folder levels below the temporary folder are made in a single run.
  const CliRun made = runCli({"convert", wall, "-o", in.path("materials/mymap/walls")});
  EXPECT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(made.out, "converted 1 of 1 image\n");
  EXPECT_TRUE(test::fileExists(in.path("materials/mymap/walls/wall.vtf")));

  struct Case {
    std::string dir;
    std::string err;
  };
  // A path through a file can't be made and gets the system's reason; the file itself is refused
  // as not a folder. Neither case converts anything or prints a summary.
  const Case cases[] = {
      {wall + "/sub", "tesk-cli: " + wall + "/sub: can't make the folder: Not a directory\n"},
      {wall, "tesk-cli: " + wall + ": not a folder\n"},
  };
  for (const Case& c : cases) {
    const CliRun run = runCli({"convert", wall, "-o", c.dir});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
  }
}

// Names without an extension or with a longer one lose just that extension;
// -q keeps the summary line back.
TEST(CliConvert, TextureNamesReplaceTheExtensionAndQuietSaysNothing) {
  test::TempDir in, out;
  // The readers go by the signature, so any name will do for the files.
  for (const auto& [made, named] : {std::pair{"brick.bmp", "brick"}, {"glass.tga", "glass.targa"},
                                     {"photo.bmp", "photo.jpeg"}})
    std::filesystem::rename(writeGradient(in, made, 8, 8), in.path(named));
  const CliRun run = runCli({"convert", in.path("brick"), in.path("glass.targa"), in.path("photo.jpeg"), "-o",
                             out.dir().string(), "-q"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "");
  std::vector<std::string> names = test::namesIn(out.dir());
  std::sort(names.begin(), names.end());
  // The names are sorted first, so the check does not depend on the order namesIn returns.
  EXPECT_EQ(names, (std::vector<std::string>{"brick.vtf", "glass.vtf", "photo.vtf"}));
}

// Other kinds than BMP and TGA, told by their bytes whatever their names:
// a PNG with alpha gives DXT5, and serves the alpha command too.
TEST(CliConvert, ImagesOfEveryKindConvertAndGiveAlpha) {
  test::TempDir in, out;
  // 16x16 pixels give i from 0 to 255, so alpha runs from 255 down to 0 and red covers every byte
  // value, while green wraps once i*3 passes 255.
  std::vector<uint8_t> rgb(16 * 16 * 3), alpha(16 * 16);
  for (size_t i = 0; i < alpha.size(); ++i) {
    rgb[i * 3] = static_cast<uint8_t>(i);
    rgb[i * 3 + 1] = static_cast<uint8_t>(i * 3);
    rgb[i * 3 + 2] = 40;
    alpha[i] = static_cast<uint8_t>(255 - i);
  }
  const std::string photo = in.path("photo.png");
  test::writeFile(photo, *encodePng(16, 16, rgb.data(), alpha.data()));
  const std::string scan = in.path("scan.jpeg");  // a BMP under a JPEG's name
  // BMP bytes under a JPEG name; scan.vtf must equal the desktop conversion of scan.bmp.
  test::writeFile(scan, test::readFile(writeGradient(in, "scan.bmp", 16, 16)));
  const CliRun run = runCli({"convert", photo, scan, "-o", out.dir().string(), "-j", "1"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "converted 2 of 2 images\n");
  EXPECT_EQ(parseVtfHeader(test::readFile(out.path("photo.vtf")).data()).imageFormat, kVtfFormatDXT5);
  EXPECT_EQ(test::readFile(out.path("photo.vtf")), desktopBytes(photo, 0, 0, 0, 0));
  EXPECT_EQ(test::readFile(out.path("scan.vtf")), desktopBytes(in.path("scan.bmp"), 0, 0, 0, 0));

  // The texture comes first and the image second; after the run, scan.vtf is DXT5.
  const CliRun alphaRun = runCli({"alpha", out.path("scan.vtf"), photo, "-q"});
  EXPECT_EQ(alphaRun.status, 0) << alphaRun.err;
  EXPECT_EQ(parseVtfHeader(test::readFile(out.path("scan.vtf")).data()).imageFormat, kVtfFormatDXT5);
}

// Each image that can't be read says why on standard error; standard output
// holds the summary alone (a cut-off file leaves nothing there).
TEST(CliConvert, UnreadableImagesSayWhy) {
  test::TempDir in, out;
  std::vector<uint8_t> deep = test::readFile(writeGradient(in, "deep.bmp", 4, 4));
  deep[28] = 32;  // the bit count: the 24-bit pixels end before 32-bit ones would
  test::writeFile(in.path("deep.bmp"), deep);
  // The file holds just the PNG signature, so it is taken for a PNG and then found cut off.
  test::writeFile(in.path("photo.png"), {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
  const CliRun run = runCli({"convert", in.path("deep.bmp"), in.path("photo.png"), in.path("missing.tga"), "-o",
                             out.dir().string(), "-j", "1"});
  // All three count as failed; the missing file gets its own reason.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "converted 0 of 3 images, 3 failed\n");
  EXPECT_EQ(run.err, "tesk-cli: " + in.path("deep.bmp") + ": can't read image: the file ends early (cut-off 32-bit BMP)\n"
                     "tesk-cli: " + in.path("photo.png") +
                         ": can't read image: the file ends early (cut-off PNG image)\n"
                     "tesk-cli: " + in.path("missing.tga") + ": can't read image: no such file\n");
}

TEST(CliConvert, WrongCommandLinesExitWithTwo) {
  // Each line is wrong in a different way: no image, a scale that is not a power of two, --scale
  // without a value, zero cores, an unknown option, and alpha with one file or with three.
  const std::vector<std::vector<std::string>> lines = {
      {"convert"},
      {"convert", "a.bmp", "--scale", "300x200"},
      {"convert", "a.bmp", "--scale"},
      {"convert", "a.bmp", "-j", "0"},
      {"convert", "a.bmp", "--bogus"},
      {"alpha", "only.vtf"},
      {"alpha", "a.vtf", "b.bmp", "c.bmp"},
  };
  for (const auto& line : lines) {
    const CliRun run = runCli(line);
    // Each failing line is labelled by its last argument.
    EXPECT_EQ(run.status, 2) << line.back();
    EXPECT_NE(run.err.find("Try 'tesk-cli --help'."), std::string::npos) << run.err;
  }
}

TEST(CliAlpha, GivesATextureTheBrightnessOfAnImageAndRefusesForeignTextures) {
  // The 7.2 texture below comes from the test corpus, which this test requires.
  TESK_REQUIRE_CORPUS();
  test::TempDir dir;
  const std::string image = writeGradient(dir, "wall.bmp", 32, 32);
  int32_t w = 0, h = 0;
  // w and h start at 0 with scale 0, as in the other unscaled conversions.
  ASSERT_EQ(convertBmp(image, dir.dir().string(), w, h, 0, 0), kConvertWritten);
  const std::string texture = dir.path("wall.vtf");
  // The mask is 64x16, so its plane is scaled to the texture's 32x32.
  const std::string mask = writeGradient(dir, "mask.bmp", 64, 16);  // scaled to 32x32 on the way

  std::vector<uint8_t> expected = test::readFile(texture);
  // The expected file is made by library calls on a copy: alphaFromImage at 32x32, then
  // addAlphaVTF, whose 0 is taken as success.
  const auto plane = alphaFromImage(mask, 32, 32);
  ASSERT_TRUE(plane.has_value());
  {
    test::TempDir copy;
    test::writeFile(copy.path("wall.vtf"), expected);
    ASSERT_EQ(addAlphaVTF(copy.path("wall.vtf"), 32, 32, plane->data()), 0);
    expected = test::readFile(copy.path("wall.vtf"));
  }
  const CliRun run = runCli({"alpha", texture, mask});
  EXPECT_EQ(run.status, 0) << run.err;
  // The report names the texture, the mask and the texture's new format.
  EXPECT_EQ(run.out, texture + ": alpha channel from " + mask + " (now DXT5)\n");
  EXPECT_EQ(test::readFile(texture), expected);
  // -q may also come before the files; this second run works on the texture the first run already
  // changed.
  const CliRun quiet = runCli({"alpha", "-q", texture, mask});
  EXPECT_EQ(quiet.status, 0) << quiet.err;
  EXPECT_EQ(quiet.out, "");
  // After both runs, the eight-bit-alpha flag is the only flag set.
  EXPECT_EQ(flagsOf(texture), kVtfFlagEightBitAlpha);

  const std::string v72 = test::corpusPath("vtf/wire__pixel_v72.vtf");
  test::writeFile(dir.path("old.vtf"), test::readFile(v72));
  const CliRun refused = runCli({"alpha", dir.path("old.vtf"), mask});
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "tesk-cli: " + dir.path("old.vtf") + ": can't add alpha: VTF version 7.2 is not supported (only 7.1)\n");
  // A refused texture keeps its original bytes.
  EXPECT_EQ(test::readFile(dir.path("old.vtf")), test::readFile(v72));

  const CliRun unreadable = runCli({"alpha", texture, dir.path("missing.bmp")});
  EXPECT_EQ(unreadable.status, 1);
  // Only the start of the message is fixed here; the reason after it is not compared.
  EXPECT_NE(unreadable.err.find("missing.bmp: can't read image"), std::string::npos) << unreadable.err;
}

}  // namespace
}  // namespace tesk
