// Decision rules of the conversion workflow, shared by the desktop program
// and tesk-cli: the normal-map test on a texture name and the scale dialog's
// proposal for a side that is not a power of two.
#pragma once

#include <cstdint>
#include <string>

namespace tesk {

// True when the texture name ends in "_normal.vtf", in any letter case.
bool isNormalMapName(const std::string& textureName);

// The exponent e (2 to 11) of the power of two the scale dialog proposes for
// a side: the nearest one within 4 to 2048, a side halfway between two
// powers going to the larger.
int scaleDialogExponent(int32_t side);

}  // namespace tesk
