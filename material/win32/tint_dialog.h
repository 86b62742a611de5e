// The envmap tint's colour dialog and its swatch in the Material dialog.
#pragma once

#include <windows.h>

#include <cstdint>

#include "material/tint.h"

namespace tesk {

// Runs the colour dialog owned by `owner`, starting at `envmapTint`, with the
// custom colours of `tint` (the grey ramp from white to black put in on first
// use; the user's changes stay there whatever the button). On OK the colour
// goes to `envmapTint` and the result is true; on cancel the colour is left
// alone and the result is false.
bool chooseTint(uint32_t& envmapTint, HWND owner, TintState& tint);

// Fills the swatch control (5200) of `dialog` with `colour`, outlined in
// black. The control paints itself first, so the swatch is not covered.
void drawTintSwatch(HWND dialog, uint32_t colour);

}  // namespace tesk
