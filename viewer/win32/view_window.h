// View windows: up to eight textures shown with their mip levels, zoom,
// alpha and transparency. The main window opens them and asks them about
// the files they show; the table is process-wide so tests can look at it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "viewer/view_levels.h"

namespace tesk {

inline constexpr char kViewClassName[] = "ViewImagetesk";
constexpr int kMaxViews = 8;

// The texture number a new view is to show; the view takes it and sets it
// back to -1.
extern int viewRequest;

// One mip level as device bitmaps; alpha is null for a texture without alpha.
struct ViewLevel {
  HBITMAP colour = nullptr;
  HBITMAP alpha = nullptr;
  int32_t width = 0;
  int32_t height = 0;
};

struct ViewWindow {
  HWND window = nullptr;
  HWND statusBar = nullptr;
  ViewLevel levels[kMaxViewLevels] = {};
  int levelCount = 0;
  int currentLevel = 0;
  uint32_t header[16] = {};  // the file's VTF header when the view opened
  int fileIndex = -1;        // the texture entry the view was opened from
  int fitToWindow = 1;       // 1: the level is stretched over the client area
  int statusHeight = 0;
  int showImage = 1;  // 1: colour, 0: alpha
  int transparent = 0;
  int hasAlpha = 0;
  HINSTANCE instance = nullptr;
  std::string statusText;
  std::string path;  // workDir, "\", file name
  int zoom = 100;
};

// The open views, in the order they were opened: the first `count` records.
struct ViewTable {
  ViewWindow views[kMaxViews];
  int count = 0;
};
ViewTable& viewTable();

// The table index of a view window, or -1.
int findView(HWND window);

// Registers the view window class once at start-up (a class this module
// registered already counts as registered). 1, or 0 after a message.
int registerViewClass(HINSTANCE instance);

// Opens a view of the texture viewRequest names and consumes the request.
// 1 when the window was made and counted, 0 otherwise (the reason was
// shown, and no view was added).
int openView(HINSTANCE instance);

// A view shows `path` (letter case ignored).
bool isLocked(const std::string& path);

// Closes every view of `path`, each followed by "View closed". A path no
// view shows does nothing.
void closeView(const std::string& path);

// Forgets the view of `window`: deletes its bitmaps, tells the file list the
// texture is no longer shown and closes the gap in the table. A window not in
// the table is ignored. Does not destroy the window.
void removeView(HWND window);

// Checks the zoom's Size item, stores it and resizes the window so its
// client area holds level 0 at that zoom above the status bar.
void setZoom(int viewIndex, int percent);

// Writes the view's status text into its status bar.
void updateViewStatus(int viewIndex);

LRESULT CALLBACK viewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace tesk
