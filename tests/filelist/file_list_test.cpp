// The file list: listing a real folder of VTF and VMT files, the material
// summaries, the grid's layout, hit testing, scrolling and the hover box.
#include "filelist/file_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "codec/convert.h"
#include "codec/vtf_texture.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "shell/file_list_layout.h"
#include "tests/codec/vtf_texture_builder.h"
#include "tests/support/test_support.h"

namespace tesk {
namespace {

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

// A texture of one colour; with alpha when `alpha` is set.
std::vector<uint8_t> texture(int32_t width, int32_t height, bool alpha, uint8_t red = 200) {
  // The size_t cast makes width * height * 3 be computed in size_t; only every third byte (the red
  // channel) is set, so green and blue stay 0.
  std::vector<uint8_t> rgb(size_t(width) * height * 3, 0);
  for (size_t i = 0; i < rgb.size(); i += 3) rgb[i] = red;
  std::vector<uint8_t> a;
  // An alpha plane of one byte per pixel, all 100; without `alpha` the vector stays empty.
  if (alpha) a.assign(size_t(width) * height, 100);
  return encodeVTF(std::move(rgb), std::move(a), width, height, false);
}

// Collects the names in list order, so the tests compare the order as well as the contents.
std::vector<std::string> folderNames(const FileList& list) {
  std::vector<std::string> names;
  for (const FolderEntry& f : list.folders) names.push_back(f.name);
  return names;
}
std::vector<std::string> materialNames(const FileList& list) {
  std::vector<std::string> names;
  for (const MaterialEntry& m : list.materials) names.push_back(m.fileName);
  return names;
}
std::vector<std::string> imageNames(const FileList& list) {
  std::vector<std::string> names;
  for (const ImageEntry& e : list.images) names.push_back(e.fileName);
  return names;
}

using Names = std::vector<std::string>;

// A working directory with sub-folders, materials (one broken) and textures
// (one unreadable, one with an upper-case ending).
class FileListFolder : public ::testing::Test {
 protected:
  // The fixture's folder holds every case the listing tests check.
  void SetUp() override {
    // Three sub-folders in mixed case; the listing shows them bracketed after "[..]".
    for (const char* sub : {"zeta", "Alpha", "beta"}) std::filesystem::create_directory(dir.dir() / sub);
    // wall.vtf is the only texture with alpha and the only one 512x256, so its size and alpha flag
    // are told apart from the others.
    test::writeFile(dir.path("wall.vtf"), texture(512, 256, true));
    // Brick.vtf's red channel is 10, not 200, so its thumbnail differs from the other textures';
    // wall.vmt's preview is compared against it.
    test::writeFile(dir.path("Brick.vtf"), texture(64, 64, false, 10));
    // WALL2.VTF is absent from the refreshed listing, yet addImageEntry accepts it by name later.
    test::writeFile(dir.path("WALL2.VTF"), texture(64, 64, false));
    // Three bytes can't hold a texture: this file makes the "can't read image" message and is not
    // listed.
    test::writeFile(dir.path("short.vtf"), bytesOf("VTF"));
    // wall.vmt names its base texture through backslashes, sets $surfaceprop twice (the later
    // value, "wood", is kept) and has a tint.
    test::writeFile(dir.path("wall.vmt"),
                    bytesOf("\"LightmappedGeneric\"\n{\n\t\"$basetexture\" \"a\\b\\brick\"\n"
                            "\t\"$surfaceprop\" \"metal\"\n\t\"$surfaceprop\" \"wood\"\n"
                            "\t\"$envmaptint\" \"[1 0 0]\"\n}\n"));
    // An unquoted shader name and a number as $basetexture: listed, but with no thumbnail.
    test::writeFile(dir.path("Alpha.vmt"), bytesOf("VertexLitGeneric { \"$basetexture\" 5 }"));
    // gone.vmt names a texture that doesn't exist: it is marked as having a thumbnail, but that
    // thumbnail stays empty.
    test::writeFile(dir.path("gone.vmt"), bytesOf("\"UnlitGeneric\" { \"$basetexture\" \"maps/gone\" }"));
    // The unclosed quote makes a syntax-error message, and this material is left out of the list.
    test::writeFile(dir.path("broken.vmt"), bytesOf("\"LightmappedGeneric\"\n{\n\t\"$basetexture\n}\n"));
    // Neither .vtf nor .vmt: ignored.
    test::writeFile(dir.path("notes.txt"), bytesOf("x"));
  }
  std::string work() const { return dir.dir().string(); }

