// MaterialSettings, the values of one Material dialog, with the names derived
// from them: texture names, the VMT file name, the texture prefix.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "keyvalues/kv_tree.h"
#include "filelist/file_list_model.h"

namespace tesk {

// What the Material dialog holds, with the values it opens with on a new
// material. Texture fields count from 1: 0 is the combo box's empty entry,
// k >= 1 the k-th ImageEntry of the file list.
struct MaterialSettings {
  int shader = 0;   // position in the shader list, -1 when nothing is selected
  int surface = 0;  // position in the surface list, -1 when nothing is selected
  int baseTexture = 0;
  int bumpMap = 0;
  int specularMask = 0;
  bool bumpAlphaMask = false;
  bool baseAlphaMask = false;
  bool translucent = false;
  bool additive = false;
  bool passBullets = false;
  bool selfIllum = false;
  bool noCull = false;  // no dialog has a control for it, so it stays off
  bool contrastOn = false;
  float contrast = 1.0f;
  bool saturationOn = false;
  float saturation = 1.0f;
  bool decal = false;
  float decalScale = 1.0f;
  std::string keywords;               // at most kMaxKeywords characters
  uint32_t tint = 0x00808080;         // envmap tint, red in the low byte; mid grey at start
};

// Longest keywords text the dialog hands on.
constexpr size_t kMaxKeywords = 1022;

// Settings for a new material: the defaults, with the first selected texture
// of the list (if any) as base texture.
MaterialSettings newMaterialSettings(const FileList& files);

// Reads a number edit's text as the dialog does: a leading "%e" number from
// its first 79 characters. Text that does not begin with a finite number
// gives 1.0, the edits' own start value, so no "inf" or "nan" can reach a
// file, where it would not parse.
float readSettingNumber(std::string_view text);

// The texture name of field k (k >= 1): the ImageEntry's file name without its
// last four characters. Empty for 0 or a position past the list.
std::string textureName(const FileList& files, int k);

// "<texture name>.vmt" for the base texture; empty when there is none.
std::string vmtFileName(const FileList& files, const MaterialSettings& settings);

// localPath followed by one backslash, or empty when localPath is empty.
std::string texturePrefix(const std::string& localPath);

// The entry `position` steps from `first` (no step for a negative position), or
// null when the list ends before it.
const KvNode* listEntryAt(const KvNode* first, int position);

}  // namespace tesk
