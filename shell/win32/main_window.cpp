// The main window procedure: creation, layout and painting handed to the file
// list's view, the menu commands, the recent directories in the File menu and
// dropped images turned into textures or into a texture's alpha channel.
#include "shell/win32/main_window.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "codec/convert.h"
#include "material/content_list.h"
#include "material/material_paths.h"
#include "material/tint.h"
#include "pack/pack_list.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "resources/resource.h"
#include "shell/app_config.h"
#include "shell/drop_rules.h"
#include "shell/startup_paths.h"
#include "filelist/file_list.h"
#include "shell/recent_menu.h"
#include "shell/win32/about_box.h"
#include "shell/win32/conversion_workflow.h"
#include "shell/win32/file_list_view.h"
#include "shell/win32/pack_list_dialog.h"
#include "shell/win32/startup.h"
#include "material/win32/material_dialog.h"
#include "viewer/win32/view_window.h"

namespace tesk {
namespace {

constexpr const char* kCaption = kCaptionNotice;
constexpr int kMaxDroppedPath = 1023;

// Made at creation and kept for the window's whole life, which is the run:
// what the main window shows and hands to its dialogs.
struct MainWindowState {
  HINSTANCE instance = nullptr;
  HWND window = nullptr;
  HWND statusBar = nullptr;
  int statusBarHeight = 0;
  // workDir below the material root folder, for the material writer and the
  // content list.
  std::optional<std::string> localPath;
  // The material the Material dialog last opened on (-1: a new one); the
  // Template dialog opens on it too.
  int materialIndex = -1;
  TintState tint;
};
MainWindowState state;

HMENU fileMenu(HWND window) { return GetSubMenu(GetMenu(window), 0); }

}  // namespace

void showWorkDir() {
  SendMessageA(state.statusBar, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(theApp().workDir.c_str()));
}

namespace {

void relayout(HWND window) {
  RECT client = {};
  GetClientRect(window, &client);
  relayoutFileListView(window, client.right, std::max(0, static_cast<int>(client.bottom) - state.statusBarHeight));
}

// What the Material and Template dialogs work on, from the main window's
// list and state.
MaterialDialogData materialDialogData() {
  const AppConfig& app = theApp();
  FileListView& view = fileListView();
  MaterialDialogData data;
  data.materialIndex = state.materialIndex;
  data.files = &view.list;
  data.thumbnails = &view.imageThumbnails;
  data.place.workDir = app.workDir;
  data.place.localPath = state.localPath.value_or(std::string());
  data.place.shaderList = app.shaderList;
  data.place.surfaceList = app.surfaceList;
  data.tint = &state.tint;
  return data;
}

// The Options menu's checks from the texture choices.
void checkTextureChoices(HWND window) {
  const AppConfig& app = theApp();
  HMENU menu = GetMenu(window);
  const auto check = [menu](UINT id, bool on) { CheckMenuItem(menu, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED)); };
  check(IDM_HIGH_QUALITY, app.highQuality);
  check(IDM_NORMAL_DXT1, app.normalFormat == TextureFormat::DXT1);
  check(IDM_NORMAL_DXT5, app.normalFormat == TextureFormat::DXT5);
  check(IDM_NORMAL_UNCOMPRESSED, app.normalFormat == TextureFormat::BGR888);
  check(IDM_NORMAL_FROM_BRIGHTNESS, app.normalFromBrightness);
}

void insertRecentItems(HWND window) {
  const RecentPaths& recent = theApp().recentPaths;
  HMENU file = fileMenu(window);
  for (int i = 0; i < recent.recentCount; ++i)
    InsertMenuA(file, recentMenuPosition(i), MF_BYPOSITION | MF_STRING, recentMenuId(i),
                recent.entries[static_cast<size_t>(i)].label.c_str());
  if (recent.recentCount > 0)
    InsertMenuA(file, recentMenuPosition(recent.recentCount), MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
  DrawMenuBar(window);
}

LRESULT onCreate(HWND window, const CREATESTRUCTA& create) {
  state.instance = create.hInstance;
  state.window = window;

  SetScrollRange(window, SB_VERT, 0, 10, FALSE);
  SetScrollPos(window, SB_VERT, 0, FALSE);
  SetScrollRange(window, SB_VERT, 0, kScrollRange - 1, FALSE);
  SCROLLINFO page = {sizeof page, SIF_PAGE, 0, 0, kScrollRange, 0, 0};
  SetScrollInfo(window, SB_VERT, &page, TRUE);

  // The status bar class lives in the common controls.
  InitCommonControls();
  state.statusBar = CreateWindowExA(0, STATUSCLASSNAMEA, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, window, nullptr,
                                    state.instance, nullptr);
  RECT bar = {};
  GetWindowRect(state.statusBar, &bar);
  state.statusBarHeight = bar.bottom - bar.top;
  createFileListView(window);
  showWorkDir();

  updateLocalPath();
  refreshFileListView(window);
  relayout(window);
  insertRecentItems(window);
  checkTextureChoices(window);
  return 0;
}

void setWorkDirFromBrowser(HWND window) {
  // The new-style browser needs COM set up for OLE on this thread; once is
  // enough for the run.
  static const HRESULT ole = OleInitialize(nullptr);
  (void)ole;
  BROWSEINFOA browse = {};
  browse.lpszTitle = " Choose your VMT directory";
  browse.ulFlags = BIF_NEWDIALOGSTYLE;
  bool listAnew = true;
  if (LPITEMIDLIST folder = SHBrowseForFolderA(&browse)) {
    char path[MAX_PATH] = {};
    if (SHGetPathFromIDListA(folder, path))
      theApp().workDir = path;
    else
      listAnew = false;  // a shell folder with no file-system path
    CoTaskMemFree(folder);
  }
  if (listAnew) {
    SetCurrentDirectoryA(theApp().workDir.c_str());
    showWorkDir();
    updateLocalPath();
    refreshFileListView(window);
  }
  InvalidateRect(window, nullptr, TRUE);
  relayout(window);
}

void switchToRecent(HWND window, int entry) {
  AppConfig& app = theApp();
  app.workDir = app.recentPaths.entries[static_cast<size_t>(entry)].path;
  SetCurrentDirectoryA(app.workDir.c_str());
  promoteWorkDir(window);
  updateLocalPath();
  refreshFileListView(window);
  showWorkDir();
  relayout(window);
}

void saveContentList(HWND owner) {
  AppConfig& app = theApp();
  char file[260] = {};
  std::snprintf(file, sizeof file, "%s\\temp.txt", app.workDir.c_str());
  OPENFILENAMEA request = {};
  request.lStructSize = sizeof request;
  request.hwndOwner = owner;
  request.lpstrFilter = "content (*.txt)\0*.txt\0";
  request.nFilterIndex = 1;
  request.lpstrFile = file;
  request.nMaxFile = sizeof file;
  request.lpstrTitle = " save content list for bspzip ";
  request.lpstrDefExt = "txt";
  // No OFN_FILEMUSTEXIST: a save dialog with it refuses every name that does
  // not exist yet, the proposed temp.txt included, so no new list could be made.
  request.Flags = OFN_EXPLORER | OFN_NONETWORKBUTTON | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
  if (!GetSaveFileNameA(&request)) return;
  updateLocalPath();
  if (request.nFilterIndex != 1) {
    showMessage(nullptr, "other index", "ERROR", kMsgOk);
    return;
  }
  const FileList& list = fileListView().list;
  ContentFiles files;
  for (const MaterialEntry& material : list.materials) files.materials.push_back(material.fileName);
  for (const ImageEntry& image : list.images) files.textures.push_back(image.fileName);
  const CursorToken previous = showWaitCursor();
  // A file that can't be written ends the command without a message.
  writeContentList(file, files, app.workDir, state.localPath);
  restoreCursor(previous);
}

// Asks for a file name with a common dialog; `file` holds the proposal on
// entry and the choice on success.
bool chooseFile(HWND owner, bool save, const char* filter, const char* title, const char* extension, char* file,
                DWORD size) {
  OPENFILENAMEA request = {};
  request.lStructSize = sizeof request;
  request.hwndOwner = owner;
  request.lpstrFilter = filter;
  request.nFilterIndex = 1;
  request.lpstrFile = file;
  request.nMaxFile = size;
  request.lpstrTitle = title;
  request.lpstrDefExt = extension;
  request.Flags = OFN_EXPLORER | OFN_NONETWORKBUTTON | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                  (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
  return save ? GetSaveFileNameA(&request) : GetOpenFileNameA(&request);
}

// The pack list of a map the user chooses, from the game folders of tesk.cfg
// (or the working directory's game folder): its counts and missing files in
// a dialog, then the add list through a save dialog.
void makePackList(HWND owner) {
  const AppConfig& app = theApp();
  char mapPath[MAX_PATH] = {};
  if (!chooseFile(owner, false, "maps (*.bsp;*.vmf)\0*.bsp;*.vmf\0", " choose a map for the pack list ", "bsp",
                  mapPath, sizeof mapPath))
    return;
  PackSources sources;
  sources.gameDirs = packGameDirs(app);
  if (sources.gameDirs.empty()) {
    showMessage(owner, "No game folder to pack from:\nset \"gamedirectory\" in tesk.cfg, or work in a folder\nbelow " +
                           app.rootDir, kCaptionNotice, kIconWarning);
    return;
  }
  const CursorToken previous = showWaitCursor();
  std::string why;
  bool ready = true;
  for (const std::string& stock : app.stockDirs)
    if (ready && !addStockSource(sources, stock, &why)) {
      why = stock + ":\n" + why;
      ready = false;
    }
  std::optional<PackMap> map;
  if (ready) {
    map = readPackMap(mapPath, &why);
    if (!map) why = std::string(mapPath) + ":\n" + why;
  }
  std::optional<PackList> list;
  if (map) list = walkPackList(*map, sources);
  restoreCursor(previous);
  if (!list) {
    showMessage(owner, why, kCaptionNotice, kIconWarning);
    return;
  }

  PackListDialogData data;
  data.map = mapPath;
  data.summary = packSummaryText(*list, "\r\n");
  for (const PackFile& file : list->files)
    if (file.state == PackState::Missing) data.missing += packChain(*list, file) + "\r\n";
  for (const PackFile& file : list->files)
    if (file.caseOnly) data.missing += "letter case differs: " + file.name + " is " + file.diskPath + "\r\n";
  for (const std::string& note : list->notes) data.missing += "not read: " + note + "\r\n";
  if (!runPackListDialog(owner, data)) return;

  char listPath[MAX_PATH] = {};
  std::string proposal = mapPath;
  proposal = proposal.substr(0, proposal.rfind('.')) + "_pack.txt";
  if (proposal.size() < sizeof listPath) std::copy(proposal.begin(), proposal.end(), listPath);
  if (!chooseFile(owner, true, "pack list (*.txt)\0*.txt\0", " save pack list for bspzip ", "txt", listPath,
                  sizeof listPath))
    return;
  const std::string text = packListText(*list);
  FileError error;
  if (!writeFileReplacing(listPath, {{reinterpret_cast<const uint8_t*>(text.data()), text.size()}}, &error))
    showMessage(owner, std::string(listPath) + ":\ncan't write the pack list: " + describeFileError(error),
                kCaptionNotice, kIconWarning);
}

void onCommand(HWND window, int id) {
  switch (id) {
    case IDM_SET_WORKDIR:
      setWorkDirFromBrowser(window);
      return;
    case IDM_NEW_MATERIAL:
      editMaterial(window, -1);
      return;
    case IDM_EXIT:
      PostMessageA(window, WM_CLOSE, 0, 0);
      return;
    case IDM_SAVE_CONTENT_LIST:
      saveContentList(window);
      return;
    case IDM_PACK_LIST:
      makePackList(window);
      return;
    case IDM_HIGH_QUALITY:
      theApp().highQuality = !theApp().highQuality;
      checkTextureChoices(window);
      return;
    case IDM_NORMAL_DXT1:
    case IDM_NORMAL_DXT5:
    case IDM_NORMAL_UNCOMPRESSED:
      theApp().normalFormat = id == IDM_NORMAL_DXT5           ? TextureFormat::DXT5
                              : id == IDM_NORMAL_UNCOMPRESSED ? TextureFormat::BGR888
                                                              : TextureFormat::DXT1;
      checkTextureChoices(window);
      return;
    case IDM_NORMAL_FROM_BRIGHTNESS:
      theApp().normalFromBrightness = !theApp().normalFromBrightness;
      checkTextureChoices(window);
      return;
    case IDM_VIEW_IMAGE:
    case IDM_VIEW_MATERIAL: {
      HMENU menu = GetMenu(window);
      CheckMenuItem(menu, IDM_VIEW_IMAGE, id == IDM_VIEW_IMAGE ? MF_CHECKED : MF_UNCHECKED);
      CheckMenuItem(menu, IDM_VIEW_MATERIAL, id == IDM_VIEW_MATERIAL ? MF_CHECKED : MF_UNCHECKED);
      InvalidateRect(window, nullptr, TRUE);
      return;
    }
    case IDM_TEMPLATE: {
      MaterialDialogData data = materialDialogData();
      runTemplateDialog(window, data);
      return;
    }
    case IDM_ABOUT:
      showAbout(window);
      return;
    case IDM_INTRODUCTION:
      openHelp(window);
      return;
  }
  const int entry = recentEntryForCommand(id, theApp().recentPaths.recentCount);
  if (entry >= 0) {
    switchToRecent(window, entry);
    return;
  }
  MessageBeep(1);
}

bool ask(HWND window, const std::string& format, const std::string& name) {
  char text[1300] = {};
  std::snprintf(text, sizeof text, format.c_str(), name.c_str());
  return showMessage(window, text, kCaption, kMsgYesNo | kIconQuestion) == kAnswerYes;
}

constexpr const char kCloseViewQuestion[] = "File '%s' exists.\nClose view window and overwrite file?";

std::string droppedPath(HDROP drop, UINT i) {
  char path[kMaxDroppedPath + 1] = {};
  DragQueryFileA(drop, i, path, sizeof path);
  return path;
}

// The one way a texture's path is made, so the views, the locks and closeView
// name it alike (also at a drive root).
std::string entryPath(const ImageEntry& entry) { return joinPath(entry.directory, entry.fileName); }

// One dropped image made into a texture, after the overwrite question when
// the list already shows a texture of that name.
void convertDropped(HWND window, const std::string& path) {
  const std::string name = droppedTextureName(path);
  const int k = findImageEntry(fileListView().list, name);
  if (k >= 0) {
    const ImageEntry& entry = fileListView().list.images[static_cast<size_t>(k)];
    if (entry.locked || isLocked(entryPath(entry))) {
      if (!ask(window, kCloseViewQuestion, name)) return;
      closeView(entryPath(entry));
    } else if (!ask(window, "File '%s' exists.\nOverwrite?", name)) {
      return;
    }
  }
  convertImageFile(window, state.instance, path, name, k);
}

}  // namespace

void promoteWorkDir(HWND window) {
  RecentPaths& recent = theApp().recentPaths;
  const int countBefore = recent.recentCount;
  const RecentMenuEdit edit = recentMenuEdit(promoteRecentPaths(recent, theApp().workDir), countBefore);
  if (edit.relabelThrough < 0) return;
  HMENU file = fileMenu(window);
  if (edit.insertSeparator) InsertMenuA(file, recentMenuPosition(0), MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
  if (edit.insertPosition >= 0)
    InsertMenuA(file, edit.insertPosition, MF_BYPOSITION | MF_STRING, recentMenuId(countBefore), "");
  for (int p = 0; p <= edit.relabelThrough; ++p)
    ModifyMenuA(file, recentMenuPosition(p), MF_BYPOSITION | MF_STRING, recentMenuId(p),
                recent.entries[static_cast<size_t>(p)].label.c_str());
  DrawMenuBar(window);
}

void openStartupPlan(HWND window, const StartupPlan& plan) {
  // A folder or file opened this way is work in its folder.
  if (plan.workDir) promoteWorkDir(window);
  for (const std::string& path : plan.missing)
    showMessage(window, path + "\nnot found", kCaption, kMsgOk | kIconWarning);
  FileList& list = fileListView().list;
  for (const std::string& path : plan.textures) {
    const int k = findImageEntry(list, fileNameOfPath(path));
    if (k < 0) continue;  // not listed: the listing said why
    ImageEntry& entry = list.images[static_cast<size_t>(k)];
    if (entry.locked) continue;
    entry.locked = 1;
    const ImageEntry shown = entry;
    if (!openView(window, entryPath(shown), shown, k) && k < list.imageCount())
      list.images[static_cast<size_t>(k)].locked = 0;
  }
  for (const std::string& name : plan.materials)
    for (int m = 0; m < list.materialCount(); ++m)
      if (equalNoCase(list.materials[static_cast<size_t>(m)].fileName, name)) {
        editMaterial(window, m);
        break;
      }
  if (!plan.images.empty()) {
    promoteWorkDir(window);
    for (const std::string& path : plan.images) convertDropped(window, path);
    relayout(window);
    InvalidateRect(window, nullptr, TRUE);
  }
}

void updateLocalPath() { state.localPath = findLocalPath(theApp().workDir, theApp().rootDir); }

void editMaterial(HWND window, int materialIndex) {
  state.materialIndex = materialIndex;
  MaterialDialogData data = materialDialogData();
  if (runMaterialDialog(window, data)) {
    syncFileListThumbnails();
    promoteWorkDir(window);
  }
  InvalidateRect(window, nullptr, TRUE);
}

void openHelp(HWND owner) {
  char page[1300] = {};
  std::snprintf(page, sizeof page, "%s\\tesk.htm", theApp().programDir.c_str());
  // Under Wine the host's browser shows it. When nothing can (no browser,
  // or the page is gone), say where the page is rather than nothing at all.
  const INT_PTR result = reinterpret_cast<INT_PTR>(ShellExecuteA(owner, "open", page, nullptr, nullptr, 0));
  if (result <= 32) showMessage(owner, std::string("Can't open the help page\n") + page, kCaption, kMsgOk | kIconWarning);
}

void onDropFiles(HWND window, HDROP drop) {
  const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
  SetForegroundWindow(window);
  promoteWorkDir(window);

  POINT point = {};
  DragQueryPoint(drop, &point);
  FileList& list = fileListView().list;
  const FileListLayout& layout = fileListView().layout;
  const int index = hitTestCell(layout, list.entryCount(), point.x, point.y + layout.scrollOffset);

  const int target = alphaDropTarget(list, index, static_cast<int>(count));
  if (target >= 0) {
    const std::string path = droppedPath(drop, 0);
    DragFinish(drop);
    const ImageEntry& entry = list.images[static_cast<size_t>(target)];
    if (entry.locked || isLocked(entryPath(entry))) {
      if (!ask(window, kCloseViewQuestion, entry.fileName)) return;
      closeView(entryPath(entry));
    }
    const std::optional<std::vector<uint8_t>> alpha = alphaFromImage(path, entry.width, entry.height);
    if (!alpha) {
      // Not an image: the conversion reports it, and the list is laid out
      // as after any conversion.
      convertDropped(window, path);
      relayout(window);
      InvalidateRect(window, nullptr, TRUE);
      return;
    }
    if (!ask(window, "Add Alpha Channel to\n%s?", entry.fileName)) return;
    // The file name is relative to the working directory, the current one.
    addAlphaVTF(entry.fileName, entry.width, entry.height, alpha->data(),
                theApp().highQuality ? EncoderQuality::High : EncoderQuality::Fast);
    return;
  }

  for (UINT i = 0; i < count; ++i) convertDropped(window, droppedPath(drop, i));
  DragFinish(drop);
  relayout(window);
  InvalidateRect(window, nullptr, TRUE);
}

LRESULT CALLBACK mainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      return onCreate(window, *reinterpret_cast<const CREATESTRUCTA*>(lParam));
    case WM_DESTROY:
      // A file that can't be written is left as it was; the run still ends.
      saveConfig(theApp());
      state = MainWindowState{};
      PostQuitMessage(0);
      return 0;
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_SIZE:
      SendMessageA(state.statusBar, WM_SIZE, wParam, lParam);
      relayoutFileListView(window, LOWORD(lParam),
                           std::max(0, static_cast<int>(HIWORD(lParam)) - state.statusBarHeight));
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      paintFileListView(window, dc);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_TIMER:
      timerFileListView(window);
      return 0;
    case WM_NCHITTEST: {
      // Every pointer move passes here, over the list and the status bar alike.
      POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      ScreenToClient(window, &point);
      mouseMoveFileListView(window, point.x, point.y);
      break;
    }
    case WM_VSCROLL:
      scrollFileListView(window, wParam);
      return 0;
    case WM_MOUSEWHEEL:
      wheelFileListView(window, GET_WHEEL_DELTA_WPARAM(wParam));
      return 0;
    case WM_LBUTTONDOWN:
      clickFileListView(window, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
      return 0;
    case WM_LBUTTONDBLCLK:
      doubleClickFileListView(window, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
      return 0;
    case WM_DROPFILES:
      onDropFiles(window, reinterpret_cast<HDROP>(wParam));
      return 0;
    case WM_COMMAND:
      onCommand(window, LOWORD(wParam));
      return 0;
    case kViewClosedMessage:
      unlockVTF(fileListView().list, reinterpret_cast<const char*>(lParam));
      return 0;
    case kViewHelpMessage:
      // Shown over the view that asked.
      if (wParam == IDM_ABOUT)
        showAbout(reinterpret_cast<HWND>(lParam));
      else if (wParam == IDM_INTRODUCTION)
        openHelp(reinterpret_cast<HWND>(lParam));
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace tesk
