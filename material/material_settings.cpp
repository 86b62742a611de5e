// MaterialSettings defaults and the names derived from them.
#include "material/material_settings.h"

#include <cmath>
#include <cstdio>

namespace tesk {

// Positions count from 1, so image i=0 becomes baseTexture 1. With no selected image, baseTexture
// stays 0, the empty entry.
MaterialSettings newMaterialSettings(const FileList& files) {
  MaterialSettings settings;
  for (size_t i = 0; i < files.images.size(); ++i) {
    if (files.images[i].selected) {
      settings.baseTexture = static_cast<int>(i) + 1;
      break;
    }
  }
  return settings;
}

float readSettingNumber(std::string_view text) {
  // substr clamps, so text shorter than 79 characters is taken whole.
  const std::string head(text.substr(0, 79));
  float value = 0;
  // Empty text, text that is not a number, and "inf" or "nan" all give 1.0.
  if (std::sscanf(head.c_str(), "%e", &value) != 1 || !std::isfinite(value)) return 1.0f;
  return value;
}

std::string textureName(const FileList& files, int k) {
  if (k < 1 || static_cast<size_t>(k) > files.images.size()) return {};
  const std::string& name = files.images[static_cast<size_t>(k) - 1].fileName;
  // "rock.vtf" gives "rock". A name shorter than four characters gives an empty string.
  return name.substr(0, name.size() < 4 ? 0 : name.size() - 4);
}

std::string vmtFileName(const FileList& files, const MaterialSettings& settings) {
  if (settings.baseTexture < 1 || static_cast<size_t>(settings.baseTexture) > files.images.size()) return {};
  return textureName(files, settings.baseTexture) + ".vmt";
}

std::string texturePrefix(const std::string& localPath) {
  return localPath.empty() ? std::string() : localPath + '\\';
}

const KvNode* listEntryAt(const KvNode* first, int position) {
  const KvNode* node = first;
  // A negative position skips the loop and returns `first` itself, which may be null.
  for (int i = 0; i < position && node; ++i) node = node->next.get();
  return node;
}

}  // namespace tesk
