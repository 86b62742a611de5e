// Model headers (versions 44 to 49): the material folders and texture names
// a model draws with, and the models it includes. Meshes and animations are
// not read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tesk {

struct MdlInfo {
  int32_t version = 0;
  std::string name;  // the model's own name field
  // The folders under materials/ the engine searches, each ending with a
  // slash as stored ("models\\props\\"), and the texture names; each
  // texture is found as materials/<folder><name>.vmt in the first folder
  // that holds it.
  std::vector<std::string> materialFolders;
  std::vector<std::string> textures;
  std::vector<std::string> includeModels;  // "models/custom/shared_anims.mdl", as stored
};

// Reads the header of the model in `data`. Each table's count is checked
// against the data before anything is reserved, and each name must end
// inside the data. Returns nothing for anything else; `why`, when given,
// then says what is wrong.
std::optional<MdlInfo> readMdlHeaderMemory(const uint8_t* data, size_t size, std::string* why = nullptr);

// The same for a file, read whole (up to 256 MB).
std::optional<MdlInfo> readMdlHeader(const std::string& path, std::string* why = nullptr);

}  // namespace tesk
