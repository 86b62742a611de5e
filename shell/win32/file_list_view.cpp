// The file list drawn with GDI through an off-screen bitmap, and the main
// window's mouse, scroll and timer events on it. The rules live in the core.
#include "shell/win32/file_list_view.h"
#include "shell/win32/main_window.h"

#include <commctrl.h>

#include <cctype>
#include <string>

#include "filelist/file_list.h"
#include "platform/paths.h"
#include "shell/win32/pictures_win32.h"
#include "shell/win32/startup.h"
#include "viewer/win32/view_window.h"

namespace tesk {
namespace {

// The one view state that every function here reads and changes; fileListView() hands it out and
// resetFileListView() returns it to its defaults.
FileListView view;

constexpr COLORREF kLabelColour = RGB(200, 200, 230);
constexpr COLORREF kBackgroundGrey = RGB(128, 128, 128);

// GetLogicalDriveStringsA fills the buffer with root strings one after another, each ending in a
// zero, with an extra zero at the end. A result of 0 or one larger than the buffer leaves the list
// empty; otherwise the lower-cased first letter of each root is kept.
std::vector<char> logicalDrives() {
  std::vector<char> letters;
  char buffer[512] = {};
  const DWORD length = GetLogicalDriveStringsA(sizeof buffer, buffer);
  if (length == 0 || length > sizeof buffer) return letters;
  for (const char* drive = buffer; *drive; drive += lstrlenA(drive) + 1)
    letters.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(*drive))));
  return letters;
}

// A 64 x 64, 32-bit bitmap of the preview's pixels; without pixels it is
// mid-grey, the colour a preview shows around a small texture.
HBITMAP makeThumbnail(const std::vector<uint8_t>& pixels) {
  // Only a preview of exactly kThumbnailBytes is used. Anything else gets bytes of 128, which
  // makes every 32-bit pixel 0x80808080.
  if (pixels.size() == kThumbnailBytes) return CreateBitmap(kThumbnailSide, kThumbnailSide, 1, 32, pixels.data());
  std::vector<uint8_t> grey(kThumbnailBytes, 128);
  return CreateBitmap(kThumbnailSide, kThumbnailSide, 1, 32, grey.data());
}

// Null handles stand for materials without a thumbnail and are skipped. Both vectors are emptied
// so that syncFileListThumbnails can rebuild them in list order.
void deleteThumbnails() {
  for (HBITMAP bitmap : view.materialThumbnails)
    if (bitmap) DeleteObject(bitmap);
  for (HBITMAP bitmap : view.imageThumbnails)
    if (bitmap) DeleteObject(bitmap);
  view.materialThumbnails.clear();
  view.imageThumbnails.clear();
}

// A null handle draws nothing. The source DC's old object is selected back so the bitmap is not
// left selected in it.
void copyBitmap(HDC target, int x, int y, HDC source, HBITMAP bitmap) {
  if (!bitmap) return;
  HGDIOBJ old = SelectObject(source, bitmap);
  BitBlt(target, x, y, kThumbnailSide, kThumbnailSide, source, 0, 0, SRCCOPY);
  SelectObject(source, old);
}

// A box filled with the label colour and outlined with the thin pen, and
// its text inside, transparent, from the top left.
void drawTextBox(HDC dc, const CellRect& box, const CellRect& textArea, const std::string& text, UINT wrap = 0) {
  // The brush is made for each call and deleted once the old brush is back in the DC. The thin pen
  // and the list font stay selected afterwards. DT_NOPREFIX prints '&' as it is, and wrap may add
  // DT_WORDBREAK.
  HBRUSH fill = CreateSolidBrush(kLabelColour);
  HGDIOBJ oldBrush = SelectObject(dc, fill);
  if (view.thinPen) SelectObject(dc, view.thinPen);
  Rectangle(dc, box.left, box.top, box.right, box.bottom);
  SelectObject(dc, oldBrush);
  DeleteObject(fill);
  if (view.listFont) SelectObject(dc, view.listFont);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  RECT area = {textArea.left, textArea.top, textArea.right, textArea.bottom};
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &area, DT_LEFT | DT_TOP | DT_NOPREFIX | wrap);
}

