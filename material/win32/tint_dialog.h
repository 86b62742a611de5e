// The envmap tint's colour dialog and its swatch in the Material dialog.
#pragma once

#include <windows.h>

namespace tesk {

// The colour dialog's 16 custom colours: a grey ramp from white to black on
// first use, then whatever the user left there, for the rest of the run.
extern COLORREF tintCustomColors[16];
// Whether the ramp has been put in; clearing it makes the next colour dialog
// start from the ramp again.
extern bool tintCustomColorsFilled;

// Runs the colour dialog owned by `owner`, starting at envmapTint. On OK the
// colour goes to envmapTint and `out` and the result is true; on cancel
// nothing changes and the result is false.
bool chooseTint(COLORREF& out, HWND owner);

// Fills the swatch control (5200) of `dialog` with envmapTint, outlined in
// black. The control paints itself first, so the swatch is not covered.
void drawTintSwatch(HWND dialog);

}  // namespace tesk
