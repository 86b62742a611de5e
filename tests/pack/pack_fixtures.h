// Small game files assembled in code for the pack tests: zip archives (a
// map's embedded files), compiled maps, model headers and VPK directories,
// laid out as the public formats have them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/pack/fixture_bytes.h"

namespace tesk::test {

struct ZipOptions {
  size_t prefix = 0;             // foreign bytes before the archive
  bool offsetsFromFile = false;  // directory offset counted from the file's start, not the archive's
  std::string comment;
};

// A stored-only archive: local headers with their contents (three bytes
// "abc" unless given), the central directory, the end record.
inline Bytes makeZip(const Names& names, const ZipOptions& options = {}, const Names& contents = {}) {
  Bytes zip(options.prefix, 0xAB);
  std::vector<uint32_t> locals;
  auto contentOf = [&](size_t i) { return i < contents.size() ? contents[i] : std::string("abc"); };
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    const uint32_t size = static_cast<uint32_t>(contentOf(i).size());
    locals.push_back(static_cast<uint32_t>(zip.size() - (options.offsetsFromFile ? 0 : options.prefix)));
    add32(zip, 0x04034b50);
    for (int k = 0; k < 11; ++k) add16(zip, 0);  // version .. sizes, zeroed
    put32(zip, zip.size() - 8, size);            // compressed size
    put32(zip, zip.size() - 4, size);            // size
    add16(zip, static_cast<uint32_t>(name.size()));
    add16(zip, 0);
    addText(zip, name);
    addText(zip, contentOf(i));
  }
  const size_t directory = zip.size();
  for (size_t i = 0; i < names.size(); ++i) {
    add32(zip, 0x02014b50);
    add16(zip, 20);  // made by
    add16(zip, 20);  // needed
    add16(zip, 0);   // flags
    add16(zip, 0);   // method: stored
    add32(zip, 0);   // time, date
    add32(zip, 0);   // crc
    add32(zip, static_cast<uint32_t>(contentOf(i).size()));
    add32(zip, static_cast<uint32_t>(contentOf(i).size()));
    add16(zip, static_cast<uint32_t>(names[i].size()));
    add16(zip, 0);  // extra
    add16(zip, 0);  // comment
    add16(zip, 0);  // disk
    add16(zip, 0);  // internal attributes
    add32(zip, 0);  // external attributes
    add32(zip, locals[i]);
    addText(zip, names[i]);
  }
  const size_t directorySize = zip.size() - directory;
  add32(zip, 0x06054b50);
  add16(zip, 0);
  add16(zip, 0);
  add16(zip, static_cast<uint32_t>(names.size()));
  add16(zip, static_cast<uint32_t>(names.size()));
  add32(zip, static_cast<uint32_t>(directorySize));
  add32(zip, static_cast<uint32_t>(directory - (options.offsetsFromFile ? 0 : options.prefix)));
  add16(zip, static_cast<uint32_t>(options.comment.size()));
  addText(zip, options.comment);
  return zip;
}

struct VpkFile {
  std::string extension, path, name;  // " " stands for none, as in the file
  uint16_t preload = 0;
};

// A directory with the files grouped by extension, then path, as the tree
// holds them; `after` is appended past the tree (archive data, checksums).
inline Bytes makeVpk(uint32_t version, const std::vector<VpkFile>& files, const Bytes& after = {}) {
  std::map<std::string, std::map<std::string, std::vector<const VpkFile*>>> tree;
  for (const auto& f : files) tree[f.extension][f.path].push_back(&f);
  Bytes body;
  for (const auto& [extension, paths] : tree) {
    addCString(body, extension);
    for (const auto& [path, entries] : paths) {
      addCString(body, path);
      for (const VpkFile* f : entries) {
        addCString(body, f->name);
        add32(body, 0x12345678);  // crc
        add16(body, f->preload);
        add16(body, 0);           // archive
        add32(body, 0);           // offset
        add32(body, 100);         // length
        add16(body, 0xFFFF);
        body.insert(body.end(), f->preload, 0x5A);
      }
      body.push_back(0);
    }
    body.push_back(0);
  }
  body.push_back(0);
  Bytes file;
  add32(file, 0x55aa1234);
  add32(file, version);
  add32(file, static_cast<uint32_t>(body.size()));
  if (version == 2) {
    add32(file, 0);
    add32(file, 0);
    add32(file, 48);
    add32(file, 0);
  }
  file.insert(file.end(), body.begin(), body.end());
  file.insert(file.end(), after.begin(), after.end());
  return file;
}

namespace mapfile {

constexpr int kEntities = 0, kTexdata = 2, kGame = 35, kPak = 40, kStringData = 43, kStringTable = 44;
constexpr size_t kHeader = 1036;

struct MapBuilder {
  int32_t version = 20;
  bool versionFirst = false;
  int32_t revision = 1234;
  std::map<int, Bytes> lumps;
  std::map<int, uint32_t> fourCC;
  std::optional<Names> props;  // the static-prop dictionary, placed in the game lump
  uint16_t propFlags = 0;

