// Fuzz target for the VPK directory reader: any bytes go to
// readVpkDirectoryMemory. Every name it gives must already be in the
// normalised spelling, no longer than a game path, and found by the index.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "pack/game_path.h"
#include "pack/vpk.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto directory = tesk::readVpkDirectoryMemory(data, size);
  if (!directory) return 0;
  const tesk::GameFileIndex index = tesk::indexOfVpk(*directory);
  for (const auto& name : directory->files) {
    if (name.size() > tesk::kMaxGamePathLength || tesk::normalizeGamePath(name) != name) std::abort();
    if (!index.contains(name)) std::abort();
  }
  return 0;
}