// Cells follow entry order: folders first, then materials, then textures. Each table's index is
// the entry index minus the counts of the groups before it.
void paintCells(HDC dc) {
  HDC source = CreateCompatibleDC(dc);
  const int columns = view.layout.columns;
  const int scroll = view.layout.scrollOffset;
  const int folders = view.list.folderCount();
  const int materials = view.list.materialCount();
  for (int index = 0; index < view.list.entryCount(); ++index) {
    const int x = cellX(index, columns);
    const int y = cellY(index, columns, scroll);
    if (index < folders) {
      drawPicture(dc, x + kThumbnailOffset, y + kThumbnailOffset, folderPicture());
      const std::string& name = view.list.folders[static_cast<size_t>(index)].name;
      // The name loses its first and last characters, so "[..]" shows as "..". Names shorter than
      // two characters are shown whole.
      const std::string label = name.size() >= 2 ? name.substr(1, name.size() - 2) : name;
      drawTextBox(dc, labelRect(x, y), labelTextRect(x, y), label);
    } else if (index < folders + materials) {
      const size_t k = static_cast<size_t>(index - folders);
      // The size test covers a thumbnail vector that is shorter than the material table; such
      // cells get no thumbnail.
      if (k < view.materialThumbnails.size())
        copyBitmap(dc, x + kThumbnailOffset, y + kThumbnailOffset, source, view.materialThumbnails[k]);
      // The badge is drawn after the thumbnail so it sits on top of it.
      drawPicture(dc, x + kBadgeX, y + kBadgeY, materialBadge());
    } else {
      const size_t k = static_cast<size_t>(index - folders - materials);
      // The white-filled yellow frame is drawn before the thumbnail, which then covers its middle.
      // The thin pen is selected again for the cells that follow.
      if (view.list.images[k].selected) {
        const CellRect frame = selectionFrameRect(x, y);
        if (view.selectionPen) SelectObject(dc, view.selectionPen);
        HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
        Rectangle(dc, frame.left, frame.top, frame.right, frame.bottom);
        SelectObject(dc, oldBrush);
        if (view.thinPen) SelectObject(dc, view.thinPen);
      }
      if (k < view.imageThumbnails.size())
        copyBitmap(dc, x + kThumbnailOffset, y + kThumbnailOffset, source, view.imageThumbnails[k]);
    }
  }
  DeleteDC(source);
}

// The cell is found again from the hover point in content coordinates. A text from hoverText means
// the point lies on a material or texture, so image is negative only for a material.
void paintHoverBox(HDC dc) {
  const std::optional<std::string> text = hoverText(view.list, view.layout, view.hover);
  if (!text) return;
  const int index = hitTestCell(view.layout, view.list.entryCount(), view.hover.x, view.hover.y);
  CellRect box = hoverBoxRect(index, view.layout.columns, view.layout.scrollOffset);
  CellRect area = {box.left + 4, box.top + 1, box.right - 4, box.bottom - 1};
  const int image = index - view.list.folderCount() - view.list.materialCount();
  if (image < 0 || view.list.images[static_cast<size_t>(image)].formatName.empty()) {
    drawTextBox(dc, box, area, *text);
    return;
  }
  // A texture of another version or format says more: its lines wrap at
  // spaces and the box grows down to hold them.
  HGDIOBJ oldFont = view.listFont ? SelectObject(dc, view.listFont) : nullptr;
  // DT_CALCRECT only measures: from a zero-height rectangle it returns the height the wrapped text
  // needs, using the same list font that drawTextBox selects. If the text needs 15 pixels more
  // than the area holds, the box and the area both grow 15 pixels downwards.
  RECT needed = {area.left, area.top, area.right, area.top};
  DrawTextA(dc, text->c_str(), static_cast<int>(text->size()), &needed,
            DT_LEFT | DT_TOP | DT_NOPREFIX | DT_WORDBREAK | DT_CALCRECT);
  if (oldFont) SelectObject(dc, oldFont);
  if (needed.bottom > area.bottom) {
    box.bottom += needed.bottom - area.bottom;
    area.bottom = needed.bottom;
  }
  drawTextBox(dc, box, area, *text, DT_WORDBREAK);
}

// No value means the scroll request changed nothing, so there is neither a thumb move nor a
// repaint.
void afterScroll(HWND mainWindow, std::optional<int> thumb) {
  if (!thumb) return;
  SetScrollPos(mainWindow, SB_VERT, *thumb, TRUE);
  InvalidateRect(mainWindow, nullptr, TRUE);
}

// An empty workDir means the drive list is showing, and the chosen entry with its brackets
// stripped becomes the directory. "[..]" from a path of at most three characters goes back to the
// drive list. Any other entry is joined to workDir. Only this last case calls showWorkDir.
void openFolder(HWND mainWindow, const std::string& entry) {
  std::string& workDir = theApp().workDir;
  if (workDir.empty()) {
    workDir = entry.substr(1, entry.size() - 2);
    SetCurrentDirectoryA(workDir.c_str());
  } else if (workDir.size() <= 3 && entry == "[..]") {
    // The drive list: the current directory stays where it was.
    workDir.clear();
  } else {
    const std::string target = workDir + "\\" + entry.substr(1, entry.size() - 2);
    SetCurrentDirectoryA(target.c_str());
    // Reading it back resolves ".." and doubled backslashes, and keeps the
    // old directory when the change failed. A directory whose path is too
    // long to hold is left again, so workDir always names the current one.
    char current[1024] = {};
    const DWORD length = GetCurrentDirectoryA(sizeof current, current);
    if (length > 0 && length < sizeof current)
      workDir = current;
    else
      SetCurrentDirectoryA(workDir.c_str());
    showWorkDir();
  }
  updateLocalPath();
  refreshFileListView(mainWindow);
}

}  // namespace

