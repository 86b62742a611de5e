// The envmap tint picked with the system colour dialog, and its swatch.
#include "material/win32/tint_dialog.h"

#include <commdlg.h>

#include "material/tint.h"
#include "resources/resource.h"

namespace tesk {

COLORREF tintCustomColors[16] = {};
bool tintCustomColorsFilled = false;

bool chooseTint(COLORREF& out, HWND owner) {
  if (!tintCustomColorsFilled) {
    // White first, black last, in even steps of 17.
    for (int i = 0; i < 16; ++i) {
      const BYTE grey = static_cast<BYTE>((15 - i) * 17);
      tintCustomColors[i] = RGB(grey, grey, grey);
    }
    tintCustomColorsFilled = true;
  }
  CHOOSECOLORA request = {};
  request.lStructSize = sizeof request;
  request.hwndOwner = owner;
  request.rgbResult = envmapTint;
  request.lpCustColors = tintCustomColors;
  request.Flags = CC_RGBINIT | CC_FULLOPEN;
  if (!ChooseColorA(&request)) return false;
  envmapTint = request.rgbResult & 0x00FFFFFF;
  out = envmapTint;
  return true;
}

void drawTintSwatch(HWND dialog) {
  HWND swatch = GetDlgItem(dialog, IDC_MAT_SWATCH);
  if (!swatch) return;
  UpdateWindow(swatch);
  RECT area = {};
  GetClientRect(swatch, &area);
  HDC dc = GetDC(swatch);
  HBRUSH brush = CreateSolidBrush(envmapTint);
  HGDIOBJ old = SelectObject(dc, brush);
  Rectangle(dc, area.left, area.top, area.right, area.bottom);
  SelectObject(dc, old);
  DeleteObject(brush);
  ReleaseDC(swatch, dc);
}

}  // namespace tesk
