// Map sources (.vmf): the materials of the brush sides and the entities with
// their keys, as the pack list needs them. The reader is tolerant: quoted
// and bare tokens are taken, a brace left open runs to the end of the text,
// a stray closing brace is dropped, and what it can't pair it drops rather
// than refusing the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pack/entity_text.h"

namespace tesk {

struct VmfInfo {
  // The "material" of every brush side (of the world and of brush entities),
  // each once (compared without case), in text order.
  std::vector<std::string> materials;
  // The world (classname worldspawn) and every entity, hidden ones too, with
  // their own keys; the blocks inside them (solids, connections, editor) are
  // not taken as keys.
  std::vector<BspEntity> entities;
};

// Blocks nested deeper than this are skipped whole: real files nest a few
// levels, and a bound keeps a hostile file from growing the reader's stack.
constexpr int kVmfMaxDepth = 64;

VmfInfo readVmfMemory(std::string_view text);

// The same for a file, read whole (up to 1 GB); nothing when it can't be
// read, with the reason in `why`.
std::optional<VmfInfo> readVmf(const std::string& path, std::string* why = nullptr);

}  // namespace tesk
