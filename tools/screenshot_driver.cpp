// Puts tesk into a state worth a picture and prints the rectangle of the
// window to photograph as an ImageMagick geometry (WxH+X+Y):
//   screenshot_driver window      prints the running tesk's main window
//   screenshot_driver hover X Y   rests the pointer on client point (X, Y) of
//                                 the running tesk's main window until the
//                                 hover box shows, making the window taller
//                                 first when the box would not fit
//   screenshot_driver scale       shows the scale dialog for a 300x200 image
//                                 over a window like the main one, keeps it
//                                 open a few seconds, then presses Cancel
//   screenshot_driver open X Y    double-clicks client point (X, Y) of the
//                                 running tesk's main window and waits for
//                                 the view or dialog it opens; prints a
//                                 dialog's rectangle
//   screenshot_driver template    chooses Options/Template in the running tesk
//   screenshot_driver cancel      presses Cancel of the open Material or
//                                 Template dialog
//   screenshot_driver view ID     sends menu command ID to the open view
//                                 window and prints its rectangle
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "imagefiles/bmp.h"
#include "resources/resource.h"
#include "shell/file_list_layout.h"
#include "shell/win32/conversion_workflow.h"
#include "shell/win32/startup.h"

namespace {

// The whole window with its frame: the script's prefix leaves windows
// unmanaged, so Wine draws their captions itself.
void printGeometry(HWND window) {
  RECT r = {};
  if (!GetWindowRect(window, &r))
    std::fprintf(stderr, "no rectangle for window %p (error %lu)\n", static_cast<void*>(window), GetLastError());
  std::printf("%ldx%ld+%ld+%ld\n", r.right - r.left, r.bottom - r.top, r.left, r.top);
  std::fflush(stdout);
}

// A busy machine can leave a new dialog half painted when its picture is
// taken: have tesk paint what is still due first. The paint messages are
// sent, so this returns once tesk has painted.
void printPainted(HWND window) {
  RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  Sleep(300);
  printGeometry(window);
}

// Waits up to five seconds for a top-level window of the class (and caption).
HWND waitForWindow(const char* className, const char* caption) {
  for (int i = 0; i < 50; ++i) {
    if (HWND window = FindWindowA(className, caption)) return window;
    Sleep(100);
  }
  std::fprintf(stderr, "no window of class %s\n", className);
  return nullptr;
}

// The hover box hangs below its cell and is clipped by the status bar: the
// window grows, if need be, until the box under client point (x, y) fits.
void makeRoomForHoverBox(HWND window, int x, int y) {
  RECT client = {}, frame = {}, bar = {};
  GetClientRect(window, &client);
  GetWindowRect(window, &frame);
  if (HWND statusBar = FindWindowExA(window, nullptr, STATUSCLASSNAMEA, nullptr)) GetWindowRect(statusBar, &bar);
  const int columns = tesk::fileListColumns(client.right);
  const int index = columns * (y / tesk::kCellSize) + x / tesk::kCellSize;
  const int needed = tesk::hoverBoxRect(index, columns, 0).bottom + 4 + (bar.bottom - bar.top);
  if (needed <= client.bottom) return;
  SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top + needed - client.bottom,
               SWP_NOMOVE | SWP_NOZORDER);
  UpdateWindow(window);
  Sleep(500);
}

int hover(int x, int y) {
  HWND window = waitForWindow("rarudiv", nullptr);
  if (!window) return 1;
  SetForegroundWindow(window);
  makeRoomForHoverBox(window, x, y);
  POINT point = {x, y};
  ClientToScreen(window, &point);
  // Two moves, so the window sees the pointer arrive and then rest.
  SetCursorPos(point.x - 1, point.y - 1);
  Sleep(100);
  SetCursorPos(point.x, point.y);
  Sleep(1500);
  printGeometry(window);
  return 0;
}

// The scale dialog's run: answer the question, then hold the dialog open.
int ticks = 0;
bool dialogShown = false;
int dialogTicks = 0;

void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
  ++ticks;
  if (HWND question = FindWindowA("#32770", " tesk")) {
    SendMessageA(question, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0);
    return;
  }
  if (HWND dialog = FindWindowA("#32770", " scale picture ")) {
    if (!dialogShown) {
      dialogShown = true;
      printGeometry(dialog);
    }
    if (++dialogTicks == 120)  // 6 s at 50 ms
      SendMessageA(GetDlgItem(dialog, IDC_SCALE_CANCEL), BM_CLICK, 0, 0);
    return;
  }
  // Anything else, or nothing at all for too long: give up rather than hang.
  if (ticks > 400)
    if (HWND stray = FindWindowA("#32770", nullptr)) EndDialog(stray, 0);
}

