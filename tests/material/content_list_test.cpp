// localPath below the material root folder, the content list's text and
// file, and a folder's materials and textures in the file list's order.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "codec/convert.h"
#include "material/content_list.h"
#include "material/material_paths.h"
#include "tests/support/test_support.h"

namespace tesk {
namespace {

std::vector<uint8_t> bytesOf(const std::string& text) { return {text.begin(), text.end()}; }

TEST(MaterialPaths, LocalPathBelowTheRootFolder) {
  struct Case {
    const char* workDir;
    const char* rootDir;
    std::optional<std::string> localPath;
  };
  const Case cases[] = {
      {"C:\\game\\hl2\\materials\\mymap\\walls", "materials", "mymap\\walls"},
      {"C:\\game\\hl2\\materials\\mymap", "materials", "mymap"},
      {"C:\\game\\hl2\\materials", "materials", ""},
      {"C:\\game\\hl2\\materials\\", "materials", ""},
      {"D:\\art\\walls", "materials", std::nullopt},
      {"C:\\HL2\\Materials\\x", "materials", "x"},
      {"C:\\hl2\\materials\\x", "MATERIALS", "x"},
      {"materials\\x", "materials", std::nullopt},  // the first name is no component
      {"materials:x", "materials", std::nullopt},
      {"/home/me/hl2/materials/mymap/walls", "materials", "mymap/walls"},
      {"C:/hl2/materials\\mymap/a", "materials", "mymap/a"},
      {"x:materials:y", "materials", "y"},  // colon separates too
      {"C:\\hl2\\materials2\\x", "materials", std::nullopt},
      {"C:\\hl2\\mat\\x", "materials", std::nullopt},
      {"C:\\mod\\materials\\models\\materials\\props", "materials", "props"},  // the innermost decides
      {"C:\\content\\tex\\mine", "tex", "mine"},
      {"", "materials", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(findLocalPath(c.workDir, c.rootDir), c.localPath) << c.workDir << " / " << c.rootDir;
  }
}

TEST(ContentList, PairsForMaterialsThenTextures) {
  const std::string sep(1, kPathSeparator);
  const ContentFiles files{{"brick.vmt", "wall.vmt"}, {"brick.vtf"}};
  EXPECT_EQ(contentListText(files, "C:\\game\\hl2\\materials\\mymap", std::string("mymap")),
            "materials\\mymap\\brick.vmt\r\nC:\\game\\hl2\\materials\\mymap" + sep + "brick.vmt\r\n"
            "materials\\mymap\\wall.vmt\r\nC:\\game\\hl2\\materials\\mymap" + sep + "wall.vmt\r\n"
            "materials\\mymap\\brick.vtf\r\nC:\\game\\hl2\\materials\\mymap" + sep + "brick.vtf\r\n");
  // Empty and absent localPath both give the bare name after materials\;
  // a folder ending in a separator gets no second one.
  const ContentFiles one{{}, {"brick.vtf"}};
  EXPECT_EQ(contentListText(one, "C:\\game\\hl2\\materials", std::string()),
            "materials\\brick.vtf\r\nC:\\game\\hl2\\materials" + sep + "brick.vtf\r\n");
  EXPECT_EQ(contentListText(one, "D:\\", std::nullopt), "materials\\brick.vtf\r\nD:\\brick.vtf\r\n");
  EXPECT_EQ(contentListText(ContentFiles{}, "D:\\art", std::nullopt), "");
}

TEST(ContentList, WriteReplacesTheFile) {
  test::TempDir dir;
  const std::string path = dir.path("list.txt");
  test::writeFile(path, bytesOf("an older and longer content list\r\n"));
  const ContentFiles files{{"a.vmt"}, {}};
  ASSERT_TRUE(writeContentList(path, files, "/w/materials/m", std::string("m")));
  EXPECT_EQ(test::readFile(path), bytesOf("materials\\m\\a.vmt\r\n" + joinPath("/w/materials/m", "a.vmt") + "\r\n"));
  ASSERT_TRUE(writeContentList(path, ContentFiles{}, "/w", std::nullopt));
  EXPECT_TRUE(test::readFile(path).empty());
  size_t filesLeft = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.dir())) filesLeft += entry.exists() ? 1 : 0;
  EXPECT_EQ(filesLeft, 1u);  // no temporary file left
  EXPECT_FALSE(writeContentList(dir.path("no/such/folder/list.txt"), files, "/w", std::nullopt));
}

TEST(ContentList, FileListOrderAndEndings) {
  const ContentFiles files = sortContentNames(
      {"b.vtf", "Zed.vmt", "a_b.vmt", "aab.vmt", "A.vtf", "c.VTF", "d.Vmt", "readme.txt", "e.vtfx", ".vtf", "vm",
       "B.vmt"});
  // A-Z folded to a-z: "_" sorts before the letters.
  EXPECT_EQ(files.materials, (std::vector<std::string>{"a_b.vmt", "aab.vmt", "B.vmt", "Zed.vmt"}));
  EXPECT_EQ(files.textures, (std::vector<std::string>{".vtf", "A.vtf", "b.vtf"}));
}

// What the file list shows of a real folder: only materials that parse and
// textures that can be read, files only, in the list's order.
TEST(ContentList, ListsWhatTheFileListShows) {
  test::TempDir dir;
  const std::vector<uint8_t> texture = encodeVTF(std::vector<uint8_t>(16 * 16 * 3, 90), {}, 16, 16, false);
  ASSERT_FALSE(texture.empty());
  test::writeFile(dir.path("wall.vmt"), bytesOf("\"LightmappedGeneric\"\n{\n\t\"$basetexture\" \"wall\"\n}\n"));
  // Read as the game reads it: no quotes needed.
  test::writeFile(dir.path("Brick.vmt"), bytesOf("VertexLitGeneric { $surfaceprop metal // note\n}"));
  test::writeFile(dir.path("broken.vmt"), bytesOf("\"LightmappedGeneric\"\n{\n\t\"$basetexture\n}\n"));
  test::writeFile(dir.path("wall.vtf"), texture);
  test::writeFile(dir.path("Alpha.vtf"), texture);
  test::writeFile(dir.path("short.vtf"), bytesOf("VTF"));
  test::writeFile(dir.path("UPPER.VTF"), texture);
  std::filesystem::create_directory(dir.dir() / "folder.vmt");

  test::MessageRecorder recorder;
  std::vector<std::string> leftOut;
  const auto files = listContentFiles(dir.dir().string(), [&](const std::string& name, const std::string& why) {
    leftOut.push_back(name + ": " + why);
  });
  ASSERT_TRUE(files);
  EXPECT_EQ(files->materials, (std::vector<std::string>{"Brick.vmt", "wall.vmt"}));
  EXPECT_EQ(files->textures, (std::vector<std::string>{"Alpha.vtf", "wall.vtf"}));
  EXPECT_EQ(leftOut, (std::vector<std::string>{
                         "broken.vmt: syntax error in line 3: string runs past the end of the line",
                         "short.vtf: can't read texture"}));
  EXPECT_TRUE(recorder.messages().empty());  // the reasons go to the caller, not to a box

  std::string why;
  EXPECT_FALSE(listContentFiles(dir.path("missing"), {}, &why));
  EXPECT_FALSE(why.empty());
#ifndef _WIN32
  EXPECT_EQ(why, "No such file or directory");
  EXPECT_FALSE(listContentFiles(dir.path("wall.vmt"), {}, &why));
  EXPECT_EQ(why, "Not a directory");
#endif
}

}  // namespace
}  // namespace tesk
