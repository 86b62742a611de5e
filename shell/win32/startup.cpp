// Start-up of the desktop program, in the order the run depends on: display,
// configuration, working directory, window class, main window, message loop.
#include "shell/win32/startup.h"

#include <shellapi.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "shell/startup_paths.h"
#include "shell/win32/main_window.h"
#include "shell/win32/pictures_win32.h"
#include "viewer/win32/view_window.h"

namespace tesk {
namespace {

constexpr const char* kCaption = kCaptionNotice;

// Bits per pixel times colour planes of the screen.
int screenDepth() {
  HDC screen = GetDC(nullptr);
  const int depth = GetDeviceCaps(screen, BITSPIXEL) * GetDeviceCaps(screen, PLANES);
  ReleaseDC(nullptr, screen);
  return depth;
}

// A wide path as the program's ANSI functions take it. A name with letters
// the code page lacks is given by its short (8.3) form, which Windows
// spells in plain ASCII.
std::string ansiPath(const wchar_t* path) {
  auto narrow = [](const wchar_t* wide, std::string& out) {
    BOOL lossy = FALSE;
    const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, -1, nullptr, 0, nullptr, &lossy);
    if (size <= 0) return false;
    out.assign(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, -1, out.data(), size, nullptr, &lossy);
    out.resize(static_cast<size_t>(size) - 1);
    return !lossy;
  };
  std::string out;
  if (narrow(path, out)) return out;
  wchar_t shortPath[MAX_PATH] = {};
  const DWORD length = GetShortPathNameW(path, shortPath, MAX_PATH);
  if (length > 0 && length < MAX_PATH && narrow(shortPath, out)) return out;
  return out;
}

// The paths tesk was started with, absolute, in the order given.
std::vector<std::string> startupPaths() {
  std::vector<std::string> paths;
  int count = 0;
  LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!args) return paths;
  for (int i = 1; i < count; ++i) {
    const std::string path = ansiPath(args[i]);
    char full[1024] = {};
    const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    paths.push_back(length > 0 && length < sizeof full ? std::string(full) : path);
  }
  LocalFree(args);
  return paths;
}

DWORD attributesOf(const std::string& path) { return GetFileAttributesA(path.c_str()); }

bool registerMainClass(HINSTANCE instance) {
  WNDCLASSEXA wc = {};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  wc.lpfnWndProc = mainWndProc;
  wc.hInstance = instance;
  wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(1));
  wc.hIconSm = wc.hIcon;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = CreateSolidBrush(RGB(128, 128, 128));
  wc.lpszMenuName = "rarudiv";  // resource names ignore letter case: the menu RARUDIV
  wc.lpszClassName = kMainClassName;
  return RegisterClassExA(&wc) != 0;
}

}  // namespace

AppConfig& theApp() {
  static AppConfig app;
  return app;
}

int runTesk(HINSTANCE instance, int showCommand) {
  AppConfig& app = theApp();
  app = AppConfig{};

  // The pictures and the file list are drawn for 32-bit pixels only.
  if (screenDepth() != 32) {
    showMessage(nullptr, "Sorry, tesk needs True-Color\nresolution (32 bit).", kCaption, kMsgOk | kIconWarning);
    return 0;
  }

  char current[1024] = {};
  const DWORD length = GetCurrentDirectoryA(sizeof current, current);
  app.workDir = length < sizeof current ? current : "";
  app.programDir = app.workDir;

  // Shows its own message on failure; tesk does not run without tesk.cfg.
  if (!loadConfig(app)) return 0;

  // A configured directory that is gone is not reported: the file list shows
  // what it can, and workDir keeps the configured text.
  if (app.recentPaths.recentCount > 0) SetCurrentDirectoryA(app.workDir.c_str());

  // Paths given at the start ("Open with", a file dropped on the icon) may
  // name another working directory; without any the start is as ever.
  const StartupPlan plan = planStartup(
      startupPaths(),
      [](const std::string& path) {
        const DWORD attributes = attributesOf(path);
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
      },
      [](const std::string& path) { return attributesOf(path) != INVALID_FILE_ATTRIBUTES; });
  if (plan.workDir && SetCurrentDirectoryA(plan.workDir->c_str())) {
    char current[1024] = {};
    const DWORD read = GetCurrentDirectoryA(sizeof current, current);
    app.workDir = read > 0 && read < sizeof current ? current : *plan.workDir;
  }

  buildPictures();

  if (!registerMainClass(instance)) {
    showMessage(nullptr, "Window Registration Failed!", "Error!", kMsgOk | kIconWarning);
    return 0;
  }
  // Without the view class the program still runs; each view then fails
  // to open with its own message.
  registerViewClass(instance);
  HWND window = CreateWindowExA(WS_EX_ACCEPTFILES, kMainClassName, kMainTitle, WS_OVERLAPPEDWINDOW | WS_VSCROLL,
                                CW_USEDEFAULT, CW_USEDEFAULT, 366, 240, nullptr, nullptr, instance, nullptr);
  if (!window) {
    showMessage(nullptr, "Window Creation Failed!", "Error!", kMsgOk | kIconWarning);
    return 0;
  }
  ShowWindow(window, showCommand);
  UpdateWindow(window);
  openStartupPlan(window, plan);

  // All dialogs are modal, so the loop routes nothing to dialogs and has no
  // accelerators. It ends on the quit message or on an error.
  MSG msg = {};
  while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return static_cast<int>(msg.wParam);
}

}  // namespace tesk
