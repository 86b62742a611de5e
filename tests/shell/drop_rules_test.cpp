// Drops onto the main window: texture names from dropped paths, the listed
// texture a drop would replace, and when a drop adds alpha instead.
#include "shell/drop_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesk {
namespace {

TEST(DropRules, TextureNameFromDroppedPath) {
  struct Case {
    const char* path;
    const char* name;
  };
  const std::vector<Case> cases = {
      {"D:\\pics\\wall.bmp", "wall.vtf"},
      {"D:/pics/wall.tga", "wall.vtf"},
      {"D:\\pics/mixed\\floor_normal.bmp", "floor_normal.vtf"},
      {"wall.bmp", "wall.vtf"},
      // The converter's rule, so the overwrite question asks about the file
      // it writes: the extension goes whatever its length, a colon cuts too.
      {"D:\\pics\\photo.jpeg", "photo.vtf"},
      {"D:\\pics\\noext", "noext.vtf"},
      {"D:\\v1.2\\brick", "brick.vtf"},
      {"C:wall.bmp", "wall.vtf"},
      {"D:\\pics\\abc", "abc.vtf"},
      {"", ".vtf"},
  };
  for (const Case& c : cases) EXPECT_EQ(droppedTextureName(c.path), c.name) << c.path;
}

FileList sampleList() {
  FileList list;
  list.folders = {{"[..]"}, {"[sub]"}};
  list.materials.resize(1);
  list.materials[0].fileName = "wall.vmt";
  list.images = {ImageEntry("brick.vtf"), ImageEntry("Wall.vtf", 1), ImageEntry("wall.vtf")};
  return list;
}

TEST(DropRules, FindsTheFirstTextureOfTheNameIgnoringCase) {
  const FileList list = sampleList();
  EXPECT_EQ(findImageEntry(list, "brick.vtf"), 0);
  EXPECT_EQ(findImageEntry(list, "WALL.VTF"), 1);
  EXPECT_EQ(findImageEntry(list, "wall.vmt"), -1);  // materials don't count
  EXPECT_EQ(findImageEntry(list, "stone.vtf"), -1);
  EXPECT_EQ(findImageEntry(FileList{}, "wall.vtf"), -1);
}

TEST(DropRules, AlphaOnlyForOneFileOnTheSelectedTexture) {
  const FileList list = sampleList();  // running indices: folders 0-1, material 2, textures 3-5
  struct Case {
    const char* name;
    int index;
    int dropped;
    int target;
  };
  const std::vector<Case> cases = {
      {"one file on the selected texture", 4, 1, 1},
      {"two files on it convert", 4, 2, -1},
      {"texture not selected", 3, 1, -1},
      {"material", 2, 1, -1},
      {"folder", 0, 1, -1},
      {"no cell", -1, 1, -1},
      {"past the list", 6, 1, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(alphaDropTarget(list, c.index, c.dropped), c.target) << c.name;
}

}  // namespace
}  // namespace tesk
