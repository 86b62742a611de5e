// The pack list's walk over game trees made here: a compiled map and a map
// source are followed to every material, texture, model, sound and side file
// they need; stock, missing, case-only and embedded files are told apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "keyvalues/kv_edit.h"
#include "keyvalues/kv_parser.h"
#include "pack/game_path.h"
#include "pack/material_refs.h"
#include "pack/pack_list.h"
#include "pack/vmf.h"
#include "pack/vpk.h"
#include "tests/pack/fixture_bytes.h"
#include "tests/pack/pack_fixtures.h"
#include "tests/support/test_support.h"

namespace tesk {
namespace {

using namespace test;
namespace fs = std::filesystem;

// Creates the parent folders first, so fixtures can name files at any depth. The default one-byte
// text makes a file that exists without being real game data.
void put(const fs::path& root, const std::string& name, const std::string& text = "x") {
  const fs::path path = root / name;
  fs::create_directories(path.parent_path());
  writeFile(path.string(), Bytes(text.begin(), text.end()));
}
// The binary form, used for model headers and whole maps.
void put(const fs::path& root, const std::string& name, const Bytes& bytes) {
  const fs::path path = root / name;
  fs::create_directories(path.parent_path());
  writeFile(path.string(), bytes);
}

// make_preferred swaps in the platform's separator, so the expected path matches the form the pack
// list reports on each system.
std::string diskPath(const fs::path& root, const std::string& name) {
  return (root / name).make_preferred().string();
}

// Wraps a body in a shader block; for example material("\"$a\" \"b\"\n") gives
// "\"LightmappedGeneric\"\n{\n\"$a\" \"b\"\n}\n". The body must end its own lines.
std::string material(const std::string& body, const std::string& shader = "LightmappedGeneric") {
  return "\"" + shader + "\"\n{\n" + body + "}\n";
}

// Returns nullptr when no entry has the name, which is why the tests assert before they
// dereference it.
const PackFile* findFile(const PackList& list, const std::string& name) {
  for (const auto& file : list.files)
    if (file.name == name) return &file;
  return nullptr;
}

// Keeps list order. The tests compare the result with name-sorted lists, so these checks also test
// the order the walk gives.
Names namesIn(const PackList& list, PackState state) {
  Names names;
  for (const auto& file : list.files)
    if (file.state == state) names.push_back(file.name);
  return names;
}

// ---- materials ----

TEST(MaterialRefs, EveryTextureAndMaterialKeyWhereverItStands) {
  // The expectations below show how keys are handled. The ldr? and hdr? prefixes are dropped, and
  // keys are matched and reported in lower case. env_cubemap and _rt_ values give no file, and
  // neither do $surfaceprop or an empty value. The repeated $basetexture inside >=dx90 is not
  // listed twice. A proxy value that names a key, as animatedtexturevar does, is skipped, while a
  // texture key inside a proxy counts.
  const std::string text =
      "\"LightmappedGeneric\"\n{\n"
      "  \"$baseTexture\" \"MyMap\\\\Brick\"\n"
      "  \"ldr?$bumpmap\" \"materials/mymap/brick_normal.vtf\"\n"
      "  \"hdr?$envmap\" \"mymap/cube\"\n"
      "  \"$envmap\" \"env_cubemap\"\n"
      "  \"$envmapmask\" \"_rt_Camera\"\n"
      "  \"%tooltexture\" \"mymap/tool\"\n"
      "  \">=dx90\"\n  {\n    \"$detail\" \"mymap/detail\"\n    \"$basetexture\" \"mymap/brick\"\n  }\n"
      "  \"Proxies\"\n  {\n    \"AnimatedTexture\" { \"animatedtexturevar\" \"$basetexture\" }\n"
      "    \"TextureScroll\" { \"$texture2\" \"Materials/MyMap/Scroll.VTF\" }\n  }\n"
      "  \"$fallbackmaterial\" \"mymap/brick_dx8\"\n"
      "  \"$surfaceprop\" \"brick\"\n"
      "  \"$bottommaterial\" \"\"\n"
      "}\n";
  // The expected list is in order of first appearance. Every value becomes a lower-case archive
  // name under materials/ with .vtf, or with .vmt for $fallbackmaterial, and a leading materials/
  // or extension is not doubled.
  const auto refs = readMaterialForPacking(text);
  ASSERT_TRUE(refs);
  std::vector<std::pair<std::string, std::string>> got;
  for (const auto& ref : *refs) got.emplace_back(ref.key, ref.name);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"$basetexture", "materials/mymap/brick.vtf"},   {"$bumpmap", "materials/mymap/brick_normal.vtf"},
      {"$envmap", "materials/mymap/cube.vtf"},         {"%tooltexture", "materials/mymap/tool.vtf"},
      {"$detail", "materials/mymap/detail.vtf"},       {"$texture2", "materials/mymap/scroll.vtf"},
      {"$fallbackmaterial", "materials/mymap/brick_dx8.vmt"},
  };
  EXPECT_EQ(got, expected);
  // The third entry, the hdr? $envmap, carries the envmap flag.
  EXPECT_TRUE((*refs)[2].envmap);

