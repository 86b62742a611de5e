// The pack list dialog: shows the texts it is handed; its buttons only say
// whether the list is to be saved.
#include "shell/win32/pack_list_dialog.h"

#include "resources/resource.h"

namespace tesk {

bool runPackListDialog(HWND owner, const PackListDialogData& data) {
  return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_PACK_LIST), owner, packListDialogProc,
                         reinterpret_cast<LPARAM>(&data)) == 1;
}

INT_PTR CALLBACK packListDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      const auto* data = reinterpret_cast<const PackListDialogData*>(lParam);
      SetDlgItemTextA(dialog, IDC_PACK_MAP, data->map.c_str());
      SetDlgItemTextA(dialog, IDC_PACK_SUMMARY, data->summary.c_str());
      SetDlgItemTextA(dialog, IDC_PACK_MISSING, data->missing.empty() ? "(none)" : data->missing.c_str());
      return 1;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_PACK_SAVE:
        case IDOK:
          EndDialog(dialog, 1);
          return 1;
        case IDC_PACK_CANCEL:
        case IDCANCEL:
          EndDialog(dialog, 0);
          return 1;
      }
      return 0;
  }
  return 0;
}

}  // namespace tesk
