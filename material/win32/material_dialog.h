// The Material and Template dialogs (templates 1301 and 1303), one dialog
// procedure for both, run with what the main window hands in.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "filelist/file_list_model.h"
#include "material/tint.h"
#include "material/vmt_writer.h"

namespace tesk {

// The chosen textures: 0 for none, k for the k-th listed texture.
struct MaterialTextures {
  int baseTexture = 0;
  int bumpMap = 0;
  int specularMask = 0;
};

// What one Material or Template dialog works on: handed in through the
// lParam of DialogBoxParam and kept in the dialog's GWLP_USERDATA while it
// runs. The caller owns everything it points to.
struct MaterialDialogData {
  // -1 for a new material, else the position of the MaterialEntry the dialog
  // opens on (a position past the list opens as a new material).
  int materialIndex = -1;
  // 1 while the Template dialog runs: texture names as text, no thumbnails,
  // and OK writes nothing. runTemplateDialog sets it.
  int templateMode = 0;
  // The listed textures (names, selected flags) and materials; OK's save
  // writes through it, so the caller remakes what it shows from the list.
  FileList* files = nullptr;
  // One bitmap per listed texture in list order, drawn at the anchors; may be
  // null (no thumbnails).
  const std::vector<HBITMAP>* thumbnails = nullptr;
  // The working directory, localPath and the configuration's shader and
  // surface lists.
  MaterialPlace place;
  // The tint of the run: the dialog starts from its envmapTint and writes the
  // tint it shows back on OK only, so Cancel and Ignore undo a picked colour.
  // The colour dialog keeps its custom colours there whatever the button.
  TintState* tint = nullptr;

  // The dialog's own values while it runs: the chosen textures and the tint
  // it shows (the swatch and what OK writes).
  MaterialTextures textures;
  uint32_t envmapTint = kEnvmapTintStart;
};

INT_PTR CALLBACK materialDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Selects, in combo box comboId, the texture a VMT names (value): the part
// after its last slash or backslash plus ".vtf", compared ignoring case with
// the textures listed in the dialog's data. Returns its position (texture
// number + 1), or 0 when it is not listed or value is null; the combo box is
// then left alone.
int setVTFscroll(const char* value, HWND dialog, int comboId);

// Dialog 1301 owned by `owner` for data.materialIndex. Returns 1 after OK
// (whether or not a file was written: without a base texture nothing is), 0
// after Cancel.
INT_PTR runMaterialDialog(HWND owner, MaterialDialogData& data);

// Dialog 1303 with data.templateMode set while it runs; it writes nothing.
// 1 after OK, 0 after Ignore or Cancel.
INT_PTR runTemplateDialog(HWND owner, MaterialDialogData& data);

}  // namespace tesk