  // As the game reads them: bare keys and values, a condition on a key (a
  // map may run on any platform, so its texture goes too), comments.
  const auto bare = readMaterialForPacking(
      "LightmappedGeneric { $basetexture mymap/bare // the wall\n"
      "  $bumpmap \"mymap/bare_normal\" [$X360]\n  $detail mymap/grain }");
  // The condition [$X360] after a value does not drop the key, so bare_normal is listed with the
  // rest, and text after // is not read.
  ASSERT_TRUE(bare);
  std::vector<std::string> bareNames;
  for (const auto& ref : *bare) bareNames.push_back(ref.name);
  EXPECT_EQ(bareNames, (std::vector<std::string>{"materials/mymap/bare.vtf", "materials/mymap/bare_normal.vtf",
                                                 "materials/mymap/grain.vtf"}));

  std::string why;
  // An unterminated quote refuses the whole material, and the reason points at a line.
  EXPECT_FALSE(readMaterialForPacking("\"Shader\"\n{\n\"$basetexture\" \"open\n}\n", &why));
  EXPECT_NE(why.find("line"), std::string::npos) << why;
}

// Real materials: every one the parser takes gives its texture names, and
// its base texture among them, as the archive names the pack list uses.
TEST(MaterialRefs, RealMaterialsNameTheirBaseTexture) {
  // Skips the test when the corpus of real files is absent.
  TESK_REQUIRE_CORPUS();
  size_t read = 0;
  for (const auto& entry : fs::recursive_directory_iterator(corpusPath("vmt"))) {
    if (entry.path().extension() != ".vmt") continue;
    const Bytes bytes = readFile(entry.path().string());
    KvTree tree;
    // Only files the tolerant keyvalues loader accepts are counted, and the ASSERT below requires
    // readMaterialForPacking to take each of them.
    if (!loadVMTMemory(std::string(bytes.begin(), bytes.end()), tree, nullptr, KvSyntax::Tolerant)) continue;
    SCOPED_TRACE(entry.path().string());
    const auto refs = readMaterialForPacking(std::string(bytes.begin(), bytes.end()));
    ASSERT_TRUE(refs);
    ++read;
    for (const auto& ref : *refs) {
      // Each name starts with materials/ and is already in normalized form, since normalizing it
      // again changes nothing.
      EXPECT_EQ(ref.name.compare(0, 10, "materials/"), 0) << ref.name;
      EXPECT_EQ(ref.name, normalizeGamePath(ref.name));
    }
    std::string base;
    // Files without a base texture are skipped, as are values for which materialValueName gives an
    // empty name.
    if (!getKeyString(tree.root->children.get(), "$basetexture", base)) continue;
    const std::string name = materialValueName(base, ".vtf");
    if (name.empty()) continue;
    EXPECT_TRUE(std::any_of(refs->begin(), refs->end(), [&](const MaterialRef& r) { return r.name == name; })) << name;
  }
  // The floor on how many corpus files must pass.
  EXPECT_GT(read, 190u);  // all but the few the game would refuse too
}

// ---- map sources ----

