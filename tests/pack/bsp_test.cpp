// Compiled maps and the zip directory of their embedded files, on maps and
// archives assembled here: names round trip through every version and lump
// order, and broken ones are refused with a reason.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pack/bsp.h"
#include "pack/entity_text.h"
#include "pack/zip_directory.h"
#include "tests/pack/fixture_bytes.h"
#include "tests/pack/pack_fixtures.h"
#include "tests/support/test_support.h"

namespace tesk {
namespace {

using namespace test;
// Takes the bytes by value and keeps the first n, so each cut leaves the caller's buffer
// untouched; it is only called with n below the size, so resize never pads.
Bytes head(Bytes b, size_t n) {
  b.resize(n);
  return b;
}

// ---- zip ----

Names zipNames(const Bytes& zip, std::string* why = nullptr) {
  // A refused archive yields a single "<refused>" name, so an EXPECT_EQ against the expected list
  // fails with a visible marker rather than passing as an empty list.
  const auto entries = readZipDirectoryMemory(zip.data(), zip.size(), why);
  if (!entries) return {"<refused>"};
  Names names;
  for (const auto& e : *entries) names.push_back(e.name);
  return names;
}

TEST(ZipDirectory, NamesRoundTripWithPrefixesAndComments) {
  const Names names = {"materials/maps/test/wall.vmt", "sound/ambient/hum.wav", "folder/", "a"};
  struct Case {
    const char* label;
    ZipOptions options;
  };
  // Each ZipOptions is given in order: how many bytes come before the archive, whether offsets
  // count from the file start instead of the archive start, and the archive comment.
  const Case cases[] = {
      {"plain", {}},
      {"bytes before, offsets from the archive", {37, false, ""}},
      {"bytes before, offsets from the file", {37, true, ""}},
      {"comment", {0, false, "made here PK\x05\x06 not an end record"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(zipNames(makeZip(names, c.options)), names);
  }
  // An archive with no members still has an end record and must read as an empty list rather than
  // be refused.
  EXPECT_EQ(zipNames(makeZip({})), Names{});
}

TEST(ZipDirectory, EntriesCarryMethodAndSizes) {
  const Bytes zip = makeZip({"x.txt"});
  const auto entries = readZipDirectoryMemory(zip.data(), zip.size());
  ASSERT_TRUE(entries);
  ASSERT_EQ(entries->size(), 1u);
  // In zip, method 0 means stored, so the size and compressed size must match.
  EXPECT_EQ((*entries)[0].method, 0);
  EXPECT_EQ((*entries)[0].size, 3u);
  EXPECT_EQ((*entries)[0].compressedSize, 3u);
}

TEST(ZipDirectory, StoredMembersComeOutWhereverTheArchiveStarts) {
  const Names names = {"a.vmt", "b/c.txt"}, contents = {"\"patch\" {}", ""};
  for (const ZipOptions& options : {ZipOptions{}, ZipOptions{37, false, ""}, ZipOptions{37, true, ""}}) {
    const Bytes zip = makeZip(names, options, contents);
    const auto entries = readZipDirectoryMemory(zip.data(), zip.size());
    ASSERT_TRUE(entries);
    // Pairs entries[i] with names[i], so this relies on the reader returning entries in central
    // directory order.
    for (size_t i = 0; i < names.size(); ++i) {
      const auto bytes = storedZipMemberMemory(zip.data(), zip.size(), (*entries)[i]);
      ASSERT_TRUE(bytes) << names[i];
      EXPECT_EQ(std::string(bytes->begin(), bytes->end()), contents[i]);
    }
    // Compressed, or placed past the bytes: nothing.
    ZipEntry entry = (*entries)[0];
    // Method 8 is deflate; only stored members are extracted, so a compressed member gives nothing
    // rather than raw compressed bytes.
    entry.method = 8;
    EXPECT_FALSE(storedZipMemberMemory(zip.data(), zip.size(), entry));
    entry = (*entries)[0];
    entry.size = entry.compressedSize = 100000;
    EXPECT_FALSE(storedZipMemberMemory(zip.data(), zip.size(), entry));
    entry = (*entries)[0];
    // Ten bytes before the end leaves no room for the 30-byte local header, so the read must fail
    // instead of running off the buffer.
    entry.localHeader = zip.size() - 10;
    EXPECT_FALSE(storedZipMemberMemory(zip.data(), zip.size(), entry));
  }
}

TEST(ZipDirectory, RefusesBrokenArchives) {
  const Bytes good = makeZip({"one.vmt", "two.vtf"});
  // With no archive comment, the end record is its fixed 22 bytes and sits at the very end of the
  // archive.
  const size_t end = good.size() - 22;
  // Each central directory entry is 46 fixed bytes plus its name, and both names are 7 characters,
  // so the directory starts 2 * 53 = 106 bytes before the end record.
  const size_t directory = end - 2 * (46 + 7);
  struct Case {
    const char* label;
    std::function<void(Bytes&)> change;
    const char* reason;
  };
  const Case cases[] = {
      {"empty", [](Bytes& b) { b.clear(); }, "no zip end record"},
      {"foreign", [](Bytes& b) { b.assign(200, 'x'); }, "no zip end record"},
      {"more entries than the directory holds",
       [&](Bytes& b) {
         // Bytes 8 and 10 of the end record hold the entry count on this disk and the total count;
         // both are raised to 9 while the directory holds only 2.
         put16(b, end + 8, 9);
         put16(b, end + 10, 9);
       },
       "fewer entries"},
      {"zip64 markers", [&](Bytes& b) { put32(b, end + 16, 0xFFFFFFFF); }, "zip64"},
      {"second disk", [&](Bytes& b) { put16(b, end + 4, 1); }, "multi-disk"},
      {"directory larger than the archive", [&](Bytes& b) { put32(b, end + 12, 0x7FFFFFF0); }, "larger than"},
      {"offset to nothing", [&](Bytes& b) { put32(b, end + 16, 5); put32(b, end + 12, 40); }, "points to no"},
      {"name runs past the directory", [&](Bytes& b) { put16(b, directory + 28, 0xFFFF); }, "runs past"},
      {"second entry without signature", [&](Bytes& b) { b[directory + 46 + 7] = 'Q'; }, "no signature"},
  };
  // Each case edits a fresh copy of the good archive and checks both the refusal and that the
  // reason names the fault.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Bytes bytes = good;
    c.change(bytes);
    std::string why;
    EXPECT_FALSE(readZipDirectoryMemory(bytes.data(), bytes.size(), &why));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
  // Every prefix is refused, even one byte short, because each cut removes at least part of the
  // 22-byte end record.
  for (size_t n = 0; n < good.size(); ++n) {
    const Bytes cut = head(good, n);
    EXPECT_FALSE(readZipDirectoryMemory(cut.data(), cut.size())) << "cut at " << n;
  }
}

// ---- compiled maps ----

using namespace test::mapfile;

// The second entity spells its key "model" in lower case, so the later lookup of "MODEL" shows
// that keys match without regard to case.
const char* const kEntityText =
    "{\n\"classname\" \"worldspawn\"\n\"skyname\" \"sky_day\"\n}\n"
    "{\n\"classname\" \"prop_dynamic\"\n\"model\" \"models/custom/crate.mdl\"\n}\n";

MapBuilder fullMap() {
  MapBuilder map;
  map.materials({"BRICK/Wall01", "tools/toolsnodraw", "maps/test/water_1_2_3"}).entities(kEntityText);
  map.props = Names{"models/props/barrel01.mdl", "models/custom/lamp.mdl"};
  // The folder entry "materials/maps/test/" is in the archive but not in the expected pakFiles
  // below, so directory entries are left out of the list.
  map.lumps[kPak] = makeZip({"materials/maps/test/cubemap.vtf", "materials/maps/test/", "maps/test.nav"});
  return map;
}

std::optional<BspInfo> readMap(const Bytes& bytes, std::string* why = nullptr) {
  return readBspMemory(bytes.data(), bytes.size(), why);
}

TEST(Bsp, EveryVersionAndLumpOrderGivesTheNames) {
  struct Case {
    int32_t version;
    bool versionFirst;
  };
  // Versions 19 to 21 are read, and version 21 also in the variant whose lumps begin with a
  // version field.
  for (const Case c : {Case{19, false}, Case{20, false}, Case{21, false}, Case{21, true}}) {
    SCOPED_TRACE(std::to_string(c.version) + (c.versionFirst ? " version first" : ""));
    MapBuilder map = fullMap();
    map.version = c.version;
    map.versionFirst = c.versionFirst;
    std::string why;
    const auto info = readMap(map.build(), &why);
    ASSERT_TRUE(info) << why;
    EXPECT_EQ(info->version, c.version);
    EXPECT_EQ(info->mapRevision, 1234);
    EXPECT_EQ(info->versionFirstLumps, c.versionFirst);
    EXPECT_EQ(info->materials, (Names{"BRICK/Wall01", "tools/toolsnodraw", "maps/test/water_1_2_3"}));
    EXPECT_EQ(info->staticPropModels, (Names{"models/props/barrel01.mdl", "models/custom/lamp.mdl"}));
    EXPECT_EQ(info->pakFiles, (Names{"materials/maps/test/cubemap.vtf", "maps/test.nav"}));
    ASSERT_EQ(info->entities.size(), 2u);
    EXPECT_EQ(*entityValue(info->entities[1], "MODEL"), "models/custom/crate.mdl");
  }
}

TEST(Bsp, MaterialsComeOnceAndMissingLumpsGiveNothing) {
  MapBuilder map;
  // The names differ only in letter case and slash direction, and the first spelling seen is the
  // one kept.
  map.materials({"Brick/Wall01", "glass/window", "brick\\wall01", "BRICK/WALL01"});
  const auto info = readMap(map.build());
  ASSERT_TRUE(info);
  EXPECT_EQ(info->materials, (Names{"Brick/Wall01", "glass/window"}));
  EXPECT_TRUE(info->entities.empty());
  EXPECT_TRUE(info->staticPropModels.empty());
  EXPECT_TRUE(info->pakFiles.empty());
}

TEST(Bsp, RefusesBrokenMaps) {
  const MapBuilder base = fullMap();
  const Bytes good = base.build();
  auto lumpAt = [](const Bytes& b, int index) {
    // The lump directory starts at byte 8, with 16 bytes per lump, and the first 4 are the
    // little-endian offset. The top byte is cast to unsigned before the shift by 24, because a
    // promoted byte shifted into the sign bit would overflow a signed int.
    const size_t at = 8 + static_cast<size_t>(index) * 16;
    return static_cast<size_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
  };
  const size_t texdata = lumpAt(good, kTexdata), table = lumpAt(good, kStringTable), game = lumpAt(good, kGame);
  // The game lump holds a 4-byte count and then one 16-byte directory entry, so 20 bytes in is
  // where the static prop data begins, starting with its model name count.
  const size_t props = game + 20;
  struct Case {
    const char* label;
    std::function<void(Bytes&)> change;
    const char* reason;
  };
  const Case cases[] = {
      {"empty", [](Bytes& b) { b.clear(); }, "not a compiled map"},
      {"foreign", [](Bytes& b) { b.assign(2000, 'x'); }, "not a compiled map"},
      {"header cut", [](Bytes& b) { b.resize(kHeader - 1); }, "inside the map header"},
      {"version 18", [](Bytes& b) { put32(b, 4, 18); }, "version 18"},
      {"version 22", [](Bytes& b) { put32(b, 4, 22); }, "version 22"},
      {"lump past the end", [](Bytes& b) { put32(b, 8 + 7 * 16, static_cast<uint32_t>(b.size())); put32(b, 12 + 7 * 16, 1); },
       "lump 7"},
      {"lump whose end wraps 32 bits", [](Bytes& b) { put32(b, 8 + 5 * 16, 0xFFFFFF00); put32(b, 12 + 5 * 16, 0x200); },
       "lump 5"},
      {"lump inside the header", [](Bytes& b) { put32(b, 8 + 9 * 16, 16); put32(b, 12 + 9 * 16, 4); }, "lump 9"},
      {"texture name index past the table", [&](Bytes& b) { put32(b, texdata + 12, 3); }, "past the texture name table"},
      {"negative texture name index", [&](Bytes& b) { put32(b, texdata + 12, 0xFFFFFFFF); }, "past the texture name"},
      {"texture name offset past its lump", [&](Bytes& b) { put32(b, table, 5000); }, "outside the texture name lump"},
      {"texture name without its end",
       [&](Bytes& b) {
         // Reads only the low byte of the string data lump length, which is enough for this small
         // fixture, then overwrites the NUL at the end of the last name.
         const size_t data = lumpAt(b, kStringData), length = b[12 + kStringData * 16];
         b[data + length - 1] = 'x';
       },
       "has no end"},
      {"partial texture record", [](Bytes& b) { put32(b, 12 + kTexdata * 16, 33); }, "partial record"},
      {"compressed texture data", [](Bytes& b) { put32(b, 20 + kTexdata * 16, 96); }, "compressed"},
      {"game lump count overflowing", [&](Bytes& b) { put32(b, game, 0x7FFFFFFF); }, "more parts"},
      {"negative game lump count", [&](Bytes& b) { put32(b, game, 0x80000000); }, "more parts"},
      {"static props past the end", [&](Bytes& b) { put32(b, game + 12, 0xFFFFFFF0); }, "past the end"},
      {"static prop count overflowing", [&](Bytes& b) { put32(b, props, 0x40000000); }, "more models"},
      {"compressed static props", [&](Bytes& b) { put16(b, game + 8, 1); }, "compressed"},
      {"embedded files without a directory",
       [](Bytes& b) {
         const size_t pak = 8 + kPak * 16;
         // Uses only 3 offset bytes and 2 length bytes, which is enough for this fixture. The
         // write lands on the first byte of the embedded archive's 22-byte end record signature.
         const uint32_t offset = b[pak] | b[pak + 1] << 8 | b[pak + 2] << 16;
         b[offset + (b[pak + 4] | b[pak + 5] << 8) - 22] = 'X';
       },
       "embedded files: no zip end record"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Bytes bytes = good;
    c.change(bytes);
    std::string why;
    EXPECT_FALSE(readMap(bytes, &why));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
  // The last lump ends the file, so every shorter file is refused.
  for (size_t n = 0; n < good.size(); n += (n < kHeader + 64 ? 1 : 7)) {
    EXPECT_FALSE(readMap(head(good, n))) << "cut at " << n;
  }
}

TEST(Bsp, ReadsFilesAndSaysWhyNot) {
  test::TempDir dir;
  test::writeFile(dir.path("map.bsp"), fullMap().build());
  const auto info = readBsp(dir.path("map.bsp"));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->materials.size(), 3u);
  std::string why;
  // A missing file is refused with a reason, just as broken bytes are.
  EXPECT_FALSE(readBsp(dir.path("missing.bsp"), &why));
  EXPECT_FALSE(why.empty());
}

// ---- entity text ----

using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(BspEntityText, SplitsTolerantly) {
  struct Case {
    const char* label;
    std::string text;
    std::vector<Pairs> expected;
  };
  const Case cases[] = {
      {"two entities", "{ \"a\" \"1\" \"b\" \"2\" }\n{\"c\" \"3\"}", {{{"a", "1"}, {"b", "2"}}, {{"c", "3"}}}},
      {"repeated keys kept in order", "{\"OnTrigger\" \"x\"\n\"OnTrigger\" \"y\"}",
       {{{"OnTrigger", "x"}, {"OnTrigger", "y"}}}},
      {"bare words and empty values", "{ classname light \"_light\" \"\" }", {{{"classname", "light"}, {"_light", ""}}}},
      {"braces and spaces inside quotes", "{\"message\" \"a { b } c\"}", {{{"message", "a { b } c"}}}},
      {"open quote runs to the end", "{\"k\" \"never closed }", {{{"k", "never closed }"}}}},
      {"key without value dropped", "{\"k\" \"v\" \"lonely\"}", {{{"k", "v"}}}},
      {"missing close brace", "{\"a\" \"1\"\n{\"b\" \"2\"}", {{{"a", "1"}}, {{"b", "2"}}}},
      {"text outside braces and comments", "junk \"x\" // c\n{ // note\n\"a\" \"1\" }", {{{"a", "1"}}}},
      {"zero byte ends the text", std::string("{\"a\" \"1\"}\0{\"b\" \"2\"}", 19), {{{"a", "1"}}}},
      {"empty entities dropped", "{}{{{ }", {}},
      {"empty", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto entities = splitEntities(c.text);
    // Asserts the count first, so the loop below never indexes past either vector.
    ASSERT_EQ(entities.size(), c.expected.size());
    for (size_t i = 0; i < entities.size(); ++i) EXPECT_EQ(entities[i], c.expected[i]);
  }
  const BspEntity entity = {{"Model", "a.mdl"}, {"model", "b.mdl"}};
  // Two keys match "MODEL" without regard to case, and the first one in order wins; a missing key
  // gives nullptr, not an empty string.
  EXPECT_EQ(*entityValue(entity, "MODEL"), "a.mdl");
  EXPECT_EQ(entityValue(entity, "skin"), nullptr);
}

}  // namespace
}  // namespace tesk
