// The envmap tint picked with the system colour dialog, and its swatch.
#include "material/win32/tint_dialog.h"

#include <commdlg.h>

#include <algorithm>
#include <iterator>

#include "resources/resource.h"

namespace tesk {

bool chooseTint(uint32_t& envmapTint, HWND owner, TintState& tint) {
  if (!tint.tintCustomColorsFilled) {
    // White first, black last, in even steps of 17.
    for (int i = 0; i < 16; ++i) {
      const BYTE grey = static_cast<BYTE>((15 - i) * 17);
      tint.tintCustomColors[i] = RGB(grey, grey, grey);
    }
    tint.tintCustomColorsFilled = true;
  }
  COLORREF custom[16] = {};
  std::copy(std::begin(tint.tintCustomColors), std::end(tint.tintCustomColors), custom);
  CHOOSECOLORA request = {};
  request.lStructSize = sizeof request;
  request.hwndOwner = owner;
  request.rgbResult = envmapTint;
  request.lpCustColors = custom;
  request.Flags = CC_RGBINIT | CC_FULLOPEN;
  const BOOL chosen = ChooseColorA(&request);
  // The dialog changes the custom colours in place, also when it is cancelled.
  std::copy(std::begin(custom), std::end(custom), tint.tintCustomColors);
  if (!chosen) return false;
  envmapTint = request.rgbResult & 0x00FFFFFF;
  return true;
}

void drawTintSwatch(HWND dialog, uint32_t colour) {
  HWND swatch = GetDlgItem(dialog, IDC_MAT_SWATCH);
  if (!swatch) return;
  UpdateWindow(swatch);
  RECT area = {};
  GetClientRect(swatch, &area);
  HDC dc = GetDC(swatch);
  HBRUSH brush = CreateSolidBrush(colour);
  HGDIOBJ old = SelectObject(dc, brush);
  Rectangle(dc, area.left, area.top, area.right, area.bottom);
  SelectObject(dc, old);
  DeleteObject(brush);
  ReleaseDC(swatch, dc);
}

}  // namespace tesk
