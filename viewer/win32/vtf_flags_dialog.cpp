// The VTF flags dialog: filled from the view's copy of the header when the
// view opened; toggled boxes are not stored anywhere.
#include "viewer/win32/vtf_flags_dialog.h"

#include <cstdio>
#include <string>

#include "resources/resource.h"

namespace tesk {
namespace {

// Bits 0 to 24 of the flags word are shown, one box each; any higher bits get no box.
constexpr int kShownFlagBits = 25;

void fill(HWND dialog, const VtfFlagsDialogData& data) {
  SetDlgItemTextA(dialog, IDC_VTF_NAME, ("Name: " + data.fileName).c_str());
  char text[64] = {};
  std::snprintf(text, sizeof text, "Size: %dx%d", static_cast<int>(data.width), static_cast<int>(data.height));
  SetDlgItemTextA(dialog, IDC_VTF_SIZE, text);
  std::snprintf(text, sizeof text, "MIPs: %d", data.levelCount);
  SetDlgItemTextA(dialog, IDC_VTF_MIPS, text);
  SetDlgItemTextA(dialog, IDC_VTF_FORMAT, data.versionAndFormat.c_str());
  const uint32_t flags = data.flags;
  // Bit i sets box IDC_VTF_FLAG_FIRST + i, so flags 0x5 checks the first and third boxes.
  for (int i = 0; i < kShownFlagBits; ++i)
    CheckDlgButton(dialog, IDC_VTF_FLAG_FIRST + i, (flags >> i) & 1 ? BST_CHECKED : BST_UNCHECKED);
}

}  // namespace

INT_PTR runVtfFlagsDialog(HWND owner, HINSTANCE instance, const VtfFlagsDialogData& data) {
  // The call blocks until EndDialog, and `data` is read only in WM_INITDIALOG, so a caller's local
  // struct lives long enough.
  return DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_VTF_FLAGS), owner, vtfFlagsProc,
                         reinterpret_cast<LPARAM>(&data));
}

INT_PTR CALLBACK vtfFlagsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto* data = reinterpret_cast<const VtfFlagsDialogData*>(lParam);
      // Without data the dialog ends with 0, as Cancel would.
      if (!data) {
        EndDialog(dialog, 0);
        return TRUE;
      }
      // Everything is shown at once; nothing of it is needed later.
      fill(dialog, *data);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id >= IDC_VTF_FLAG_FIRST && id <= IDC_VTF_FLAG_LAST && HIWORD(wParam) == BN_CLICKED) {
        // A click flips the box by hand, but its new state is never read back.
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
      // The close box ends with 1 like OK, while Escape and Cancel give 0.
      EndDialog(dialog, 1);
      return TRUE;
  }
  // Other messages get the default dialog handling.
  return FALSE;
}

}  // namespace tesk
