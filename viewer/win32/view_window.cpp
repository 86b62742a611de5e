// The view windows: the table of open views, opening a view from the file
// list's request, the view's menu commands, zoom, wheel stepping, frame,
// face and slice stepping and closing.
// What belongs to the main window (the file list's marks, the About box, the
// help page) is asked of the view's owner with a message.
#include "viewer/win32/view_window.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "codec/vtf_file.h"
#include "codec/vtf_pixel_formats.h"
#include "codec/vtf_read.h"
#include "codec/vtf_texture.h"
#include "keyvalues/kv_tree.h"
#include "platform/byte_order.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "resources/resource.h"
#include "viewer/win32/view_render.h"
#include "viewer/win32/view_save.h"
#include "viewer/win32/vtf_flags_dialog.h"

namespace tesk {

namespace {

constexpr const char* kViewCaption = kCaptionFailure;
constexpr const char kRegistrationFailed[] = "View Window Registration Failed!";
constexpr const char kTooMany[] = "can't open more\nimage windows!";
constexpr const char kNotFound[] = "can't find image\nin folder!";

// The creation handler refuses the window after saying why, and marks the
// request so openView shows no second message.
LRESULT refuse(ViewRequest& request, const char* text) {
  showMessage(nullptr, text, kViewCaption, kMsgOk | kIconWarning);
  request.refused = true;
  return -1;
}

void checkItem(HWND window, UINT id, bool checked) {
  CheckMenuItem(GetMenu(window), id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void repaint(HWND window) { InvalidateRect(window, nullptr, TRUE); }

// Gives the window a client area of width x height, keeping its position.
// A menu bar that wraps at the new width changes the frame, so the size is
// measured again after each change.
void resizeClient(HWND window, int width, int height) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    RECT outer = {}, client = {};
    GetWindowRect(window, &outer);
    GetClientRect(window, &client);
    if (client.right == width && client.bottom == height) return;
    SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left - client.right + width,
                 outer.bottom - outer.top - client.bottom + height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// Reads the texture at `path` as tesk's own reader does; a texture it
// refuses for its layout goes to the reader of every version, whose layout
// and the file's bytes come back in `texture`. A texture neither takes is
// refused with today's message, followed by the reader's reason when the
// layout was what it refused. False after the message.
bool readViewTexture(const std::string& path, MipAtlas& atlas, std::shared_ptr<VtfTextureFile>& texture) {
  VtfError found;
  found.kind = VtfError::File;
  std::optional<std::vector<uint8_t>> bytes = readWholeFile(path, kVtfTextureMaxFileSize, &found.file);
  if (!bytes) {
    showVtfError(found);
    return false;
  }
  // Today's reader keeps deciding the textures it covers, from the same bytes.
  if (bytes->size() <= kVtfMaxFileSize && loadVTFMemory(bytes->data(), bytes->size(), atlas, &found) == 0) return true;
  if (bytes->size() > kVtfMaxFileSize) found.kind = VtfError::Header;
  if (found.kind != VtfError::Header) {
    showVtfError(found);
    return false;
  }
  std::string why;
  std::optional<VtfTexture> layout = parseVtfTexture(bytes->data(), bytes->size(), &why);
  if (!layout) {
    // A file that isn't a VTF texture at all gets today's message as it
    // stands; a texture of another version or format also says what stops it.
    const bool signature = bytes->size() >= 4 && std::memcmp(bytes->data(), "VTF", 4) == 0;
    showMessage(nullptr, std::string(vtfErrorMessage(found)) + (signature ? "\n" + why : std::string()),
                kCaptionFailure, kMsgOk | kIconWarning);
    return false;
  }
  auto file = std::make_shared<VtfTextureFile>();
  file->bytes = std::move(*bytes);
  file->texture = std::move(*layout);
  texture = std::move(file);
  return true;
}

// Enables the frame, face and slice steps the view's texture has more than
// one of, and grays the others.
void enableSteps(HWND window, const ViewWindow& view) {
  const ViewImageChoice& choice = view.choice;
  const std::pair<UINT, uint32_t> steps[] = {
      {IDM_VIEW_NEXT_FRAME, choice.frames}, {IDM_VIEW_PREVIOUS_FRAME, choice.frames},
      {IDM_VIEW_NEXT_FACE, choice.faces},   {IDM_VIEW_PREVIOUS_FACE, choice.faces},
      {IDM_VIEW_NEXT_SLICE, choice.slices}, {IDM_VIEW_PREVIOUS_SLICE, choice.slices}};
  for (const auto& [id, count] : steps)
    EnableMenuItem(GetMenu(window), id, MF_BYCOMMAND | (count > 1 ? MF_ENABLED : MF_GRAYED));
}

// Opening the view the request names: a refusal returns -1, which destroys
// the window before CreateWindowEx returns. The record is filled aside and
// counted last, so a message box shown meanwhile never sees half a view.
LRESULT onCreate(HWND window, const CREATESTRUCTA& create) {
  checkerTile();
  // A window made without a request (not through openView) shows nothing.
  ViewRequest unasked;
  ViewRequest& viewRequest = create.lpCreateParams ? *static_cast<ViewRequest*>(create.lpCreateParams) : unasked;
  ViewTable& table = viewTable();
  if (table.count >= kMaxViews) return refuse(viewRequest, kTooMany);
  if (viewRequest.fileIndex < 0) return refuse(viewRequest, kNotFound);

  ViewWindow view;
  view.window = window;
  view.owner = viewRequest.owner;
  view.instance = create.hInstance;
  view.fileIndex = viewRequest.fileIndex;
  view.path = viewRequest.path;

  MipAtlas atlas;
  std::shared_ptr<VtfTextureFile> texture;
  if (!readViewTexture(view.path, atlas, texture)) return refuse(viewRequest, kNotFound);
  if (texture) {
    // The first 64 bytes hold the flags word at the same place in every version.
    for (size_t i = 0; i < 16 && 4 * i + 4 <= texture->bytes.size(); ++i)
      view.header[i] = readLE32(texture->bytes.data() + 4 * i);
    view.hasAlpha = texture->texture.hasAlpha ? 1 : 0;
    view.texture = std::move(texture);
  } else {
    for (int i = 0; i < 16; ++i) view.header[i] = atlas.header[i];
    view.hasAlpha = atlas.alpha;
  }
  if (!view.hasAlpha) {
    EnableMenuItem(GetMenu(window), IDM_VIEW_SHOW_ALPHA, MF_BYCOMMAND | MF_GRAYED);
    EnableMenuItem(GetMenu(window), IDM_VIEW_TRANSPARENT, MF_BYCOMMAND | MF_GRAYED);
  }
  if (!(view.texture ? buildTextureView(view) : buildViewBitmaps(view, atlas))) {
    viewRequest.refused = true;  // it said why (" no more mem")
    return -1;
  }
  atlas = MipAtlas{};
  enableSteps(window, view);

  InitCommonControls();
  view.statusBar = CreateWindowExA(0, STATUSCLASSNAMEA, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, window, nullptr,
                                   view.instance, nullptr);
  if (view.statusBar) {
    RECT bar = {};
    GetWindowRect(view.statusBar, &bar);
    view.statusHeight = bar.bottom - bar.top;
  }
  resizeClient(window, view.levels[0].width, view.levels[0].height + view.statusHeight);

  // A view opened from a message loop that ran meanwhile may have filled
  // the table.
  if (table.count >= kMaxViews) {
    deleteViewBitmaps(view);
    return refuse(viewRequest, kTooMany);
  }
  table.views[table.count] = std::move(view);
  ++table.count;
  const int index = table.count - 1;
  updateViewStatus(index);
  // The bar was made before the last resize reached it.
  SendMessageA(table.views[index].statusBar, WM_SIZE, 0, 0);
  return 0;
}

void closeViewWindow(HWND window) {
  removeView(window);
  DestroyWindow(window);
}

void showOnly(HWND window, ViewWindow& view, int showImage, int transparent, UINT checked) {
  view.showImage = showImage;
  view.transparent = transparent;
  for (UINT id : {IDM_VIEW_SHOW_IMAGE, IDM_VIEW_SHOW_ALPHA, IDM_VIEW_TRANSPARENT}) checkItem(window, id, id == checked);
  repaint(window);
}

// The view's commands; false for ids the view does not know.
bool onCommand(HWND window, int id) {
  if (id == IDM_ABOUT || id == IDM_INTRODUCTION) {
    // The main window's About box and help page, shown over this view.
    const int index = findView(window);
    HWND owner = index >= 0 ? viewTable().views[index].owner : nullptr;
    if (owner) SendMessageA(owner, kViewHelpMessage, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(window));
    return true;
  }
  const bool known = (id >= IDM_VIEW_FIT && id <= IDM_VIEW_TRANSPARENT) ||
                     (id >= IDM_VIEW_STEP_FIRST && id <= IDM_VIEW_STEP_LAST) ||
                     (id >= IDM_VIEW_ZOOM_FIRST && id <= IDM_VIEW_ZOOM_LAST);
  if (!known) return false;
  const int index = findView(window);
  if (index < 0) return true;
  if (id >= IDM_VIEW_STEP_FIRST && id <= IDM_VIEW_STEP_LAST) {
    stepView(index, id);
    return true;
  }
  ViewWindow& view = viewTable().views[index];
  switch (id) {
    case IDM_VIEW_FIT:
      view.fitToWindow = !view.fitToWindow;
      checkItem(window, IDM_VIEW_FIT, view.fitToWindow);
      repaint(window);
      break;
    case IDM_VIEW_SAVE_BMP:
      saveViewImage(window, index, kSaveViewBmp);
      break;
    case IDM_VIEW_SAVE_BMP_MIP:
      saveViewImage(window, index, kSaveViewMipBmp);
      break;
    case IDM_VIEW_SAVE_TGA:
      saveViewImage(window, index, kSaveViewTga);
      break;
    case IDM_VIEW_SAVE:
      break;
    case IDM_VIEW_CLOSE:
      closeViewWindow(window);
      break;
    case IDM_VIEW_VTF_OPTIONS: {
      VtfFlagsDialogData flags;
      flags.fileName = fileNameOfPath(view.path);
      flags.width = view.levels[0].width;
      flags.height = view.levels[0].height;
      flags.levelCount = view.levelCount;
      flags.flags = view.header[kVtfFlagsWord];
      if (view.texture) {
        const VtfTexture& texture = view.texture->texture;
        const char* format = vtfPixelFormatName(texture.format);
        flags.versionAndFormat = "VTF " + std::to_string(texture.versionMajor) + "." +
                                 std::to_string(texture.versionMinor) + ", " + (format ? format : "?");
      }
      runVtfFlagsDialog(window, view.instance, flags);
      break;
    }
    case IDM_VIEW_SHOW_IMAGE:
      showOnly(window, view, 1, 0, IDM_VIEW_SHOW_IMAGE);
      updateViewStatus(index);
      break;
    case IDM_VIEW_SHOW_ALPHA:
      if (!view.hasAlpha) break;
      showOnly(window, view, 0, 0, IDM_VIEW_SHOW_ALPHA);
      updateViewStatus(index);
      break;
    case IDM_VIEW_TRANSPARENT:
      if (!view.hasAlpha || view.transparent) break;
      showOnly(window, view, view.showImage, 1, IDM_VIEW_TRANSPARENT);
      updateViewStatus(index);
      break;
    default:
      if (id >= IDM_VIEW_ZOOM_FIRST && id <= IDM_VIEW_ZOOM_LAST) setZoom(index, kViewZooms[id - IDM_VIEW_ZOOM_FIRST]);
      break;
  }
  return true;
}

// The step a key gives, as the menu items name them: PgDn and PgUp for
// frames, F and Shift+F for faces, Ctrl+PgDn and Ctrl+PgUp for slices; 0
// for other keys.
int stepKeyCommand(UINT key, bool shift, bool control) {
  if (key == VK_NEXT) return control ? IDM_VIEW_NEXT_SLICE : IDM_VIEW_NEXT_FRAME;
  if (key == VK_PRIOR) return control ? IDM_VIEW_PREVIOUS_SLICE : IDM_VIEW_PREVIOUS_FRAME;
  if (key == 'F' && !control) return shift ? IDM_VIEW_PREVIOUS_FACE : IDM_VIEW_NEXT_FACE;
  return 0;
}

void onWheel(HWND window, int delta) {
  const int index = findView(window);
  if (index < 0) return;
  ViewWindow& view = viewTable().views[index];
  const int next = wheelLevel(view.currentLevel, view.levelCount, delta);
  if (next == view.currentLevel) return;
  if (view.texture) {
    // A volume's smaller levels hold fewer slices.
    ViewImageChoice choice = view.choice;
    choice.slices = vtfMipSide(view.texture->texture.depth, static_cast<uint32_t>(next));
    choice.slice = std::min(choice.slice, choice.slices - 1);
    if (!showTextureImage(view, next, choice)) return;
    enableSteps(window, view);
  }
  view.currentLevel = next;
  repaint(window);
  updateViewStatus(index);
}

}  // namespace

ViewTable& viewTable() {
  static ViewTable table;
  return table;
}

int findView(HWND window) {
  const ViewTable& table = viewTable();
  for (int i = 0; i < table.count; ++i)
    if (table.views[i].window == window) return i;
  return -1;
}

int registerViewClass(HINSTANCE instance) {
  WNDCLASSEXA existing = {};
  existing.cbSize = sizeof existing;
  if (GetClassInfoExA(instance, kViewClassName, &existing) && existing.lpfnWndProc == viewProc) return 1;
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = viewProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_TESK));
  wc.hIconSm = wc.hIcon;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = CreateSolidBrush(RGB(128, 128, 128));
  wc.lpszMenuName = kViewClassName;  // resource names ignore letter case: the menu VIEWIMAGETESK
  wc.lpszClassName = kViewClassName;
  if (!RegisterClassExA(&wc)) {
    DeleteObject(wc.hbrBackground);
    showMessage(nullptr, kRegistrationFailed, "Error!", kMsgOk | kIconWarning);
    return 0;
  }
  return 1;
}

int openView(HWND owner, const std::string& path, const ImageEntry& entry, int fileIndex) {
  ViewRequest viewRequest;
  viewRequest.owner = owner;
  viewRequest.path = path;
  viewRequest.fileIndex = fileIndex;
  const std::string title = " view image: \"" + entry.fileName + "\"";
  // The module of the owner holds the view's menu and dialogs.
  HINSTANCE instance = owner ? reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(owner, GWLP_HINSTANCE)) : nullptr;
  if (!instance) instance = GetModuleHandleA(nullptr);
  HWND window =
      CreateWindowExA(WS_EX_APPWINDOW, kViewClassName, title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                      CW_USEDEFAULT, entry.width + 10, entry.height + 10, nullptr, nullptr, instance, &viewRequest);
  if (!window) {
    if (!viewRequest.refused) showMessage(nullptr, kRegistrationFailed, "Error!", kMsgOk | kIconWarning);
    return 0;
  }
  if (findView(window) < 0) {
    DestroyWindow(window);
    return 0;
  }
  ShowWindow(window, SW_SHOWNORMAL);
  UpdateWindow(window);
  return 1;
}

