// The exclusions among the Material dialog's alpha switches.
#include "material/material_switches.h"

namespace tesk {

MaterialSwitches clickMaterialSwitch(MaterialSwitches s, MaterialSwitch clicked) {
  switch (clicked) {
    case MaterialSwitch::BumpAlpha:
      if (s.bumpAlpha) {
        s.bumpAlpha = false;
      } else {
        s.specularMask = 0;
        s.bumpAlpha = true;
        s.baseAlpha = s.specularAlpha = false;
      }
      break;
    case MaterialSwitch::BaseAlpha:
    case MaterialSwitch::SpecularAlpha:
      if (s.specularAlpha) {
        s.baseAlpha = s.specularAlpha = false;
      } else {
        s.specularMask = 0;
        s.additive = s.translucent = s.bumpAlpha = false;
        s.baseAlpha = s.specularAlpha = true;
      }
      break;
    case MaterialSwitch::Translucent:
      // The base alpha serves one purpose at a time.
      s.translucent = !s.translucent;
      if (s.translucent) s.specularAlpha = s.baseAlpha = s.additive = false;
      break;
    case MaterialSwitch::Additive:
      s.additive = !s.additive;
      if (s.additive) s.specularAlpha = s.baseAlpha = s.translucent = false;
      break;
  }
  return s;
}

MaterialSwitches chooseSpecularMask(MaterialSwitches s, int position) {
  if (position < 0) return s;
  // A specular texture replaces either alpha channel as the mask.
  if (position > 0) s.bumpAlpha = s.baseAlpha = s.specularAlpha = false;
  s.specularMask = position;
  return s;
}

}  // namespace tesk