  test::TempDir dir;
  // Holds the messages shown during the test; tests read it and clear it.
  test::MessageRecorder recorder;
};

TEST_F(FileListFolder, ListsFoldersMaterialsAndTexturesInOrder) {
  FileList list;
  // The stale entry is missing from the expected names, so a refresh replaces what the list held
  // before.
  list.images.push_back({"stale.vtf"});
  std::vector<std::string> lockQueries;
  FileListPlatform platform;
  // Records each path asked about; only the path of wall.vtf reports locked.
  platform.isLocked = [&](const std::string& path) {
    lockQueries.push_back(path);
    return path.ends_with("wall.vtf");
  };
  refreshFileList(list, work(), platform);

  // entryCount counts every kind: 4 folders + 3 materials + 2 textures = 9.
  EXPECT_EQ(folderNames(list), (Names{"[..]", "[Alpha]", "[beta]", "[zeta]"}));
  EXPECT_EQ(materialNames(list), (Names{"Alpha.vmt", "gone.vmt", "wall.vmt"}));
  EXPECT_EQ(imageNames(list), (Names{"Brick.vtf", "wall.vtf"}));
  EXPECT_EQ(list.entryCount(), 9);

  // One message each for the broken material and the unreadable texture.
  ASSERT_EQ(recorder.messages().size(), 2u);
  EXPECT_NE(recorder.messages()[0].text.find("syntax error in line"), std::string::npos);
  EXPECT_EQ(recorder.messages()[1].text, "oops, can't read image");
  EXPECT_EQ(recorder.messages()[1].caption, " tesk");
  EXPECT_EQ(recorder.messages()[1].style, kMsgOk);
  EXPECT_EQ(recorder.messages()[1].owner, nullptr);

  // Brick.vtf sorts before wall.vtf, so index 1 is wall.vtf.
  const ImageEntry& wall = list.images[1];
  EXPECT_EQ(wall.width, 512);
  EXPECT_EQ(wall.height, 256);
  EXPECT_EQ(wall.alpha, 1);
  EXPECT_EQ(wall.locked, 1);
  EXPECT_EQ(wall.directory, work());
  EXPECT_EQ(wall.thumbnail.size(), kThumbnailBytes);
  EXPECT_EQ(list.images[0].alpha, 0);
  EXPECT_EQ(list.images[0].locked, 0);
  // Only listed textures are asked about, in list order, by their joined path; short.vtf and
  // WALL2.VTF never are.
  EXPECT_EQ(lockQueries, (Names{joinPath(work(), "Brick.vtf"), joinPath(work(), "wall.vtf")}));

  // The path differs from the entry's only in case, and the lock is still cleared.
  unlockVTF(list, joinPath(work(), "WALL.VTF"));
  EXPECT_EQ(list.images[1].locked, 0);
}

TEST_F(FileListFolder, MaterialSummaries) {
  FileList list;
  refreshFileList(list, work());
  // broken.vmt is not counted, so there are three materials in the order Alpha, gone, wall.
  ASSERT_EQ(list.materialCount(), 3);
  const MaterialEntry& wall = list.materials[2];
  EXPECT_EQ(wall.shaderName, "LightmappedGeneric");
  EXPECT_EQ(wall.surfaceProp, "wood");  // the later key wins
  EXPECT_EQ(wall.tintText, "[1 0 0]");
  // "a\b\brick" takes brick.vtf from the working directory: Brick.vtf's preview
  // on a platform that ignores case, nothing otherwise; never a message.
  EXPECT_TRUE(wall.hasThumbnail);
  // The picture is compared only when one was found, since finding brick.vtf depends on whether
  // the platform ignores case.
  if (!wall.thumbnail.empty()) {
    EXPECT_EQ(wall.thumbnail, list.images[0].thumbnail);
  }

  const MaterialEntry& alpha = list.materials[0];  // a number is no base texture
  EXPECT_EQ(alpha.shaderName, "VertexLitGeneric");
  EXPECT_FALSE(alpha.hasThumbnail);
  // Neither key appears in Alpha.vmt, so both stay unset.
  EXPECT_FALSE(alpha.surfaceProp);
  EXPECT_FALSE(alpha.tintText);

  const MaterialEntry& gone = list.materials[1];  // base texture missing
  // The flag says a base texture was named; the empty bytes say it could not be read.
  EXPECT_TRUE(gone.hasThumbnail);
  EXPECT_TRUE(gone.thumbnail.empty());
}

TEST_F(FileListFolder, ThumbnailFromBaseTextureAfterLastSeparator) {
  // A lower-case brick.vtf with the same picture as Brick.vtf, so the comparison holds whether or
  // not case matters.
  test::writeFile(dir.path("brick.vtf"), texture(64, 64, false, 10));
  FileList list;
  refreshFileList(list, work());
  ASSERT_EQ(list.materials[2].fileName, "wall.vmt");
  // Brick.vtf holds the same picture; where case is ignored it is the same file.
  EXPECT_EQ(list.materials[2].thumbnail, list.images[0].thumbnail);
  EXPECT_EQ(list.materials[2].thumbnail.size(), kThumbnailBytes);
}

TEST_F(FileListFolder, AddImageEntryAppendsRefreshesAndRefuses) {
  FileList list;
  refreshFileList(list, work());
  // Clears the refresh's messages so that only this test's refusals are counted.
  recorder.clear();
  list.images[1].selected = 1;
  test::writeFile(dir.path("wall.vtf"), texture(128, 64, false));
  // Index 1 reloads the existing entry in place; its new size and its lost alpha show that it was
  // read again.
  EXPECT_TRUE(addImageEntry(list, "wall.vtf", 1, work()));
  EXPECT_EQ(list.images[1].width, 128);
  EXPECT_EQ(list.images[1].alpha, 0);
  EXPECT_EQ(list.images[1].selected, 1);  // a refreshed entry keeps its selection

  // A failed reload leaves the entry at that index as it was.
  EXPECT_FALSE(addImageEntry(list, "short.vtf", 0, work()));
  EXPECT_EQ(list.images[0].fileName, "Brick.vtf");
  EXPECT_FALSE(addImageEntry(list, "missing.vtf", -1, work()));
  // One message for each of the two refusals.
  EXPECT_EQ(recorder.messages().size(), 2u);
  EXPECT_EQ(list.imageCount(), 2);

  // -1 appends; the new entry starts unselected.
  EXPECT_TRUE(addImageEntry(list, "WALL2.VTF", -1, work()));
  EXPECT_EQ(list.images.back().selected, 0);
  // A list already at kMaxFileListEntries refuses any further texture, and its count stays put.
  list.images.resize(kMaxFileListEntries);
  EXPECT_FALSE(addImageEntry(list, "wall.vtf", -1, work()));
  EXPECT_EQ(list.imageCount(), kMaxFileListEntries);
}

// Textures of other versions and formats are listed with their format and
// counts; tesk's own keep none. Small ones (read whole in the first read) and
// large ones (read again whole) alike.
TEST_F(FileListFolder, TexturesOfEveryVersionKeepTheirFormatAndCounts) {
  // One texture written by the builder, with the format name and counts the list should report for
  // it.
  struct Case {
    const char* name;
    test::VtfRecipe recipe;
    const char* format;
    uint32_t frames, faces, slices;
  };
  // Version 7.5, 16x16, eight frames of BGRA8888.
  test::VtfRecipe animated;
  animated.minor = 5;
  animated.width = animated.height = 16;
  animated.frames = 8;
  animated.format = static_cast<uint32_t>(VtfPixelFormat::BGRA8888);
  // 256 * 256 * 4 = 262144 bytes for the top level alone, plus eight smaller levels (9 mips from
  // 256 down to 1).
  test::VtfRecipe large = animated;  // 256 KB: more than the first read
  large.minor = 4;
  large.width = large.height = 256;
  large.frames = 1;
  large.mips = 9;
  // Version 7.2 with the env-map flag and seven faces in DXT1; the list reports all 7.
  test::VtfRecipe cube = animated;
  cube.minor = 2;
  cube.frames = 1;
  cube.faces = 7;
  cube.flags = kVtfFlagEnvMap;
  cube.format = static_cast<uint32_t>(VtfPixelFormat::DXT1);
  // Version 7.3 with a depth of 4, reported as 4 slices.
  test::VtfRecipe volume = animated;
  volume.minor = 3;
  volume.frames = 1;
  volume.depth = 4;
  volume.format = static_cast<uint32_t>(VtfPixelFormat::I8);
  const Case cases[] = {{"x_animated.vtf", animated, "BGRA8888", 8, 1, 1},
                        {"x_cube.vtf", cube, "DXT1", 1, 7, 1},
                        {"x_large.vtf", large, "BGRA8888", 1, 1, 1},
                        {"x_volume.vtf", volume, "I8", 1, 1, 4}};
  for (const Case& c : cases) test::writeFile(dir.path(c.name), test::buildVtf(c.recipe).bytes);
  FileList list;
  refreshFileList(list, work());
  ASSERT_EQ(imageNames(list), (Names{"Brick.vtf", "wall.vtf", "x_animated.vtf", "x_cube.vtf", "x_large.vtf",
                                     "x_volume.vtf"}));
  // Textures from encodeVTF keep no format name, and their three counts add up to 3.
  for (const ImageEntry& own : {list.images[0], list.images[1]}) {
    EXPECT_EQ(own.formatName, "");
    EXPECT_EQ(own.frames + own.faces + own.slices, 3u);
  }
  for (size_t k = 0; k < std::size(cases); ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.name);
    // The "x_" names sort after Brick.vtf and wall.vtf, so the case textures start at index 2.
    const ImageEntry& e = list.images[2 + k];
    ASSERT_EQ(e.fileName, c.name);
    EXPECT_EQ(e.formatName, c.format);
    EXPECT_EQ(e.frames, c.frames);
    EXPECT_EQ(e.faces, c.faces);
    EXPECT_EQ(e.slices, c.slices);
    EXPECT_EQ(e.width, c.recipe.width);
    // Of these formats only BGRA8888 gives the entry an alpha flag.
    EXPECT_EQ(e.alpha, std::string(c.format) == "BGRA8888" ? 1 : 0);
    EXPECT_EQ(e.thumbnail.size(), kThumbnailBytes);
  }
}

// Every real texture of the corpus is listed with a thumbnail, except those
// the reader refuses by name; the format and frame count the list keeps are
// the ones the corpus's manifest records.
TEST(FileListCorpus, EveryRealTextureIsListedOrRefusedWithItsReason) {
  TESK_REQUIRE_CORPUS();
  const std::string folder = test::corpusPath("vtf");
  // Maps each texture's file name to its whole manifest line.
  std::map<std::string, std::string> notes;
  {
    const std::vector<uint8_t> manifest = test::readFile(test::corpusPath("MANIFEST.tsv"));
    std::istringstream lines(std::string(manifest.begin(), manifest.end()));
    for (std::string line; std::getline(lines, line);) {
      if (!line.starts_with("vtf/")) continue;
      const size_t tab = line.find('\t');
      // The key is the text between "vtf/" and the first tab; with no tab, npos - 4 is still huge,
      // so substr takes the rest of the line.
      notes[line.substr(4, tab - 4)] = line;
    }
  }
  test::MessageRecorder recorder;
  FileList list;
  refreshFileList(list, folder);
  std::set<std::string> listed;
  for (const ImageEntry& e : list.images) {
    SCOPED_TRACE(e.fileName);
    listed.insert(e.fileName);
    EXPECT_EQ(e.thumbnail.size(), kThumbnailBytes);
    // A name missing from the manifest gives an empty note, and every find below then fails.
    const std::string& note = notes[e.fileName];
    // An empty format name marks an entry taken by tesk's own reader.
    if (e.formatName.empty()) {
      // tesk's own reader took it: 7.1, one frame, a DXT format.
      EXPECT_NE(note.find("; v7.1 header 64;"), std::string::npos) << note;
      EXPECT_NE(note.find("frames 1;"), std::string::npos) << note;
      EXPECT_NE(note.find("format DXT"), std::string::npos) << note;
      continue;
    }
    EXPECT_NE(note.find("format " + e.formatName + ";"), std::string::npos) << note;
    EXPECT_NE(note.find("frames " + std::to_string(e.frames) + ";"), std::string::npos) << note;
    // The manifest writes the size as " WxH;", with a space before and a semicolon after.
    EXPECT_NE(note.find(" " + std::to_string(e.width) + "x" + std::to_string(e.height) + ";"), std::string::npos)
        << note;
  }
  int refused = 0;
  // Each lower-case .vtf that was not listed counts as refused and must fail to parse with a
  // reason naming something unsupported.
  for (const auto& item : std::filesystem::directory_iterator(folder)) {
    const std::string name = item.path().filename().string();
    if (!name.ends_with(".vtf") || listed.count(name)) continue;
    SCOPED_TRACE(name);
    ++refused;
    const std::vector<uint8_t> bytes = test::readFile(item.path().string());
    std::string why;
    EXPECT_FALSE(parseVtfTexture(bytes.data(), bytes.size(), &why));
    EXPECT_NE(why.find("is not supported"), std::string::npos) << why;
  }
  EXPECT_GE(list.imageCount(), 60);
  // Each refused texture gave exactly one message.
  EXPECT_EQ(static_cast<int>(recorder.messages().size()), refused);
}

// Locks and unlocks name a texture by one path: its folder joined with its
// name, so a drive root gives C:\wall.vtf, not C:\\wall.vtf.
TEST(FileListLocks, UnlockMatchesTheJoinedPathAlsoAtADriveRoot) {
  FileList list;
  // The same file name in a drive root, in a sub-folder and in another root.
  for (const char* dir : {"C:\\", "C:\\maps", "D:\\"}) {
    ImageEntry entry("wall.vtf");
    entry.directory = dir;
    entry.locked = 1;
    list.images.push_back(entry);
  }
  unlockVTF(list, "c:\\WALL.vtf");
  EXPECT_EQ(list.images[0].locked, 0);
  EXPECT_EQ(list.images[1].locked, 1);
  unlockVTF(list, joinPath("C:\\maps", "wall.vtf"));
  EXPECT_EQ(list.images[1].locked, 0);
  EXPECT_EQ(list.images[2].locked, 1);
}

TEST(FileListListing, DriveLevelDriveRootAndLimits) {
  FileListPlatform platform;
  // The drive letters come from this hook instead of the machine.
  platform.listDrives = [] { return std::vector<char>{'a', 'c', 'd'}; };
  FileList list;
  // An empty path lists the drives, each as "[x:\]".
  refreshFileList(list, "", platform);
  EXPECT_EQ(folderNames(list), (Names{"[a:\\]", "[c:\\]", "[d:\\]"}));
  // Given "c:", the list holds three folders.
  refreshFileList(list, "c:", platform);
  EXPECT_EQ(list.folderCount(), 3);

  // A drive root that can't be listed still offers its parent.
  refreshFileList(list, "q:\\", platform);
  EXPECT_EQ(folderNames(list), (Names{"[..]"}));
  EXPECT_EQ(list.entryCount(), 1);

  test::TempDir dir;
  // A folder that doesn't exist gives no entries at all, not even "[..]".
  refreshFileList(list, dir.path("no such folder"), platform);
  EXPECT_EQ(list.entryCount(), 0);

  // 201 folders, materials and textures: the later ones are left out.
  const std::vector<uint8_t> small = texture(4, 4, false);
  // 201 of each kind, named n000 to n200.
  for (int i = 0; i < 201; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "n%03d", i);
    std::filesystem::create_directory(dir.dir() / name);
    test::writeFile(dir.path(std::string(name) + ".vtf"), small);
    test::writeFile(dir.path(std::string(name) + ".vmt"), bytesOf("\"Shader\" { }"));
  }
  refreshFileList(list, dir.dir().string(), platform);
  // "[..]" takes one of the 200 folder places, so the folders stop at n198; materials and
  // textures, with no parent entry, stop at n199.
  EXPECT_EQ(list.folderCount(), 200);
  EXPECT_EQ(list.folders.front().name, "[..]");
  EXPECT_EQ(list.folders.back().name, "[n198]");
  EXPECT_EQ(list.materialCount(), 200);
  EXPECT_EQ(list.materials.back().fileName, "n199.vmt");
  EXPECT_EQ(list.imageCount(), 200);
  EXPECT_EQ(list.images.back().fileName, "n199.vtf");
}

