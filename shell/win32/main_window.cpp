// The main window procedure. So far it only ends the run: the recent
// directories go back into tesk.cfg when the window is destroyed.
#include "shell/win32/main_window.h"

#include "shell/app_config.h"
#include "shell/win32/startup.h"

namespace tesk {

LRESULT CALLBACK mainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_DESTROY:
      // A file that can't be written is left as it was; the run still ends.
      saveConfig(theApp());
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace tesk