bool isLocked(const std::string& path) {
  const ViewTable& table = viewTable();
  for (int i = 0; i < table.count; ++i)
    if (equalNoCase(table.views[i].path, path)) return true;
  return false;
}

void closeView(const std::string& path) {
  // The message box runs a loop in which views may close, so search anew
  // after each one.
  for (;;) {
    const ViewTable& table = viewTable();
    HWND window = nullptr;
    for (int i = 0; i < table.count && !window; ++i)
      if (equalNoCase(table.views[i].path, path)) window = table.views[i].window;
    if (!window) return;
    closeViewWindow(window);
    showMessage(nullptr, "View closed", kCaptionNotice, kMsgOk);
  }
}

void removeView(HWND window) {
  const int index = findView(window);
  if (index < 0) return;
  ViewTable& table = viewTable();
  deleteViewBitmaps(table.views[index]);
  const std::string path = table.views[index].path;
  HWND owner = table.views[index].owner;
  for (int i = index; i + 1 < table.count; ++i) table.views[i] = std::move(table.views[i + 1]);
  table.views[table.count - 1] = ViewWindow{};
  --table.count;
  // Another view of the same file keeps it marked.
  if (!isLocked(path) && owner && IsWindow(owner))
    SendMessageA(owner, kViewClosedMessage, 0, reinterpret_cast<LPARAM>(path.c_str()));
}

