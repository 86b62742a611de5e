// tesk-cli contentlist run as a user runs it: the list of a folder below a
// materials folder, left-out files, the output file and wrong command lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "codec/convert.h"
#include "tests/cli/cli_run.h"
#include "tests/support/test_support.h"

namespace tesk {
namespace {

using test::CliRun;
using test::runCli;

// Gives the text's bytes as written, with no terminator; used for the .vmt contents and for the
// stale list file.
std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// A folder materials/mymap with a material and a texture of the same name,
// and a texture with an upper-case ending that the list passes over.
struct MapFolder {
  test::TempDir root;
  std::string dir;
  MapFolder() {
    // The folder is spelled Materials with a capital M, yet the expected lines begin with
    // lower-case materials\, so the case of the folder name does not change the listed name.
    dir = (root.dir() / "Materials" / "mymap").string();
    std::filesystem::create_directories(dir);
    test::writeFile(dir + "/brick.vmt", bytesOf("\"LightmappedGeneric\"\n{\n\t\"$basetexture\" \"mymap/brick\"\n}\n"));
    // One 16x16 texture with every colour byte 90; brick.vtf and OTHER.VTF get the same bytes, so
    // OTHER.VTF can be passed over only because of its name.
    const std::vector<uint8_t> texture = encodeVTF(std::vector<uint8_t>(16 * 16 * 3, 90), {}, 16, 16, false);
    test::writeFile(dir + "/brick.vtf", texture);
    test::writeFile(dir + "/OTHER.VTF", texture);
  }
  // Two lines per file, brick.vmt before brick.vtf: the materials-relative name with backslashes,
  // then the full path, each ending in CR LF; OTHER.VTF does not appear.
  std::string expected() const {
    return "materials\\mymap\\brick.vmt\r\n" + dir + "/brick.vmt\r\n" + "materials\\mymap\\brick.vtf\r\n" + dir +
           "/brick.vtf\r\n";
  }
};

TEST(CliContentList, WritesPairsToStandardOutputOrAFile) {
  MapFolder folder;
  const CliRun toStdout = runCli({"contentlist", folder.dir});
  EXPECT_EQ(toStdout.status, 0) << toStdout.err;
  EXPECT_EQ(toStdout.err, "");
  EXPECT_EQ(toStdout.out, folder.expected());

  // A trailing separator and "." parts give the same working directory.
  const CliRun spelled = runCli({"contentlist", folder.dir + "/./"});
  // The full paths come out without the ./ part, so the folder is normalised before it is joined
  // with the file names.
  EXPECT_EQ(spelled.out, folder.expected());

  const std::string list = folder.root.path("list.txt");
  // The stale file is longer than the new list, so comparing the whole file afterwards shows it
  // was replaced, not overwritten in place.
  test::writeFile(list, bytesOf("an older, longer content list that must go entirely\r\n"));
  const CliRun toFile = runCli({"contentlist", "-o", list, folder.dir});
  EXPECT_EQ(toFile.status, 0) << toFile.err;
  // With -o, nothing goes to standard output.
  EXPECT_EQ(toFile.out, "");
  EXPECT_EQ(test::textOf(list), folder.expected());

  // The materials folder itself: nothing between materials\ and the name.
  const std::string materials = folder.root.path("Materials");
  // sky.vtf is a copy of brick.vtf so that it reads as a texture; the expected output holds
  // sky.vtf alone, so the files in the mymap subfolder are not listed.
  test::writeFile(materials + "/sky.vtf", test::readFile(folder.dir + "/brick.vtf"));
  const CliRun atRoot = runCli({"contentlist", materials});
  EXPECT_EQ(atRoot.status, 0);
  EXPECT_EQ(atRoot.out, "materials\\sky.vtf\r\n" + materials + "/sky.vtf\r\n");

  // No materials or textures: an empty list.
  const CliRun empty = runCli({"contentlist", folder.root.path("")});
  // The temporary root holds only the Materials folder and no files of its own; an empty list
  // still counts as success.
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.out, "");
}

TEST(CliContentList, OutsideAMaterialsFolderAndLeftOutFiles) {
  MapFolder folder;
  test::writeFile(folder.dir + "/broken.vmt", bytesOf("\"LightmappedGeneric\"\n{\n\t\"$basetexture\n}\n"));
  test::writeFile(folder.dir + "/empty.vtf", {});
  const std::string art = folder.root.path("art");
  // Once the files are moved out of Materials into art, the listed names begin directly after
  // materials\, with no folder part.
  std::filesystem::rename(folder.dir, art);

  const CliRun run = runCli({"contentlist", art});
  // Status 1 while both good files are still listed: a left-out file fails the run without
  // dropping the others.
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "materials\\brick.vmt\r\n" + art + "/brick.vmt\r\nmaterials\\brick.vtf\r\n" + art +
                         "/brick.vtf\r\n");
  EXPECT_EQ(run.err, "tesk-cli: " + art +
                         "/broken.vmt: syntax error in line 3: string runs past the end of the line; left out of the "
                         "content list\n" +
                         "tesk-cli: " + art + "/empty.vtf: can't read texture; left out of the content list\n");
}

TEST(CliContentList, WrongCommandLinesAndFailures) {
  test::TempDir dir;
  test::writeFile(dir.path("file"), {'x'});
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  // Status 2 marks a wrong command line, and its message also points to --help; status 1 marks a
  // folder or output file that can't be used, with the system's reason or, for a folder given to
  // -o, the program's own.
  const Case cases[] = {
      {{"contentlist"}, 2, "tesk-cli: contentlist needs a folder\nTry 'tesk-cli --help'.\n"},
      {{"contentlist", dir.path(""), "-o"}, 2, "tesk-cli: contentlist: -o needs a file\nTry 'tesk-cli --help'.\n"},
      {{"contentlist", "a", "b"}, 2, "tesk-cli: contentlist takes one folder\nTry 'tesk-cli --help'.\n"},
      {{"contentlist", "--root", "a"}, 2, "tesk-cli: contentlist: unknown option '--root'\nTry 'tesk-cli --help'.\n"},
      {{"contentlist", dir.path("missing")}, 1,
       "tesk-cli: " + dir.path("missing") + ": can't list the folder: No such file or directory\n"},
      {{"contentlist", dir.path("file")}, 1,
       "tesk-cli: " + dir.path("file") + ": can't list the folder: Not a directory\n"},
      {{"contentlist", dir.path(""), "-o", dir.path("no/such/list.txt")}, 1,
       "tesk-cli: " + dir.path("no/such/list.txt") + ": can't write the content list: No such file or directory\n"},
      {{"contentlist", dir.path(""), "-o", dir.path("file/list.txt")}, 1,
       "tesk-cli: " + dir.path("file/list.txt") + ": can't write the content list: Not a directory\n"},
      {{"contentlist", dir.path(""), "-o", dir.path("")}, 1,
       "tesk-cli: " + dir.path("") + ": can't write the content list: it is a folder, not a file\n"},
  };
  // Whatever the status, failures write nothing to standard output.
  for (const Case& c : cases) {
    const CliRun run = runCli(c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
  }
  // The help text must carry the command's usage line exactly, with two spaces in front of it.
  EXPECT_NE(runCli({"--help"}).out.find("  contentlist DIR [-o FILE]\n"), std::string::npos);
}

}  // namespace
}  // namespace tesk