  // Texture data whose string table lists the names back to front, so a
  // reader that walks the string data in order gets them wrong.
  MapBuilder& materials(const Names& names) {
    Bytes data, table(4 * names.size()), texdata;
    std::vector<uint32_t> offsets;
    for (const auto& n : names) {
      offsets.push_back(static_cast<uint32_t>(data.size()));
      addText(data, n);
      data.push_back(0);
    }
    for (size_t i = 0; i < names.size(); ++i) {
      const size_t slot = names.size() - 1 - i;
      put32(table, slot * 4, offsets[i]);
      texdata.resize(texdata.size() + 32);
      put32(texdata, texdata.size() - 20, static_cast<uint32_t>(slot));
    }
    lumps[kTexdata] = texdata;
    lumps[kStringTable] = table;
    lumps[kStringData] = data;
    return *this;
  }
  MapBuilder& entities(const std::string& text) {
    Bytes b;
    addText(b, text);
    b.push_back(0);
    lumps[kEntities] = b;
    return *this;
  }

  Bytes build() const {
    Bytes file(kHeader);
    file[0] = 'V', file[1] = 'B', file[2] = 'S', file[3] = 'P';
    put32(file, 4, static_cast<uint32_t>(version));
    put32(file, kHeader - 4, static_cast<uint32_t>(revision));
    auto place = [&](int index, const Bytes& bytes) {
      while (file.size() % 4) file.push_back(0);
      const size_t at = 8 + static_cast<size_t>(index) * 16;
      const uint32_t offset = static_cast<uint32_t>(file.size()), length = static_cast<uint32_t>(bytes.size());
      put32(file, at + (versionFirst ? 4 : 0), offset);
      put32(file, at + (versionFirst ? 8 : 4), length);
      // Small lump versions, as real maps carry them.
      put32(file, at + (versionFirst ? 0 : 8), static_cast<uint32_t>(index % 3));
      const auto c = fourCC.find(index);
      put32(file, at + 12, c == fourCC.end() ? 0 : c->second);
      file.insert(file.end(), bytes.begin(), bytes.end());
    };
    for (const auto& [index, bytes] : lumps)
      if (index != kGame || !props) place(index, bytes);
    if (props) {
      // One game-lump part, placed by file offset right after its directory.
      Bytes game;
      add32(game, 1);
      add32(game, 0x73707270);
      add16(game, propFlags);
      add16(game, 10);
      add32(game, 0);  // offset, set below
      add32(game, static_cast<uint32_t>(4 + 128 * props->size() + 8));
      add32(game, static_cast<uint32_t>(props->size()));
      for (const auto& name : *props) {
        Bytes field(128);
        std::copy(name.begin(), name.end(), field.begin());
        game.insert(game.end(), field.begin(), field.end());
      }
      add32(game, 0);  // leaf count
      add32(game, 0);  // prop count
      while (file.size() % 4) file.push_back(0);
      put32(game, 12, static_cast<uint32_t>(file.size() + 20));
      place(kGame, game);
    }
    return file;
  }
};

}  // namespace mapfile

namespace modelfile {

constexpr size_t kHeader = 408;
constexpr size_t kTextures = 204, kFolders = 212, kIncludes = 336;

// A header, then the texture records, the folder table and the include
// records, then every name; the last name's zero ends the file.
inline Bytes makeModel(int32_t version, const Names& textures, const Names& folders, const Names& includes) {
  Bytes file(kHeader);
  file[0] = 'I', file[1] = 'D', file[2] = 'S', file[3] = 'T';
  put32(file, 4, static_cast<uint32_t>(version));
  const std::string name = "custom/crate.mdl";
  std::copy(name.begin(), name.end(), file.begin() + 12);
  const size_t textureAt = file.size();
  file.resize(file.size() + 64 * textures.size());
  const size_t folderAt = file.size();
  file.resize(file.size() + 4 * folders.size());
  const size_t includeAt = file.size();
  file.resize(file.size() + 8 * includes.size());
  put32(file, kTextures, static_cast<uint32_t>(textures.size()));
  put32(file, kTextures + 4, static_cast<uint32_t>(textureAt));
  put32(file, kFolders, static_cast<uint32_t>(folders.size()));
  put32(file, kFolders + 4, static_cast<uint32_t>(folderAt));
  put32(file, kIncludes, static_cast<uint32_t>(includes.size()));
  put32(file, kIncludes + 4, static_cast<uint32_t>(includeAt));
  auto addName = [&](const std::string& text) {
    const size_t at = file.size();
    file.insert(file.end(), text.begin(), text.end());
    file.push_back(0);
    return at;
  };
  for (size_t i = 0; i < textures.size(); ++i) {
    const size_t record = textureAt + 64 * i;
    put32(file, record, static_cast<uint32_t>(addName(textures[i]) - record));
  }
  for (size_t i = 0; i < folders.size(); ++i) put32(file, folderAt + 4 * i, static_cast<uint32_t>(addName(folders[i])));
  for (size_t i = 0; i < includes.size(); ++i) {
    const size_t record = includeAt + 8 * i;
    put32(file, record, static_cast<uint32_t>(addName("label") - record));
    put32(file, record + 4, static_cast<uint32_t>(addName(includes[i]) - record));
  }
  return file;
}

}  // namespace modelfile

}  // namespace tesk::test
