// Sorting the start-up paths into folders, textures, materials and images.
#include "shell/startup_paths.h"

#include "keyvalues/kv_tree.h"
#include "platform/paths.h"

namespace tesk {
namespace {

// The folder part of a path: everything before its last separator, keeping
// the separator of a drive root (C:\).
std::string folderOf(const std::string& path) {
  const size_t cut = path.find_last_of("/\\");
  if (cut == std::string::npos) return std::string();
  if (cut == 2 && path.size() > 1 && path[1] == ':') return path.substr(0, 3);
  if (cut == 0) return path.substr(0, 1);
  return path.substr(0, cut);
}

}  // namespace

StartupPlan planStartup(const std::vector<std::string>& paths, const std::function<bool(const std::string&)>& isFolder,
                        const std::function<bool(const std::string&)>& exists) {
  StartupPlan plan;
  std::optional<std::string> folderGiven, fileFolder;
  std::vector<std::string> materialPaths;
  for (const std::string& path : paths) {
    if (!exists(path)) {
      plan.missing.push_back(path);
    } else if (isFolder(path)) {
      if (!folderGiven) folderGiven = path;
    } else if (endsWithNoCase(path, ".vtf")) {
      plan.textures.push_back(path);
      if (!fileFolder) fileFolder = folderOf(path);
    } else if (endsWithNoCase(path, ".vmt")) {
      materialPaths.push_back(path);
      if (!fileFolder) fileFolder = folderOf(path);
    } else {
      plan.images.push_back(path);
    }
  }
  plan.workDir = folderGiven ? folderGiven : fileFolder;
  for (const std::string& path : materialPaths)
    if (plan.workDir && equalNoCase(folderOf(path), *plan.workDir)) plan.materials.push_back(fileNameOfPath(path));
  return plan;
}

}  // namespace tesk
