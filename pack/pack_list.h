// The pack list: every file a map needs that the game itself does not have,
// found by following the map to its materials, textures, models and sounds,
// and named as bspzip's add list wants (archive name, then disk path).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pack/entity_text.h"
#include "pack/game_path.h"

namespace tesk {

// Where files are looked for. A file the map's own pak lump holds is never
// listed again; then one the game has (stock folders and VPK indexes) is
// never packed, whichever game folder also holds it; then the game folders
// are searched in order; a file found in none of them is missing.
struct PackSources {
  std::vector<std::string> gameDirs;
  std::vector<std::string> stockDirs;
  std::vector<GameFileIndex> stockIndexes;  // the names of the game's VPK archives
};

// Adds a stock source: a folder, or a VPK directory ("pak01_dir.vpk", any
// letter case) read into an index. False when the path is neither or the
// directory can't be read; `why` then says why.
bool addStockSource(PackSources& sources, const std::string& path, std::string* why = nullptr);

struct PackOptions {
  std::vector<std::string> includes;  // game paths packed besides what the map needs ("maps/mymap.res")
  std::vector<std::string> excludes;  // globs over archive names: '*' any run, '?' one character, case-blind
};

enum class PackKind { Material, Texture, Model, Sound, Other };
enum class PackState {
  Packed,   // in a game folder: listed
  Stock,    // the game has it
  Missing,  // nowhere
  InMap,    // in the map's pak lump already
};

struct PackReferrer {
  std::string from;  // the archive name of the file that names it; empty for the map (or the command line)
  std::string how;   // the key or the reason: "$basetexture", "brush face", "prop_dynamic model"
};

struct PackFile {
  std::string name;  // archive name: lower case, forward slashes
  PackKind kind = PackKind::Other;
  PackState state = PackState::Missing;
  std::string diskPath;   // Packed: the file on disk, in the system's form
  bool caseOnly = false;  // Packed: found only by ignoring case
  std::vector<PackReferrer> referrers;  // the first few, first found first
};

struct PackList {
  std::string mapName;           // "mymap", without folder or extension
  std::vector<PackFile> files;   // every file met, sorted by name
  std::vector<std::string> notes;  // files followed that could not be read, with why
};

// What the walk needs of a map, from a compiled map or a map source.
struct PackMap {
  std::string name;  // the map's name: "mymap"
  std::vector<std::string> materials;  // of the brush faces and sides
  std::vector<BspEntity> entities;
  std::vector<std::string> staticProps;
  std::vector<uint8_t> pakLump;  // empty for a map source
};

// Reads MAP.bsp or MAP.vmf (by its extension, case-blind). Nothing when the
// file can't be read or is no map; `why` then says why.
std::optional<PackMap> readPackMap(const std::string& path, std::string* why = nullptr);

// Follows everything the map needs through the sources.
PackList walkPackList(const PackMap& map, const PackSources& sources, const PackOptions& options = {});

// Counts of one kind, or of all when `kind` is empty.
struct PackCounts {
  size_t packed = 0, stock = 0, missing = 0, inMap = 0;
};
PackCounts countPackFiles(const PackList& list, std::optional<PackKind> kind = std::nullopt);
const char* packKindName(PackKind kind);  // "material", "texture", "model", "sound", "other"

// The counts as a table, a line per kind and one for all, each line ending
// in `lineEnd`; a line on the files the map holds when there are any.
std::string packSummaryText(const PackList& list, const char* lineEnd = "\n");

// The add list: for each packed file its archive name and its disk path, a
// line each, LF, sorted by archive name.
std::string packListText(const PackList& list);

// "materials/a/glass.vtf, from materials/a/glass.vmt ($basetexture), from
// the map (brush face)": the file and the first chain of what named it.
std::string packChain(const PackList& list, const PackFile& file);

// The same as JSON: every file with its kind, name, state, disk path and
// referrers, and the missing and stock names apart.
std::string packReportJson(const PackList& list);

// `text` as a JSON string, quotes included, control characters escaped.
std::string jsonQuote(std::string_view text);

// True when the archive name matches the glob, case-blind.
bool matchesPackGlob(std::string_view glob, std::string_view name);

}  // namespace tesk
