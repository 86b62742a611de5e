// tesk-cli convert's encoding choices, run as a user runs them: each choice
// reaches the file (the codec's own tests hold the bytes), wrong values say
// what the option takes, and one image spread over several cores gives the
// bytes of one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codec/convert.h"
#include "codec/vtf_texture.h"
#include "imagefiles/bmp.h"
#include "imagefiles/tga.h"
#include "tests/cli/cli_run.h"
#include "tests/support/test_support.h"

namespace tesk {
namespace {

using test::runCli;

// Turns the file's text into bytes, because the header reads and the comparisons below work on a
// vector.
std::vector<uint8_t> bytesOf(const std::string& path) {
  const std::string text = test::textOf(path);
  return std::vector<uint8_t>(text.begin(), text.end());
}

// Reads a little-endian 32-bit word at byte offset at; the top byte is widened to uint32_t before
// its shift, so a set high bit does not pass through a signed int. For bytes 01 02 03 04 it gives
// 0x04030201.
uint32_t le32(const std::vector<uint8_t>& f, size_t at) {
  return f[at] | (f[at + 1] << 8) | (f[at + 2] << 16) | (uint32_t(f[at + 3]) << 24);
}

// A 256x256 image (large enough to be split over cores) with alpha, as a TGA.
std::string writeImage(const test::TempDir& dir, const std::string& name) {
  // Red is x, green is y, blue is (x*y)>>8 and alpha is x^y, so all planes vary across the image;
  // at (255, 255), for example, blue is 254 and alpha is 0.
  const int side = 256;
  std::vector<uint8_t> rgb, alpha;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      rgb.insert(rgb.end(), {static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>((x * y) >> 8)});
      alpha.push_back(static_cast<uint8_t>(x ^ y));
    }
  const std::string path = dir.path(name);
  EXPECT_TRUE(writeTga(path, side, side, rgb.data(), alpha.data()));
  return path;
}

TEST(CliConvertOptions, EachChoiceReachesTheTexture) {
  test::TempDir dir;
  const std::string image = writeImage(dir, "rock.tga");
  // format and flags are the words expected at bytes 52 and 20 of the written file.
  struct Case {
    std::vector<std::string> options;
    uint32_t format, flags;
  } cases[] = {
      {{}, 15, 0x2000},
      {{"--format", "bgr888"}, 3, 0},
      {{"--format", "bgra8888"}, 12, 0x2000},
      {{"--format", "i8"}, 5, 0},
      {{"--format", "ia88"}, 6, 0x2000},
      {{"--format", "dxt1", "--quality", "high"}, 13, 0},
      {{"--normal", "--normal-format", "bgr888", "--normal-source", "normal", "--flip-green"}, 12, 0x2080},
      {{"--mip-filter", "lanczos", "--linear-mips"}, 15, 0x2000},
  };
  // Holds the bytes of the case with no options; each later case must differ from them, so the
  // empty case has to stay first in the table.
  std::vector<uint8_t> plain;
  for (const Case& c : cases) {
    // Every case writes into the same out folder, so each read below sees that case's file; -q
    // keeps the summary out of standard output.
    std::vector<std::string> args = {"convert", image, "-o", dir.path("out"), "-q"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    std::string label;
    for (const std::string& o : c.options) label += o + " ";
    const test::CliRun run = runCli(args);
    ASSERT_EQ(run.status, 0) << label << run.err;
    const std::vector<uint8_t> file = bytesOf(dir.path("out/rock.vtf"));
    // At least 64 bytes, so the reads at offsets 20 and 52 stay inside the file.
    ASSERT_GE(file.size(), 64u) << label;
    EXPECT_EQ(le32(file, 52), c.format) << label;
    EXPECT_EQ(le32(file, 20), c.flags) << label;
    std::string why;
    const auto texture = parseVtfTexture(file.data(), file.size(), &why);
    ASSERT_TRUE(texture) << label << why;
    // The size the parsed texture reports must equal the file's size, so no bytes trail or are
    // missing.
    EXPECT_EQ(texture->fileSize, file.size()) << label;
    if (c.options.empty()) plain = file;
    else EXPECT_NE(file, plain) << label;
  }
}

TEST(CliConvertOptions, OneImageOnSeveralCoresGivesTheBytesOfOne) {
  test::TempDir dir;
  const std::string image = writeImage(dir, "rock.tga");
  // The same image converted with -j 1 and with -j 4 must give byte-for-byte equal files.
  ASSERT_EQ(runCli({"convert", image, "-o", dir.path("one"), "-j", "1", "-q"}).status, 0);
  ASSERT_EQ(runCli({"convert", image, "-o", dir.path("four"), "-j", "4", "-q"}).status, 0);
  EXPECT_EQ(bytesOf(dir.path("four/rock.vtf")), bytesOf(dir.path("one/rock.vtf")));
}

TEST(CliConvertOptions, WrongValuesSayWhatTheOptionTakes) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"convert", "x.tga", "--quality", "best"}, "--quality takes fast|high: 'best'"},
      {{"convert", "x.tga", "--format", "dxt3"}, "--format takes auto|dxt1|dxt5|bgr888|bgra8888|i8|ia88: 'dxt3'"},
      {{"convert", "x.tga", "--normal-format", "i8"}, "--normal-format takes dxt1|dxt5|bgr888: 'i8'"},
      {{"convert", "x.tga", "--normal-source", "bump"}, "--normal-source takes height|normal: 'bump'"},
      {{"convert", "x.tga", "--mip-filter", "cubic"}, "--mip-filter takes box|kaiser|lanczos: 'cubic'"},
      {{"convert", "x.tga", "--mip-filter"}, "--mip-filter needs a choice"},
      {{"alpha", "a.vtf", "b.tga", "--quality", "slow"}, "--quality takes fast|high: 'slow'"},
  };
  // Each wrong value ends the run with status 2 and a message listing the accepted choices, with
  // the given value in quotes; the alpha command checks --quality the same way.
  for (const auto& c : cases) {
    const test::CliRun run = runCli(c.args);
    EXPECT_EQ(run.status, 2) << c.message;
    // The message only has to appear somewhere in standard error; the rest of that text is not
    // compared.
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
}

}  // namespace
}  // namespace tesk
