// Placeholder until the dialogs land: nothing opens, nothing is written.
#include "material/win32/material_dialog.h"

namespace tesk {
int materialIndex = -1;
int templateMode = 0;
INT_PTR CALLBACK materialDlgProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
int setVTFscroll(const char*, HWND, int) { return 0; }
INT_PTR runMaterialDialog(HWND, int index) {
  materialIndex = index;
  return 0;
}
INT_PTR runTemplateDialog(HWND) { return 0; }
}  // namespace tesk
