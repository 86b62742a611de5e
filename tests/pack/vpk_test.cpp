// VPK directories assembled here: names come out whole and normalised for
// both versions, the index answers case- and slash-blind at stock size, and
// broken trees are refused with a reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "pack/game_path.h"
#include "pack/vpk.h"
#include "tests/pack/fixture_bytes.h"
#include "tests/pack/pack_fixtures.h"
#include "tests/support/test_support.h"

namespace tesk {
namespace {

using namespace test;

// Each entry gives an extension, a folder and a name, with a number after them in two of them. A
// lone space as extension or folder stands for none, so {" ", " ", "lonely"} yields plain
// "lonely".
const std::vector<VpkFile> kFiles = {
    {"vmt", "materials/brick", "wall01"},
    {"vtf", "materials/brick", "wall01", 16},
    {"vmt", "Materials\\Glass", "Window"},
    {"txt", " ", "readme"},
    {" ", "scripts", "makefile"},
    {" ", " ", "lonely", 3},
};
const Names kExpected = {"lonely",         "scripts/makefile",      "readme.txt",
                         "materials/brick/wall01.vmt", "materials/glass/window.vmt", "materials/brick/wall01.vtf"};

// Takes the names by value and sorts them, so comparisons ignore the order the tree lists files
// in, which need not follow kFiles.
Names sorted(Names names) {
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Vpk, NamesComeWholeAndNormalisedInBothVersions) {
  for (uint32_t version : {1u, 2u}) {
    SCOPED_TRACE(version);
    // The 40 bytes after the tree must not leak into any name.
    const Bytes file = makeVpk(version, kFiles, Bytes(40, 0xEE));
    std::string why;
    const auto directory = readVpkDirectoryMemory(file.data(), file.size(), &why);
    ASSERT_TRUE(directory) << why;
    EXPECT_EQ(directory->version, version);
    EXPECT_EQ(sorted(directory->files), sorted(kExpected));
  }
  // An empty tree still gives a directory; having no files is what tells it apart from a failure.
  const Bytes empty = makeVpk(1, {});
  const auto none = readVpkDirectoryMemory(empty.data(), empty.size());
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->files.empty());
}

TEST(Vpk, ReadsOnlyTheTreeOfAFile) {
  test::TempDir dir;
  // Anything past the tree (here bytes no tree could start with) is never read.
  test::writeFile(dir.path("pak01_dir.vpk"), makeVpk(2, kFiles, Bytes(5000, 0xFF)));
  std::string why;
  const auto directory = readVpkDirectory(dir.path("pak01_dir.vpk"), &why);
  ASSERT_TRUE(directory) << why;
  EXPECT_EQ(directory->files.size(), kFiles.size());
  // A missing file fails and leaves its reason in why.
  EXPECT_FALSE(readVpkDirectory(dir.path("absent_dir.vpk"), &why));
  EXPECT_FALSE(why.empty());
}

TEST(Vpk, IndexAnswersCaseAndSlashBlindAtStockSize) {
  // A stock-sized directory: 50,000 files over 500 folders and two extensions.
  std::vector<VpkFile> files;
  // i alternates between vmt and vtf and spreads over set0 to set499. For example, i = 49999 is
  // odd and 49999 % 500 = 499, giving materials/set499/tex49999.vtf, which the upper-case,
  // backslashed query below asks for.
  for (int i = 0; i < 50000; ++i)
    files.push_back({i % 2 ? "vtf" : "vmt", "materials/set" + std::to_string(i % 500), "tex" + std::to_string(i)});
  const Bytes file = makeVpk(2, files);
  const auto directory = readVpkDirectoryMemory(file.data(), file.size());
  ASSERT_TRUE(directory);
  const GameFileIndex index = indexOfVpk(*directory);
  EXPECT_EQ(index.size(), 50000u);
  EXPECT_TRUE(index.contains("materials/set0/tex0.vmt"));
  EXPECT_TRUE(index.contains("MATERIALS\\Set499\\TEX49999.VTF"));
  EXPECT_TRUE(index.contains("./materials//set7/tex7.vtf"));
  // tex0 comes from i = 0, which is even, so only its .vmt exists.
  EXPECT_FALSE(index.contains("materials/set0/tex0.vtf"));
  // Lookups match whole names, never a prefix.
  EXPECT_FALSE(index.contains("materials/set0/tex"));
}

TEST(VpkNames, NormaliseAsTheGameCompares) {
  const std::pair<const char*, const char*> cases[] = {
      {"Materials\\Brick//Wall01.VMT", "materials/brick/wall01.vmt"},
      {"/models/x.mdl", "models/x.mdl"},
      {"./././sound/a.wav", "sound/a.wav"},
      {"../up.txt", "../up.txt"},
      {"", ""},
  };
  // Leading slashes and ./ steps are dropped, but ../ stays as it is.
  for (const auto& [in, out] : cases) EXPECT_EQ(normalizeGamePath(in), out) << in;
}

TEST(Vpk, RefusesBrokenDirectories) {
  const Bytes good = makeVpk(1, {{"vmt", "materials", "a"}, {"vtf", "materials", "b", 2}});
  // Tree: "vmt\0" "materials\0" "a\0" entry(18) "\0" "\0" "vtf\0" ...
  const size_t firstEntry = 12 + 4 + 10 + 2;
  struct Case {
    const char* label;
    std::function<void(Bytes&)> change;
    const char* reason;
  };
  // Offsets follow the tree sketched above: firstEntry = 12-byte header + "vmt\0" 4 +
  // "materials\0" 10 + "a\0" 2 = 28. So the entry's terminator sits at 44 and its 16-bit preload
  // field at 32. A tree length of firstEntry + 10 - 12 = 26 ends the tree 10 bytes into that
  // 18-byte entry. Version 2 needs a longer header than the 20 bytes left after the cut.
  const Case cases[] = {
      {"empty", [](Bytes& b) { b.clear(); }, "not a VPK"},
      {"foreign", [](Bytes& b) { b.assign(64, 'x'); }, "not a VPK"},
      {"version 3", [](Bytes& b) { put32(b, 4, 3); }, "version"},
      {"version 2 header cut", [](Bytes& b) { put32(b, 4, 2); b.resize(20); }, "inside the VPK header"},
      {"tree past the end", [](Bytes& b) { put32(b, 8, static_cast<uint32_t>(b.size())); }, "runs past the end"},
      {"tree of 4 GB", [](Bytes& b) { put32(b, 8, 0xFFFFFFFF); }, "implausibly large"},
      {"terminator missing", [&](Bytes& b) { b[firstEntry + 16] = 0; }, "terminator"},
      {"preload past the tree", [&](Bytes& b) { put16(b, firstEntry + 4, 0xFFFF); }, "preload"},
      {"entry past the tree", [&](Bytes& b) { put32(b, 8, static_cast<uint32_t>(firstEntry + 10 - 12)); }, "runs past"},
      {"no end to the tree", [](Bytes& b) { b.back() = 'x'; }, "name runs past"},
      {"name longer than the game takes",
       [](Bytes& b) {
         // Replaces the bytes wholly with a one-file directory whose folder and name together pass
         // the length the game accepts.
         std::vector<VpkFile> files = {{"vmt", std::string(200, 'p'), std::string(100, 'n')}};
         b = makeVpk(1, files);
       },
       "longer than the game"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case starts from a fresh copy of good, so changes never pile up.
    Bytes bytes = good;
    c.change(bytes);
    std::string why;
    EXPECT_FALSE(readVpkDirectoryMemory(bytes.data(), bytes.size(), &why));
    // The reason only has to contain the expected phrase, not match it exactly.
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
  // Every strict prefix of a good file is refused, so no cut leaves something that still reads.
  for (size_t n = 0; n < good.size(); ++n) {
    Bytes cut(good.begin(), good.begin() + static_cast<ptrdiff_t>(n));
    EXPECT_FALSE(readVpkDirectoryMemory(cut.data(), cut.size())) << "cut at " << n;
    // The same tree told it is shorter: every level must still end inside it.
    if (n >= 12) {
      Bytes shorter = good;
      // From n = 12 on the header is whole. A tree length of n - 12 claims a tree ending at byte
      // n, short of the real one, and must fail.
      put32(shorter, 8, static_cast<uint32_t>(n - 12));
      EXPECT_FALSE(readVpkDirectoryMemory(shorter.data(), shorter.size())) << "tree of " << n - 12;
    }
  }
}

}  // namespace
}  // namespace tesk
