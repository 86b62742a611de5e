// The main window: its class name, its title and its window procedure.
#pragma once

#include <windows.h>

namespace tesk {

inline constexpr char kMainClassName[] = "rarudiv";
inline constexpr char kMainTitle[] = " tesk version 3.6 (beta-3')";

LRESULT CALLBACK mainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace tesk