FileListView& fileListView() { return view; }

// GDI objects are deleted before the assignment drops their handles, so a second
// createFileListView frees what the first one made.
void resetFileListView() {
  deleteThumbnails();
  if (view.selectionPen) DeleteObject(view.selectionPen);
  if (view.thinPen) DeleteObject(view.thinPen);
  if (view.listFont) DeleteObject(view.listFont);
  view = FileListView{};
}

void createFileListView(HWND mainWindow) {
  resetFileListView();
  // The 200 ms timer supplies the ticks that hoverTick counts, through timerFileListView.
  SetTimer(mainWindow, kHoverTimerId, 200, nullptr);
  view.listFont = CreateFontA(14, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, nullptr);
  view.selectionPen = CreatePen(PS_SOLID, 6, RGB(255, 255, 0));
  view.thinPen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
}

// The status bar height is passed as 0 because listHeight arrives with it already taken off. The
// scroll bar gets the range 0 to kScrollRange - 1, the page from relayoutFileList and position 0,
// matching the layout's return to the top.
void relayoutFileListView(HWND mainWindow, int clientWidth, int listHeight) {
  InvalidateRect(mainWindow, nullptr, TRUE);
  const int page = relayoutFileList(view.layout, clientWidth, listHeight, 0, view.list.entryCount());
  SCROLLINFO info = {};
  info.cbSize = sizeof info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMin = 0;
  info.nMax = kScrollRange - 1;
  info.nPage = static_cast<UINT>(page);
  info.nPos = 0;
  SetScrollInfo(mainWindow, SB_VERT, &info, TRUE);
}

// The list is read again for workDir, its thumbnails are rebuilt to match, and the layout is
// redone at the stored size, which scrolls the list back to the top.
void refreshFileListView(HWND mainWindow) {
  FileListPlatform platform;
  platform.listDrives = logicalDrives;
  platform.isLocked = isLocked;
  refreshFileList(view.list, theApp().workDir, platform);
  syncFileListThumbnails();
  relayoutFileListView(mainWindow, view.layout.clientWidth, view.layout.listHeight);
}

// Both thumbnail vectors follow their tables index for index. A material without a preview gets a
// null handle, while each texture gets a bitmap, grey when it has no pixels.
void syncFileListThumbnails() {
  deleteThumbnails();
  for (const MaterialEntry& entry : view.list.materials)
    view.materialThumbnails.push_back(entry.hasThumbnail ? makeThumbnail(entry.thumbnail) : nullptr);
  for (const ImageEntry& entry : view.list.images) view.imageThumbnails.push_back(makeThumbnail(entry.thumbnail));
}

// inStep is measured before addImageEntry changes the table. If the vectors were already apart,
// every thumbnail is rebuilt instead of just one.
bool addImageEntryView(const std::string& name, int index) {
  const bool inStep = view.imageThumbnails.size() == view.list.images.size();
  FileListPlatform platform;
  platform.isLocked = isLocked;
  if (!addImageEntry(view.list, name, index, theApp().workDir, platform)) return false;
  if (!inStep) {
    syncFileListThumbnails();
    return true;
  }
  // With index -1 the new entry is the last one: with five textures listed, k is 5, the same as
  // the vector's size, so the bitmap is appended. Otherwise the old bitmap at k is deleted and
  // replaced.
  const size_t k = index == -1 ? view.list.images.size() - 1 : static_cast<size_t>(index);
  HBITMAP thumbnail = makeThumbnail(view.list.images[k].thumbnail);
  if (k == view.imageThumbnails.size()) {
    view.imageThumbnails.push_back(thumbnail);
  } else {
    if (view.imageThumbnails[k]) DeleteObject(view.imageThumbnails[k]);
    view.imageThumbnails[k] = thumbnail;
  }
  return true;
}