void setZoom(int viewIndex, int percent) {
  if (viewIndex < 0 || viewIndex >= viewTable().count) return;
  ViewWindow& view = viewTable().views[viewIndex];
  for (int i = 0; i < static_cast<int>(std::size(kViewZooms)); ++i)
    checkItem(view.window, IDM_VIEW_ZOOM_FIRST + i, kViewZooms[i] == percent);
  view.zoom = percent;
  const ClientSize size = viewClientSize(view.levels[0].width, view.levels[0].height, percent, view.statusHeight);
  const HWND window = view.window;
  resizeClient(window, size.width, size.height);
  const int index = findView(window);
  if (index >= 0) updateViewStatus(index);
}

void stepView(int viewIndex, int command) {
  if (viewIndex < 0 || viewIndex >= viewTable().count) return;
  ViewWindow& view = viewTable().views[viewIndex];
  if (!view.texture) return;
  ViewImageChoice choice = view.choice;
  const int delta = (command - IDM_VIEW_STEP_FIRST) % 2 == 0 ? 1 : -1;
  switch (command) {
    case IDM_VIEW_NEXT_FRAME:
    case IDM_VIEW_PREVIOUS_FRAME:
      choice.frame = stepWrapped(choice.frame, choice.frames, delta);
      break;
    case IDM_VIEW_NEXT_FACE:
    case IDM_VIEW_PREVIOUS_FACE:
      choice.face = stepWrapped(choice.face, choice.faces, delta);
      break;
    case IDM_VIEW_NEXT_SLICE:
    case IDM_VIEW_PREVIOUS_SLICE:
      choice.slice = stepWrapped(choice.slice, choice.slices, delta);
      break;
    default:
      return;
  }
  if (choice == view.choice) return;
  const HWND window = view.window;
  if (!showTextureImage(view, view.currentLevel, choice)) return;
  repaint(window);
  updateViewStatus(viewIndex);
}

