// The start-up paths: which folder becomes the working directory and what
// opens, as a table of command lines.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "shell/startup_paths.h"

namespace tesk {
namespace {

// Runs planStartup against a filesystem held in two sets, so nothing on disk is touched, and each
// row states the whole plan it expects.
TEST(StartupPaths, FoldersTexturesMaterialsAndImages) {
  const std::set<std::string> folders = {"C:\\maps", "C:\\art", "C:\\"};
  // "C:\\maps\\WALL.VMT" checks that extensions match in any letter case, and "C:\\art\\brick" has
  // no extension at all yet is expected among the images.
  const std::set<std::string> files = {"C:\\maps\\wall.vtf", "C:\\maps\\WALL.VMT", "C:\\art\\photo.jpeg",
                                       "C:\\art\\roof.vmt",  "C:\\art\\brick",    "C:\\top.vtf"};
  // isFolder answers yes only for the three folders, while exists also accepts the files, so
  // "C:\\gone.vtf" is the one path that neither set holds.
  auto isFolder = [&](const std::string& p) { return folders.count(p) != 0; };
  auto exists = [&](const std::string& p) { return folders.count(p) != 0 || files.count(p) != 0; };
  // workDir is nullopt when no folder is chosen; materials hold bare file names ("WALL.VMT") while
  // textures and images keep full paths.
  struct Case {
    const char* name;
    std::vector<std::string> paths;
    std::optional<std::string> workDir;
    std::vector<std::string> textures, materials, images, missing;
  };
  // roof.vmt lies outside the chosen folder C:\\maps, so it is dropped rather than reported
  // missing; images alone choose no folder.
  const Case cases[] = {
      {"nothing", {}, std::nullopt, {}, {}, {}, {}},
      {"a folder", {"C:\\art"}, "C:\\art", {}, {}, {}, {}},
      {"the first folder wins", {"C:\\art", "C:\\maps"}, "C:\\art", {}, {}, {}, {}},
      {"a texture's folder", {"C:\\maps\\wall.vtf"}, "C:\\maps", {"C:\\maps\\wall.vtf"}, {}, {}, {}},
      {"a material, any letter case", {"C:\\maps\\WALL.VMT"}, "C:\\maps", {}, {"WALL.VMT"}, {}, {}},
      {"a folder given beats a file's", {"C:\\maps\\wall.vtf", "C:\\art"}, "C:\\art", {"C:\\maps\\wall.vtf"}, {},
       {}, {}},
      {"a material of another folder is passed over", {"C:\\maps\\wall.vtf", "C:\\art\\roof.vmt"}, "C:\\maps",
       {"C:\\maps\\wall.vtf"}, {}, {}, {}},
      {"images, with or without an extension", {"C:\\art\\photo.jpeg", "C:\\art\\brick"}, std::nullopt, {}, {},
       {"C:\\art\\photo.jpeg", "C:\\art\\brick"}, {}},
      {"a drive root keeps its separator", {"C:\\top.vtf"}, "C:\\", {"C:\\top.vtf"}, {}, {}, {}},
      {"missing paths are named", {"C:\\gone.vtf", "C:\\art"}, "C:\\art", {}, {}, {}, {"C:\\gone.vtf"}},
  };
  for (const Case& c : cases) {
    // One loop runs every row, so the trace names the failing row.
    SCOPED_TRACE(c.name);
    const StartupPlan plan = planStartup(c.paths, isFolder, exists);
    EXPECT_EQ(plan.workDir, c.workDir);
    EXPECT_EQ(plan.textures, c.textures);
    EXPECT_EQ(plan.materials, c.materials);
    EXPECT_EQ(plan.images, c.images);
    EXPECT_EQ(plan.missing, c.missing);
  }
}

}  // namespace
}  // namespace tesk
