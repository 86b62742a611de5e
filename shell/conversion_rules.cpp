// The normal-map name test and the scale dialog's exponent choice.
#include "shell/conversion_rules.h"

#include <string_view>

#include "keyvalues/kv_tree.h"

namespace tesk {

bool isNormalMapName(const std::string& textureName) {
  static constexpr std::string_view kEnding = "_normal.vtf";
  return textureName.size() >= kEnding.size() &&
         equalNoCase(std::string_view(textureName).substr(textureName.size() - kEnding.size()), kEnding);
}

int scaleDialogExponent(int32_t side) {
  if (side < 4) side = 4;
  if (side > 2048) side = 2048;
  if (side < 6) return 2;
  // Each bound 3 × 2^(e-1) is the midpoint between 2^e and 2^(e+1), as 6 is between 4 and 8. So 11
  // gives 3 (8), and 12 gives 4 (16).
  for (int e = 3; e <= 10; ++e)
    if (side < 3 * (1 << (e - 1))) return e;
  return 11;
}

}  // namespace tesk