// A list of f folders, m materials and i textures, with the textures' sizes.
FileList syntheticList(int f, int m, int i) {
  FileList list;
  // Names through snprintf: GCC 12 warns falsely on short literal + to_string.
  char name[32];
  for (int k = 0; k < f; ++k) {
    // Folder names carry brackets, as in a real listing.
    std::snprintf(name, sizeof name, "[f%d]", k);
    list.folders.push_back({name});
  }
  for (int k = 0; k < m; ++k) {
    std::snprintf(name, sizeof name, "m%d.vmt", k);
    list.materials.emplace_back().fileName = name;
  }
  for (int k = 0; k < i; ++k) {
    std::snprintf(name, sizeof name, "t%d.vtf", k);
    ImageEntry& e = list.images.emplace_back(name);
    e.width = 512;
    e.height = 256;
    // Alpha alternates: t0 has none, t1 has alpha, and so on.
    e.alpha = k % 2;
  }
  return list;
}

TEST(FileListLayout, ColumnsContentHeightAndCells) {
  struct Case {
    int width, entries, columns, contentHeight;
  };
  const Case cases[] = {
      {300, 11, 3, 420},  // 5 folders, 2 materials, 4 textures: 4 rows + 1
      {83, 2, 1, 252},    {0, 0, 1, 84}, {84, 1, 1, 168}, {168, 4, 2, 252}, {840, 600, 10, 5124},
  };
  for (const Case& c : cases) {
    FileListLayout layout;
    layout.scrollOffset = 50;
    const int page = relayoutFileList(layout, c.width, 500, 20, c.entries);
    EXPECT_EQ(layout.columns, c.columns) << c.width;
    EXPECT_EQ(layout.contentHeight, c.contentHeight) << c.width;
    EXPECT_EQ(layout.listHeight, 480);
    EXPECT_EQ(layout.scrollOffset, 0);
    // The returned page size is the list height as a share of the content, in units of 1/10000.
    EXPECT_EQ(page, 480 * 10000 / c.contentHeight);
  }
  FileListLayout layout;
  relayoutFileList(layout, 100, 10, 20, 0);
  // A height smaller than the amount taken off gives a list height of 0, not a negative one.
  EXPECT_EQ(layout.listHeight, 0);

  // First material of 5 folders in 3 columns: row 1, column 2; first texture
  // (index 7): row 2, column 1.
  EXPECT_EQ(cellPlace(5, 3), (CellPlace{2, 1}));
  EXPECT_EQ(cellPlace(7, 3), (CellPlace{1, 2}));
  EXPECT_EQ(cellX(7, 3), 84);
  // The y is row * 84 less the scroll offset: 2 * 84 - 100 = 68.
  EXPECT_EQ(cellY(7, 3, 100), 68);
  // The thumbnail is 64 square, inset 10 from the cell's corner.
  EXPECT_EQ(thumbnailRect(84, 68), (CellRect{94, 78, 158, 142}));
  EXPECT_EQ(labelRect(0, 0), (CellRect{10, 72, 80, 88}));
  EXPECT_EQ(labelTextRect(0, 0), (CellRect{14, 73, 76, 87}));
  EXPECT_EQ(badgeRect(0, 0), (CellRect{47, 5, 79, 37}));
  EXPECT_EQ(selectionFrameRect(0, 0), (CellRect{7, 7, 78, 78}));
  // The hover box sits at the cell's x + 14 and y + 68 (98, 136), 100 wide and 32 high.
  EXPECT_EQ(hoverBoxRect(7, 3, 100), (CellRect{98, 136, 198, 168}));
}

