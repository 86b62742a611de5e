// View windows: up to eight textures shown with their mip levels, zoom,
// alpha and transparency. The main window opens them, asks them about the
// files they show and hears from them when they close; the table is
// process-wide so tests can look at it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "codec/vtf_texture.h"
#include "filelist/file_list_model.h"
#include "viewer/view_levels.h"

namespace tesk {

inline constexpr char kViewClassName[] = "ViewImagetesk";
constexpr int kMaxViews = 8;

// Sent to the window that opened a view when the last view of a file
// closes, so it can mark the file as no longer shown: lParam is the path
// (a const char*, valid during the call).
constexpr UINT kViewClosedMessage = WM_APP + 0x101;
// Sent to the window that opened a view for the view's Help menu: wParam is
// IDM_ABOUT or IDM_INTRODUCTION, lParam the view window, which owns what
// they show.
constexpr UINT kViewHelpMessage = WM_APP + 0x102;

// The hand-over from the file list to a new view, its create parameter: the
// texture it shows and the window it tells when it closes.
struct ViewRequest {
  HWND owner = nullptr;
  std::string path;     // the texture file: its folder and name joined
  int fileIndex = -1;   // the texture entry in the owner's list; below 0: none
  bool refused = false;  // out: the view said why it did not open
};

// One mip level as device bitmaps; alpha is null for a texture without alpha.
struct ViewLevel {
  HBITMAP colour = nullptr;
  HBITMAP alpha = nullptr;
  int32_t width = 0;
  int32_t height = 0;
};

// A view of a texture tesk's own reader does not take (another version,
// format, frame count or chain) is shown by the reader of every version. It
// keeps the file's bytes and decodes only the image shown, as the level,
// frame, face or slice changes: its levels have sizes, but only the current
// one has bitmaps.
struct ViewWindow {
  HWND window = nullptr;
  HWND statusBar = nullptr;
  ViewLevel levels[kMaxViewLevels] = {};
  int levelCount = 0;
  int currentLevel = 0;
  uint32_t header[16] = {};  // the file's VTF header when the view opened
  HWND owner = nullptr;      // the window that opened it: told when it closes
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
  // Null for today's textures, shown from their MipAtlas. Shared so a save
  // keeps it while its dialog runs, whatever views close meanwhile.
  std::shared_ptr<const VtfTextureFile> texture;
  ViewImageChoice choice;  // the frame, face and slice shown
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

// Opens a view of the texture `entry` (number fileIndex of the owner's list)
// whose file is `path`. The owner gets kViewClosedMessage when the view
// closes and kViewHelpMessage for its Help menu. 1 when the window was made
// and counted, 0 otherwise (the reason was shown, and no view was added).
int openView(HWND owner, const std::string& path, const ImageEntry& entry, int fileIndex);

// A view shows `path` (letter case ignored).
bool isLocked(const std::string& path);

// Closes every view of `path`, each followed by "View closed". A path no
// view shows does nothing.
void closeView(const std::string& path);

// Forgets the view of `window`: deletes its bitmaps, tells its owner the
// texture is no longer shown (unless another view shows it) and closes the
// gap in the table. A window not in the table is ignored. Does not destroy
// the window.
void removeView(HWND window);

// Checks the zoom's Size item, stores it and resizes the window so its
// client area holds level 0 at that zoom above the status bar.
void setZoom(int viewIndex, int percent);

// Shows the next (delta > 0) or previous frame, face or slice (the
// IDM_VIEW_*_FRAME/FACE/SLICE ids' kind), wrapping around. Nothing for a
// texture with one of that kind.
void stepView(int viewIndex, int command);

// Writes the view's status text into its status bar.
void updateViewStatus(int viewIndex);

LRESULT CALLBACK viewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace tesk
