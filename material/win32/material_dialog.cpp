// The Material and Template dialogs: filled from the file list and an
// existing material handed in with their data, the alpha switches kept
// exclusive by the portable switch rules, the number edits
// stepped by their scroll bars, thumbnails drawn at their anchors, and OK
// handing the settings to saveMaterial.
#include "material/win32/material_dialog.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "filelist/file_list.h"
#include "keyvalues/kv_edit.h"
#include "material/material_settings.h"
#include "material/material_switches.h"
#include "material/tint.h"
#include "material/vmt_writer.h"
#include "material/win32/tint_dialog.h"
#include "platform/platform.h"
#include "resources/resource.h"

namespace tesk {

namespace {

constexpr size_t kMaxNumberText = 79;

MaterialDialogData* dataOf(HWND dialog) {
  return reinterpret_cast<MaterialDialogData*>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
}

const FileList& filesOf(const MaterialDialogData& data) {
  static const FileList none;
  return data.files ? *data.files : none;
}

// The Template dialog: texture fields are plain text, no thumbnails, OK
// writes nothing. Its texture fields are no combo boxes, whichever way it
// was started.
bool isTemplate(HWND dialog, const MaterialDialogData& data) {
  char className[32] = {};
  GetClassNameA(GetDlgItem(dialog, IDC_MAT_BASE), className, sizeof className);
  return data.templateMode != 0 || lstrcmpiA(className, "ComboBox") != 0;
}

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
void drawThumbnail(HWND dialog, const MaterialDialogData& data, int anchorId, int position) {
  if (!data.thumbnails) return;
  const std::vector<HBITMAP>& thumbnails = *data.thumbnails;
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

void drawSwatchAndThumbnails(HWND dialog, const MaterialDialogData& data) {
  drawTintSwatch(dialog, data.envmapTint);
  if (isTemplate(dialog, data)) return;
  drawThumbnail(dialog, data, IDC_MAT_BASE_THUMB, data.textures.baseTexture);
  drawThumbnail(dialog, data, IDC_MAT_BUMP_THUMB, data.textures.bumpMap);
  drawThumbnail(dialog, data, IDC_MAT_SPECULAR_THUMB, data.textures.specularMask);
}

// The texture a key of the material names, selected in its combo box. A key
// naming a texture that is not listed leaves the field at none, and the combo
// box shows none too, so what is shown is what OK writes.
void textureFromKey(HWND dialog, bool templateDialog, const KvNode* first, const char* key, int comboId, int& field) {
  std::string value;
  if (!getKeyString(first, key, value)) return;
  field = setVTFscroll(value.c_str(), dialog, comboId);
  if (field == 0 && !templateDialog) selectPosition(dialog, comboId, 0);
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

void fillFromMaterial(HWND dialog, MaterialDialogData& data, const MaterialEntry& entry) {
  const KvNode* first = entry.tree.root ? entry.tree.root->children.get() : nullptr;
  const bool templateDialog = isTemplate(dialog, data);
  textureFromKey(dialog, templateDialog, first, "$basetexture", IDC_MAT_BASE, data.textures.baseTexture);
  textureFromKey(dialog, templateDialog, first, "$bumpmap", IDC_MAT_BUMP, data.textures.bumpMap);
  textureFromKey(dialog, templateDialog, first, "$envmapmask", IDC_MAT_SPECULAR, data.textures.specularMask);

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

  if (entry.tintText) parseTint(*entry.tintText, data.envmapTint);
  drawSwatchAndThumbnails(dialog, data);

  const int shader = listPosition(data.place.shaderList, entry.shaderName);
  if (shader >= 0) selectPosition(dialog, IDC_MAT_SHADER, shader);
  const int surface = entry.surfaceProp ? listPosition(data.place.surfaceList, *entry.surfaceProp) : -1;
  if (surface >= 0) selectPosition(dialog, IDC_MAT_SURFACE, surface);
  InvalidateRect(dialog, nullptr, TRUE);
}

void onInitDialog(HWND dialog, MaterialDialogData& data) {
  data.envmapTint = data.tint ? data.tint->envmapTint : kEnvmapTintStart;
  for (int id : {IDC_MAT_DECAL_SCALE, IDC_MAT_CONTRAST, IDC_MAT_SATURATION, IDC_MAT_DECAL_SCROLL,
                 IDC_MAT_CONTRAST_SCROLL, IDC_MAT_SATURATION_SCROLL})
    enable(dialog, id, false);

  data.textures = MaterialTextures{};

  const FileList& list = filesOf(data);
  std::vector<std::string> names;
  for (const ImageEntry& image : list.images) names.push_back(displayName(image.fileName));

  fillList(dialog, IDC_MAT_SURFACE, data.place.surfaceList);
  fillList(dialog, IDC_MAT_SHADER, data.place.shaderList);

  if (isTemplate(dialog, data)) {
    SetDlgItemTextA(dialog, IDC_MAT_BASE, "name");
    SetDlgItemTextA(dialog, IDC_MAT_BUMP, "name_normal");
    SetDlgItemTextA(dialog, IDC_MAT_SPECULAR, "name_specular");
  } else {
    for (int id : {IDC_MAT_BASE, IDC_MAT_BUMP, IDC_MAT_SPECULAR}) {
      addString(dialog, id, "");
      for (const std::string& name : names) addString(dialog, id, name);
      selectPosition(dialog, id, 0);
    }
    data.textures.baseTexture = newMaterialSettings(list).baseTexture;
    selectPosition(dialog, IDC_MAT_BASE, data.textures.baseTexture);
  }

  setCheck(dialog, IDC_MAT_BUMP_ALPHA, false);
  setCheck(dialog, IDC_MAT_BASE_ALPHA, false);

  if (data.materialIndex >= 0 && data.materialIndex < list.materialCount())
    fillFromMaterial(dialog, data, list.materials[static_cast<size_t>(data.materialIndex)]);
}

// A texture combo box's new selection; the picture follows a changed one.
void textureChosen(HWND dialog, int comboId, int& field) {
  const int position = static_cast<int>(sendItem(dialog, comboId, CB_GETCURSEL));
  if (position == field || position < 0) return;
  field = position;
  repaint(dialog);
}

// The exclusive switches as the dialog shows them, and shown after a change;
// a new specular texture position is selected and its picture drawn.
MaterialSwitches shownSwitches(HWND dialog, const MaterialDialogData& data) {
  MaterialSwitches switches;
  switches.bumpAlpha = checked(dialog, IDC_MAT_BUMP_ALPHA);
  switches.baseAlpha = checked(dialog, IDC_MAT_BASE_ALPHA);
  switches.specularAlpha = checked(dialog, IDC_MAT_SPECULAR_ALPHA);
  switches.translucent = checked(dialog, IDC_MAT_TRANSLUCENT);
  switches.additive = checked(dialog, IDC_MAT_ADDITIVE);
  switches.specularMask = data.textures.specularMask;
  return switches;
}

void showSwitches(HWND dialog, MaterialDialogData& data, const MaterialSwitches& switches) {
  setCheck(dialog, IDC_MAT_BUMP_ALPHA, switches.bumpAlpha);
  setCheck(dialog, IDC_MAT_BASE_ALPHA, switches.baseAlpha);
  setCheck(dialog, IDC_MAT_SPECULAR_ALPHA, switches.specularAlpha);
  setCheck(dialog, IDC_MAT_TRANSLUCENT, switches.translucent);
  setCheck(dialog, IDC_MAT_ADDITIVE, switches.additive);
  if (switches.specularMask == data.textures.specularMask) return;
  selectPosition(dialog, IDC_MAT_SPECULAR, switches.specularMask);
  data.textures.specularMask = switches.specularMask;
  repaint(dialog);
}

std::optional<MaterialSwitch> switchOf(int id) {
  switch (id) {
    case IDC_MAT_BUMP_ALPHA: return MaterialSwitch::BumpAlpha;
    case IDC_MAT_BASE_ALPHA: return MaterialSwitch::BaseAlpha;
    case IDC_MAT_SPECULAR_ALPHA: return MaterialSwitch::SpecularAlpha;
    case IDC_MAT_TRANSLUCENT: return MaterialSwitch::Translucent;
    case IDC_MAT_ADDITIVE: return MaterialSwitch::Additive;
  }
  return std::nullopt;
}

// Toggles a switch that has a number: its edit and scroll bar follow it.
void toggleNumber(HWND dialog, int checkId, int editId, int scrollId) {
  const bool on = !checked(dialog, checkId);
  setCheck(dialog, checkId, on);
  enable(dialog, editId, on);
  enable(dialog, scrollId, on);
}

MaterialSettings settingsFromControls(HWND dialog, const MaterialDialogData& data) {
  MaterialSettings settings;
  settings.shader = static_cast<int>(sendItem(dialog, IDC_MAT_SHADER, CB_GETCURSEL));
  settings.surface = static_cast<int>(sendItem(dialog, IDC_MAT_SURFACE, CB_GETCURSEL));
  settings.baseTexture = data.textures.baseTexture;
  settings.bumpMap = data.textures.bumpMap;
  settings.specularMask = data.textures.specularMask;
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
  settings.tint = data.envmapTint;
  return settings;
}

void confirm(HWND dialog, MaterialDialogData& data) {
  if (data.textures.baseTexture > 0 && !isTemplate(dialog, data) && data.files)
    saveMaterial(data.materialIndex, settingsFromControls(dialog, data), *data.files, data.place);
  if (data.tint) data.tint->envmapTint = data.envmapTint;
  EndDialog(dialog, 1);
}

void onCommand(HWND dialog, MaterialDialogData& data, int id, int code, LPARAM lParam) {
  // Combo boxes act on a new selection; buttons on a click. The Template
  // dialog's text fields share the combo boxes' ids and never choose.
  const bool selection = code == CBN_SELCHANGE && !isTemplate(dialog, data);
  const bool click = code == BN_CLICKED;
  switch (id) {
    case IDC_MAT_BASE:
      if (selection) textureChosen(dialog, id, data.textures.baseTexture);
      return;
    case IDC_MAT_BUMP:
      if (selection) textureChosen(dialog, id, data.textures.bumpMap);
      return;
    case IDC_MAT_SPECULAR:
      if (selection)
        showSwitches(dialog, data,
                     chooseSpecularMask(shownSwitches(dialog, data),
                                        static_cast<int>(sendItem(dialog, id, CB_GETCURSEL))));
      return;
  }
  if (!click) {
    trace("DLG: %08x %6d %6d %8d", static_cast<unsigned>(WM_COMMAND), id, code, static_cast<int>(lParam));
    return;
  }
  if (const std::optional<MaterialSwitch> clicked = switchOf(id)) {
    showSwitches(dialog, data, clickMaterialSwitch(shownSwitches(dialog, data), *clicked));
    return;
  }
  switch (id) {
    case IDC_MAT_TINT: {
      TintState unkept;  // custom colours for this dialog only, when no tint state was handed in
      if (chooseTint(data.envmapTint, dialog, data.tint ? *data.tint : unkept)) drawSwatchAndThumbnails(dialog, data);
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
      confirm(dialog, data);
      return;
    case IDC_MAT_CANCEL:
      // The tint shown is dropped: the run keeps the one of the opening.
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
  if (bar && bar == GetDlgItem(dialog, IDC_MAT_DECAL_SCROLL))
    editId = IDC_MAT_DECAL_SCALE;
  else if (bar && bar == GetDlgItem(dialog, IDC_MAT_SATURATION_SCROLL))
    editId = IDC_MAT_SATURATION;
  else if (bar && bar == GetDlgItem(dialog, IDC_MAT_CONTRAST_SCROLL))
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
  const MaterialDialogData* data = dataOf(dialog);
  if (!value || !data) return 0;
  const std::string fileName = textureFileOfValue(value);
  const std::vector<ImageEntry>& images = filesOf(*data).images;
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
  if (message == WM_INITDIALOG) {
    auto* data = reinterpret_cast<MaterialDialogData*>(lParam);
    if (!data) {
      EndDialog(dialog, 0);
      return TRUE;
    }
    SetWindowLongPtrA(dialog, GWLP_USERDATA, lParam);
    onInitDialog(dialog, *data);
    return TRUE;  // the system places the focus
  }
  MaterialDialogData* data = dataOf(dialog);
  if (!data) return FALSE;
  switch (message) {
    case WM_COMMAND:
      onCommand(dialog, *data, LOWORD(wParam), HIWORD(wParam), lParam);
      return TRUE;
    case WM_VSCROLL:
      onScroll(dialog, wParam, lParam);
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(dialog, &paint);
      EndPaint(dialog, &paint);
      drawSwatchAndThumbnails(dialog, *data);
      return TRUE;
    }
  }
  return FALSE;
}

INT_PTR runMaterialDialog(HWND owner, MaterialDialogData& data) {
  return DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_MATERIAL), owner, materialDlgProc,
                         reinterpret_cast<LPARAM>(&data));
}

INT_PTR runTemplateDialog(HWND owner, MaterialDialogData& data) {
  data.templateMode = 1;
  const INT_PTR result = DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDD_TEMPLATE), owner,
                                         materialDlgProc, reinterpret_cast<LPARAM>(&data));
  data.templateMode = 0;
  return result;
}

}  // namespace tesk
