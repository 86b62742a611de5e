// The Material and Template dialogs (templates 1301 and 1303), one dialog
// procedure for both, and the main window's two ways of running them.
#pragma once

#include <windows.h>

namespace tesk {

// -1 for a new material, else the position of the MaterialEntry the dialog
// opens on; kept between dialogs, -1 at start.
extern int materialIndex;
// 1 while the Template dialog runs: its OK writes nothing.
extern int templateMode;

INT_PTR CALLBACK materialDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Selects, in combo box comboId, the texture a VMT names (value): the part
// after its last slash or backslash plus ".vtf", compared ignoring case with
// the listed textures. Returns its position (texture number + 1), or 0 when
// it is not listed or value is null.
int setVTFscroll(const char* value, HWND dialog, int comboId);

// Dialog 1301 for the material at `index` (-1: a new one), owned by `owner`.
// Returns 1 after OK, 0 after Cancel.
INT_PTR runMaterialDialog(HWND owner, int index);

// Dialog 1303 with templateMode set while it runs.
INT_PTR runTemplateDialog(HWND owner);

}  // namespace tesk
