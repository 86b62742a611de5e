// The pack list's walk: a queue of names to look up, each looked up once;
// the files found where they may be packed (or in the map's pak lump) are
// read in turn for what they name.
#include "pack/pack_list.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <system_error>
#include <unordered_map>

#include "pack/bsp.h"
#include "pack/material_refs.h"
#include "pack/mdl.h"
#include "pack/vmf.h"
#include "pack/vpk.h"
#include "pack/zip_directory.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace tesk {
namespace {

namespace fs = std::filesystem;

// The most referrers one file keeps: the first eight distinct ones. Later ones are dropped.
constexpr size_t kMaxReferrers = 8;
// Size cap for reading materials and overview files.
constexpr uint64_t kMaxSideFileSize = uint64_t{16} << 20;

// ASCII lower case. It is used for map names, entity keys and folder listings.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool endsWithText(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() && text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// Decides by the ending alone, so 'sound/a.vmt' counts as a material. Only a name with none of the
// listed endings falls through to the 'sound/' prefix test.
PackKind kindOf(std::string_view name) {
  if (endsWithText(name, ".vmt")) return PackKind::Material;
  if (endsWithText(name, ".vtf")) return PackKind::Texture;
  for (const std::string_view ending : {".mdl", ".vvd", ".vtx", ".phy", ".ani"})
    if (endsWithText(name, ending)) return PackKind::Model;
  if (name.compare(0, 6, "sound/") == 0) return PackKind::Sound;
  return PackKind::Other;
}

// Digits with an optional minus sign, and nothing else.
bool isCoordinate(std::string_view text) {
  // Example: '-128' and '64' pass; '', '-' and '1.5' do not.
  if (!text.empty() && text[0] == '-') text.remove_prefix(1);
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The cubemap textures a map's build makes into its pak lump:
// materials/maps/<map>/c<x>_<y>_<z>[.hdr].vtf and cubemapdefault[.hdr].vtf.
bool isBuiltCubemap(std::string_view name, const std::string& mapName) {
  // Example: 'materials/maps/de_x/c-128_64_0.hdr.vtf' with map 'de_x' drops the folder, '.vtf',
  // '.hdr' and the 'c', leaving '-128_64_0'. That splits into three coordinates, so the name is a
  // built cubemap.
  const std::string folder = "materials/maps/" + lower(mapName) + "/";
  if (name.compare(0, folder.size(), folder) != 0 || !endsWithText(name, ".vtf")) return false;
  std::string_view file = name.substr(folder.size(), name.size() - folder.size() - 4);
  if (endsWithText(file, ".hdr")) file.remove_suffix(4);
  if (file == "cubemapdefault") return true;
  if (file.empty() || file[0] != 'c') return false;
  file.remove_prefix(1);
  for (int part = 0; part < 3; ++part) {
    const size_t end = part < 2 ? file.find('_') : file.size();
    if (end == std::string_view::npos || !isCoordinate(file.substr(0, end))) return false;
    file = part < 2 ? file.substr(end + 1) : std::string_view{};
  }
  return true;
}

// "*", "#", "@" ... lead a sound name to tell the engine how to play it.
std::string soundName(std::string_view value) {
  // Example: '*)ambient/wind.wav' loses '*' and ')' and becomes 'sound/ambient/wind.wav'. A name
  // already under 'sound/' gets no second prefix.
  while (!value.empty() && std::string_view("*#@><^)(}$!?").find(value[0]) != std::string_view::npos)
    value.remove_prefix(1);
  const std::string name = normalizeGamePath(value);
  if (name.empty()) return {};
  return name.compare(0, 6, "sound/") == 0 ? name : "sound/" + name;
}

bool isSoundFile(std::string_view name) {
  return endsWithText(name, ".wav") || endsWithText(name, ".mp3") || endsWithText(name, ".ogg");
}

// A name that could reach outside the folders it is looked for in: a ".."
// part, or a drive or stream colon. Such a name is never looked up.
bool leavesTheFolder(std::string_view name) {
  // Example: 'materials/../cfg/x.cfg' has a '..' part and 'c:/x.vtf' a colon, so both are refused.
  // '..foo' is an ordinary name. A trailing slash gives an empty last part, which passes.
  if (name.find(':') != std::string_view::npos) return true;
  size_t start = 0;
  while (start <= name.size()) {
    const size_t end = std::min(name.find('/', start), name.size());
    if (name.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

// What locate learned: the state, the disk path of a file to pack, and whether only the case-blind
// search found it.
struct Found {
  PackState state = PackState::Missing;
  std::string diskPath;
  bool caseOnly = false;
};

// Looks names up in folders, exactly first, then component by component
// without case (folder listings are kept, so a large tree is listed once).
class FolderSearch {
 public:
  // The exact path costs one file test, so it goes first. The case-blind walk then matches each
  // '/'-separated part against the cached listing of the folder reached so far, and descends using
  // the real spelling. It fails at the first part with no match, or at the end when the path is
  // not a regular file.
  std::optional<std::string> find(const std::string& dir, const std::string& name, bool& caseOnly) {
    std::error_code error;
    fs::path exact = fs::path(dir) / fs::path(name);
    exact.make_preferred();
    if (fs::is_regular_file(exact, error)) {
      caseOnly = false;
      return exact.string();
    }
    fs::path at = fs::path(dir);
    size_t start = 0;
    while (start <= name.size()) {
      const size_t end = std::min(name.find('/', start), name.size());
      const auto& listing = listingOf(at.string());
      const auto hit = listing.find(lower(std::string_view(name).substr(start, end - start)));
      if (hit == listing.end()) return std::nullopt;
      at /= hit->second;
      start = end + 1;
    }
    if (!fs::is_regular_file(at, error)) return std::nullopt;
    caseOnly = true;
    return at.make_preferred().string();
  }

 private:
  // A folder that can't be listed is cached as empty, so it is not listed again. Among names that
  // differ only by case, emplace keeps the first one listed.
  const std::unordered_map<std::string, std::string>& listingOf(const std::string& dir) {
    auto hit = listings_.find(dir);
    if (hit != listings_.end()) return hit->second;
    auto& listing = listings_[dir];
    std::error_code error;
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error))
      listing.emplace(lower(it->path().filename().string()), it->path().filename().string());
    return listing;
  }

  // Keyed by folder path as built in find; each listing maps a lower-case name to its real
  // spelling.
  std::unordered_map<std::string, std::unordered_map<std::string, std::string>> listings_;
};

// A name waiting in the queue, with the file that named it and the key or role it was named under.
struct Pending {
  std::string name;
  PackReferrer referrer;
  bool optional = false;  // listed only when found somewhere
};

// The map's own references are queued first. Each queued name is then visited; visiting a packed
// or embedded file queues what that file names. The queue empties only when nothing new turns up,
// and files_ records every name already decided.
class Walk {
 public:
  Walk(const PackMap& map, const PackSources& sources, const PackOptions& options)
      : map_(map), sources_(sources), options_(options) {
    list_.mapName = map.name;
    // Embedded files are indexed by normalized name, so locate meets them in the same spelling as
    // queued names. A damaged zip is noted, and the walk goes on as if the map held no files.
    if (!map.pakLump.empty()) {
      std::string why;
      if (auto entries = readZipDirectoryMemory(map.pakLump.data(), map.pakLump.size(), &why)) {
        for (auto& entry : *entries)
          if (!entry.name.empty() && entry.name.back() != '/') pak_.emplace(normalizeGamePath(entry.name), entry);
      } else {
        list_.notes.push_back("the map's embedded files: " + why);
      }
    }
  }

  // Names are visited in the order they were queued. files_ is a std::map, so list_.files comes
  // out sorted by name, which the binary search in packChain depends on.
  PackList run() {
    startFromMap();
    while (!queue_.empty()) {
      Pending next = std::move(queue_.front());
      queue_.pop_front();
      visit(next);
    }
    for (auto& [name, file] : files_) list_.files.push_back(std::move(file));
    return std::move(list_);
  }

 private:
  // Empty names are dropped here. materialValueName and soundName return them for values that name
  // no file.
  void add(std::string name, std::string from, std::string how, bool optional = false) {
    if (name.empty()) return;
    queue_.push_back(Pending{std::move(name), PackReferrer{std::move(from), std::move(how)}, optional});
  }

  // Map references have an empty `from`, which reports show as 'the map'.
  void addMapRefs() {
    for (const auto& material : map_.materials) add(materialValueName(material, ".vmt"), "", "brush face");
    for (const auto& model : map_.staticProps) add(normalizeGamePath(model), "", "static prop");
    for (const auto& entity : map_.entities) {
      const std::string* classname = entityValue(entity, "classname");
      const std::string owner = classname ? *classname : std::string("entity");
      // Keys are lowered so addEntityRef can compare them. The owner is the classname value as
      // written.
      for (const auto& [key, value] : entity) addEntityRef(owner, lower(key), value);
    }
  }

  // Sorts a value by key and ending: skies first, then models, sounds, and materials by key name
  // or ending. A value matching none of these is ignored. `how` reads like 'prop_dynamic model'.
  void addEntityRef(const std::string& owner, const std::string& key, const std::string& value) {
    const std::string how = owner + " " + key;
    const std::string name = normalizeGamePath(value);
    // Brush models ("*1") live in the map; "*" also leads sound names.
    if (name.empty() || (name[0] == '*' && isCoordinate(std::string_view(name).substr(1)))) return;
    if (key == "skyname") {
      // Example: skyname 'sky_day01' queues 'materials/skybox/sky_day01up.vmt' and the five other
      // faces. It also queues optional 'sky_day01_hdrup.vmt'-style faces, listed only when found.
      for (const char* face : {"up", "dn", "lf", "rt", "ft", "bk"}) {
        add(materialValueName("skybox/" + name + face, ".vmt"), "", how);
        add(materialValueName("skybox/" + name + "_hdr" + face, ".vmt"), "", how, true);
      }
    } else if (endsWithText(name, ".mdl")) {
      add(name, "", how);
    } else if (isSoundFile(name)) {
      // soundName takes the raw value so it can strip the play-mode characters before normalizing.
      add(soundName(value), "", how);
    } else if (key == "model" || key == "material" || key == "texture" || key == "ropematerial" ||
               key == "detailmaterial" || endsWithText(name, ".vmt") || endsWithText(name, ".spr")) {
      // Sprites are named by their .spr or .vmt; both are the material.
      std::string_view stem = name;
      if (endsWithText(stem, ".spr")) stem.remove_suffix(4);
      add(materialValueName(stem, ".vmt"), "", how);
    }
  }

  void startFromMap() {
    addMapRefs();
    // Side files are optional: they are listed only when some source has them.
    const std::string map = lower(map_.name);
    for (const std::string& side : {"maps/" + map + ".nav", "maps/" + map + "_particles.txt",
                                    "maps/" + map + "_level_sounds.txt", "scripts/soundscapes_" + map + ".txt",
                                    "resource/overviews/" + map + ".txt"})
      add(side, "", "map side file", true);
    // --include names are never optional, so a missing one shows up as missing.
    for (const auto& path : options_.includes) add(normalizeGamePath(path), "", "--include");
  }

  bool excluded(const std::string& name) const {
    for (const auto& glob : options_.excludes)
      if (matchesPackGlob(glob, name)) return true;
    return false;
  }

  // Sources are asked in a fixed order and the first hit wins: the map's embedded files, stock VPK
  // indexes, stock folders, then game folders. Only a game-folder hit gets a disk path, and only
  // those files are packed.
  Found locate(const std::string& name) {
    Found found;
    if (pak_.count(name)) {
      found.state = PackState::InMap;
      return found;
    }
    for (const auto& index : sources_.stockIndexes)
      if (index.contains(name)) {
        found.state = PackState::Stock;
        return found;
      }
    bool caseOnly = false;
    for (const auto& dir : sources_.stockDirs)
      if (folders_.find(dir, name, caseOnly)) {
        found.state = PackState::Stock;
        return found;
      }
    for (const auto& dir : sources_.gameDirs)
      if (auto path = folders_.find(dir, name, caseOnly)) {
        found.state = PackState::Packed;
        found.diskPath = std::move(*path);
        found.caseOnly = caseOnly;
        return found;
      }
    return found;
  }

  // The first sighting of a name decides everything about it. Later sightings only add a referrer,
  // up to kMaxReferrers, skipping exact duplicates.
  void visit(Pending& pending) {
    const std::string& name = pending.name;
    auto known = files_.find(name);
    if (known != files_.end()) {
      auto& referrers = known->second.referrers;
      const auto same = [&](const PackReferrer& r) { return r.from == pending.referrer.from && r.how == pending.referrer.how; };
      if (referrers.size() < kMaxReferrers && std::none_of(referrers.begin(), referrers.end(), same))
        referrers.push_back(std::move(pending.referrer));
      return;
    }
    // Built cubemaps and excluded names are dropped without a note. They never enter files_, so
    // they are checked again at each sighting.
    if (isBuiltCubemap(name, map_.name) || excluded(name)) return;
    if (leavesTheFolder(name)) {
      list_.notes.push_back(name + ": names a file outside the game folders; left out");
      return;
    }
    Found found = locate(name);
    // An optional name that no source holds leaves no entry. A later required sighting of it is
    // therefore still looked up, and listed as missing.
    if (found.state == PackState::Missing && pending.optional) return;
    PackFile& file = files_[name];
    file.name = name;
    file.kind = kindOf(name);
    file.state = found.state;
    file.diskPath = std::move(found.diskPath);
    file.caseOnly = found.caseOnly;
    file.referrers.push_back(std::move(pending.referrer));
    // Stock files are not read. Only files this list packs, or that the map already holds, are
    // followed.
    if (found.state == PackState::Packed || found.state == PackState::InMap) follow(file);
  }

  // The bytes of a file that is packed or in the pak lump.
  std::optional<std::vector<uint8_t>> bytesOf(const PackFile& file, uint64_t limit) {
    // An embedded member is read only when it is stored uncompressed. Either kind of failure adds
    // a note and returns nothing, and the caller then skips following the file.
    if (file.state == PackState::InMap) {
      const ZipEntry& entry = pak_.at(file.name);
      auto bytes = storedZipMemberMemory(map_.pakLump.data(), map_.pakLump.size(), entry);
      if (!bytes) list_.notes.push_back(file.name + ": can't read it from the map: it is compressed or damaged");
      return bytes;
    }
    FileError error;
    auto bytes = readWholeFile(file.diskPath, limit, &error);
    if (!bytes) list_.notes.push_back(file.diskPath + ": " + describeFileError(error));
    return bytes;
  }

  void follow(const PackFile& file) {
    const std::string& name = file.name;  // files_ keeps its entries in place while the queue grows
    if (file.kind == PackKind::Material) {
      auto bytes = bytesOf(file, kMaxSideFileSize);
      if (!bytes) return;
      std::string why;
      auto refs = readMaterialForPacking(std::string(bytes->begin(), bytes->end()), &why);
      if (!refs) {
        list_.notes.push_back(name + ": " + why + "; what it names is not followed");
        return;
      }
      for (auto& ref : *refs) {
        // Example: '$envmap' naming 'materials/env/sky.vtf' also queues an optional
        // 'materials/env/sky.hdr.vtf'. The four characters cut are the '.vtf' that
        // materialValueName always adds to texture names.
        if (ref.envmap) add(ref.name.substr(0, ref.name.size() - 4) + ".hdr.vtf", name, ref.key, true);
        add(std::move(ref.name), name, std::move(ref.key));
      }
    } else if (endsWithText(name, ".mdl")) {
      followModel(file);
    } else if (name.compare(0, 19, "resource/overviews/") == 0) {
      auto bytes = bytesOf(file, kMaxSideFileSize);
      if (!bytes) return;
      for (const auto& entity : splitEntities(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size())))
        if (const std::string* material = entityValue(entity, "material"))
          add(materialValueName(*material, ".vmt"), name, "material");
    }
  }

  void followModel(const PackFile& file) {
    const std::string& name = file.name;
    const std::string stem = name.substr(0, name.size() - 4);
    // Each side file goes along when present: an animation-only model has
    // no meshes, and older models lack some of the mesh files.
    for (const char* side : {".vvd", ".dx80.vtx", ".dx90.vtx", ".sw.vtx", ".vtx", ".phy", ".ani"})
      add(stem + side, name, "model data", true);
    // Models are read up to 256 MB, the same cap readMdlHeader uses.
    auto bytes = bytesOf(file, uint64_t{256} << 20);
    if (!bytes) return;
    std::string why;
    const auto model = readMdlHeaderMemory(bytes->data(), bytes->size(), &why);
    if (!model) {
      list_.notes.push_back(name + ": " + why + "; its materials are not followed");
      return;
    }
    for (const auto& texture : model->textures) {
      // The engine takes the first folder that holds the material; when none
      // does, the first folder's is the one reported missing.
      std::string chosen;
      for (const auto& folder : model->materialFolders) {
        const std::string candidate = materialValueName(folder + texture, ".vmt");
        if (candidate.empty()) continue;
        if (chosen.empty()) chosen = candidate;
        // A name already in files_ is taken, whatever its state, without another lookup. Example:
        // folders 'models\a\' and 'models\b\' with texture 'crate' try
        // 'materials/models/a/crate.vmt', then '.../b/crate.vmt'. When neither is found, the first
        // is queued.
        if (files_.count(candidate) || locate(candidate).state != PackState::Missing) {
          chosen = candidate;
          break;
        }
      }
      // With no folders, the texture name alone is taken as the material path.
      if (model->materialFolders.empty()) chosen = materialValueName(texture, ".vmt");
      add(chosen, name, "texture");
    }
    for (const auto& include : model->includeModels) add(normalizeGamePath(include), name, "included model");
  }

  const PackMap& map_;
  const PackSources& sources_;
  const PackOptions& options_;
  PackList list_;
  std::unordered_map<std::string, ZipEntry> pak_;
  std::map<std::string, PackFile> files_;  // sorted by archive name
  std::deque<Pending> queue_;
  FolderSearch folders_;
};

void appendReferrer(std::string& out, const PackReferrer& referrer) {
  // An empty `from` marks a reference made by the map itself.
  out += referrer.from.empty() ? "the map" : referrer.from;
  out += " (" + referrer.how + ")";
}

}  // namespace

// The map name is the file name without its last extension. The extension is compared in lower
// case, so '.BSP' counts. A source map gives materials and entities only; a compiled map adds
// static props and its embedded zip.
std::optional<PackMap> readPackMap(const std::string& path, std::string* why) {
  PackMap map;
  std::string file = fileNameOfPath(path);
  const size_t dot = file.rfind('.');
  const std::string extension = dot == std::string::npos ? "" : lower(file.substr(dot));
  map.name = dot == std::string::npos ? file : file.substr(0, dot);
  if (extension == ".vmf") {
    auto vmf = readVmf(path, why);
    if (!vmf) return std::nullopt;
    map.materials = std::move(vmf->materials);
    map.entities = std::move(vmf->entities);
    return map;
  }
  if (extension != ".bsp") {
    if (why) *why = "not a map: a compiled map (.bsp) or a map source (.vmf) is read";
    return std::nullopt;
  }
  auto bsp = readBsp(path, why);
  if (!bsp) return std::nullopt;
  map.materials = std::move(bsp->materials);
  map.entities = std::move(bsp->entities);
  map.staticProps = std::move(bsp->staticPropModels);
  map.pakLump = std::move(bsp->pakLump);
  return map;
}

// A folder is kept as a path and searched name by name. A VPK directory is read once, here, and
// kept as a name index.
bool addStockSource(PackSources& sources, const std::string& path, std::string* why) {
  std::error_code error;
  if (fs::is_directory(path, error)) {
    sources.stockDirs.push_back(path);
    return true;
  }
  if (!endsWithText(lower(path), "_dir.vpk")) {
    if (why) *why = "neither a folder nor a VPK directory (_dir.vpk)";
    return false;
  }
  std::string vpkWhy;
  const auto directory = readVpkDirectory(path, &vpkWhy);
  if (!directory) {
    if (why) *why = "can't read the VPK directory: " + vpkWhy;
    return false;
  }
  sources.stockIndexes.push_back(indexOfVpk(*directory));
  return true;
}

PackList walkPackList(const PackMap& map, const PackSources& sources, const PackOptions& options) {
  return Walk(map, sources, options).run();
}

// With no kind given, every file counts.
PackCounts countPackFiles(const PackList& list, std::optional<PackKind> kind) {
  PackCounts counts;
  for (const auto& file : list.files) {
    if (kind && file.kind != *kind) continue;
    switch (file.state) {
      case PackState::Packed: ++counts.packed; break;
      case PackState::Stock: ++counts.stock; break;
      case PackState::Missing: ++counts.missing; break;
      case PackState::InMap: ++counts.inMap; break;
    }
  }
  return counts;
}

const char* packKindName(PackKind kind) {
  switch (kind) {
    case PackKind::Material: return "material";
    case PackKind::Texture: return "texture";
    case PackKind::Model: return "model";
    case PackKind::Sound: return "sound";
    case PackKind::Other: break;
  }
  return "other";
}

// Embedded files get no column. A closing line counts them, and only when there are any.
std::string packSummaryText(const PackList& list, const char* lineEnd) {
  std::string out;
  char line[96];
  std::snprintf(line, sizeof line, "%-10s %7s %7s %7s", "", "packed", "stock", "missing");
  out += std::string(line) + lineEnd;
  const PackKind kinds[] = {PackKind::Material, PackKind::Texture, PackKind::Model, PackKind::Sound, PackKind::Other};
  const char* labels[] = {"materials", "textures", "models", "sounds", "other"};
  auto row = [&](const char* label, const PackCounts& counts) {
    std::snprintf(line, sizeof line, "%-10s %7zu %7zu %7zu", label, counts.packed, counts.stock, counts.missing);
    out += std::string(line) + lineEnd;
  };
  // One row per kind, then a total row.
  for (size_t i = 0; i < 5; ++i) row(labels[i], countPackFiles(list, kinds[i]));
  const PackCounts all = countPackFiles(list);
  row("all", all);
  if (all.inMap) out += std::to_string(all.inMap) + " files the map holds already were followed, not listed" + lineEnd;
  return out;
}

// Two lines per packed file: its archive name, then the disk path to take it from.
std::string packListText(const PackList& list) {
  std::string out;
  for (const auto& file : list.files)
    if (file.state == PackState::Packed) out += file.name + "\n" + file.diskPath + "\n";
  return out;
}

std::string packChain(const PackList& list, const PackFile& file) {
  std::string out = file.name;
  const PackFile* at = &file;
  // A chain can come back on itself (two materials that include each
  // other): it stops at the first file it has named.
  std::vector<const PackFile*> named{at};
  while (at && !at->referrers.empty()) {
    const PackReferrer& referrer = at->referrers.front();
    out += ", from ";
    appendReferrer(out, referrer);
    if (referrer.from.empty()) break;
    // list.files is sorted by name, so a binary search finds the referrer.
    const auto next = std::lower_bound(list.files.begin(), list.files.end(), referrer.from,
                                       [](const PackFile& f, const std::string& n) { return f.name < n; });
    at = next != list.files.end() && next->name == referrer.from ? &*next : nullptr;
    if (at && std::find(named.begin(), named.end(), at) != named.end()) break;
    named.push_back(at);
  }
  return out;
}

// Escapes quotes, backslashes and control characters. Every other byte, including bytes above 127,
// is copied as it is.
std::string jsonQuote(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          static const char kHex[] = "0123456789abcdef";
          out += "\\u00";
          out += kHex[(c >> 4) & 0xF];
          out += kHex[c & 0xF];
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

std::string packReportJson(const PackList& list) {
  // The report lists every file with its referrers, then missing files as referrer chains, then
  // stock file names, then notes. Each section follows list order.
  auto referrersOf = [](const PackFile& file) {
    std::string out = "[";
    for (size_t i = 0; i < file.referrers.size(); ++i) {
      std::string text;
      appendReferrer(text, file.referrers[i]);
      out += (i ? ", " : "") + jsonQuote(text);
    }
    return out + "]";
  };
  auto stateName = [](PackState state) {
    switch (state) {
      case PackState::Packed: return "packed";
      case PackState::Stock: return "stock";
      case PackState::Missing: return "missing";
      case PackState::InMap: break;
    }
    return "in map";
  };
  std::string files, missing, stock;
  for (const auto& file : list.files) {
    std::string entry = "    {\"kind\": " + jsonQuote(packKindName(file.kind)) + ", \"name\": " + jsonQuote(file.name) +
                        ", \"state\": " + jsonQuote(stateName(file.state));
    // Only packed files have a disk path. case_differs flags a file that only the case-blind
    // search found.
    if (file.state == PackState::Packed) {
      entry += ", \"path\": " + jsonQuote(file.diskPath);
      if (file.caseOnly) entry += ", \"case_differs\": true";
    }
    entry += ", \"referrers\": " + referrersOf(file) + "}";
    files += (files.empty() ? "\n" : ",\n") + entry;
    if (file.state == PackState::Missing) missing += (missing.empty() ? "\n    " : ",\n    ") + jsonQuote(packChain(list, file));
    if (file.state == PackState::Stock) stock += (stock.empty() ? "\n    " : ",\n    ") + jsonQuote(file.name);
  }
  std::string notes;
  for (const auto& note : list.notes) notes += (notes.empty() ? "\n    " : ",\n    ") + jsonQuote(note);
  const auto all = countPackFiles(list);
  return "{\n  \"map\": " + jsonQuote(list.mapName) + ",\n  \"counts\": {\"packed\": " + std::to_string(all.packed) +
         ", \"stock\": " + std::to_string(all.stock) + ", \"missing\": " + std::to_string(all.missing) +
         ", \"in_map\": " + std::to_string(all.inMap) + "},\n  \"files\": [" + files + (files.empty() ? "" : "\n  ") +
         "],\n  \"missing\": [" + missing + (missing.empty() ? "" : "\n  ") + "],\n  \"stock\": [" + stock +
         (stock.empty() ? "" : "\n  ") + "],\n  \"notes\": [" + notes + (notes.empty() ? "" : "\n  ") + "]\n}\n";
}

bool matchesPackGlob(std::string_view glob, std::string_view name) {
  // Iterative matching with one backtrack point: linear enough for names of
  // a few hundred characters, whatever the glob holds.
  size_t g = 0, n = 0, starG = std::string_view::npos, starN = 0;
  // Letters compare without case, and '\' equals '/', on both sides.
  auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c == '\\' ? '/' : c; };
  while (n < name.size()) {
    // A '*' records where to resume. On a later mismatch the star takes one more name character
    // and matching restarts after it. Example: '*.vtf' against 'a.vtf' fails first at 'a'; the
    // star then takes 'a', and '.vtf' matches.
    if (g < glob.size() && glob[g] == '*') {
      starG = g++;
      starN = n;
    } else if (g < glob.size() && (glob[g] == '?' || fold(glob[g]) == fold(name[n]))) {
      ++g;
      ++n;
    } else if (starG != std::string_view::npos) {
      g = starG + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (g < glob.size() && glob[g] == '*') ++g;
  // Trailing stars match the empty rest; anything else left over in the glob fails.
  return g == glob.size();
}

}  // namespace tesk
