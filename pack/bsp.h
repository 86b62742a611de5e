// Compiled maps (versions 19, 20 and 21, including the 21 variant whose lump
// entries put the version first): what the pack list needs of them. Nothing
// compressed is read: a map whose needed lumps are compressed is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pack/entity_text.h"

namespace tesk {

struct BspInfo {
  int32_t version = 0;
  int32_t mapRevision = 0;
  bool versionFirstLumps = false;  // the 21 variant with {version, offset, length, fourCC} entries
  // Every material name of the texture data, in its order, each once
  // (compared without case). The compiler stores only names that brush sides,
  // faces and overlays use, so no face can name a material missing here.
  std::vector<std::string> materials;
  std::vector<BspEntity> entities;
  std::vector<std::string> staticPropModels;  // the static-prop dictionary, as stored
  std::vector<std::string> pakFiles;          // names of the embedded files, folders left out
  std::vector<uint8_t> pakLump;               // the embedded zip archive itself, to read its members
};

// Reads the parts of a compiled map the pack list needs. Every lump's extent
// is checked against the data, every count against its lump, every name
// against its table before anything is copied. Returns nothing for anything
// else; `why`, when given, then says what is wrong.
std::optional<BspInfo> readBspMemory(const uint8_t* data, size_t size, std::string* why = nullptr);

// The same for a file, read whole (up to 2 GB: lump offsets are 31-bit).
std::optional<BspInfo> readBsp(const std::string& path, std::string* why = nullptr);

}  // namespace tesk
