// Fuzz target for the compiled-map reader: any bytes go to readBspMemory,
// and once more to the entity text splitter as text. An accepted map must
// hold a version read and names no longer than a game path; split text can't
// give more text than went in, nor an entity without pairs.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "pack/bsp.h"
#include "pack/entity_text.h"
#include "pack/game_path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  size_t total = 0;
  for (const auto& entity : tesk::splitEntities(text)) {
    if (entity.empty()) std::abort();
    for (const auto& [key, value] : entity) total += key.size() + value.size();
  }
  if (total > size) std::abort();

  const auto info = tesk::readBspMemory(data, size);
  if (!info) return 0;
  if (info->version < 19 || info->version > 21) std::abort();
  for (const auto& name : info->materials)
    if (name.size() > tesk::kMaxGamePathLength) std::abort();
  for (const auto& name : info->staticPropModels)
    if (name.size() > 128) std::abort();
  for (const auto& name : info->pakFiles)
    if (name.empty() || name.back() == '/') std::abort();
  return 0;
}
