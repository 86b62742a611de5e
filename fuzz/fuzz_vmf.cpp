// Fuzz target for the map source reader: any bytes go to readVmfMemory as
// text, and every material it takes goes on to the pack list's naming of
// material values. Nothing it gives can be longer than what went in, no side
// material is empty or longer than a game path, no entity is without pairs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "pack/game_path.h"
#include "pack/material_refs.h"
#include "pack/vmf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const tesk::VmfInfo info = tesk::readVmfMemory(text);
  size_t total = 0;
  for (const auto& name : info.materials) {
    if (name.empty() || name.size() > tesk::kMaxGamePathLength) std::abort();
    total += name.size();
    const std::string archive = tesk::materialValueName(name, ".vmt");
    if (!archive.empty() && archive.compare(0, 10, "materials/") != 0) std::abort();
  }
  for (const auto& entity : info.entities) {
    if (entity.empty()) std::abort();
    for (const auto& [key, value] : entity) total += key.size() + value.size();
  }
  if (total > size) std::abort();
  return 0;
}
