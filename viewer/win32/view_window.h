// View windows: up to eight textures shown with their mip levels, zoom,
// alpha and transparency. The main window opens them and asks them about
// the files they show.
#pragma once

#include <windows.h>

#include <string>

namespace tesk {

inline constexpr char kViewClassName[] = "ViewImagetesk";

// The texture number a new view is to show; the view takes it and sets it
// back to -1.
extern int viewRequest;

// Registers the view window class once at start-up. 1, or 0 after a message.
int registerViewClass(HINSTANCE instance);

// Opens a view of the texture viewRequest names. 1 when the window was made
// and counted, 0 otherwise (the reason was shown).
int openView(HINSTANCE instance);

// A view shows `path` (letter case ignored).
bool isLocked(const std::string& path);

// Closes every view of `path`, each followed by "View closed".
void closeView(const std::string& path);

}  // namespace tesk
