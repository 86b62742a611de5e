// What tesk does with the paths it is started with ("Open with", a file
// dragged onto its icon, the Linux launcher): a folder becomes the working
// directory; a texture opens in a view and a material in the Material
// dialog, their folder becoming the working directory; images are converted
// into the working directory as if dropped on the window.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tesk {

struct StartupPlan {
  std::optional<std::string> workDir;  // the folder to work in, when a path decides it
  std::vector<std::string> textures;   // full paths, each for a view
  std::vector<std::string> materials;  // file names in workDir, each for the Material dialog
  std::vector<std::string> images;     // full paths to convert
  std::vector<std::string> missing;    // paths that name nothing
};

// Plans the start for absolute paths, in the order given. `isFolder` tells
// a folder from a file and `exists` whether a path names anything. The first
// folder given, or else the folder of the first texture or material, becomes
// the working directory; materials of other folders are opened from that
// folder's list only when it is theirs, so they are passed over otherwise.
StartupPlan planStartup(const std::vector<std::string>& paths, const std::function<bool(const std::string&)>& isFolder,
                        const std::function<bool(const std::string&)>& exists);

}  // namespace tesk
