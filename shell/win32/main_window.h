// The main window: its class name, its title, its window procedure and the
// operations the file list calls back into.
#pragma once

#include <windows.h>
// windows.h first: shellapi.h relies on its definitions.
#include <shellapi.h>

namespace tesk {

inline constexpr char kMainClassName[] = "rarudiv";
inline constexpr char kMainTitle[] = " tesk version 3.6 (beta-3')";

LRESULT CALLBACK mainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Makes workDir the first recent directory and mirrors the change in the
// File menu of `window`. Called whenever the user does work in workDir.
void promoteWorkDir(HWND window);

// Shows workDir in the first part of the main window's status bar.
void showWorkDir();

// Shell-opens tesk.htm of the program folder, hidden; when that fails, a
// message names the page.
void openHelp(HWND owner);

// Handles files dropped on the main window and releases the drop.
void onDropFiles(HWND window, HDROP drop);

// Sets the main window's localPath for workDir and the configured root
// folder. Called after every change of the working directory.
void updateLocalPath();

// Runs the Material dialog (1301) over `window` on material `materialIndex`
// of the file list (-1: a new material), with the main window's list,
// thumbnails, localPath and tint handed in. After OK the main window's
// bitmaps follow the list the save changed and workDir is promoted; the list
// is repainted either way.
void editMaterial(HWND window, int materialIndex);

// Opens what tesk was started with, once the main window lists workDir:
// each texture of the list in a view, each material of the list in the
// Material dialog, each image converted as if dropped; a path that names
// nothing is reported.
struct StartupPlan;
void openStartupPlan(HWND window, const StartupPlan& plan);

}  // namespace tesk
