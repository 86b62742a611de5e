// The scale dialog: proposes the nearest powers of two for the image's sides
// and lets the user pick each side on its own; only Scale and Cancel end it.
#include "shell/win32/scale_dialog.h"

#include <cstdio>

#include "resources/resource.h"
#include "shell/conversion_rules.h"

namespace tesk {

int runScaleDialog(HWND owner, int32_t& width, int32_t& height) {
  ScaleDialogData data{&width, &height};
  return static_cast<int>(DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_SCALE), owner,
                                          scaleDialogProc, reinterpret_cast<LPARAM>(&data)));
}

INT_PTR CALLBACK scaleDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* data = reinterpret_cast<ScaleDialogData*>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
  switch (message) {
    case WM_INITDIALOG: {
      data = reinterpret_cast<ScaleDialogData*>(lParam);
      SetWindowLongPtrA(dialog, GWLP_USERDATA, lParam);
      data->widthExponent = scaleDialogExponent(*data->width);
      data->heightExponent = scaleDialogExponent(*data->height);
      // The buttons are plain radio buttons: the checks are set here only.
      CheckRadioButton(dialog, IDC_SCALE_WIDTH_FIRST, IDC_SCALE_WIDTH_LAST, 7000 + data->widthExponent);
      CheckRadioButton(dialog, IDC_SCALE_HEIGHT_FIRST, IDC_SCALE_HEIGHT_LAST, 7100 + data->heightExponent);
      char text[64];
      std::snprintf(text, sizeof text, "Actual Size: %dx%d", static_cast<int>(*data->width),
                    static_cast<int>(*data->height));
      SetDlgItemTextA(dialog, IDC_SCALE_ACTUAL, text);
      return 0;  // the dialog manager places the focus
    }
    case WM_COMMAND: {
      if (!data) return 0;
      const int id = LOWORD(wParam);
      if (id >= IDC_SCALE_WIDTH_FIRST && id <= IDC_SCALE_WIDTH_LAST) {
        CheckRadioButton(dialog, IDC_SCALE_WIDTH_FIRST, IDC_SCALE_WIDTH_LAST, id);
        data->widthExponent = id - 7000;
        return 1;
      }
      if (id >= IDC_SCALE_HEIGHT_FIRST && id <= IDC_SCALE_HEIGHT_LAST) {
        CheckRadioButton(dialog, IDC_SCALE_HEIGHT_FIRST, IDC_SCALE_HEIGHT_LAST, id);
        data->heightExponent = id - 7100;
        return 1;
      }
      if (id == IDC_SCALE_OK) {
        *data->width = int32_t{1} << data->widthExponent;
        *data->height = int32_t{1} << data->heightExponent;
        EndDialog(dialog, 1);
        return 1;
      }
      if (id == IDC_SCALE_CANCEL) {
        EndDialog(dialog, 0);
        return 1;
      }
      // Escape (IDCANCEL) and Enter (IDOK) end up here and change nothing.
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(dialog, &paint);
      EndPaint(dialog, &paint);
      return 1;
    }
  }
  return 0;
}

}  // namespace tesk