// Cells are drawn into an off-screen bitmap that is copied to the window in one BitBlt. An empty
// client area draws nothing.
void paintFileListView(HWND mainWindow, HDC dc) {
  RECT client = {};
  GetClientRect(mainWindow, &client);
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  if (width <= 0 || height <= 0) return;
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
  HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
  HGDIOBJ oldPen = SelectObject(memory, view.thinPen ? view.thinPen : GetStockObject(BLACK_PEN));
  HGDIOBJ oldFont = SelectObject(memory, GetStockObject(SYSTEM_FONT));
  // The class brush shows between the cells.
  HBRUSH background = reinterpret_cast<HBRUSH>(GetClassLongPtrA(mainWindow, GCLP_HBRBACKGROUND));
  // A class brush belongs to the window class and is not deleted. The grey brush used only when
  // there is none is deleted right after the fill.
  HBRUSH grey = background ? nullptr : CreateSolidBrush(kBackgroundGrey);
  RECT all = {0, 0, width, height};
  FillRect(memory, &all, background ? background : grey);
  if (grey) DeleteObject(grey);

  paintCells(memory);
  BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);

  // The old objects go back into the memory DC before the bitmap and the DC are deleted.
  SelectObject(memory, oldFont);
  SelectObject(memory, oldPen);
  SelectObject(memory, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(memory);

  // The hover box is drawn straight onto the window after the copy. SaveDC and RestoreDC undo the
  // brush, pen, font and text settings it leaves behind.
  if (view.hover.visible) {
    const int saved = SaveDC(dc);
    paintHoverBox(dc);
    RestoreDC(dc, saved);
  }
}

void scrollFileListView(HWND mainWindow, WPARAM wParam) {
  ScrollRequest request = ScrollRequest::Other;
  switch (LOWORD(wParam)) {
    case SB_LINEUP: request = ScrollRequest::LineUp; break;
    case SB_LINEDOWN: request = ScrollRequest::LineDown; break;
    case SB_PAGEUP: request = ScrollRequest::PageUp; break;
    case SB_PAGEDOWN: request = ScrollRequest::PageDown; break;
    case SB_THUMBPOSITION: request = ScrollRequest::ThumbPosition; break;
    case SB_THUMBTRACK: request = ScrollRequest::ThumbTrack; break;
  }
  // HIWORD carries the thumb position, which only ThumbPosition and ThumbTrack use; any other
  // scroll code becomes Other.
  afterScroll(mainWindow, scrollFileList(view.layout, request, HIWORD(wParam)));
}

void wheelFileListView(HWND mainWindow, int delta) { afterScroll(mainWindow, wheelFileList(view.layout, delta)); }

void clickFileListView(HWND mainWindow, int x, int y) {
  clickFileList(view.list, view.layout, x, y);
  InvalidateRect(mainWindow, nullptr, TRUE);
}

void doubleClickFileListView(HWND mainWindow, int x, int y) {
  // Adding scrollOffset turns the client y into content coordinates. selectedIndex is set even
  // when the click hits nothing, and then becomes -1.
  const int index = hitTestCell(view.layout, view.list.entryCount(), x, y + view.layout.scrollOffset);
  view.layout.selectedIndex = index;
  if (index < 0) return;
  const int folders = view.list.folderCount();
  const int materials = view.list.materialCount();
  if (index >= folders + materials) {
    const int k = index - folders - materials;
    ImageEntry& entry = view.list.images[static_cast<size_t>(k)];
    // A texture already shown in a view opens nothing. A view that fails to
    // open leaves the texture unmarked, so it does not count as shown. The
    // view tells the main window when it closes.
    if (!entry.locked) {
      entry.locked = 1;
      // The view receives a copy of the entry. The table is indexed again only after k is checked
      // against imageCount, because the list may have changed while openView ran.
      const ImageEntry shown = entry;
      if (!openView(mainWindow, joinPath(shown.directory, shown.fileName), shown, k) && k < view.list.imageCount())
        view.list.images[static_cast<size_t>(k)].locked = 0;
    }
    // Looking at a texture counts as work in the working directory.
    promoteWorkDir(mainWindow);
  } else if (index >= folders) {
    editMaterial(mainWindow, index - folders);
  } else {
    openFolder(mainWindow, view.list.folders[static_cast<size_t>(index)].name);
  }
}

// Only the hover state changes here; a repaint waits for the tick that shows the box.
void mouseMoveFileListView(HWND /*mainWindow*/, int x, int y) {
  hoverPointerMoved(view.hover, x, y, view.layout.scrollOffset);
}

void timerFileListView(HWND mainWindow) {
  // A repaint happens only on the tick where the box becomes visible.
  if (hoverTick(view.hover)) InvalidateRect(mainWindow, nullptr, TRUE);
}

// Returns the first selected texture in table order, or -1 when no texture is selected.
int selectedTextureIndex() {
  for (int k = 0; k < view.list.imageCount(); ++k)
    if (view.list.images[static_cast<size_t>(k)].selected) return k;
  return -1;
}

}  // namespace tesk
