// The About box: draws the about picture into its picture area; "Super" is
// the only way out (Escape and the close box do nothing).
#include "shell/win32/about_box.h"

#include "resources/resource.h"
#include "shell/win32/pictures_win32.h"

namespace tesk {

void showAbout(HWND owner) {
  DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_ABOUT), owner, aboutDialogProc, 0);
}

INT_PTR CALLBACK aboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(dialog, &paint);
      // The picture area is a hidden placeholder: a visible static would
      // paint over the picture after the dialog has drawn it.
      RECT area = {};
      if (HWND placeholder = GetDlgItem(dialog, IDC_ABOUT_PICTURE)) {
        GetWindowRect(placeholder, &area);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&area), 2);
      }
      drawPicture(dc, area.left, area.top, aboutPicture());
      EndPaint(dialog, &paint);
      return 0;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) == IDC_ABOUT_OK) {
        EndDialog(dialog, 1);
        return 1;
      }
      return 0;
  }
  return 0;
}

}  // namespace tesk
