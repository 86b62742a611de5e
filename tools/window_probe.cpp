// Waits for a top-level window of a class to appear, prints its title and
// asks it to close: how scripts and tests tell that a GUI program really
// started (a program that fails early shows a message box and waits instead).
//   window_probe CLASS SECONDS [status]
//     exit 0 when the window appeared, 1 if not; with "status", the text of
//     the window's status bar is printed on a second line
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: window_probe CLASS SECONDS [status]\n");
    return 2;
  }
  const DWORD limit = static_cast<DWORD>(std::atoi(argv[2])) * 1000;
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < limit) {
    if (HWND window = FindWindowA(argv[1], nullptr)) {
      char title[256] = {};
      GetWindowTextA(window, title, sizeof title);
      std::printf("%s\n", title);
      if (argc == 4) {
        // Text of another process's window comes through WM_GETTEXT, which
        // the system carries across.
        // The window can appear before its status bar has a text: wait for
        // one within the time left.
        char status[1024] = {};
        while (GetTickCount() - start < limit) {
          if (HWND bar = FindWindowExA(window, nullptr, "msctls_statusbar32", nullptr))
            SendMessageA(bar, WM_GETTEXT, sizeof status, reinterpret_cast<LPARAM>(status));
          if (status[0]) break;
          Sleep(100);
        }
        std::printf("%s\n", status);
      }
      PostMessageA(window, WM_CLOSE, 0, 0);
      return 0;
    }
    Sleep(100);
  }
  std::fprintf(stderr, "window_probe: no window of class %s within %s s\n", argv[1], argv[2]);
  return 1;
}