TEST(FileListLayout, HitTestCell) {
  FileListLayout layout;
  // Three columns and 400 rows of height, no offset, 11 entries.
  relayoutFileList(layout, 300, 400, 0, 11);
  struct Case {
    int x, y, index;
  };
  // x 252 is 3 * 84, just right of the third column; (170, 252) is row 3, column 2, index 11, one
  // past the last entry.
  const Case cases[] = {
      {0, 0, 0},       {83, 83, 0},  {84, 0, 1},   {251, 0, 2},  {252, 0, -1},  // right of the last column
      {299, 10, -1},   {0, 84, 3},   {170, 90, 5}, {90, 170, 7}, {170, 252, -1},  // past the last entry
      {84, 252, 10},   {-1, 5, -1},  {5, -1, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(hitTestCell(layout, 11, c.x, c.y), c.index) << c.x << "," << c.y;
}

TEST(FileListLayout, ClickSelectsOnlyTextures) {
  // 5 folders and 2 materials, so the textures are indexes 7 to 10.
  FileList list = syntheticList(5, 2, 4);
  FileListLayout layout;
  relayoutFileList(layout, 300, 400, 0, list.entryCount());
  struct Case {
    int x, y, scroll, selectedIndex, selectedImage;
  };
  const Case cases[] = {
      {90, 170, 0, 7, 0},    // first texture
      {90, 86, 84, 7, 0},    // the same cell, scrolled one row
      {170, 90, 0, 5, -1},   // a material
      {10, 10, 0, 0, -1},    // a folder
      {252, 10, 0, -1, -1},  // just right of the last column
      {84, 252, 0, 10, 3},   // last texture
  };
  for (const Case& c : cases) {
    // Image 1 is selected again before each click, to show that any click clears the other
    // selections.
    list.images[1].selected = 1;
    layout.scrollOffset = c.scroll;
    clickFileList(list, layout, c.x, c.y);
    EXPECT_EQ(layout.selectedIndex, c.selectedIndex) << c.x << "," << c.y;
    for (int k = 0; k < list.imageCount(); ++k)
      EXPECT_EQ(list.images[size_t(k)].selected, k == c.selectedImage ? 1 : 0) << c.x << "," << c.y << " " << k;
  }
}

TEST(FileListLayout, ScrollingAndWheel) {
  FileListLayout layout;
  // One column of 84 with 10 entries gives 11 rows = 924; with a list height of 300 the offset can
  // reach 924 - 300 = 624.
  relayoutFileList(layout, 84, 300, 0, 10);  // 11 rows: 924 high, at most 624 down
  ASSERT_EQ(layout.contentHeight, 924);
  struct Step {
    ScrollRequest request;
    int position, offset;
    std::optional<int> thumb;
  };
  const Step steps[] = {
      {ScrollRequest::LineUp, 0, 0, 0},
      {ScrollRequest::LineDown, 0, 84, 84 * 10000 / 924},
      {ScrollRequest::PageDown, 0, 384, 384 * 10000 / 924},
      {ScrollRequest::PageDown, 0, 624, 624 * 10000 / 924},
      {ScrollRequest::LineDown, 0, 624, 624 * 10000 / 924},
      {ScrollRequest::PageUp, 0, 324, 324 * 10000 / 924},
      {ScrollRequest::Other, 0, 324, std::nullopt},
      {ScrollRequest::ThumbTrack, 5000, 462, 5000},
      {ScrollRequest::ThumbPosition, 100, 9, 100},
      {ScrollRequest::PageUp, 0, 0, 0},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(scrollFileList(layout, s.request, s.position), s.thumb) << int(s.request);
    EXPECT_EQ(layout.scrollOffset, s.offset) << int(s.request);
  }
  // Every negative delta, even -1, moves one line down, and 0 moves one line up.
  EXPECT_EQ(wheelFileList(layout, -120), 84 * 10000 / 924);
  EXPECT_EQ(wheelFileList(layout, -1), 168 * 10000 / 924);
  EXPECT_EQ(wheelFileList(layout, 0), 84 * 10000 / 924);
  EXPECT_EQ(layout.scrollOffset, 84);

  // A list shorter than the window stays at the top.
  relayoutFileList(layout, 300, 600, 0, 3);
  for (int delta : {-120, -120, 120}) {
    wheelFileList(layout, delta);
    EXPECT_EQ(layout.scrollOffset, 0);
  }
}

TEST(FileListHover, ShowsAfterThreeTicksOfRest) {
  HoverState hover;
  // Ticks stay at -1 and count nothing until the pointer has moved once.
  EXPECT_FALSE(hoverTick(hover));  // not counting before the pointer moved
  EXPECT_EQ(hover.ticks, -1);
  hoverPointerMoved(hover, 10, 20, 84);
  EXPECT_EQ(hover.x, 10);
  // y is kept in content coordinates: 20 + 84 = 104.
  EXPECT_EQ(hover.y, 104);
  EXPECT_FALSE(hoverTick(hover));
  EXPECT_FALSE(hoverTick(hover));
  // A move to the same content point keeps the count, so the next tick is the third and shows the
  // box.
  hoverPointerMoved(hover, 10, 20, 84);  // the same point: the count goes on
  EXPECT_TRUE(hoverTick(hover));
  EXPECT_TRUE(hover.visible);
  EXPECT_FALSE(hoverTick(hover));  // later ticks change nothing
  EXPECT_TRUE(hover.visible);
  // A new point hides the box and starts the count again from 0.
  hoverPointerMoved(hover, 10, 21, 84);
  EXPECT_FALSE(hover.visible);
  EXPECT_EQ(hover.ticks, 0);
  // The same window point under a new offset is a different content point (105), so counting
  // starts over.
  hoverPointerMoved(hover, 10, 20, 85);  // scrolled: a new content point
  EXPECT_EQ(hover.y, 105);
  EXPECT_FALSE(hoverTick(hover));
  EXPECT_FALSE(hoverTick(hover));
  EXPECT_TRUE(hoverTick(hover));
}

TEST(FileListHover, Text) {
  FileList list = syntheticList(5, 2, 4);
  struct Case {
    int index;
    std::optional<std::string> text;
  };
  // Folders, -1 and indexes past the end have no text; materials show their name without ".vmt";
  // textures show their size and, when they have alpha, the word "Alpha".
  const Case cases[] = {
      {-1, std::nullopt},          {0, std::nullopt},  {4, std::nullopt},  // folders
      {5, "m0"},                   {6, "m1"},          {7, "t0\n512x256 "},
      {8, "t1\n512x256 Alpha"},    {11, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(hoverText(list, c.index), c.text) << c.index;

  // Textures of other versions and formats name their format and counts.
  struct Detail {
    const char* format;
    uint32_t frames, faces, slices;
    const char* text;
  };
  // A format name follows the size; counts of frames, faces or slices appear only when above 1,
  // each after a comma.
  const Detail details[] = {{"BGRA8888", 1, 1, 1, "t0\n512x256 BGRA8888"},
                            {"BGRA8888", 8, 1, 1, "t0\n512x256 BGRA8888, 8 frames"},
                            {"DXT1", 1, 6, 1, "t0\n512x256 DXT1, 6 faces"},
                            {"I8", 2, 1, 4, "t0\n512x256 I8, 2 frames, 4 slices"}};
  for (const Detail& d : details) {
    ImageEntry& e = list.images[0];
    e.formatName = d.format;
    e.frames = d.frames;
    e.faces = d.faces;
    e.slices = d.slices;
    EXPECT_EQ(hoverText(list, 7), d.text);
  }
  // Restores the plain t0 so that the pointer test below gets the plain text.
  list.images[0] = syntheticList(0, 0, 1).images[0];

  FileListLayout layout;
  relayoutFileList(layout, 300, 400, 0, list.entryCount());
  HoverState hover;
  EXPECT_EQ(hoverText(list, layout, hover), std::nullopt);  // no point yet
  // Window (90, 170) with no scroll falls on index 7, the first texture.
  hoverPointerMoved(hover, 90, 170, 0);
  EXPECT_EQ(hoverText(list, layout, hover), "t0\n512x256 ");
}

}  // namespace
}  // namespace tesk
