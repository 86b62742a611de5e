// The scale dialog (dialog 1304): picks a power-of-two width and height for
// an image whose sides are not powers of two.
#pragma once

#include <windows.h>

#include <cstdint>

namespace tesk {

// Runs the dialog modally over owner. width and height hold the image's
// actual size on entry; on Scale they receive the chosen size (each 4 to
// 2048) and 1 is returned; on Cancel they are left alone and 0 is returned.
int runScaleDialog(HWND owner, int32_t& width, int32_t& height);

// lParam of the start message: the ScaleDialogData the dialog works on.
INT_PTR CALLBACK scaleDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

struct ScaleDialogData {
  int32_t* width;
  int32_t* height;
  int widthExponent = 2;
  int heightExponent = 2;
};

}  // namespace tesk
