// The file list as the main window shows it: the grid of folders, materials
// and textures drawn with GDI, and the mouse, scroll and timer events on it.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "shell/file_list_layout.h"
#include "filelist/file_list_model.h"

namespace tesk {
void createFileListView(HWND mainWindow);              // on WM_CREATE: pens (selection: solid 6 px yellow; thin: 1 px black), listFont (height 14), timer 5 (200 ms)
void relayoutFileListView(HWND mainWindow, int clientWidth, int listHeight);
void refreshFileListView(HWND mainWindow);             // re-list workDir (drives via GetLogicalDriveStrings when workDir is empty), thumbnails (64x64 32-bit bitmaps from the previews), scroll range, repaint
// Remakes the thumbnail bitmaps from the list's entries, after a writer
// (a saved material, a converted texture) changed the list without re-reading it.
void syncFileListThumbnails();
// A converted texture into the list: addImageEntry for `name` of workDir into
// image entry `index`, or after the listed ones for -1, and a new thumbnail
// bitmap for that entry only. Nothing else is read again, so the other
// entries keep their places and the selection. False when the texture can't
// be read (after its message) or the list is full.
bool addImageEntryView(const std::string& name, int index);
void paintFileListView(HWND mainWindow, HDC dc);       // off-screen bitmap of the client size, then one BitBlt
void scrollFileListView(HWND mainWindow, WPARAM wParam);
void wheelFileListView(HWND mainWindow, int delta);
void clickFileListView(HWND mainWindow, int x, int y);
void doubleClickFileListView(HWND mainWindow, int x, int y);  // folder/drive/"[..]" navigation; texture: a view window; material: the Material dialog
void mouseMoveFileListView(HWND mainWindow, int x, int y);
void timerFileListView(HWND mainWindow);               // the hover box after three ticks
int selectedTextureIndex();                            // the one selected texture for the alpha drop, or -1

// Everything the view keeps between messages, in one place: the main window
// hands the list and thumbnails to its dialogs, and tests read them.
struct FileListView {
  FileList list;
  FileListLayout layout;
  HoverState hover;
  // One bitmap per material (null when it has no thumbnail) and per texture,
  // in the tables' order.
  std::vector<HBITMAP> materialThumbnails;
  std::vector<HBITMAP> imageThumbnails;
  HPEN selectionPen = nullptr;
  HPEN thinPen = nullptr;
  HFONT listFont = nullptr;
};

FileListView& fileListView();
// Releases the GDI objects and empties the list (a new window, or a test).
void resetFileListView();

// The hover timer's id.
constexpr UINT_PTR kHoverTimerId = 5;
}  // namespace tesk
