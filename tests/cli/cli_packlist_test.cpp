// tesk-cli packlist run as a user runs it: the add list's bytes, the summary
// and missing chains on standard error, the JSON report, exit statuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/cli_run.h"
#include "tests/pack/pack_fixtures.h"
#include "tests/support/test_support.h"

namespace tesk {
namespace {

using test::CliRun;
using test::runCli;
namespace fs = std::filesystem;

// Creates any missing parent folders before writing, because the game tree's files lie several
// folders below a `mod` folder that doesn't exist yet.
void put(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  test::writeFile(path.string(), std::vector<uint8_t>(text.begin(), text.end()));
}

// A map of two brush materials and a model, a game folder with one of the
// materials and its texture, and a stock VPK with the other.
struct PackTree {
  // Members are initialised in declaration order, so `root` must stay first: `game`, `map` and
  // `vpk` are all paths inside its temporary folder.
  test::TempDir root;
  fs::path game = root.dir() / "mod";
  std::string map = root.path("mymap.bsp"), vpk = root.path("pak01_dir.vpk");

  // The map names two materials and one model; they end up as one material packed with its
  // texture, one material found in the stock VPK, and one model found nowhere.
  PackTree() {
    test::mapfile::MapBuilder builder;
    builder.materials({"MyMap/Wall", "tools/toolsnodraw"});
    builder.entities("{ \"classname\" \"prop_dynamic\" \"model\" \"models/mymap/Rock.mdl\" }");
    test::writeFile(map, builder.build());
    // The stock VPK holds only the `toolsnodraw` material under `materials/tools`, so that
    // material is counted as stock rather than packed or missing.
    test::writeFile(vpk, test::makeVpk(1, {{"vmt", "materials/tools", "toolsnodraw"}}));
    // Its `$basetexture` pulls in `mymap/wall` as a texture, which gives the second packed entry.
    put(game / "materials/mymap/wall.vmt", "\"LightmappedGeneric\"\n{\n\t\"$basetexture\" \"mymap/wall\"\n}\n");
    // The capital W means the texture is found only when letter case is ignored, which produces
    // the warning line checked below.
    put(game / "materials/mymap/Wall.vtf", "vtf");
  }
  // Turns a game-relative name into the full path string that the add list writes on the second
  // line of each pair.
  std::string onDisk(const std::string& name) const { return (game / name).string(); }
};

TEST(CliPackList, ListsPairsAndNamesWhatIsMissing) {
  PackTree tree;
  const std::string list = tree.root.path("list.txt"), report = tree.root.path("report.json");
  const CliRun run = runCli({"packlist", tree.map, "--game", tree.game.string(), "--stock", tree.vpk, "-o", list,
                             "--report", report});
  // Exit status 1 comes from the one missing model; with `-o` given, the list goes to that file
  // and standard output stays empty.
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.out, "");
  // Each entry takes two lines: the lower-cased name inside the pack, then the file on disk with
  // its real letter case.
  EXPECT_EQ(test::textOf(list), "materials/mymap/wall.vmt\n" + tree.onDisk("materials/mymap/wall.vmt") +
                                    "\nmaterials/mymap/wall.vtf\n" + tree.onDisk("materials/mymap/Wall.vtf") + "\n");
  const auto lines = test::linesOf(run.err);
  const std::vector<std::string> expected = {
      "tesk-cli: warning: materials/mymap/wall.vtf is found only as " + tree.onDisk("materials/mymap/Wall.vtf") +
          ": the letter case differs, which breaks on case-sensitive systems",
      "            packed   stock missing",
      "materials        1       1       0",
      "textures         1       0       0",
      "models           0       0       1",
      "sounds           0       0       0",
      "other            0       0       0",
      "all              2       1       1",
      "missing: models/mymap/rock.mdl, from the map (prop_dynamic model)",
  };
  EXPECT_EQ(lines, expected);
  const std::string json = test::textOf(report);
  // `rfind(prefix, 0) == 0` checks that the report starts with this map name and these counts.
  EXPECT_EQ(json.rfind("{\n  \"map\": \"mymap\",\n  \"counts\": {\"packed\": 2, \"stock\": 1, \"missing\": 1, \"in_map\": 0},\n", 0), 0u) << json;
  EXPECT_NE(json.find("\"missing\": [\n    \"models/mymap/rock.mdl, from the map (prop_dynamic model)\"\n  ]"),
            std::string::npos) << json;

  // Everything found: exit 0, the list on standard output.
  put(tree.game / "models/mymap/rock.mdl", "IDST");
  const CliRun found = runCli({"packlist", tree.map, "--game", tree.game.string(), "--stock", tree.vpk,
                               "--exclude", "models/*"});
  EXPECT_EQ(found.status, 0) << found.err;
  EXPECT_EQ(found.out, test::textOf(list));
}

// Bad command lines exit with 2, and inputs that can't be read exit with 1; each case checks only
// a fragment of standard error.
TEST(CliPackList, WrongCommandLinesAndUnreadableInputs) {
  PackTree tree;
  const std::string game = tree.game.string();
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  };
  const Case cases[] = {
      {{"packlist"}, 2, "needs a map"},
      {{"packlist", tree.map}, 2, "at least one --game"},
      {{"packlist", tree.map, "--game"}, 2, "--game needs a value"},
      {{"packlist", tree.map, "--game", tree.root.path("none")}, 2, "is no folder"},
      {{"packlist", tree.map, "--game", game, "--stock", tree.map}, 2, "neither a folder nor a _dir.vpk"},
      {{"packlist", tree.map, tree.map, "--game", game}, 2, "takes one map"},
      {{"packlist", tree.map, "--game", game, "--fast"}, 2, "unknown option '--fast'"},
      {{"packlist", tree.vpk, "--game", game}, 1, "not a map"},
      {{"packlist", tree.root.path("gone.bsp"), "--game", game}, 1, "gone.bsp: can't read the map: no such file"},
      {{"packlist", tree.map, "--game", game, "--stock", tree.root.path("x_dir.vpk")}, 1, "can't read the VPK"},
  };
  for (const auto& c : cases) {
    const CliRun run = runCli(c.args);
    EXPECT_EQ(run.status, c.status) << c.says << "\n" << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
}  // namespace tesk
