// Compiled map reader: header and lump directory, texture data names, entity
// text, the static-prop dictionary of the game lump and the embedded zip's
// directory.
#include "pack/bsp.h"

#include <array>
#include <unordered_set>

#include "pack/byte_view.h"
#include "pack/game_path.h"
#include "pack/zip_directory.h"
#include "platform/files.h"

namespace tesk {
namespace {

constexpr uint64_t kLumpCount = 64;
// The 8 bytes of ident and version, then 64 directory entries of 16 bytes, then the 4-byte map
// revision: 8 + 1024 + 4 = 1036 bytes. No map is shorter.
constexpr uint64_t kHeaderSize = 8 + kLumpCount * 16 + 4;
// Largest file readBsp will load into memory: 2^31 bytes.
constexpr uint64_t kMaxFileSize = uint64_t{1} << 31;

// Directory positions of the only lumps this reader looks at. No other lump is ever touched.
enum LumpIndex : size_t {
  kEntities = 0,
  kTexdata = 2,
  kGameLump = 35,
  kPakfile = 40,
  kTexdataStringData = 43,
  kTexdataStringTable = 44,
};

constexpr uint64_t kTexdataSize = 32;  // reflectivity[3], name index, four sizes
constexpr uint32_t kStaticPropId = 0x73707270;  // 'sprp'
constexpr uint64_t kStaticPropNameSize = 128;

// One directory entry. readLumps fills it from either entry layout.
struct Lump {
  uint64_t offset = 0, length = 0;
  uint32_t fourCC = 0;  // the uncompressed size of a compressed lump, else 0
};
using LumpTable = std::array<Lump, kLumpCount>;

// Sets `why` when the caller asked for it and returns false, so each check can end in one `return
// fail(...)`.
bool fail(std::string* why, std::string text) {
  if (why) *why = std::move(text);
  return false;
}

// Reads all 64 entries without judging them; misplacedLump does that afterwards. The default
// layout has offset at byte 0 and length at byte 4. With `versionFirst` they move to bytes 4 and
// 8. fourCC is at byte 12 in both. The last entry ends at byte 1032, so the caller must have
// checked that the header is held.
LumpTable readLumps(ByteView file, bool versionFirst) {
  LumpTable lumps;
  for (uint64_t i = 0; i < kLumpCount; ++i) {
    const uint64_t at = 8 + i * 16;
    Lump& lump = lumps[i];
    lump.offset = file.u32(at + (versionFirst ? 4 : 0));
    lump.length = file.u32(at + (versionFirst ? 8 : 4));
    lump.fourCC = file.u32(at + 12);
  }
  return lumps;
}

// A lump directory fits when every lump lies inside the file and none with
// bytes starts inside the header. Read in the wrong field order, a directory
// takes the small version numbers for offsets and fails the second test.
std::optional<uint64_t> misplacedLump(ByteView file, const LumpTable& lumps) {
  for (uint64_t i = 0; i < kLumpCount; ++i) {
    const Lump& lump = lumps[i];
    if (!file.holds(lump.offset, lump.length)) return i;
    if (lump.length > 0 && lump.offset < kHeaderSize) return i;
  }
  return std::nullopt;
}

// The lump's extent needs no check here, because readBspMemory refuses the map earlier if any
// entry falls outside the file. A nonzero fourCC marks compression, but only a lump that has bytes
// is refused for it.
bool lumpBytes(ByteView file, const LumpTable& lumps, size_t index, const char* what, ByteView& out,
               std::string* why) {
  const Lump& lump = lumps[index];
  if (lump.fourCC != 0 && lump.length > 0)
    return fail(why, std::string("the ") + what + " lump is compressed; only uncompressed maps are read");
  out = file.part(lump.offset, lump.length);
  return true;
}

// Material names come through three lumps. Each 32-byte texture data record holds an index into
// the name table. Each 4-byte entry of that table is an offset into the string lump.
bool readMaterials(ByteView file, const LumpTable& lumps, std::vector<std::string>& materials, std::string* why) {
  ByteView texdata, table, strings;
  if (!lumpBytes(file, lumps, kTexdata, "texture data", texdata, why) ||
      !lumpBytes(file, lumps, kTexdataStringTable, "texture name table", table, why) ||
      !lumpBytes(file, lumps, kTexdataStringData, "texture name", strings, why))
    return false;
  if (texdata.size % kTexdataSize != 0) return fail(why, "the texture data lump holds a partial record");
  // The number of whole entries the table holds. A trailing 1 to 3 bytes are ignored.
  const uint64_t names = table.size / 4;
  std::unordered_set<std::string> seen;
  for (uint64_t at = 0; at < texdata.size; at += kTexdataSize) {
    // The name index sits at byte 12, after the three reflectivity floats.
    const int32_t index = texdata.i32(at + 12);
    // A negative index, or one at or past `names`, would read outside the table.
    if (index < 0 || static_cast<uint64_t>(index) >= names)
      return fail(why, "a texture names an entry past the texture name table");
    const int32_t offset = table.i32(static_cast<uint64_t>(index) * 4);
    // A negative offset is refused before the cast could turn it into a huge one. cString then
    // bounds the rest against the string lump.
    const auto name = offset < 0 ? std::nullopt : strings.cString(static_cast<uint64_t>(offset), kMaxGamePathLength);
    if (!name) return fail(why, "a texture name lies outside the texture name lump or has no end");
    // Names that differ only in case or slashes count once. The first spelling met is the one
    // kept.
    if (seen.insert(normalizeGamePath(*name)).second) materials.emplace_back(*name);
  }
  return true;
}

// The game lump starts with a part count, then one 16-byte entry per part: id at byte 0, flags at
// 4, offset at 8, length at 12.
bool readStaticProps(ByteView file, const LumpTable& lumps, std::vector<std::string>& models, std::string* why) {
  ByteView game;
  if (!lumpBytes(file, lumps, kGameLump, "game", game, why)) return false;
  // A map with an empty game lump simply has no static props.
  if (game.size == 0) return true;
  if (game.size < 4) return fail(why, "the game lump is too short for its count");
  const int32_t count = game.i32(0);
  // Bounding the count by the bytes present keeps every entry read inside the lump. For example, a
  // 36-byte lump can hold at most (36 - 4) / 16 = 2 entries.
  if (count < 0 || static_cast<uint64_t>(count) > (game.size - 4) / 16)
    return fail(why, "the game lump lists more parts than it holds");
  for (uint64_t i = 0; i < static_cast<uint64_t>(count); ++i) {
    const uint64_t at = 4 + i * 16;
    // Only the first 'sprp' part is read; the function returns from inside the loop once it has.
    if (game.u32(at) != kStaticPropId) continue;
    const uint16_t flags = game.u16(at + 4);
    const uint64_t offset = game.u32(at + 8), length = game.u32(at + 12);
    if (flags & 1) return fail(why, "the static props are compressed; only uncompressed maps are read");
    // Game lump parts are placed by file offset, not by offset in the lump.
    if (!file.holds(offset, length)) return fail(why, "the static props lie past the end of the file");
    const ByteView props = file.part(offset, length);
    if (props.size < 4) return fail(why, "the static props are too short for their model count");
    // The model dictionary leads the part: a count, then fixed 128-byte name fields.
    const int32_t names = props.i32(0);
    if (names < 0 || static_cast<uint64_t>(names) > (props.size - 4) / kStaticPropNameSize)
      return fail(why, "the static props list more models than they hold");
    models.reserve(static_cast<size_t>(names));
    for (uint64_t n = 0; n < static_cast<uint64_t>(names); ++n) {
      const char* start = reinterpret_cast<const char*>(props.data + 4 + n * kStaticPropNameSize);
      const std::string_view field(start, kStaticPropNameSize);
      // Fields are padded with zeros. A field with no zero keeps all 128 bytes.
      models.emplace_back(field.substr(0, field.find('\0')));
    }
    return true;
  }
  return true;
}

// Lists the embedded zip's files, leaving out folder entries (names ending in '/'). It keeps a
// copy of the whole lump so members can still be read once readBsp has freed the bytes it read.
bool readPakFiles(ByteView file, const LumpTable& lumps, std::vector<std::string>& names, std::vector<uint8_t>& bytes,
                  std::string* why) {
  ByteView pak;
  if (!lumpBytes(file, lumps, kPakfile, "embedded file", pak, why)) return false;
  if (pak.size == 0) return true;
  std::string zipWhy;
  auto entries = readZipDirectoryMemory(pak.data, pak.size, &zipWhy);
  if (!entries) return fail(why, "the embedded files: " + zipWhy);
  names.reserve(entries->size());
  bytes.assign(pak.data, pak.data + pak.size);
  for (auto& entry : *entries)
    if (!entry.name.empty() && entry.name.back() != '/') names.push_back(std::move(entry.name));
  return true;
}

}  // namespace

// Checks run from the cheapest: the ident, then that the whole header is held, then the version,
// then every lump's extent. Only then is any lump read, in this order: entities, materials, static
// props, embedded files. The first failure ends the read.
std::optional<BspInfo> readBspMemory(const uint8_t* data, size_t size, std::string* why) {
  const ByteView file{data, size};
  if (!file.holds(0, 4) || file.u32(0) != 0x50534256) {  // "VBSP"
    fail(why, "not a compiled map");
    return std::nullopt;
  }
  if (!file.holds(0, kHeaderSize)) {
    fail(why, "the file ends inside the map header");
    return std::nullopt;
  }
  BspInfo info;
  info.version = file.i32(4);
  // The revision follows the 64 directory entries, at byte 8 + 1024 = 1032.
  info.mapRevision = file.i32(8 + kLumpCount * 16);
  if (info.version < 19 || info.version > 21) {
    fail(why, "map version " + std::to_string(info.version) + " is not read (19 to 21 are)");
    return std::nullopt;
  }
  // The default layout is tried first. A version 21 map that misplaces a lump in the default
  // reading is retried with the version-first layout. That reading is kept only when every lump
  // fits; otherwise the error names the lump from the default reading.
  LumpTable lumps = readLumps(file, false);
  auto misplaced = misplacedLump(file, lumps);
  if (misplaced && info.version == 21) {
    LumpTable swapped = readLumps(file, true);
    if (!misplacedLump(file, swapped)) {
      lumps = swapped;
      info.versionFirstLumps = true;
      misplaced.reset();
    }
  }
  if (misplaced) {
    fail(why, "lump " + std::to_string(*misplaced) + " lies outside the file");
    return std::nullopt;
  }

  ByteView entities;
  if (!lumpBytes(file, lumps, kEntities, "entity", entities, why)) return std::nullopt;
  // The entity lump is text. splitEntities stops at its first zero byte, so a terminating zero
  // does no harm.
  info.entities = splitEntities(std::string_view(reinterpret_cast<const char*>(entities.data), entities.size));
  if (!readMaterials(file, lumps, info.materials, why) || !readStaticProps(file, lumps, info.staticPropModels, why) ||
      !readPakFiles(file, lumps, info.pakFiles, info.pakLump, why))
    return std::nullopt;
  return info;
}

// File errors come back through `why` as the file layer describes them. The bytes live only for
// this call, so the returned BspInfo holds copies.
std::optional<BspInfo> readBsp(const std::string& path, std::string* why) {
  FileError error;
  const auto bytes = readWholeFile(path, kMaxFileSize, &error);
  if (!bytes) {
    if (why) *why = describeFileError(error);
    return std::nullopt;
  }
  return readBspMemory(bytes->data(), bytes->size(), why);
}

}  // namespace tesk