void updateViewStatus(int viewIndex) {
  if (viewIndex < 0 || viewIndex >= viewTable().count) return;
  ViewWindow& view = viewTable().views[viewIndex];
  const ViewLevel& level = view.levels[view.currentLevel];
  std::string detail;
  if (view.texture) detail = viewImageDetail(vtfPixelFormatName(view.texture->texture.format), view.choice);
  view.statusText = viewStatusText(view.showImage != 0, view.levels[0].width, view.levels[0].height, view.levelCount,
                                   view.currentLevel, level.width, level.height, view.zoom, detail);
  SendMessageA(view.statusBar, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(view.statusText.c_str()));
}

LRESULT CALLBACK viewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return onCreate(window, *reinterpret_cast<const CREATESTRUCTA*>(lParam));
    case WM_SIZE: {
      const int index = findView(window);
      if (index >= 0) SendMessageA(viewTable().views[index].statusBar, WM_SIZE, wParam, lParam);
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT paint = {};
      HDC dc = BeginPaint(window, &paint);
      const int index = findView(window);
      if (index >= 0) {
        RECT client = {};
        GetClientRect(window, &client);
        paintView(dc, index, client);
      }
      EndPaint(window, &paint);
      return 0;
    }
    case WM_COMMAND:
      if (onCommand(window, LOWORD(wParam))) return 0;
      break;
    case WM_MOUSEWHEEL:
      onWheel(window, GET_WHEEL_DELTA_WPARAM(wParam));
      return 0;
    case WM_KEYDOWN: {
      const int command =
          stepKeyCommand(static_cast<UINT>(wParam), GetKeyState(VK_SHIFT) < 0, GetKeyState(VK_CONTROL) < 0);
      if (!command) break;
      const int index = findView(window);
      if (index >= 0) stepView(index, command);
      return 0;
    }
    case WM_CLOSE:
      closeViewWindow(window);
      return 0;
    case WM_DESTROY:
      removeView(window);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace tesk
