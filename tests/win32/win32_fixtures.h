// Fixtures the Win32 tests share: the main window made from a test's own
// class, and a memory bitmap of a window's client area to read pixels from.
#pragma once

#include <windows.h>

#include <cstdint>

#include "shell/win32/main_window.h"

namespace tesk::test {

// Registers `className` with the main window procedure and its menu, then
// makes the main window with it, not yet shown. Null when that fails.
inline HWND createMainWindow(const char* className, int width, int height, DWORD exStyle = 0) {
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = mainWndProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
  wc.lpszMenuName = "rarudiv";
  wc.lpszClassName = className;
  RegisterClassExA(&wc);
  return CreateWindowExA(exStyle, className, kMainTitle, WS_OVERLAPPEDWINDOW | WS_VSCROLL, 0, 0, width, height,
                         nullptr, nullptr, wc.hInstance, nullptr);
}

// Ends what createMainWindow made: the window (when it is still there), the
// messages it left, and its class. Destroying posts the quit message; it must
// not end a later loop.
inline void closeMainWindow(HWND window, const char* className) {
  if (IsWindow(window)) DestroyWindow(window);
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
  }
  UnregisterClassA(className, GetModuleHandleA(nullptr));
}

// A 32-bit top-down memory bitmap of the window's client size, filled once by
// `paint` (given the memory device context) and then read pixel by pixel.
class ClientCanvas {
 public:
  template <typename Paint>
  ClientCanvas(HWND window, Paint paint) {
    RECT client = {};
    GetClientRect(window, &client);
    width_ = client.right;
    height_ = client.bottom;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = -height_;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
    old_ = SelectObject(dc_, bitmap_);
    paint(dc_);
    GdiFlush();
  }
  ~ClientCanvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  ClientCanvas(const ClientCanvas&) = delete;
  ClientCanvas& operator=(const ClientCanvas&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }

  // Red in bits 16-23, green 8-15, blue 0-7; 0xFFFFFFFF outside the bitmap.
  uint32_t at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0xFFFFFFFF;
    return bits_[static_cast<size_t>(y) * width_ + x] & 0xFFFFFF;
  }

 private:
  int width_ = 0, height_ = 0;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  uint32_t* bits_ = nullptr;
};

}  // namespace tesk::test
