// tesk's program entry: registers the main window class, opens the main
// window and runs the one message loop.
#include <windows.h>

#include "platform/platform.h"

namespace {

const char kClassName[] = "rarudiv";
const char kTitle[] = " tesk version 3.6 (beta-3')";

LRESULT CALLBACK mainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = mainWndProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(1));
  wc.hIconSm = wc.hIcon;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = CreateSolidBrush(RGB(128, 128, 128));
  wc.lpszClassName = kClassName;
  if (!RegisterClassExA(&wc)) {
    tesk::showMessage(nullptr, "Window Registration Failed!", "Error!", tesk::kMsgOk | tesk::kIconWarning);
    return 0;
  }
  HWND window = CreateWindowExA(WS_EX_ACCEPTFILES, kClassName, kTitle, WS_OVERLAPPEDWINDOW | WS_VSCROLL,
                                CW_USEDEFAULT, CW_USEDEFAULT, 366, 240, nullptr, nullptr, instance, nullptr);
  if (!window) {
    tesk::showMessage(nullptr, "Window Creation Failed!", "Error!", tesk::kMsgOk | tesk::kIconWarning);
    return 0;
  }
  ShowWindow(window, showCommand);
  UpdateWindow(window);
  MSG msg;
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}