TEST(Vmf, SidesAndEntitiesOfWorldHiddenAndBrushEntities) {
  // The two sides of the one world solid differ only by case, and only the first spelling is kept,
  // not lowered. Nested blocks such as connections, solid and editor add no keys to their entity.
  // The entity inside hidden counts, while versioninfo and cameras give none.
  const std::string text =
      "versioninfo\n{\n\t\"editorversion\" \"400\"\n}\n"
      "world\n{\n\t\"classname\" \"worldspawn\"\n\t\"skyname\" \"mysky\"\n"
      "\tsolid\n\t{\n\t\tside\n\t\t{\n\t\t\t\"material\" \"MYMAP/BRICK\"\n\t\t}\n"
      "\t\tside\n\t\t{\n\t\t\t\"material\" \"mymap/brick\"\n\t\t}\n\t}\n}\n"
      "entity\n{\n\t\"classname\" \"func_brush\"\n\t\"model\" \"*1\"\n"
      "\tconnections\n\t{\n\t\t\"OnTrigger\" \"door,Open,,0,-1\"\n\t}\n"
      "\tsolid\n\t{\n\t\tside\n\t\t{\n\t\t\t\"material\" \"mymap/glass\"\n\t\t}\n\t}\n"
      "\teditor\n\t{\n\t\t\"color\" \"0 255 0\"\n\t}\n}\n"
      "hidden\n{\n\tentity\n\t{\n\t\t\"classname\" \"info_overlay\"\n\t\t\"material\" \"mymap/decal\"\n\t}\n}\n"
      "cameras\n{\n\t\"activecamera\" \"-1\"\n}\n";
  const VmfInfo info = readVmfMemory(text);
  EXPECT_EQ(info.materials, (Names{"MYMAP/BRICK", "mymap/glass"}));
  ASSERT_EQ(info.entities.size(), 3u);
  EXPECT_EQ(info.entities[0], (BspEntity{{"classname", "worldspawn"}, {"skyname", "mysky"}}));
  EXPECT_EQ(info.entities[1], (BspEntity{{"classname", "func_brush"}, {"model", "*1"}}));
  EXPECT_EQ(info.entities[2], (BspEntity{{"classname", "info_overlay"}, {"material", "mymap/decal"}}));
}

