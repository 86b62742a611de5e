// The application's configuration: tesk.cfg read at start-up into the lists
// the dialogs offer, the material root and the recent directories, and the
// recent directories written back at the end.
#pragma once

#include <string>
#include <vector>

#include "codec/convert.h"
#include "keyvalues/kv_tree.h"
#include "shell/recent_paths.h"

namespace tesk {

// One instance for the whole run. The node pointers point into configTree,
// which is kept until the end so it can be rewritten.
struct AppConfig {
  std::string programDir;  // start-up directory: tesk.cfg and tesk.htm live here
  std::string workDir;     // listed directory and current directory; empty = drive list
  std::string rootDir = "materials";
  KvTree configTree;
  const KvNode* shaderList = nullptr;   // first child of the "shader" block
  const KvNode* surfaceList = nullptr;  // first child of the "material" block
  RecentPaths recentPaths;
  // The pack list's content folders: "gamedirectory" (searched in order,
  // packed from) and "stockdirectory" (the game's own: folders or _dir.vpk
  // files), every entry with a string value, in file order.
  std::vector<std::string> gameDirs;
  std::vector<std::string> stockDirs;
  // The texture choices of the Options menu: "quality" ("fast" or "high"),
  // "normalformat" ("dxt1", "dxt5" or "bgr888") and "normalsource"
  // ("height": normal maps from brightness, or "normal": the image is one).
  // Unknown values and missing entries mean the defaults, today's textures.
  bool highQuality = false;
  TextureFormat normalFormat = TextureFormat::DXT1;
  bool normalFromBrightness = true;
};

// The conversion choices of the configuration, for `threads` cores.
ConvertOptions conversionOptions(const AppConfig& app, int threads = 1);

// programDir joined with "tesk.cfg".
std::string configPath(const std::string& programDir);

// Walks the root block of configTree: "shader", "material" and
// "rootdirectory" (the last of each wins; a rootdirectory without a string
// value is ignored), and the first four "WorkingDirectory" entries with a
// string value into recentPaths, with labels. Later string entries are marked
// removed so the next save drops them. workDir becomes the first entry's path
// when there is one; making it the current directory is the caller's part.
void applyConfig(AppConfig& app);

// The game folders the pack list searches: the configured ones, or else the
// working directory's game folder (the folder holding its rootDir component,
// "C:\\mod" for "C:\\mod\\materials\\mymap"); empty when there is neither.
std::vector<std::string> packGameDirs(const AppConfig& app);

// Reads configPath(programDir) into configTree and applies it. On failure
// (missing, unreadable, syntax error after the parser's own message) shows
// "Can't process configuration\nfile tesk.cfg" and returns false.
bool loadConfig(AppConfig& app);

// Writes the texture choices into their entries (changing an entry the file
// has; adding one only for a choice that is not the default), then
// recentPaths into configTree's "WorkingDirectory" nodes (reusing the
// file's nodes in order, removing the rest, adding the entries left over) and
// rewrites tesk.cfg, every other byte unchanged. False when the file can't be
// written; it is then left as it was. May be called more than once.
bool saveConfig(AppConfig& app);

}  // namespace tesk
