// The VTF flags dialog (1305): a view's texture name, size, mip count and
// the 25 named bits of its header's flags word as check boxes.
#pragma once

#include <windows.h>

namespace tesk {

// The view whose flags the next dialog shows; the dialog takes it and sets
// it back to -1.
extern int vtfFlagsRequest;

// Runs the dialog modally over the view window for view `viewIndex`.
// Returns 1 for "&OK" or the close box, 0 for "&Cancel". The boxes toggle,
// but the dialog only shows: neither button changes the view or the file.
INT_PTR runVtfFlagsDialog(HWND owner, HINSTANCE instance, int viewIndex);

INT_PTR CALLBACK vtfFlagsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace tesk
