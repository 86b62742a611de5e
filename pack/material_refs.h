// What a material names that a packed map needs too: its textures, the
// materials it falls back to or draws with, and the material a patch
// material includes. Keys are compared without case, wherever they stand:
// in the root block, in fallback and conditional blocks, in proxies.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tesk {

struct MaterialRef {
  enum Kind { Texture, Material };
  Kind kind = Texture;
  std::string key;   // as written, lower case, its "ldr?"-style prefix removed: "$basetexture", "include"
  std::string name;  // the archive name: "materials/brick/wall01.vtf"
  bool envmap = false;  // an $envmap: its ".hdr.vtf" twin goes along when present
};

// The value of a texture or material key as an archive name: backslashes
// become slashes, a leading "materials/" and the extension go, case is
// folded, then "materials/" and `extension` (".vtf", ".vmt") are added.
// Empty for values that name no file: "", render targets ("_rt_..."),
// "env_cubemap".
std::string materialValueName(std::string_view value, std::string_view extension);

// Every file the material text names, in text order, each once, read as
// the game reads materials (keys and values with or without quotes; entries
// under every condition count, since the map may run on any platform).
// Nothing when the text does not parse; `why` then says why. Every material
// the pack list reads goes through here.
std::optional<std::vector<MaterialRef>> readMaterialForPacking(std::string text, std::string* why = nullptr);

}  // namespace tesk
