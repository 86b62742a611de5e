// Model headers assembled here: folder, texture and include names come out
// for every version read, empty tables may point anywhere, and broken
// headers are refused with a reason.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pack/mdl.h"
#include "tests/pack/fixture_bytes.h"
#include "tests/pack/pack_fixtures.h"
#include "tests/support/test_support.h"

namespace tesk {
namespace {

using namespace test;
using namespace test::modelfile;

// Mixed case and a name with a subfolder; the reader must hand each back exactly as written, case
// and all.
const Names kTextureNames = {"crate_wood", "Crate_Metal", "decals/rust"};
// One folder written with backslashes and one with forward slashes; both must come back unchanged,
// so the reader does no separator rewriting.
const Names kFolderNames = {"models\\custom\\", "models/shared/"};
const Names kIncludeNames = {"models/custom/crate_animations.mdl"};

// Reads from the whole buffer; when why is given, it receives the reason for a refusal.
std::optional<MdlInfo> readModel(const Bytes& bytes, std::string* why = nullptr) {
  return readMdlHeaderMemory(bytes.data(), bytes.size(), why);
}

// makeModel puts every table at the same header offsets whatever the version, so this checks that
// versions 44 to 49 all share that layout. The name at byte 12 must come back as
// "custom/crate.mdl".
TEST(Mdl, NamesComeOutForEveryVersion) {
  for (int32_t version : {44, 45, 46, 47, 48, 49}) {
    SCOPED_TRACE(version);
    std::string why;
    const auto info = readModel(makeModel(version, kTextureNames, kFolderNames, kIncludeNames), &why);
    ASSERT_TRUE(info) << why;
    EXPECT_EQ(info->version, version);
    EXPECT_EQ(info->name, "custom/crate.mdl");
    EXPECT_EQ(info->textures, kTextureNames);
    EXPECT_EQ(info->materialFolders, kFolderNames);
    EXPECT_EQ(info->includeModels, kIncludeNames);
  }
}

// With a count of zero nothing is read from a table. Its offset must then go unchecked, whether it
// points far past the end, at the largest positive 32-bit value or at zero.
TEST(Mdl, EmptyTablesMayPointAnywhere) {
  Bytes file = makeModel(48, {}, {}, {});
  put32(file, kTextures + 4, 0xFFFFFFF0);
  put32(file, kFolders + 4, 0x7FFFFFFF);
  put32(file, kIncludes + 4, 0);
  const auto info = readModel(file);
  ASSERT_TRUE(info);
  EXPECT_TRUE(info->textures.empty() && info->materialFolders.empty() && info->includeModels.empty());
}

// The same reading from disk. A file that does not exist gives no result and a reason that is not
// empty.
TEST(Mdl, ReadsFilesAndSaysWhyNot) {
  test::TempDir dir;
  test::writeFile(dir.path("crate.mdl"), makeModel(48, kTextureNames, kFolderNames, {}));
  const auto info = readMdlHeader(dir.path("crate.mdl"));
  ASSERT_TRUE(info);
  EXPECT_EQ(info->textures, kTextureNames);
  std::string why;
  EXPECT_FALSE(readMdlHeader(dir.path("absent.mdl"), &why));
  EXPECT_FALSE(why.empty());
}

TEST(Mdl, RefusesBrokenHeaders) {
  const Bytes good = makeModel(48, kTextureNames, kFolderNames, kIncludeNames);
  // Each table's offset is stored four bytes after its count, so these are the real record
  // positions the cases below corrupt.
  const size_t textureAt = get32(good, kTextures + 4), folderAt = get32(good, kFolders + 4);
  const size_t includeAt = get32(good, kIncludes + 4);
  struct Case {
    const char* label;
    std::function<void(Bytes&)> change;
    const char* reason;
  };
  // Each change is made to a fresh copy of good, and its reason must appear within the message.
  // Texture records are 64 bytes long and start with a name offset counted from the record, so
  // textureAt + 64 is the second texture's name offset. Size - 64 leaves room for only one of the
  // three records. The 300-byte cut lands inside the 408-byte header.
  const Case cases[] = {
      {"empty", [](Bytes& b) { b.clear(); }, "not a model"},
      {"foreign", [](Bytes& b) { b.assign(500, 'x'); }, "not a model"},
      {"version 43", [](Bytes& b) { put32(b, 4, 43); }, "version 43"},
      {"version 50", [](Bytes& b) { put32(b, 4, 50); }, "version 50"},
      {"header cut", [](Bytes& b) { b.resize(300); }, "inside the model header"},
      {"texture count overflowing", [](Bytes& b) { put32(b, kTextures, 0x7FFFFFFF); }, "texture table"},
      {"negative texture count", [](Bytes& b) { put32(b, kTextures, 0xFFFFFFFF); }, "texture table"},
      {"texture table past the end", [](Bytes& b) { put32(b, kTextures + 4, static_cast<uint32_t>(b.size() - 64)); },
       "texture table"},
      {"negative texture table offset", [](Bytes& b) { put32(b, kTextures + 4, 0x80000000); }, "texture table"},
      {"texture name past the end", [&](Bytes& b) { put32(b, textureAt + 64, 0x10000000); }, "texture name"},
      {"texture name before the file", [&](Bytes& b) { put32(b, textureAt, 0xFFFF0000); }, "texture name"},
      {"folder table past the end", [](Bytes& b) { put32(b, kFolders, 0x20000000); }, "material folder table"},
      {"folder name offset negative", [&](Bytes& b) { put32(b, folderAt + 4, 0xFFFFFFFF); }, "material folder name"},
      {"include table past the end", [](Bytes& b) { put32(b, kIncludes, 0x1000000); }, "include table"},
      {"include name past the end", [&](Bytes& b) { put32(b, includeAt + 4, static_cast<uint32_t>(b.size())); },
       "include name"},
      {"name longer than the game takes",
       [](Bytes& b) { b = makeModel(48, {std::string(300, 't')}, {}, {}); }, "texture name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Bytes bytes = good;
    c.change(bytes);
    std::string why;
    EXPECT_FALSE(readModel(bytes, &why));
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
  // The last name's zero ends the file, so every shorter file is refused.
  for (size_t n = 0; n < good.size(); ++n) {
    // n runs from 0 to one short of the full size, so both the empty buffer and a file that lacks
    // only its final zero are tried.
    const Bytes cut(good.begin(), good.begin() + static_cast<ptrdiff_t>(n));
    EXPECT_FALSE(readModel(cut)) << "cut at " << n;
  }
}

}  // namespace
}  // namespace tesk
