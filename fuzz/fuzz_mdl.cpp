// Fuzz target for the model header reader: any bytes go to
// readMdlHeaderMemory. An accepted header must have a version read and names
// no longer than a game path.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "pack/game_path.h"
#include "pack/mdl.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto info = tesk::readMdlHeaderMemory(data, size);
  if (!info) return 0;
  if (info->version < 44 || info->version > 49 || info->name.size() > 64) std::abort();
  for (const auto* names : {&info->textures, &info->materialFolders, &info->includeModels})
    for (const auto& name : *names)
      if (name.size() > tesk::kMaxGamePathLength) std::abort();
  return 0;
}
