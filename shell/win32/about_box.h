// The About box (dialog 1302): the about picture, what tesk is for, credits.
#pragma once

#include <windows.h>

namespace tesk {

// Runs the About box modally over owner (none is allowed). Only its "Super"
// button closes it.
void showAbout(HWND owner);

INT_PTR CALLBACK aboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace tesk
