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

// The chosen textures of the last Material dialog: 0 for none, k for the
// k-th listed texture. Reset when a dialog opens; they outlive it.
struct MaterialTextures {
  int baseTexture = 0;
  int bumpMap = 0;
  int specularMask = 0;
};
extern MaterialTextures materialTextures;

INT_PTR CALLBACK materialDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Selects, in combo box comboId, the texture a VMT names (value): the part
// after its last slash or backslash plus ".vtf", compared ignoring case with
// the listed textures. Returns its position (texture number + 1), or 0 when
// it is not listed or value is null; the combo box is then left alone.
int setVTFscroll(const char* value, HWND dialog, int comboId);

// Dialog 1301 for the material at `index` (-1: a new one), owned by `owner`.
// Returns 1 after OK (whether or not a file was written: without a base
// texture nothing is), 0 after Cancel.
INT_PTR runMaterialDialog(HWND owner, int index);

// Dialog 1303 with templateMode set while it runs; it writes nothing.
INT_PTR runTemplateDialog(HWND owner);

}  // namespace tesk
