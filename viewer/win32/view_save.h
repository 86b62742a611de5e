// Saving a view's texture as an ordinary image, through the save dialog.
#pragma once

#include <windows.h>

namespace tesk {

// The three kinds the view's File menu offers.
enum : int {
  kSaveViewBmp = 1,     // level 0 as a 24-bit BMP
  kSaveViewMipBmp = 2,  // every level (and the alpha view) as one BMP
  kSaveViewTga = 3,     // level 0 with its alpha as a TGA
};

// Asks for a file name (proposing the texture's name with ".bmp") with the
// view window as owner and writes the kind chosen; kind 3 writes the chosen
// name with ".tga". Cancelling writes nothing. The export shows its own
// message when the texture can no longer be read. A view of a texture of
// any version saves the frame, face and slice it shows, from the bytes it
// read when it opened. The current directory (the
// working directory) is what it was before, whatever the dialog did.
void saveViewImage(HWND window, int viewIndex, int kind);

}  // namespace tesk
