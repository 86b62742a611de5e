// The Material and Template dialogs: filled from the file list and an
// existing material, the alpha switches kept exclusive, the number edits
// stepped by their scroll bars, thumbnails drawn at their anchors, and OK
// handing the settings to saveMaterial.
#include "material/win32/material_dialog.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "keyvalues/kv_edit.h"
#include "material/material_paths.h"
#include "material/material_settings.h"
#include "material/tint.h"
#include "material/vmt_writer.h"
#include "material/win32/tint_dialog.h"
#include "platform/platform.h"
#include "resources/resource.h"
#include "filelist/file_list.h"
#include "shell/win32/file_list_view.h"
#include "shell/win32/startup.h"

namespace tesk {

int materialIndex = -1;
int templateMode = 0;
MaterialTextures materialTextures;

namespace {

// What one open dialog keeps besides its controls.
struct MaterialDialogState {
  uint32_t savedTint = kEnvmapTintStart;  // brought back by Cancel and Ignore
  HWND decalScroll = nullptr;
  HWND saturationScroll = nullptr;
  HWND contrastScroll = nullptr;
  // The Template dialog: texture fields are plain text, no thumbnails, OK
  // writes nothing.
  bool isTemplate = false;
};
MaterialDialogState dialogState;

constexpr size_t kMaxNumberText = 79;

bool checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
void setCheck(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

void enable(HWND dialog, int id, bool on) {
  if (HWND control = GetDlgItem(dialog, id)) EnableWindow(control, on ? TRUE : FALSE);
}

LRESULT sendItem(HWND dialog, int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  HWND control = GetDlgItem(dialog, id);
  return control ? SendMessageA(control, message, wParam, lParam) : CB_ERR;
}

void addString(HWND dialog, int id, const std::string& text) {
  sendItem(dialog, id, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void selectPosition(HWND dialog, int id, int position) { sendItem(dialog, id, CB_SETCURSEL, position); }

std::string itemText(HWND dialog, int id, size_t maxLength) {
  std::vector<char> text(maxLength + 1, '\0');
  GetDlgItemTextA(dialog, id, text.data(), static_cast<int>(text.size()));
  return text.data();
}

// A list entry's text in a combo box: its value; an entry without a string
// value shows its key, so every position still has a name.
const std::string& listText(const KvNode& node) { return node.value ? *node.value : node.key; }

void fillList(HWND dialog, int id, const KvNode* first) {
  for (const KvNode* node = first; node; node = node->next.get()) addString(dialog, id, listText(*node));
  selectPosition(dialog, id, 0);
}

// The position of the first list entry whose key is `key`, or -1.
int listPosition(const KvNode* first, const std::string& key) {
  int position = 0;
  for (const KvNode* node = first; node; node = node->next.get(), ++position)
    if (equalNoCase(node->key, key)) return position;
  return -1;
}

// The combo box text of a texture: its file name without ".vtf", except
// that a name of five characters or fewer (a.vtf) is shown whole.
std::string displayName(const std::string& fileName) {
  return fileName.size() > 5 ? fileName.substr(0, fileName.size() - 4) : fileName;
}

std::string formatNumber(double number) {
  char text[400];  // "%.2f" of the largest double has 309 digits before the point
  std::snprintf(text, sizeof text, "%.2f", number);
  return text;
}

void repaint(HWND dialog) {
  InvalidateRect(dialog, nullptr, TRUE);
  UpdateWindow(dialog);
}

// Copies a texture's thumbnail with its top-left corner on the anchor. The
// copy goes through the dialog's own device context: a control's context may
// be clipped to the control (under Wine it is), which would leave only the
// anchor's single pixel of the picture on the screen.
void drawThumbnail(HWND dialog, int anchorId, int position) {
  const std::vector<HBITMAP>& thumbnails = fileListView().imageThumbnails;
  if (position < 1 || static_cast<size_t>(position) > thumbnails.size()) return;
  HBITMAP bitmap = thumbnails[static_cast<size_t>(position) - 1];
  HWND anchor = GetDlgItem(dialog, anchorId);
  if (!bitmap || !anchor) return;
  // The anchor paints its own pixel; let it do so before the picture covers it.
  UpdateWindow(anchor);
  RECT place = {};
  GetWindowRect(anchor, &place);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
  HDC dc = GetDC(dialog);
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, bitmap);
  BitBlt(dc, place.left, place.top, kThumbnailSide, kThumbnailSide, source, 0, 0, SRCCOPY);
  SelectObject(source, old);
  DeleteDC(source);
  ReleaseDC(dialog, dc);
}

void drawSwatchAndThumbnails(HWND dialog) {
  drawTintSwatch(dialog);
  if (dialogState.isTemplate) return;
  drawThumbnail(dialog, IDC_MAT_BASE_THUMB, materialTextures.baseTexture);
  drawThumbnail(dialog, IDC_MAT_BUMP_THUMB, materialTextures.bumpMap);
  drawThumbnail(dialog, IDC_MAT_SPECULAR_THUMB, materialTextures.specularMask);
}

// The texture a key of the material names, selected in its combo box. A key
// naming a texture that is not listed leaves the field at none, and the combo
// box shows none too, so what is shown is what OK writes.
void textureFromKey(HWND dialog, const KvNode* first, const char* key, int comboId, int& field) {
  std::string value;
  if (!getKeyString(first, key, value)) return;
  field = setVTFscroll(value.c_str(), dialog, comboId);
  if (field == 0 && !dialogState.isTemplate) selectPosition(dialog, comboId, 0);
}

// The number of a key. A quoted value that reads as a number counts as that
// number: showing it as 0 would write 0 over it on OK. A quoted text that is
// no number gives 0, as a missing number does.
double keyNumber(const KvNode* first, const char* key) {
  const KvNode* node = findKey(first, key);
  if (!node) return 0;
  if (!node->value) return node->number;
  double number = 0;
  if (std::sscanf(node->value->c_str(), "%lf", &number) != 1 || !std::isfinite(number)) return 0;
  return number;
}

// A switch with its number: checked when the key is there, its edit and
// scroll bar enabled to match, and the edit showing the key's number.
void numberFromKey(HWND dialog, const KvNode* first, const char* key, int checkId, int editId, int scrollId) {
  const bool on = hasKey(first, key);
  setCheck(dialog, checkId, on);
  if (!on) return;
  enable(dialog, editId, true);
  enable(dialog, scrollId, true);
  SetDlgItemTextA(dialog, editId, formatNumber(keyNumber(first, key)).c_str());
}

void fillFromMaterial(HWND dialog, const MaterialEntry& entry) {
  const KvNode* first = entry.tree.root ? entry.tree.root->children.get() : nullptr;
  textureFromKey(dialog, first, "$basetexture", IDC_MAT_BASE, materialTextures.baseTexture);
  textureFromKey(dialog, first, "$bumpmap", IDC_MAT_BUMP, materialTextures.bumpMap);
  textureFromKey(dialog, first, "$envmapmask", IDC_MAT_SPECULAR, materialTextures.specularMask);

  std::string keywords;
  if (getKeyString(first, "%keywords", keywords)) SetDlgItemTextA(dialog, IDC_MAT_KEYWORDS, keywords.c_str());

  // Only the keys' presence counts: "$translucent" "0" still checks the box.
  setCheck(dialog, IDC_MAT_BUMP_ALPHA, hasKey(first, "$normalmapalphaenvmapmask"));
  setCheck(dialog, IDC_MAT_BASE_ALPHA, hasKey(first, "$basemapalphaenvmapmask"));
  setCheck(dialog, IDC_MAT_SPECULAR_ALPHA, hasKey(first, "$basemapalphaenvmapmask"));
  setCheck(dialog, IDC_MAT_TRANSLUCENT, hasKey(first, "$translucent"));
  setCheck(dialog, IDC_MAT_ADDITIVE, hasKey(first, "$additive"));
  setCheck(dialog, IDC_MAT_SELFILLUM, hasKey(first, "$selfillum"));
  setCheck(dialog, IDC_MAT_PASS_BULLETS, hasKey(first, "%compilepassbullets"));

  numberFromKey(dialog, first, "$envmapcontrast", IDC_MAT_CONTRAST_ON, IDC_MAT_CONTRAST, IDC_MAT_CONTRAST_SCROLL);
  numberFromKey(dialog, first, "$envmapsaturation", IDC_MAT_SATURATION_ON, IDC_MAT_SATURATION,
                IDC_MAT_SATURATION_SCROLL);
  const bool decal = hasKey(first, "$decal");
  setCheck(dialog, IDC_MAT_DECAL, decal);
  enable(dialog, IDC_MAT_DECAL_SCALE, decal);
  enable(dialog, IDC_MAT_DECAL_SCROLL, decal);
  if (hasKey(first, "$decalscale"))
    SetDlgItemTextA(dialog, IDC_MAT_DECAL_SCALE, formatNumber(keyNumber(first, "$decalscale")).c_str());

  if (entry.tintText) parseTint(*entry.tintText);
  drawSwatchAndThumbnails(dialog);

  const AppConfig& app = theApp();
  const int shader = listPosition(app.shaderList, entry.shaderName);
  if (shader >= 0) selectPosition(dialog, IDC_MAT_SHADER, shader);
  const int surface = entry.surfaceProp ? listPosition(app.surfaceList, *entry.surfaceProp) : -1;
  if (surface >= 0) selectPosition(dialog, IDC_MAT_SURFACE, surface);
  InvalidateRect(dialog, nullptr, TRUE);
}

void onInitDialog(HWND dialog) {
  dialogState = MaterialDialogState{};
  dialogState.savedTint = envmapTint;
  // The texture fields are combo boxes only in the Material dialog.
  char className[32] = {};
  GetClassNameA(GetDlgItem(dialog, IDC_MAT_BASE), className, sizeof className);
  dialogState.isTemplate = templateMode != 0 || lstrcmpiA(className, "ComboBox") != 0;
  dialogState.decalScroll = GetDlgItem(dialog, IDC_MAT_DECAL_SCROLL);
  dialogState.saturationScroll = GetDlgItem(dialog, IDC_MAT_SATURATION_SCROLL);
  dialogState.contrastScroll = GetDlgItem(dialog, IDC_MAT_CONTRAST_SCROLL);
  for (int id : {IDC_MAT_DECAL_SCALE, IDC_MAT_CONTRAST, IDC_MAT_SATURATION, IDC_MAT_DECAL_SCROLL,
                 IDC_MAT_CONTRAST_SCROLL, IDC_MAT_SATURATION_SCROLL})
    enable(dialog, id, false);

  materialTextures = MaterialTextures{};

  const FileList& list = fileListView().list;
  std::vector<std::string> names;
  for (const ImageEntry& image : list.images) names.push_back(displayName(image.fileName));

  const AppConfig& app = theApp();
  fillList(dialog, IDC_MAT_SURFACE, app.surfaceList);
  fillList(dialog, IDC_MAT_SHADER, app.shaderList);

  if (dialogState.isTemplate) {
    SetDlgItemTextA(dialog, IDC_MAT_BASE, "name");
    SetDlgItemTextA(dialog, IDC_MAT_BUMP, "name_normal");
    SetDlgItemTextA(dialog, IDC_MAT_SPECULAR, "name_specular");
  } else {
    for (int id : {IDC_MAT_BASE, IDC_MAT_BUMP, IDC_MAT_SPECULAR}) {
      addString(dialog, id, "");
      for (const std::string& name : names) addString(dialog, id, name);
      selectPosition(dialog, id, 0);
    }
    materialTextures.baseTexture = newMaterialSettings(list).baseTexture;
    selectPosition(dialog, IDC_MAT_BASE, materialTextures.baseTexture);
  }

  setCheck(dialog, IDC_MAT_BUMP_ALPHA, false);
  setCheck(dialog, IDC_MAT_BASE_ALPHA, false);

  if (materialIndex >= 0 && materialIndex < list.materialCount())
    fillFromMaterial(dialog, list.materials[static_cast<size_t>(materialIndex)]);
}

// A texture combo box's new selection; the picture follows a changed one.
void textureChosen(HWND dialog, int comboId, int& field) {
  const int position = static_cast<int>(sendItem(dialog, comboId, CB_GETCURSEL));
  if (position == field || position < 0) return;
  field = position;
  repaint(dialog);
}

void clearSpecularTexture(HWND dialog) {
  selectPosition(dialog, IDC_MAT_SPECULAR, 0);
  materialTextures.specularMask = 0;
  repaint(dialog);
}

// Toggles a switch that has a number: its edit and scroll bar follow it.
void toggleNumber(HWND dialog, int checkId, int editId, int scrollId) {
  const bool on = !checked(dialog, checkId);
  setCheck(dialog, checkId, on);
  enable(dialog, editId, on);
  enable(dialog, scrollId, on);
}

MaterialSettings settingsFromControls(HWND dialog) {
  MaterialSettings settings;
  settings.shader = static_cast<int>(sendItem(dialog, IDC_MAT_SHADER, CB_GETCURSEL));
  settings.surface = static_cast<int>(sendItem(dialog, IDC_MAT_SURFACE, CB_GETCURSEL));
  settings.baseTexture = materialTextures.baseTexture;
  settings.bumpMap = materialTextures.bumpMap;
  settings.specularMask = materialTextures.specularMask;
  settings.bumpAlphaMask = checked(dialog, IDC_MAT_BUMP_ALPHA);
  settings.baseAlphaMask = checked(dialog, IDC_MAT_BASE_ALPHA);
  settings.translucent = checked(dialog, IDC_MAT_TRANSLUCENT);
  settings.additive = checked(dialog, IDC_MAT_ADDITIVE);
  settings.passBullets = checked(dialog, IDC_MAT_PASS_BULLETS);
  settings.selfIllum = checked(dialog, IDC_MAT_SELFILLUM);
  settings.noCull = checked(dialog, IDC_MAT_NOCULL);
  settings.contrastOn = checked(dialog, IDC_MAT_CONTRAST_ON);
  settings.contrast = readSettingNumber(itemText(dialog, IDC_MAT_CONTRAST, kMaxNumberText));
  settings.saturationOn = checked(dialog, IDC_MAT_SATURATION_ON);
  settings.saturation = readSettingNumber(itemText(dialog, IDC_MAT_SATURATION, kMaxNumberText));
  settings.decal = checked(dialog, IDC_MAT_DECAL);
  settings.decalScale = readSettingNumber(itemText(dialog, IDC_MAT_DECAL_SCALE, kMaxNumberText));
  settings.keywords = itemText(dialog, IDC_MAT_KEYWORDS, kMaxKeywords);
  settings.tint = envmapTint;
  return settings;
}

void confirm(HWND dialog) {
  if (materialTextures.baseTexture > 0 && !dialogState.isTemplate) {
    const AppConfig& app = theApp();
    MaterialPlace place;
    place.workDir = app.workDir;
    place.localPath = localPath.value_or(std::string());
    place.shaderList = app.shaderList;
    place.surfaceList = app.surfaceList;
    saveMaterial(materialIndex, settingsFromControls(dialog), fileListView().list, place);
    // The main window's bitmaps follow the list the save changed.
    syncFileListThumbnails();
  }
  EndDialog(dialog, 1);
}

void onCommand(HWND dialog, int id, int code, LPARAM lParam) {
  // Combo boxes act on a new selection; buttons on a click. The Template
  // dialog's text fields share the combo boxes' ids and never choose.
  const bool selection = code == CBN_SELCHANGE && !dialogState.isTemplate;
  const bool click = code == BN_CLICKED;
  switch (id) {
    case IDC_MAT_BASE:
      if (selection) textureChosen(dialog, id, materialTextures.baseTexture);
      return;
    case IDC_MAT_BUMP:
      if (selection) textureChosen(dialog, id, materialTextures.bumpMap);
      return;
    case IDC_MAT_SPECULAR:
      if (!selection) return;
      // A specular texture replaces either alpha channel as the mask.
      if (sendItem(dialog, id, CB_GETCURSEL) > 0)
        for (int alpha : {IDC_MAT_BUMP_ALPHA, IDC_MAT_BASE_ALPHA, IDC_MAT_SPECULAR_ALPHA})
          setCheck(dialog, alpha, false);
      textureChosen(dialog, id, materialTextures.specularMask);
      return;
  }
  if (!click) {
    trace("DLG: %08x %6d %6d %8d", static_cast<unsigned>(WM_COMMAND), id, code, static_cast<int>(lParam));
    return;
  }
  switch (id) {
    case IDC_MAT_TINT: {
      COLORREF picked = 0;
      if (chooseTint(picked, dialog)) drawSwatchAndThumbnails(dialog);
      return;
    }
    case IDC_MAT_BUMP_ALPHA:
      if (checked(dialog, id)) {
        setCheck(dialog, id, false);
      } else {
        clearSpecularTexture(dialog);
        setCheck(dialog, IDC_MAT_BUMP_ALPHA, true);
        setCheck(dialog, IDC_MAT_BASE_ALPHA, false);
        setCheck(dialog, IDC_MAT_SPECULAR_ALPHA, false);
      }
      return;
    case IDC_MAT_BASE_ALPHA:
    case IDC_MAT_SPECULAR_ALPHA:
      // The two boxes are one switch shown in two groups.
      if (checked(dialog, IDC_MAT_SPECULAR_ALPHA)) {
        setCheck(dialog, IDC_MAT_BASE_ALPHA, false);
        setCheck(dialog, IDC_MAT_SPECULAR_ALPHA, false);
      } else {
        clearSpecularTexture(dialog);
        for (int other : {IDC_MAT_ADDITIVE, IDC_MAT_TRANSLUCENT, IDC_MAT_BUMP_ALPHA}) setCheck(dialog, other, false);
        setCheck(dialog, IDC_MAT_BASE_ALPHA, true);
        setCheck(dialog, IDC_MAT_SPECULAR_ALPHA, true);
      }
      return;
    case IDC_MAT_TRANSLUCENT:
    case IDC_MAT_ADDITIVE: {
      // The base alpha serves one purpose at a time.
      const bool on = !checked(dialog, id);
      setCheck(dialog, id, on);
      if (on) {
        const int other = id == IDC_MAT_TRANSLUCENT ? IDC_MAT_ADDITIVE : IDC_MAT_TRANSLUCENT;
        for (int off : {IDC_MAT_SPECULAR_ALPHA, IDC_MAT_BASE_ALPHA, other}) setCheck(dialog, off, false);
      }
      return;
    }
    case IDC_MAT_NOCULL:
    case IDC_MAT_SELFILLUM:
    case IDC_MAT_PASS_BULLETS:
      setCheck(dialog, id, !checked(dialog, id));
      return;
    case IDC_MAT_CONTRAST_ON:
      toggleNumber(dialog, id, IDC_MAT_CONTRAST, IDC_MAT_CONTRAST_SCROLL);
      return;
    case IDC_MAT_SATURATION_ON:
      toggleNumber(dialog, id, IDC_MAT_SATURATION, IDC_MAT_SATURATION_SCROLL);
      return;
    case IDC_MAT_DECAL:
      toggleNumber(dialog, id, IDC_MAT_DECAL_SCALE, IDC_MAT_DECAL_SCROLL);
      return;
    case IDC_MAT_OK:
      confirm(dialog);
      return;
    case IDC_MAT_CANCEL:
      envmapTint = dialogState.savedTint;
      EndDialog(dialog, 0);
      return;
  }
  // Enter (IDOK), Escape and the close box (IDCANCEL) end up here: only the
  // dialog's own buttons close it.
  trace("DLG: %08x %6d %6d %8d", static_cast<unsigned>(WM_COMMAND), id, code, static_cast<int>(lParam));
}

// One step of a number edit: line up adds 0.1, line down subtracts it, any
// other code rewrites the number as it stands. Text that is no number counts
// as 1.0, like the edits' start value.
void onScroll(HWND dialog, WPARAM wParam, LPARAM lParam) {
  HWND bar = reinterpret_cast<HWND>(lParam);
  trace("ALL: %08x %6d %8x %8x %8x %8d %8d", static_cast<unsigned>(reinterpret_cast<uintptr_t>(dialog)),
        static_cast<int>(WM_VSCROLL), static_cast<unsigned>(wParam), static_cast<unsigned>(lParam),
        static_cast<unsigned>(reinterpret_cast<uintptr_t>(bar)), LOWORD(wParam), HIWORD(wParam));
  int editId = 0;
  if (bar && bar == dialogState.decalScroll)
    editId = IDC_MAT_DECAL_SCALE;
  else if (bar && bar == dialogState.saturationScroll)
    editId = IDC_MAT_SATURATION;
  else if (bar && bar == dialogState.contrastScroll)
    editId = IDC_MAT_CONTRAST;
  else
    return;
  float value = readSettingNumber(itemText(dialog, editId, kMaxNumberText));
  if (LOWORD(wParam) == SB_LINEUP)
    value = static_cast<float>(value + 0.1);
  else if (LOWORD(wParam) == SB_LINEDOWN)
    value = static_cast<float>(value - 0.1);
  SetDlgItemTextA(dialog, editId, formatNumber(value).c_str());
}

}  // namespace

int setVTFscroll(const char* value, HWND dialog, int comboId) {
  if (!value) return 0;
  const std::string fileName = textureFileOfValue(value);
  const std::vector<ImageEntry>& images = fileListView().list.images;
  for (size_t i = 0; i < images.size(); ++i) {
    if (!equalNoCase(images[i].fileName, fileName)) continue;
    const int position = static_cast<int>(i) + 1;
    SendDlgItemMessageA(dialog, comboId, CB_SETCURSEL, static_cast<WPARAM>(position), 0);
    return position;
  }
  trace("not found");
  return 0;
}

INT_PTR CALLBACK materialDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      onInitDialog(dialog);
      return TRUE;  // the system places the focus
    case WM_COMMAND:
      onCommand(dialog, LOWORD(wParam), HIWORD(wParam), lParam);
      return TRUE;
    case WM_VSCROLL:
      onScroll(dialog, wParam, lParam);
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(dialog, &paint);
      EndPaint(dialog, &paint);
      drawSwatchAndThumbnails(dialog);
      return TRUE;
    }
  }
  return FALSE;
}

INT_PTR runMaterialDialog(HWND owner, int index) {
  materialIndex = index;
  return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_MATERIAL), owner, materialDlgProc, 0);
}

INT_PTR runTemplateDialog(HWND owner) {
  templateMode = 1;
  const INT_PTR result =
      DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_TEMPLATE), owner, materialDlgProc, 0);
  templateMode = 0;
  return result;
}

}  // namespace tesk
