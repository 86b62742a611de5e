// Placeholder until the colour dialog lands.
#include "material/win32/tint_dialog.h"

namespace tesk {
COLORREF tintCustomColors[16] = {};
bool chooseTint(COLORREF&, HWND) { return false; }
void drawTintSwatch(HWND) {}
}  // namespace tesk
