// tesk-cli run as a user runs it, as a separate process: exit statuses, what
// it prints on standard output and standard error, and the files export writes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "imagefiles/bmp.h"
#include "imagefiles/tga.h"
#include "tests/cli/cli_run.h"
#include "tests/support/test_support.h"

namespace tesk {
namespace {

using test::CliRun;
using test::linesOf;
using test::namesIn;
using test::runCli;

const std::string kDxt5 = test::corpusPath("vtf/wire__pcb1_v71_dxt5.vtf");  // 512x512, 10 levels
const std::string kDxt1 = test::corpusPath("vtf/wire__black_v71.vtf");      // 16x16, no alpha
const std::string kV72 = test::corpusPath("vtf/wire__pixel_v72.vtf");
const std::string kFrames = test::corpusPath("vtf/zs__nhunter_v71_6frames.vtf");  // 64x64 DXT5, one level
const std::string kNoMips = test::corpusPath("vtf/mom__bg_00_v71_nomip.vtf");     // 1024x1024 DXT1

TEST(CliCommandLine, HelpGoesToStandardOutput) {
  const CliRun help = runCli({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.err, "");
  EXPECT_NE(help.out.find("  info FILE.vtf..."), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("  export FILE.vtf OUT.bmp|OUT.tga|OUT.png [--level N]"), std::string::npos) << help.out;
  EXPECT_NE(help.out.find("  export DIR -o OUTDIR --format png|tga|bmp"), std::string::npos) << help.out;
  for (const char* spelling : {"-h", "help"}) {
    const CliRun other = runCli({spelling});
    EXPECT_EQ(other.status, 0) << spelling;
    EXPECT_EQ(other.out, help.out) << spelling;
  }
}

// "COMMAND --help" (or -h, anywhere among its arguments) shows that command's
// help on standard output, exits 0 and does nothing else; so does "help COMMAND".
TEST(CliCommandLine, EachCommandHasItsOwnHelp) {
  test::TempDir dir;
  const std::string vmt = dir.path("m.vmt");
  test::writeFile(vmt, {'"', 'm', '"', '{', '}'});
  struct Case {
    std::vector<std::string> args;
    std::string head;  // the help's first line
  };
  const Case cases[] = {
      {{"info", "--help"}, "usage: tesk-cli info FILE.vtf...\n"},
      {{"export", "-h"}, "usage: tesk-cli export FILE.vtf OUT.bmp|OUT.tga|OUT.png [--level N] [--frame N] [--face N] "
                         "[--slice N]\n       tesk-cli export FILE.vtf OUT.bmp --mips"},
      {{"convert", "a.bmp", "--help"}, "usage: tesk-cli convert IMAGE... [-o DIR]"},
      {{"alpha", "-h"}, "usage: tesk-cli alpha TEXTURE.vtf IMAGE [--quality fast|high] [-q]\n"},
      {{"vmt", "--help"}, "usage: tesk-cli vmt check FILE... [--strict]\n"},
      {{"vmt", "check", "-h"}, "usage: tesk-cli vmt check FILE... [--strict]\n"},
      {{"vmt", "set", vmt, "$k", "v", "--help"}, "usage: tesk-cli vmt set FILE KEY VALUE [--number] [-q]\n"
                                               "       tesk-cli vmt remove FILE KEY [-q]\n"},
      {{"vmt", "remove", "-h"}, "usage: tesk-cli vmt set FILE KEY VALUE"},
      {{"contentlist", "--help"}, "usage: tesk-cli contentlist DIR [-o FILE]\n"},
      {{"help", "--help"}, "usage: tesk-cli help [COMMAND]"},
      {{"help", "convert"}, "usage: tesk-cli convert IMAGE... [-o DIR]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const CliRun run = runCli(c.args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out.substr(0, c.head.size()), c.head) << run.out;
    EXPECT_EQ(run.out.find("Commands:"), std::string::npos);  // that command's help, not all of it
  }
  EXPECT_NE(runCli({"vmt", "--help"}).out.find("tesk-cli vmt remove FILE KEY"), std::string::npos);
  EXPECT_EQ(test::textOf(vmt), "\"m\"{}");
  EXPECT_EQ(runCli({"help", "frob"}).status, 2);
}

// Every wrong command line exits with 2, says why on standard error, prints
// nothing on standard output and writes no file.
TEST(CliCommandLine, WrongCommandLinesExitWith2) {
  test::TempDir dir;
  const std::string bmp = dir.path("out.bmp");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string err;  // the start of standard error
  };
  const Case cases[] = {
      {"no arguments", {}, "usage: tesk-cli COMMAND [ARGUMENTS]\n"},
      {"unknown command", {"frobnicate", kDxt5},
       "tesk-cli: unknown command 'frobnicate'\nTry 'tesk-cli --help'.\n"},
      {"info without files", {"info"}, "tesk-cli: info needs at least one VTF file\n"},
      {"export without output", {"export", kDxt5}, "tesk-cli: export needs a VTF file and an output file\n"},
      {"export with three files", {"export", kDxt5, bmp, dir.path("more.bmp")},
       "tesk-cli: export needs a VTF file and an output file\n"},
      {"export unknown option", {"export", kDxt5, bmp, "--all"}, "tesk-cli: export: unknown option '--all'\n"},
      {"export to jpg", {"export", kDxt5, dir.path("out.jpg")},
       "tesk-cli: export: the output file must end in .bmp, .tga or .png: '" + dir.path("out.jpg") + "'\n"},
      {"export to a name without extension", {"export", kDxt5, dir.path("png")},
       "tesk-cli: export: the output file must end in .bmp, .tga or .png: '" + dir.path("png") + "'\n"},
      {"export mips and a level", {"export", kDxt5, bmp, "--mips", "--level", "1"},
       "tesk-cli: export: --mips writes every level; it can't be given with --level\n"},
      {"export index without number", {"export", kDxt5, bmp, "--frame"},
       "tesk-cli: export: --frame takes a number from 0\n"},
      {"export negative index", {"export", kDxt5, bmp, "--slice", "-1"},
       "tesk-cli: export: --slice takes a number from 0\n"},
      {"export jobs of 0", {"export", dir.dir().string(), "-o", dir.path("o"), "--format", "png", "-j", "0"},
       "tesk-cli: export: -j takes a number of jobs from 1\n"},
      {"export file with -o", {"export", kDxt5, bmp, "-o", dir.path("o")},
       "tesk-cli: export: -o and --format are for a folder of textures; '" + kDxt5 + "' is not a folder\n"},
      {"export folder without format", {"export", dir.dir().string(), "-o", dir.path("o")},
       "tesk-cli: export: a folder of textures needs -o OUTDIR and --format png|tga|bmp\n"},
      {"export folder to jpg", {"export", dir.dir().string(), "-o", dir.path("o"), "--format", "jpg"},
       "tesk-cli: export: --format takes png, tga or bmp, not 'jpg'\n"},
      {"export folder mips to png", {"export", dir.dir().string(), "-o", dir.path("o"), "--format", "png", "--mips"},
       "tesk-cli: export: --mips writes BMP files, not png\n"},
      {"export folder and an output name", {"export", dir.dir().string(), bmp},
       "tesk-cli: export: '" + dir.dir().string() + "' is a folder: export DIR -o OUTDIR --format png|tga|bmp\n"},
      {"export mips to tga", {"export", "--mips", kDxt5, dir.path("out.tga")},
       "tesk-cli: export: --mips writes a BMP file, not '" + dir.path("out.tga") + "'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CliRun run = runCli(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.substr(0, c.err.size()), c.err) << run.err;
  }
  EXPECT_EQ(runCli({}).err, runCli({"--help"}).out);  // the whole usage text
  EXPECT_TRUE(namesIn(dir.dir()).empty());
}

TEST(CliInfo, PrintsHeaderAndMipTable) {
  TESK_REQUIRE_CORPUS();
  const CliRun run = runCli({"info", kDxt5});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  const std::vector<std::string> lines = linesOf(run.out);
  ASSERT_EQ(lines.size(), 25u) << run.out;
  EXPECT_EQ(lines[0], kDxt5);
  EXPECT_EQ(lines[1], "  version       7.1");
  EXPECT_EQ(lines[2], "  size          512x512");
  EXPECT_EQ(lines[3], "  format        DXT5");
  EXPECT_EQ(lines[4], "  flags         0x00001000  One Bit Alpha");
  EXPECT_EQ(lines[6], "  low-res       16x16 (128 bytes)");
  EXPECT_EQ(lines[7], "  mip levels    10 (header says 10)");
  // Levels lie smallest first after the low-res image; a DXT5 level takes
  // twice its colour bytes, and the 1x1 to 4x4 levels one block each.
  EXPECT_EQ(lines[9], "      0     512     512    262144     87600");
  EXPECT_EQ(lines[16], "      7       4       4        16       224");
  EXPECT_EQ(lines[18], "      9       1       1        16       192");
  // What the full reader adds follows the table.
  const std::vector<std::string> more(lines.begin() + 19, lines.end());
  EXPECT_EQ(more, (std::vector<std::string>{"  header size   64", "  frames        1 (first frame 0)",
                                            "  faces         1", "  depth         1", "  bump scale    1.0000",
                                            "  low-res fmt   DXT1"}));
}

// Textures of every version: frames, faces, slices and the resources of 7.3+
// with the values tesk knows; levels give their bytes for every frame, face
// and slice.
TEST(CliInfo, ShowsFramesFacesAndResources) {
  TESK_REQUIRE_CORPUS_EXTRA();
  const std::string frames = test::corpusExtraPath("vtf/zs__nightmare_v74_4frames_nolowres.vtf");
  const std::string cube = test::corpusExtraPath("vtf/mom__cubemap_uffizi_v74_env.vtf");
  const std::string crc = test::corpusExtraPath("vtf/zs__zombie_phong_v73_crc_lod.vtf");
  const std::string kvd = test::corpusExtraPath("vtf/wire__cross_v74_kvd.vtf");
  const CliRun run = runCli({"info", frames, cube, crc, kvd});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  const std::string& out = run.out;
  for (const char* expected : {
           "  frames        4 (first frame 0)\n",
           "  low-res       none\n",
           // 256x256 DXT1 with 7 faces: 32768 bytes a face.
           "  faces         7 (cube map with sphere map)\n",
           "      0     256     256    229376     76648\n",
           "    image data            flags 0x00  offset 96\n",
           "    CRC                   flags 0x02  CRC 0x9436569C\n",
           "    LOD                   flags 0x02  LOD clamp U 8, V 8\n",
           "  header size   112\n",
       })
    EXPECT_NE(out.find(expected), std::string::npos) << expected << "\n" << out;
  EXPECT_NE(out.find("    KVD                   flags 0x00  offset "), std::string::npos) << out;
}

// A refused or missing file is reported on standard error with its reason;
// the others are still printed, and the exit status says that one failed. A
// file that ends early still shows what its header says.
TEST(CliInfo, ReportsRefusedFilesAndGoesOn) {
  TESK_REQUIRE_CORPUS();
  test::TempDir dir;
  const std::string missing = dir.path("missing.vtf");
  const std::string folder = dir.path("");
  const std::string tiny = dir.path("tiny.vtf");
  test::writeFile(tiny, {'V', 'T', 'F', 0, 7, 0, 0, 0});
  const std::string shortened = dir.path("shortened.vtf");
  std::vector<uint8_t> bytes = test::readFile(kDxt5);
  bytes.resize(100000);  // inside level 0, which ends at 87600 + 262144
  test::writeFile(shortened, bytes);
  const std::string frames = test::corpusPath("vtf/zs__nhunter_v71_6frames.vtf");
  const std::string noMips = test::corpusPath("vtf/mom__bg_00_v71_nomip.vtf");

  const std::string v76 = test::corpusPath("vtf/vtex2__deflatecat_v76.vtf");

  const CliRun run = runCli({"info", kDxt5, kV72, missing, folder, tiny, v76, frames, noMips, shortened});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "tesk-cli: " + missing + ": can't open VTF file: no such file\n"
            "tesk-cli: " + folder + ": can't open VTF file: it is a folder, not a file\n"
            "tesk-cli: " + tiny + ": can't read VTF file: the file has 8 bytes; a VTF header needs at least 64\n"
            "tesk-cli: " + v76 + ": can't read VTF file: VTF 7.6 (compressed) is not supported\n"
            "tesk-cli: " + shortened + ": VTF file ends early: 100000 of 349744 bytes\n");
  const std::vector<std::string> lines = linesOf(run.out);
  // Four textures of 25, 18, 16 and 16 lines, the short file's 19 lines of
  // today, and a blank line between each two.
  ASSERT_EQ(lines.size(), 25u + 1 + 18 + 1 + 16 + 1 + 16 + 1 + 19) << run.out;
  EXPECT_EQ(lines[0], kDxt5);
  EXPECT_EQ(lines[25], "");
  EXPECT_EQ(lines[26], kV72);
  EXPECT_EQ(lines[27], "  version       7.2");
  EXPECT_EQ(lines[45], frames);
  EXPECT_EQ(lines[52], "  mip levels    1 (header says 1)");
  EXPECT_EQ(lines[56], "  frames        6 (first frame 0)");
  EXPECT_EQ(lines[60], "  low-res fmt   none (header says DXT1)");
  EXPECT_EQ(lines[62], noMips);
  EXPECT_EQ(lines[79], shortened);
  EXPECT_EQ(lines[86], "  mip levels    10 (header says 10)");
}

// Each export is read back: the kind of file, its size and whether it
// carries alpha show which export ran. Junk at the output path is replaced.
TEST(CliExport, WritesTheImageAskedFor) {
  TESK_REQUIRE_CORPUS();
  test::TempDir dir;
  struct Case {
    const char* name;
    std::vector<std::string> args;  // after "export"; OUT stands for the output file
    const char* out;
    bool tga;
    int32_t width, height;
    bool alpha;  // TGA only
  };
  const Case cases[] = {
      {"level 0 as bmp", {kDxt5, "OUT"}, "pcb.bmp", false, 512, 512, false},
      {"level 0 as tga with alpha, upper-case name", {kDxt5, "OUT"}, "PCB.TGA", true, 512, 512, true},
      {"dxt1 as 24-bit tga", {kDxt1, "OUT"}, "black.tga", true, 16, 16, false},
      // The atlas: 1.5 times as wide, the alpha view below the colour part.
      {"mips with alpha", {"--mips", kDxt5, "OUT"}, "pcb-mips.bmp", false, 768, 1024, false},
      {"mips without alpha", {kDxt1, "OUT", "--mips"}, "black-mips.bmp", false, 24, 16, false},
      // Textures only the full reader takes.
      {"version 7.2", {kV72, "OUT"}, "pixel.bmp", false, 4, 4, false},
      {"the last of six frames with alpha", {kFrames, "OUT", "--frame", "5"}, "frame5.tga", true, 64, 64, true},
      {"a level below the largest", {kDxt5, "OUT", "--level", "3"}, "level3.tga", true, 64, 64, true},
      {"mips of a texture of one level", {"--mips", kNoMips, "OUT"}, "nomips.bmp", false, 1024, 1024, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = dir.path(c.out);
    test::writeFile(out, {'j', 'u', 'n', 'k'});
    std::vector<std::string> args{"export"};
    for (const std::string& arg : c.args) args.push_back(arg == "OUT" ? out : arg);
    const CliRun run = runCli(args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "");
    int32_t width = 0, height = 0;
    std::vector<uint8_t> alpha;
    const auto rgb = c.tga ? readTga(out, width, height, alpha) : readBmp(out, width, height);
    ASSERT_TRUE(rgb.has_value());
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    EXPECT_EQ(alpha.size(), c.alpha ? size_t(c.width) * c.height : 0u);
  }
  EXPECT_EQ(namesIn(dir.dir()).size(), std::size(cases));  // no temporary file left behind
}

// A failed export exits with 1 (2 for an image the texture lacks), names the
// file and the reason, and writes nothing: a file already at the output path
// is left as it was.
TEST(CliExport, FailuresWriteNothing) {
  TESK_REQUIRE_CORPUS();
  test::TempDir dir;
  const std::string out = dir.path("out.bmp");
  const std::string nowhere = dir.path("no-such-folder/out.bmp");
  const std::vector<uint8_t> junk{'j', 'u', 'n', 'k'};
  test::TempDir inputs;
  const std::string shortened = inputs.path("shortened.vtf");
  std::vector<uint8_t> bytes = test::readFile(kDxt5);
  bytes.resize(100000);
  test::writeFile(shortened, bytes);
  const std::string huge = inputs.path("huge.vtf");
  bytes.resize(64);
  bytes[16] = bytes[18] = 0x00;
  bytes[17] = bytes[19] = 0x20;  // 8192x8192
  bytes[56] = 14;                // its mip count
  test::writeFile(huge, bytes);
  const std::string v76 = test::corpusPath("vtf/vtex2__deflatecat_v76.vtf");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string err;
    int status = 1;
  };
  const Case cases[] = {
      {"refused texture", {v76, out}, "tesk-cli: " + v76 + ": can't read VTF file: VTF 7.6 (compressed) is not supported\n"},
      {"refused texture, mips", {v76, out, "--mips"},
       "tesk-cli: " + v76 + ": can't read VTF file: VTF 7.6 (compressed) is not supported\n"},
      {"frame past the last", {kFrames, out, "--frame", "6"},
       "tesk-cli: " + kFrames + ": --frame 6: the texture has 6 frames (0 to 5)\n", 2},
      {"level of a texture of one level", {kNoMips, out, "--level", "1"},
       "tesk-cli: " + kNoMips + ": --level 1: the texture has 1 level (0 to 0)\n", 2},
      {"face of a flat texture, mips", {kDxt5, out, "--mips", "--face", "1"},
       "tesk-cli: " + kDxt5 + ": --face 1: the texture has 1 face (0 to 0)\n", 2},
      {"slice of a flat texture", {kDxt5, out, "--slice", "4294967"},
       "tesk-cli: " + kDxt5 + ": --slice 4294967: the texture has 1 slice at level 0 (0 to 0)\n", 2},
      {"missing texture", {dir.path("missing.vtf"), out},
       "tesk-cli: " + dir.path("missing.vtf") + ": can't open VTF file: no such file\n"},
      {"texture ending early", {shortened, out},
       "tesk-cli: " + shortened + ": VTF file ends early: 100000 of 349744 bytes\n"},
      // A header alone that announces 8192x8192 with alpha: nothing is
      // decoded, allocated or written for the picture it doesn't hold.
      {"header alone, mips", {huge, out, "--mips"},
       "tesk-cli: " + huge + ": VTF file ends early: 64 of 89478704 bytes\n"},
      {"output folder missing", {kDxt5, nowhere}, "tesk-cli: " + kDxt5 + ": can't write image file " + nowhere + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::writeFile(out, junk);
    std::vector<std::string> args{"export"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CliRun run = runCli(args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(test::readFile(out), junk);
    EXPECT_EQ(namesIn(dir.dir()), std::vector<std::string>{"out.bmp"});
  }
}

}  // namespace
}  // namespace tesk
