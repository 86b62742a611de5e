// The pack list dialog (dialog 1306): what a map's pack list holds, the
// counts and the missing files, before the list is saved.
#pragma once

#include <windows.h>

#include <string>

namespace tesk {

struct PackListDialogData {
  std::string map;      // the map's path, shown at the top
  std::string summary;  // the counts, lines ending in CR LF
  std::string missing;  // one missing file a line with what named it, CR LF; empty: none
};

// Runs the dialog modally over owner. Returns true when "Save List..." was
// pressed, false for Cancel (or closing it).
bool runPackListDialog(HWND owner, const PackListDialogData& data);

INT_PTR CALLBACK packListDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace tesk
