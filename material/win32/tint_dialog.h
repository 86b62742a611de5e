// The envmap tint's colour dialog and its swatch in the Material dialog.
#pragma once

#include <windows.h>

namespace tesk {

// The colour dialog's 16 custom colours: a grey ramp from white to black on
// first use, then whatever the user left there, for the rest of the run.
extern COLORREF tintCustomColors[16];

// Runs the colour dialog owned by `owner`, starting at envmapTint. On OK the
// colour goes to envmapTint and `out` and the result is true.
bool chooseTint(COLORREF& out, HWND owner);

// Fills the swatch control (5200) of `dialog` with envmapTint.
void drawTintSwatch(HWND dialog);

}  // namespace tesk
