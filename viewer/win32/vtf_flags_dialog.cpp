// The VTF flags dialog: filled from the view's copy of the header when the
// view opened; toggled boxes are not stored anywhere.
#include "viewer/win32/vtf_flags_dialog.h"

#include <cstdio>
#include <string>

#include "platform/files.h"
#include "resources/resource.h"
#include "viewer/win32/view_window.h"

namespace tesk {

int vtfFlagsRequest = -1;

namespace {

// The flags word is the sixth 32-bit word of the header (offset 20).
constexpr int kFlagsWord = 5;
constexpr int kShownFlagBits = 25;

void fill(HWND dialog, const ViewWindow& view) {
  SetDlgItemTextA(dialog, IDC_VTF_NAME, ("Name: " + fileNameOfPath(view.path)).c_str());
  char text[64] = {};
  std::snprintf(text, sizeof text, "Size: %dx%d", static_cast<int>(view.levels[0].width),
                static_cast<int>(view.levels[0].height));
  SetDlgItemTextA(dialog, IDC_VTF_SIZE, text);
  std::snprintf(text, sizeof text, "MIPs: %d", view.levelCount);
  SetDlgItemTextA(dialog, IDC_VTF_MIPS, text);
  const uint32_t flags = view.header[kFlagsWord];
  for (int i = 0; i < kShownFlagBits; ++i)
    CheckDlgButton(dialog, IDC_VTF_FLAG_FIRST + i, (flags >> i) & 1 ? BST_CHECKED : BST_UNCHECKED);
}

}  // namespace

INT_PTR runVtfFlagsDialog(HWND owner, HINSTANCE instance, int viewIndex) {
  vtfFlagsRequest = viewIndex;
  const INT_PTR result = DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_VTF_FLAGS), owner, vtfFlagsProc, 0);
  vtfFlagsRequest = -1;
  return result;
}

INT_PTR CALLBACK vtfFlagsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      const int index = vtfFlagsRequest;
      vtfFlagsRequest = -1;
      if (index < 0 || index >= viewTable().count) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      fill(dialog, viewTable().views[index]);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id >= IDC_VTF_FLAG_FIRST && id <= IDC_VTF_FLAG_LAST && HIWORD(wParam) == BN_CLICKED) {
        CheckDlgButton(dialog, id, IsDlgButtonChecked(dialog, id) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        return TRUE;
      }
      if (id == IDC_VTF_OK) {
        EndDialog(dialog, 1);
        return TRUE;
      }
      // Escape counts as "&Cancel".
      if (id == IDC_VTF_CANCEL || id == IDCANCEL) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      return FALSE;
    }
    case WM_CLOSE:
      EndDialog(dialog, 1);
      return TRUE;
  }
  return FALSE;
}

}  // namespace tesk