int mainWindow() {
  HWND window = waitForWindow("rarudiv", nullptr);
  if (!window) return 1;
  printGeometry(window);
  return 0;
}

int scale() {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  char tempPath[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, tempPath);
  const std::string dir = std::string(tempPath) + "tesk-screenshot";
  CreateDirectoryA(dir.c_str(), nullptr);
  const std::string image = dir + "\\wall.bmp";
  const int32_t width = 300, height = 200;
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      p[0] = static_cast<uint8_t>(x * 255 / width);
      p[1] = static_cast<uint8_t>(y * 255 / height);
      p[2] = 128;
    }
  if (!tesk::writeBmp(image, width, height, rgb.data())) {
    std::fprintf(stderr, "cannot write %s\n", image.c_str());
    return 1;
  }
  tesk::theApp().workDir = dir;

  WNDCLASSA wc = {};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNSHADOW + 1);
  wc.lpszClassName = "tesk screenshot owner";
  RegisterClassA(&wc);
  HWND owner = CreateWindowExA(0, wc.lpszClassName, "tesk", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 366, 240,
                               nullptr, nullptr, instance, nullptr);

  const UINT_PTR timer = SetTimer(nullptr, 0, 50, tick);
  const int result = tesk::convertImageFile(owner, instance, image, "wall.vtf", -1);
  KillTimer(nullptr, timer);
  DestroyWindow(owner);
  DeleteFileA(image.c_str());
  DeleteFileA((dir + "\\wall.vtf").c_str());
  RemoveDirectoryA(dir.c_str());
  if (!dialogShown) {
    std::fprintf(stderr, "the scale dialog did not show\n");
    return 1;
  }
  return result == 0 ? 0 : 1;
}

// The Material and Template dialogs run modally inside tesk, so they are
// reached with posted messages from here.
HWND openDialog() {
  for (int i = 0; i < 50; ++i) {
    if (HWND dialog = FindWindowA("#32770", " Material")) return dialog;
    if (HWND dialog = FindWindowA("#32770", " Template")) return dialog;
    Sleep(100);
  }
  return nullptr;
}

int openAt(int x, int y) {
  HWND window = waitForWindow("rarudiv", nullptr);
  if (!window) return 1;
  PostMessageA(window, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(x, y));
  for (int i = 0; i < 50; ++i) {
    Sleep(100);
    // A view is photographed through `view ID`: a handle seen here while the
    // window is being made is not always found again from this process.
    if (FindWindowA("ViewImagetesk", nullptr)) {
      Sleep(1000);
      return 0;
    }
    // A dialog is looked up again once it has settled, for the same reason.
    if (openDialog()) {
      Sleep(1000);
      printPainted(openDialog());
      return 0;
    }
  }
  std::fprintf(stderr, "nothing opened at %d,%d\n", x, y);
  return 1;
}

int chooseTemplate() {
  HWND window = waitForWindow("rarudiv", nullptr);
  if (!window) return 1;
  PostMessageA(window, WM_COMMAND, IDM_TEMPLATE, 0);
  if (!openDialog()) return 1;
  Sleep(1000);
  printPainted(openDialog());
  return 0;
}

int cancelDialog() {
  HWND dialog = openDialog();
  if (!dialog) return 1;
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(5998, BN_CLICKED), 0);
  return 0;
}

int viewCommand(int id) {
  HWND view = waitForWindow("ViewImagetesk", nullptr);
  if (!view) return 1;
  SendMessageA(view, WM_COMMAND, static_cast<WPARAM>(id), 0);
  Sleep(1000);
  printPainted(view);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "window") == 0) return mainWindow();
  if (argc == 4 && std::strcmp(argv[1], "hover") == 0) return hover(std::atoi(argv[2]), std::atoi(argv[3]));
  if (argc == 2 && std::strcmp(argv[1], "scale") == 0) return scale();
  if (argc == 4 && std::strcmp(argv[1], "open") == 0) return openAt(std::atoi(argv[2]), std::atoi(argv[3]));
  if (argc == 2 && std::strcmp(argv[1], "template") == 0) return chooseTemplate();
  if (argc == 2 && std::strcmp(argv[1], "cancel") == 0) return cancelDialog();
  if (argc == 3 && std::strcmp(argv[1], "view") == 0) return viewCommand(std::atoi(argv[2]));
  std::fprintf(stderr, "usage: screenshot_driver window | hover X Y | scale | open X Y | template | cancel | view ID\n");
  return 2;
}
