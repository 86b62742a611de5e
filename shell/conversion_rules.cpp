// The normal-map name test and the scale dialog's exponent choice.
#include "shell/conversion_rules.h"

namespace tesk {

bool isNormalMapName(const std::string& textureName) {
  static const char kEnding[] = "_normal.vtf";
  const size_t length = sizeof kEnding - 1;
  if (textureName.size() < length) return false;
  for (size_t i = 0; i < length; ++i) {
    char c = textureName[textureName.size() - length + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kEnding[i]) return false;
  }
  return true;
}

int scaleDialogExponent(int32_t side) {
  if (side < 4) side = 4;
  if (side > 2048) side = 2048;
  if (side < 6) return 2;
  for (int e = 3; e <= 10; ++e)
    if (side < 3 * (1 << (e - 1))) return e;
  return 11;
}

}  // namespace tesk
