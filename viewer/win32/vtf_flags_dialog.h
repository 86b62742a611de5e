// The VTF flags dialog (1305): a view's texture name, size, mip count, the
// 25 named bits of its header's flags word as check boxes, and the version
// and format of textures of other versions and formats.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

namespace tesk {

// The flags word is the sixth 32-bit word of a VTF header (offset 20).
constexpr int kVtfFlagsWord = 5;

// What the dialog shows, handed in through the lParam of DialogBoxParam.
struct VtfFlagsDialogData {
  std::string fileName;  // the texture's file name, after "Name: "
  int32_t width = 0;     // level 0
  int32_t height = 0;
  int levelCount = 0;
  uint32_t flags = 0;  // the header's flags word when the view opened
  // "VTF 7.5, BGRA8888" for a texture of another version or format than
  // tesk writes; empty (the line stays blank) for the others.
  std::string versionAndFormat;
};

// Runs the dialog modally over the view window `owner`. Returns 1 for
// "&OK" or the close box, 0 for "&Cancel". The boxes toggle, but the dialog
// only shows: neither button changes the view or the file.
INT_PTR runVtfFlagsDialog(HWND owner, HINSTANCE instance, const VtfFlagsDialogData& data);

// lParam of the start message: the VtfFlagsDialogData; without it the
// dialog ends at once with 0.
INT_PTR CALLBACK vtfFlagsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace tesk