TEST(Vmf, BrokenTextGivesWhatItCanAndNeverMore) {
  // A hundred thousand open braces push the side past the nesting bound, so its material must not
  // be read.
  const std::string deep = std::string(100000, '{') + "side { \"material\" \"deep\" }";
  struct Case {
    const char* label;
    std::string text;
    Names materials;
    size_t entities;
  };
  // Going by the expected counts, a block with no keys of its own is not counted as an entity:
  // world gives 0 in the comments case and 1 once it has a classname. An entity left open still
  // counts. The explicit length 47 carries bytes past the embedded zero, and they must not be
  // read.
  const Case cases[] = {
      {"empty", "", {}, 0},
      {"stray closing braces", "} } world { \"classname\" \"worldspawn\" side { material a } } }", {"a"}, 1},
      {"left open", "entity { classname light side { \"material\" \"b", {"b"}, 1},
      {"zero ends the text", std::string("world { side { material c }\0 side { material d } }", 47), {"c"}, 0},
      {"nesting past the bound is skipped", deep, {}, 0},
      {"comments", "// side { material e }\nworld { side { material f } }", {"f"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const VmfInfo info = readVmfMemory(c.text);
    EXPECT_EQ(info.materials, c.materials);
    EXPECT_EQ(info.entities.size(), c.entities);
  }
}

// ---- the walk ----

using mapfile::MapBuilder;

// Builds a version-2 directory and indexes it. The optional is dereferenced unchecked, so the
// fixture must always parse.
GameFileIndex vpkIndex(const std::vector<VpkFile>& files) {
  const Bytes bytes = makeVpk(2, files);
  return indexOfVpk(*readVpkDirectoryMemory(bytes.data(), bytes.size()));
}

// A game folder with everything the map below needs but one texture and one
// model, a stock folder and a stock VPK index.
struct GameTree {
  // Members are initialized in declaration order, so root must come before game and stock, which
  // are built from root.dir().
  TempDir root;
  fs::path game, stock;
  PackSources sources;

  GameTree() : game(root.dir() / "mymod"), stock(root.dir() / "hl2") {
    sources.gameDirs = {game.string()};
    sources.stockDirs = {stock.string()};
    // toolsnodraw exists only in the stock VPK index, with no file on disk, so it must come out as
    // Stock through the index alone.
    sources.stockIndexes.push_back(vpkIndex({{"vmt", "materials/tools", "toolsnodraw"}}));
    // floor01 is on the stock disk folder only, the other way a file is found as Stock.
    put(stock, "materials/concrete/floor01.vmt", material("\"$basetexture\" \"concrete/floor01\"\n"));

    // The $envmapmask texture brick_mask is never written, which makes it the expected missing
    // texture. env_cubemap gives no file.
    put(game, "materials/mymap/brick.vmt",
        material("\"$baseTexture\" \"MyMap\\\\Brick\"\n\"ldr?$bumpmap\" \"materials/mymap/brick_normal.vtf\"\n"
                 "\">=dx90\" { \"$detail\" \"mymap/detail\" }\n\"$envmap\" \"env_cubemap\"\n"
                 "\"$envmapmask\" \"mymap/brick_mask\"\n"));
    // cube.hdr.vtf is written beside cube.vtf, and both are expected to be packed for glass's
    // $envmap.
    for (const char* t : {"brick", "brick_normal", "detail", "glass", "cube", "cube.hdr", "metal"})
      put(game, std::string("materials/mymap/") + t + ".vtf");
    put(game, "materials/mymap/glass.vmt",
        material("\"$basetexture\" \"mymap/glass\"\n\"$envmap\" \"mymap/cube.vtf\"\n"
                 "\"$fallbackmaterial\" \"mymap/glass_dx8\"\n"));
    put(game, "materials/mymap/glass_dx8.vmt", material("\"$basetexture\" \"mymap/glass\"\n"));
    put(game, "materials/mymap/metal.vmt", material("\"$basetexture\" \"mymap/metal\"\n"));
    // Patch materials that include each other.
    put(game, "materials/mymap/loop_a.vmt", material("\"include\" \"materials/mymap/loop_b.vmt\"\n", "patch"));
    put(game, "materials/mymap/loop_b.vmt", material("\"include\" \"materials/mymap/loop_a.vmt\"\n", "patch"));
    // The folder and name are in mixed case on disk, while the map asks for upper/case.
    put(game, "materials/Upper/Case.vmt", material("\"$surfaceprop\" \"metal\"\n", "UnlitGeneric"));
    // All seven sky faces are expected to be packed from the worldspawn skyname alone, _hdrup
    // included.
    for (const char* face : {"up", "dn", "lf", "rt", "ft", "bk", "_hdrup"})
      put(game, std::string("materials/skybox/mysky") + face + ".vmt", material("", "Sky"));
    put(game, "materials/detail/mydetail.vmt", material("", "UnlitGeneric"));
    put(game, "materials/sprites/mymap/glow.vmt", material("", "Sprite"));
    put(game, "materials/decals/mymap/splat.vmt", material("", "LightmappedGeneric"));
    put(game, "materials/cable/mycable.vmt", material("", "Cable"));
    put(game, "materials/overviews/mymap.vmt", material("", "UnlitGeneric"));
    // The overview text and maps/mymap.nav are found through the map's name, not through any
    // reference.
    put(game, "resource/overviews/mymap.txt", "\"mymap\"\n{\n\t\"material\" \"overviews/mymap\"\n\t\"scale\" \"5.0\"\n}\n");
    put(game, "maps/mymap.nav");
    // The model's material lies in its second folder only.
    put(game, "models/mymap/crate.mdl",
        modelfile::makeModel(48, {"crate"}, {"models\\mymap\\", "models\\shared\\"}, {}));
    // Side files of the model; together with the .mdl they make the four packed models counted in
    // the first walk test.
    for (const char* side : {".vvd", ".dx90.vtx", ".phy"}) put(game, std::string("models/mymap/crate") + side);
    put(game, "materials/models/shared/crate.vmt",
        material("\"$basetexture\" \"models/shared/crate\"\n", "VertexLitGeneric"));
    put(game, "materials/models/shared/crate.vtf");
    put(game, "sound/ambient/mymap/hum.wav");
    put(game, "sound/mymap/door.wav");
  }

  Bytes map() const {
    MapBuilder map;
    // The builder stores the string table in reverse, so these names must be reached through the
    // texture data. The metal_1_2_3 name exists only inside the embedded archive below.
    map.materials({"MyMap/Brick", "mymap/glass", "TOOLS/TOOLSNODRAW", "concrete/floor01", "upper/case",
                   "maps/mymap/mymap/metal_1_2_3"});
    // Each entity exercises one kind of key. The detail material, model, brush model *1 (which
    // names no file) and cubemap come first. Two sounds carry control characters or a backslash,
    // and the soundscript name is expected to give no file. The sprite, decal texture and overlay
    // material follow, along with the rope material, whose .vmt is not doubled.
    map.entities(
        "{ \"classname\" \"worldspawn\" \"skyname\" \"mysky\" \"detailmaterial\" \"detail/mydetail\" }\n"
        "{ \"classname\" \"prop_dynamic\" \"model\" \"models/mymap/crate.mdl\" }\n"
        "{ \"classname\" \"func_brush\" \"model\" \"*1\" }\n"
        "{ \"classname\" \"env_cubemap\" \"cubemapsize\" \"0\" }\n"
        "{ \"classname\" \"ambient_generic\" \"message\" \"*#ambient/mymap/hum.wav\" }\n"
        "{ \"classname\" \"ambient_generic\" \"message\" \"Custom.Soundscript\" }\n"
        "{ \"classname\" \"func_door\" \"noise1\" \")mymap\\\\door.wav\" }\n"
        "{ \"classname\" \"env_sprite\" \"model\" \"sprites/mymap/glow.vmt\" }\n"
        "{ \"classname\" \"infodecal\" \"texture\" \"decals/mymap/splat\" }\n"
        "{ \"classname\" \"info_overlay\" \"material\" \"mymap/loop_a\" }\n"
        "{ \"classname\" \"move_rope\" \"RopeMaterial\" \"cable/mycable.vmt\" }\n");
    // crate is also named by an entity, giving it two referrers, and barrel exists nowhere, so it
    // is the missing static prop.
    map.props = Names{"models/mymap/crate.mdl", "models/mymap/barrel.mdl"};
    // The build's cubemap patch and its texture, already in the map.
    map.lumps[mapfile::kPak] = makeZip(
        {"materials/maps/mymap/mymap/metal_1_2_3.vmt", "materials/maps/mymap/c1_2_3.vtf"}, {},
        {material("\"include\" \"materials/mymap/metal.vmt\"\n\"insert\" { \"$envmap\" \"maps/mymap/c1_2_3\" }\n",
                  "patch"),
         "vtf"});
    return map.build();
  }
};

// The map is written to the root, outside the game folder. When it fails to read, a failure is
// recorded and an empty list is returned, so the later asserts fail without a crash.
PackList walkMap(const GameTree& tree, const PackOptions& options = {}) {
  put(tree.root.dir(), "mymap.bsp", tree.map());
  std::string why;
  const auto map = readPackMap(tree.root.path("mymap.bsp"), &why);
  EXPECT_TRUE(map) << why;
  return map ? walkPackList(*map, tree.sources, options) : PackList{};
}

TEST(PackList, FollowsACompiledMapToEveryFileItNeeds) {
  GameTree tree;
  const PackList list = walkMap(tree);
  Names packed = {
      "maps/mymap.nav",
      "materials/cable/mycable.vmt",
      "materials/decals/mymap/splat.vmt",
      "materials/detail/mydetail.vmt",
      "materials/models/shared/crate.vmt",
      "materials/models/shared/crate.vtf",
      "materials/mymap/brick.vmt",
      "materials/mymap/brick.vtf",
      "materials/mymap/brick_normal.vtf",
      "materials/mymap/cube.hdr.vtf",
      "materials/mymap/cube.vtf",
      "materials/mymap/detail.vtf",
      "materials/mymap/glass.vmt",
      "materials/mymap/glass.vtf",
      "materials/mymap/glass_dx8.vmt",
      "materials/mymap/loop_a.vmt",
      "materials/mymap/loop_b.vmt",
      "materials/mymap/metal.vmt",
      "materials/mymap/metal.vtf",
      "materials/overviews/mymap.vmt",
      "materials/skybox/mysky_hdrup.vmt",
      "materials/skybox/myskybk.vmt",
      "materials/skybox/myskydn.vmt",
      "materials/skybox/myskyft.vmt",
      "materials/skybox/myskylf.vmt",
      "materials/skybox/myskyrt.vmt",
      "materials/skybox/myskyup.vmt",
      "materials/sprites/mymap/glow.vmt",
      "materials/upper/case.vmt",
      "models/mymap/crate.dx90.vtx",
      "models/mymap/crate.mdl",
      "models/mymap/crate.phy",
      "models/mymap/crate.vvd",
      "resource/overviews/mymap.txt",
      "sound/ambient/mymap/hum.wav",
      "sound/mymap/door.wav",
  };
  // namesIn keeps the walk's order, so the expected list is sorted to match it.
  std::sort(packed.begin(), packed.end());
  EXPECT_EQ(namesIn(list, PackState::Packed), packed);
  EXPECT_EQ(namesIn(list, PackState::Stock), (Names{"materials/concrete/floor01.vmt", "materials/tools/toolsnodraw.vmt"}));
  EXPECT_EQ(namesIn(list, PackState::Missing), (Names{"materials/mymap/brick_mask.vtf", "models/mymap/barrel.mdl"}));
  EXPECT_EQ(namesIn(list, PackState::InMap), (Names{"materials/maps/mymap/mymap/metal_1_2_3.vmt"}));
  EXPECT_TRUE(list.notes.empty());

  // The add list: pairs of lines, the disk path as found, LF, final newline.
  std::string text;
  // Each packed file gives two lines: the archive name, then the path on disk.
  for (const auto& name : packed) {
    // Where the file system ignores case the name is found as asked.
#ifdef _WIN32
    const std::string onDisk = name;
#else
    // Where case matters, the disk path keeps the spelling found on disk.
    const std::string onDisk = name == "materials/upper/case.vmt" ? "materials/Upper/Case.vmt" : name;
#endif
    text += name + "\n" + diskPath(tree.game, onDisk) + "\n";
  }
  EXPECT_EQ(packListText(list), text);

  const PackFile* mask = findFile(list, "materials/mymap/brick_mask.vtf");
  ASSERT_TRUE(mask);
  // The chain runs from the file back to the map, each step joined by ", from " with the key that
  // named it in parentheses.
  EXPECT_EQ(packChain(list, *mask),
            "materials/mymap/brick_mask.vtf, from materials/mymap/brick.vmt ($envmapmask), from the map (brush face)");
  const PackFile* barrel = findFile(list, "models/mymap/barrel.mdl");
  ASSERT_TRUE(barrel);
  EXPECT_EQ(packChain(list, *barrel), "models/mymap/barrel.mdl, from the map (static prop)");
  // Two referrers of one file are both kept.
  const PackFile* crate = findFile(list, "models/mymap/crate.mdl");
  ASSERT_TRUE(crate);
  // One referrer is the prop_dynamic entity and the other is the static-prop dictionary.
  EXPECT_EQ(crate->referrers.size(), 2u);
  // A name that differs on disk only by case is packed and flagged, where
  // the file system tells case apart.
  const PackFile* upper = findFile(list, "materials/upper/case.vmt");
  ASSERT_TRUE(upper);
#ifdef _WIN32
  EXPECT_FALSE(upper->caseOnly);
#else
  EXPECT_TRUE(upper->caseOnly);
#endif
  // Packed models are crate.mdl with .vvd, .dx90.vtx and .phy, which makes 4. The missing one is
  // barrel.mdl.
  EXPECT_EQ(countPackFiles(list, PackKind::Model).packed, 4u);
  EXPECT_EQ(countPackFiles(list, PackKind::Model).missing, 1u);
}

// The walk goes from the overlay to loop_a, then to loop_b, and back to loop_a. loop_a is not read
// again, so loop_b keeps a single referrer, and its chain ends at the map without looping.
TEST(PackList, ChainsThroughIncludeCyclesEnd) {
  GameTree tree;
  const PackList list = walkMap(tree);
  const PackFile* loop = findFile(list, "materials/mymap/loop_b.vmt");
  ASSERT_TRUE(loop);
  EXPECT_EQ(loop->referrers.size(), 1u);
  EXPECT_EQ(packChain(list, *loop),
            "materials/mymap/loop_b.vmt, from materials/mymap/loop_a.vmt (include), from the map (info_overlay material)");
  const PackFile* a = findFile(list, "materials/mymap/loop_a.vmt");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->referrers.size(), 2u);  // the overlay and loop_b
}

// brick_mask exists only in the second folder, while brick.vtf is in both. The includes are given
// with a backslash and mixed case, which must resolve to maps/mymap.res, and an include that
// exists nowhere becomes Missing.
TEST(PackList, ExcludesIncludesAndGameFolderOrder) {
  GameTree tree;
  const fs::path second = tree.root.dir() / "shared";
  put(second, "materials/mymap/brick_mask.vtf");
  put(second, "materials/mymap/brick.vtf");
  put(tree.game, "maps/mymap.res");
  tree.sources.gameDirs.push_back(second.string());
  PackOptions options;
  options.includes = {"maps\\MyMap.res", "maps/nothere.txt"};
  // Excludes are case-blind globs. A file they match gets no entry at all, not a Missing one.
  options.excludes = {"SOUND/*", "models/*/crate.?hy", "*.nav"};
  const PackList list = walkMap(tree, options);
  EXPECT_EQ(namesIn(list, PackState::Missing), (Names{"maps/nothere.txt", "models/mymap/barrel.mdl"}));
  const PackFile* mask = findFile(list, "materials/mymap/brick_mask.vtf");
  ASSERT_TRUE(mask);
  EXPECT_EQ(mask->diskPath, diskPath(second, "materials/mymap/brick_mask.vtf"));
  // The first game folder wins.
  EXPECT_EQ(findFile(list, "materials/mymap/brick.vtf")->diskPath, diskPath(tree.game, "materials/mymap/brick.vtf"));
  EXPECT_EQ(findFile(list, "maps/mymap.res")->state, PackState::Packed);
  for (const char* gone : {"sound/mymap/door.wav", "models/mymap/crate.phy", "maps/mymap.nav"})
    EXPECT_FALSE(findFile(list, gone)) << gone;
}

TEST(PackList, SoundNamesLoseTheirControlCharacters) {
  std::string entities;
  // Every leading control character is stripped, the backslash turns into a slash and the name is
  // lowered. A value that already starts with sound/ gets no second prefix, and "p", with no
  // extension, yields no file.
  for (const char* value : {"*a.wav", "#b.wav", "@c.wav", ">d.wav", "<e.wav", "^f.wav", ")g.wav", "(h.wav", "}i.wav",
                            "$j.wav", "!k.wav", "?l.wav", "*#)M\\N.mp3", "sound/o.ogg", "p"})
    entities += std::string("{ \"classname\" \"ambient_generic\" \"message\" \"") + value + "\" }\n";
  PackMap map;
  map.name = "sounds";
  map.entities = splitEntities(entities);
  // Empty sources, so every sound comes out Missing. That makes the Missing list show exactly the
  // names derived.
  const PackList list = walkPackList(map, {});
  EXPECT_EQ(namesIn(list, PackState::Missing),
            (Names{"sound/a.wav", "sound/b.wav", "sound/c.wav", "sound/d.wav", "sound/e.wav", "sound/f.wav",
                   "sound/g.wav", "sound/h.wav", "sound/i.wav", "sound/j.wav", "sound/k.wav", "sound/l.wav",
                   "sound/m/n.mp3", "sound/o.ogg"}));
}

// A map source reaches the same files a compiled map does: the sky from worldspawn, the brush-side
// materials and the overlay material.
TEST(PackList, MapSourceIsFollowedAsTheCompiledMapIs) {
  GameTree tree;
  put(tree.root.dir(), "MyMap.vmf",
      "world\n{\n\"classname\" \"worldspawn\"\n\"skyname\" \"mysky\"\n"
      "solid { side { \"material\" \"MYMAP/GLASS\" } side { \"material\" \"TOOLS/TOOLSNODRAW\" } }\n}\n"
      "entity\n{\n\"classname\" \"info_overlay\"\n\"material\" \"mymap/metal\"\n}\n");
  std::string why;
  const auto map = readPackMap(tree.root.path("MyMap.vmf"), &why);
  ASSERT_TRUE(map) << why;
  // The map name keeps its case, yet the nav and overview files are still found under lower-case
  // mymap.
  EXPECT_EQ(map->name, "MyMap");
  const PackList list = walkPackList(*map, tree.sources);
  Names packed = {"maps/mymap.nav", "materials/mymap/cube.hdr.vtf", "materials/mymap/cube.vtf",
                  "materials/mymap/glass.vmt", "materials/mymap/glass.vtf", "materials/mymap/glass_dx8.vmt",
                  "materials/mymap/metal.vmt", "materials/mymap/metal.vtf", "materials/overviews/mymap.vmt",
                  "materials/skybox/mysky_hdrup.vmt", "materials/skybox/myskybk.vmt", "materials/skybox/myskydn.vmt",
                  "materials/skybox/myskyft.vmt", "materials/skybox/myskylf.vmt", "materials/skybox/myskyrt.vmt",
                  "materials/skybox/myskyup.vmt", "resource/overviews/mymap.txt"};
  EXPECT_EQ(namesIn(list, PackState::Packed), packed);
  EXPECT_EQ(namesIn(list, PackState::Stock), Names{"materials/tools/toolsnodraw.vmt"});
  EXPECT_TRUE(namesIn(list, PackState::Missing).empty());
}

// Unreadable files produce notes but do not stop the walk. The broken brick.vmt is still packed,
// but none of its textures are followed, which is why brick.vtf has no entry.
TEST(PackList, UnreadableFilesAndEscapingNamesAreNotedNotFatal) {
  GameTree tree;
  put(tree.game, "materials/mymap/brick.vmt", "\"LightmappedGeneric\"\n{\n\"$basetexture\" \"open\n}\n");
  put(tree.game, "models/mymap/crate.mdl", "not a model");
  // Names that reach past the game folder are never looked up, even where
  // a file lies there.
  put(tree.root.dir(), "secret.vtf");
  // ../../secret climbs out of the game folder and c:/secret is a drive path, so each gets a note.
  // mymap/..x only contains dots inside a name and is packed.
  put(tree.game, "materials/mymap/glass.vmt",
      material("\"$basetexture\" \"../../secret\"\n\"$detail\" \"c:/secret\"\n\"$bumpmap\" \"mymap/..x\"\n"));
  put(tree.game, "materials/mymap/..x.vtf");
  const PackList list = walkMap(tree);
  ASSERT_EQ(list.notes.size(), 4u);
  EXPECT_NE(list.notes[0].find("materials/mymap/brick.vmt: syntax error"), std::string::npos) << list.notes[0];
  EXPECT_EQ(list.notes[1], "models/mymap/crate.mdl: not a model; its materials are not followed");
  EXPECT_EQ(list.notes[2], "materials/../../secret.vtf: names a file outside the game folders; left out");
  EXPECT_EQ(list.notes[3], "materials/c:/secret.vtf: names a file outside the game folders; left out");
  EXPECT_EQ(findFile(list, "materials/mymap/..x.vtf")->state, PackState::Packed);
  EXPECT_EQ(findFile(list, "materials/mymap/brick.vmt")->state, PackState::Packed);
  EXPECT_FALSE(findFile(list, "materials/mymap/brick.vtf"));
}

TEST(PackList, ReportIsJsonWithEveryFile) {
  GameTree tree;
  // The 36 packed files match the list in the first walk test, and the four states add up to 41
  // entries.
  const std::string json = packReportJson(walkMap(tree));
  for (const char* part :
       {"\"map\": \"mymap\"", "\"counts\": {\"packed\": 36, \"stock\": 2, \"missing\": 2, \"in_map\": 1}",
        "{\"kind\": \"texture\", \"name\": \"materials/mymap/brick_mask.vtf\", \"state\": \"missing\", \"referrers\": "
        "[\"materials/mymap/brick.vmt ($envmapmask)\"]}",
        "\"missing\": [\n    \"materials/mymap/brick_mask.vtf, from materials/mymap/brick.vmt ($envmapmask), from "
        "the map (brush face)\",",
#ifndef _WIN32
        "\"case_differs\": true",
#endif
        "\"stock\": [\n    \"materials/concrete/floor01.vmt\",", "\"notes\": []\n}\n"})
    EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;
  EXPECT_EQ(jsonQuote(std::string("a\"b\\c\nd\te\x01/\xc3\xa9", 13)), "\"a\\\"b\\\\c\\nd\\te\\u0001/\xc3\xa9\"");
}

TEST(PackGlob, MatchesCaseBlind) {
  struct Case {
    const char* glob;
    const char* name;
    bool match;
  };
  const Case cases[] = {
      {"*", "anything/at/all", true},       {"sound/*", "sound/a/b.wav", true},
      {"SOUND/*.WAV", "sound/a.wav", true}, {"sound/*.wav", "sound/a.mp3", false},
      {"?.vmt", "a.vmt", true},             {"?.vmt", "ab.vmt", false},
      {"*a*a*a*b", "aaaaaaaaaaaaaaaa", false}, {"materials\\x\\*", "materials/x/y", true},
      {"", "", true},                       {"", "a", false},
  };
  for (const auto& c : cases) EXPECT_EQ(matchesPackGlob(c.glob, c.name), c.match) << c.glob << " " << c.name;
}

}  // namespace
}  // namespace tesk
