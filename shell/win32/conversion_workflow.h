// Turning one dropped image into a texture of the working directory: the
// converter, the wait cursor, the power-of-two question and the scale dialog.
#pragma once

#include <windows.h>

#include <string>

namespace tesk {

// Converts imagePath into workDir/textureName. entryIndex is the image entry
// that already shows the texture, or -1 for a new one. Returns 1 when the
// texture was written (its entry is then refreshed, or a new one added after
// the listed textures), 0 otherwise:
// after the unreadable-image or "ERROR" box, after No to the scale question,
// after Cancel in the scale dialog, or when the scaled conversion fails.
// The boxes and the dialog are owned by owner.
int convertImageFile(HWND owner, HINSTANCE instance, const std::string& imagePath, const std::string& textureName,
                     int entryIndex);

}  // namespace tesk
