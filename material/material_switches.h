// The Material dialog's switches that exclude one another: the two alpha
// channels that can serve as the specular mask, the uses of the base
// texture's alpha, and a specular texture of its own. The dialog keeps its
// check boxes and specular combo box as these rules say.
#pragma once

namespace tesk {

struct MaterialSwitches {
  bool bumpAlpha = false;      // "Bump": the bump map's alpha is the specular mask
  bool baseAlpha = false;      // "Base": the base texture's alpha is the specular mask
  bool specularAlpha = false;  // "Specular" under Base Alpha: the same switch as "Base", shown twice
  bool translucent = false;    // "Transparent (mask)"
  bool additive = false;       // "Sprite (additive)"
  int specularMask = 0;        // the specular texture's position in its combo box, 0 for none

  bool operator==(const MaterialSwitches&) const = default;
};

enum class MaterialSwitch { BumpAlpha, BaseAlpha, SpecularAlpha, Translucent, Additive };

// A click on one of the switches. Turning an alpha source on empties the
// specular texture and turns the other source off; "Base" also takes the base
// alpha from "Transparent" and "Sprite", and either of those takes it back.
// "Base" and "Specular" go on and off together, decided by "Specular".
MaterialSwitches clickMaterialSwitch(MaterialSwitches switches, MaterialSwitch clicked);

// A position chosen in the specular combo box: a texture (above 0) turns both
// alpha sources off. A negative position (no selection) changes nothing.
MaterialSwitches chooseSpecularMask(MaterialSwitches switches, int position);

}  // namespace tesk
