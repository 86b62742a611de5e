// The directory of a game's VPK archives (`*_dir.vpk`, versions 1 and 2):
// the names of the files they hold. File contents are not read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pack/game_path.h"

namespace tesk {

struct VpkDirectory {
  uint32_t version = 0;
  // Every file's full name, "materials/brick/wall01.vmt", lower case with
  // forward slashes (see normalizeGamePath), in tree order.
  std::vector<std::string> files;
};

// Reads the directory tree in `data` (the header and the tree at least; what
// follows the tree is not looked at). Each extension, path and name must end
// inside the tree, each entry's fixed part and preload bytes must fit in it,
// and each entry must end with its 0xFFFF terminator. Returns nothing for
// anything else; `why`, when given, then says what is wrong.
std::optional<VpkDirectory> readVpkDirectoryMemory(const uint8_t* data, size_t size, std::string* why = nullptr);

// The same for a file: only the header and the tree are read from it.
std::optional<VpkDirectory> readVpkDirectory(const std::string& path, std::string* why = nullptr);

// The names of `directory` as a set that answers case- and slash-blind.
GameFileIndex indexOfVpk(const VpkDirectory& directory);

}  // namespace tesk
