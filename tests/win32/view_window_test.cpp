// View windows under Wine: opening from the file list (and the refusals),
// level counts, status texts, zoom sizes, wheel stepping, the table when views
// close, the pixels painted for colour, alpha and transparency, bitmaps freed
// over many openings, the flags dialog and saving through the real dialog.
#include "viewer/win32/view_window.h"

#include <windows.h>
// After windows.h: the status bar messages and the save dialog's control ids.
#include <commctrl.h>
#include <dlgs.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "codec/convert.h"
#include "codec/vtf_export.h"
#include "codec/vtf_read.h"
#include "codec/vtf_texture.h"
#include "imagefiles/bmp.h"
#include "imagefiles/tga.h"
#include "resources/resource.h"
#include "shell/app_config.h"
#include "shell/file_list_layout.h"
#include "shell/win32/file_list_view.h"
#include "shell/win32/startup.h"
#include "tests/codec/vtf_texture_builder.h"
#include "tests/support/test_support.h"
#include "tests/win32/win32_fixtures.h"
#include "tests/win32/modal_script.h"
#include "viewer/win32/view_render.h"

namespace tesk {
namespace {

using test::dialogText;
using test::press;
using test::Script;

constexpr uint32_t kGrey = 0x808080;

// A texture whose colour changes across it; `alpha` gives each pixel's alpha
// (none: a texture without alpha).
std::vector<uint8_t> makeTexture(int32_t width, int32_t height,
                                 const std::function<uint8_t(int x, int y)>& alpha = nullptr) {
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      p[0] = static_cast<uint8_t>(x * 255 / width);
      p[1] = static_cast<uint8_t>(40 + y * 200 / height);
      p[2] = static_cast<uint8_t>(x < width / 2 ? 220 : 30);
    }
  std::vector<uint8_t> plane;
  if (alpha) {
    plane.resize(static_cast<size_t>(width) * height);
    for (int32_t y = 0; y < height; ++y)
      for (int32_t x = 0; x < width; ++x) plane[static_cast<size_t>(y) * width + x] = alpha(x, y);
  }
  return encodeVTF(std::move(rgb), std::move(plane), width, height, false);
}

// Pixel (x, y) of the colour (part 0) or alpha (part 1) atlas loadVTF makes,
// as 0xRRGGBB.
uint32_t atlasPixel(const std::string& path, int x, int y, int part = 0) {
  MipAtlas atlas;
  if (loadVTF(path, atlas) != 0) return 0xFFFFFFFF;
  const uint8_t* p = &atlas.pixels[((static_cast<size_t>(part) * atlas.rows + y) * atlas.stride + x) * 3];
  return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
}

uint32_t checkerGrey(int x, int y) { return ((y % 10 >= 5) != (x % 10 >= 5)) ? 0xC0C0C0 : 0x404040; }

SIZE clientSize(HWND window) {
  RECT client = {};
  GetClientRect(window, &client);
  return {client.right, client.bottom};
}

// A pixel of the window as the screen shows it after it painted itself.
uint32_t shownPixel(HWND window, int x, int y) {
  HDC dc = GetDC(window);
  const COLORREF colour = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return uint32_t{GetRValue(colour)} << 16 | uint32_t{GetGValue(colour)} << 8 | GetBValue(colour);
}

std::string currentDirectory() {
  char current[MAX_PATH] = {};
  GetCurrentDirectoryA(sizeof current, current);
  return current;
}

UINT menuState(HWND window, UINT id) { return GetMenuState(GetMenu(window), id, MF_BYCOMMAND); }

// A view's client area as the window shows it: the class background erased,
// then the view painted, into a 32-bit memory bitmap that starts out in a
// colour neither of them uses.
class Canvas : public test::ClientCanvas {
 public:
  // Without `erase` only what the view paints itself differs from that colour.
  explicit Canvas(HWND window, bool erase = true)
      : ClientCanvas(window, [window, erase](HDC dc) {
          RECT client = {};
          GetClientRect(window, &client);
          HBRUSH unused = CreateSolidBrush(RGB(0x12, 0x34, 0x56));
          FillRect(dc, &client, unused);
          DeleteObject(unused);
          if (erase) SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
          paintView(dc, findView(window), client);
        }) {}
};

// The main window over a temporary working directory, so views open as a
// double click opens them and tell the main window when they close.
class ViewWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string config = "\"tesk\"\r\n{\r\n}\r\n";
    test::writeFile(program.path("tesk.cfg"), std::vector<uint8_t>(config.begin(), config.end()));
    AppConfig& app = theApp();
    app = AppConfig{};
    app.programDir = program.dir().string();
    ASSERT_TRUE(loadConfig(app));
    app.workDir = dir.dir().string();
    SetCurrentDirectoryA(app.workDir.c_str());
    instance = GetModuleHandleA(nullptr);
    ASSERT_EQ(registerViewClass(instance), 1);
    host = test::createMainWindow(kHostClass, 600, 500);
    ASSERT_NE(host, nullptr);
  }
  void TearDown() override {
    while (viewTable().count > 0) DestroyWindow(viewTable().views[0].window);
    if (IsWindow(host)) DestroyWindow(host);
    // Destroying posts the quit message; it must not end a later loop.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    UnregisterClassA(kHostClass, instance);
    resetFileListView();
    theApp() = AppConfig{};
    SetCurrentDirectoryA(previousDir_.c_str());
  }

  static constexpr char kHostClass[] = "tesk_view_host_test";

  // Writes the textures and lists the working directory.
  void addTextures(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) {
    for (const auto& [name, bytes] : files) test::writeFile(dir.path(name), bytes);
    refreshFileListView(host);
  }
  int textureIndex(const std::string& name) const {
    const FileList& list = fileListView().list;
    for (int k = 0; k < list.imageCount(); ++k)
      if (list.images[static_cast<size_t>(k)].fileName == name) return k;
    return -1;
  }
  ImageEntry& entry(const std::string& name) {
    return fileListView().list.images[static_cast<size_t>(textureIndex(name))];
  }

  // A double click on the texture's cell.
  void doubleClick(const std::string& name) {
    const FileListView& view = fileListView();
    const int index = view.list.folderCount() + view.list.materialCount() + textureIndex(name);
    SendMessageA(host, WM_LBUTTONDBLCLK, 0,
                 MAKELPARAM(cellX(index, view.layout.columns) + 40,
                            cellY(index, view.layout.columns, view.layout.scrollOffset) + 40));
  }
  // Opens a view as the double click does and returns its window.
  HWND open(const std::string& name) {
    const int before = viewTable().count;
    doubleClick(name);
    return viewTable().count > before ? viewTable().views[viewTable().count - 1].window : nullptr;
  }
  ViewWindow& viewOf(HWND window) { return viewTable().views[findView(window)]; }
  void command(HWND window, int id) { SendMessageA(window, WM_COMMAND, MAKEWPARAM(id, 0), 0); }
  void wheel(HWND window, int delta) {
    SendMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(static_cast<short>(delta))), 0);
  }
  std::string statusBarText(HWND window) {
    char text[256] = {};
    SendMessageA(viewOf(window).statusBar, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
    return text;
  }

  test::TempDir program, dir;
  test::MessageRecorder recorder;
  HINSTANCE instance = nullptr;
  HWND host = nullptr;

 private:
  std::string previousDir_ = std::filesystem::current_path().string();
};

TEST_F(ViewWindowTest, OpensWithItsLevelsStatusMenuAndClientSize) {
  addTextures({{"a4x4.vtf", makeTexture(4, 4)},
               {"b512x4.vtf", makeTexture(512, 4, [](int, int) { return uint8_t{255}; })},
               {"c256x64.vtf", makeTexture(256, 64)},
               {"d256x128.vtf", makeTexture(256, 128)}});
  struct Case {
    const char* name;
    int levels;
    const char* status;
    bool alpha;
  };
  const Case cases[] = {
      {"a4x4.vtf", 3, "Size: 4x4, 3 MIPs, #0 (4x4), 100%", false},
      {"b512x4.vtf", 10, "Size: 512x4, 10 MIPs, #0 (512x4), 100%", true},
      {"c256x64.vtf", 9, "Size: 256x64, 9 MIPs, #0 (256x64), 100%", false},
      {"d256x128.vtf", 9, "Size: 256x128, 9 MIPs, #0 (256x128), 100%", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND window = open(c.name);
    ASSERT_NE(window, nullptr);
    const ViewWindow& view = viewOf(window);
    EXPECT_EQ(view.levelCount, c.levels);
    EXPECT_EQ(view.currentLevel, 0);
    EXPECT_EQ(view.levels[c.levels - 1].width, 1);
    EXPECT_EQ(view.levels[c.levels - 1].height, 1);
    EXPECT_EQ(view.levels[c.levels].colour, nullptr);
    EXPECT_EQ(view.hasAlpha, c.alpha ? 1 : 0);
    EXPECT_EQ(view.levels[0].alpha != nullptr, c.alpha);
    EXPECT_EQ(view.path, dir.path(c.name));
    EXPECT_EQ(view.statusText, c.status);
    EXPECT_EQ(statusBarText(window), c.status);
    EXPECT_TRUE(entry(c.name).locked);
    char title[256] = {};
    GetWindowTextA(window, title, sizeof title);
    EXPECT_EQ(std::string(title), std::string(" view image: \"") + c.name + "\"");

    EXPECT_TRUE(menuState(window, IDM_VIEW_FIT) & MF_CHECKED);
    EXPECT_TRUE(menuState(window, IDM_VIEW_SHOW_IMAGE) & MF_CHECKED);
    EXPECT_TRUE(menuState(window, IDM_VIEW_ZOOM_100) & MF_CHECKED);
    EXPECT_FALSE(menuState(window, IDM_VIEW_ZOOM_50) & MF_CHECKED);
    EXPECT_TRUE(menuState(window, IDM_VIEW_SAVE) & MF_GRAYED);
    EXPECT_EQ((menuState(window, IDM_VIEW_SHOW_ALPHA) & MF_GRAYED) != 0, !c.alpha);
    EXPECT_EQ((menuState(window, IDM_VIEW_TRANSPARENT) & MF_GRAYED) != 0, !c.alpha);
    // One frame, face and slice: nothing to step through.
    for (int id = IDM_VIEW_STEP_FIRST; id <= IDM_VIEW_STEP_LAST; ++id) EXPECT_TRUE(menuState(window, id) & MF_GRAYED);
    EXPECT_EQ(view.texture, nullptr);
  }
  EXPECT_EQ(viewTable().count, 4);
  const SIZE client = clientSize(viewTable().views[3].window);
  EXPECT_EQ(client.cx, 256);
  EXPECT_EQ(client.cy, 128 + viewTable().views[3].statusHeight);
  EXPECT_GT(viewTable().views[3].statusHeight, 0);
  EXPECT_TRUE(recorder.messages().empty());
}

TEST_F(ViewWindowTest, ZoomSizesTheClientAreaAndTheStatusFollows) {
  addTextures({{"wall.vtf", makeTexture(256, 128)}});
  HWND window = open("wall.vtf");
  ASSERT_NE(window, nullptr);
  const int bar = viewOf(window).statusHeight;
  struct Case {
    int id, percent;
    SIZE client;
  };
  const Case cases[] = {{IDM_VIEW_ZOOM_50, 50, {128, 64 + bar}},
                        {IDM_VIEW_ZOOM_150, 150, {384, 192 + bar}},
                        {IDM_VIEW_ZOOM_200, 200, {512, 256 + bar}},
                        {IDM_VIEW_ZOOM_100, 100, {256, 128 + bar}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percent);
    command(window, c.id);
    const SIZE client = clientSize(window);
    EXPECT_EQ(client.cx, c.client.cx);
    EXPECT_EQ(client.cy, c.client.cy);
    EXPECT_EQ(viewOf(window).zoom, c.percent);
    EXPECT_EQ(statusBarText(window), "Size: 256x128, 9 MIPs, #0 (256x128), " + std::to_string(c.percent) + "%");
    for (int id = IDM_VIEW_ZOOM_FIRST; id <= IDM_VIEW_ZOOM_LAST; ++id)
      EXPECT_EQ((menuState(window, id) & MF_CHECKED) != 0, id == c.id) << id;
    // The status bar follows the window's width along the bottom.
    RECT barRect = {};
    GetWindowRect(viewOf(window).statusBar, &barRect);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&barRect), 2);
    EXPECT_EQ(barRect.right - barRect.left, client.cx);
    EXPECT_EQ(barRect.bottom, client.cy);
  }
}

TEST_F(ViewWindowTest, WheelStepsThroughTheLevelsAndStopsAtBothEnds) {
  addTextures({{"wall.vtf", makeTexture(256, 128)}});
  HWND window = open("wall.vtf");
  ASSERT_NE(window, nullptr);
  auto repaintPending = [&] { return GetUpdateRect(window, nullptr, FALSE) != 0; };

  UpdateWindow(window);
  wheel(window, 120);  // away from the user on level 0
  EXPECT_EQ(viewOf(window).currentLevel, 0);
  EXPECT_FALSE(repaintPending());

  wheel(window, -120);
  EXPECT_EQ(viewOf(window).currentLevel, 1);
  EXPECT_TRUE(repaintPending());
  EXPECT_EQ(statusBarText(window), "Size: 256x128, 9 MIPs, #1 (128x64), 100%");
  for (int i = 0; i < 10; ++i) wheel(window, i % 2 ? 0 : -240);  // a zero delta steps down too
  EXPECT_EQ(viewOf(window).currentLevel, 8);
  EXPECT_EQ(statusBarText(window), "Size: 256x128, 9 MIPs, #8 (1x1), 100%");

  UpdateWindow(window);
  wheel(window, -120);  // towards the user on the smallest level
  EXPECT_EQ(viewOf(window).currentLevel, 8);
  EXPECT_FALSE(repaintPending());

  wheel(window, 120);
  EXPECT_EQ(viewOf(window).currentLevel, 7);
  EXPECT_EQ(statusBarText(window), "Size: 256x128, 9 MIPs, #7 (2x1), 100%");
}

TEST_F(ViewWindowTest, ViewModesFollowTheMenuAndNeedAlpha) {
  addTextures({{"plain.vtf", makeTexture(64, 64)},
               {"with_alpha.vtf", makeTexture(64, 64, [](int x, int) { return uint8_t(x * 4); })}});
  HWND plain = open("plain.vtf");
  HWND alpha = open("with_alpha.vtf");
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(alpha, nullptr);

  // Without alpha both commands do nothing.
  command(plain, IDM_VIEW_SHOW_ALPHA);
  command(plain, IDM_VIEW_TRANSPARENT);
  EXPECT_EQ(viewOf(plain).showImage, 1);
  EXPECT_EQ(viewOf(plain).transparent, 0);
  EXPECT_TRUE(menuState(plain, IDM_VIEW_SHOW_IMAGE) & MF_CHECKED);

  auto checks = [&](HWND window) {
    return std::vector<bool>{(menuState(window, IDM_VIEW_SHOW_IMAGE) & MF_CHECKED) != 0,
                             (menuState(window, IDM_VIEW_SHOW_ALPHA) & MF_CHECKED) != 0,
                             (menuState(window, IDM_VIEW_TRANSPARENT) & MF_CHECKED) != 0};
  };
  command(alpha, IDM_VIEW_SHOW_ALPHA);
  EXPECT_EQ(checks(alpha), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(statusBarText(alpha), "Alpha, Size: 64x64, 7 MIPs, #0 (64x64), 100%");
  // Transparency keeps the alpha choice for the status text.
  command(alpha, IDM_VIEW_TRANSPARENT);
  EXPECT_EQ(checks(alpha), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(viewOf(alpha).transparent, 1);
  EXPECT_EQ(viewOf(alpha).showImage, 0);
  EXPECT_EQ(statusBarText(alpha), "Alpha, Size: 64x64, 7 MIPs, #0 (64x64), 100%");
  command(alpha, IDM_VIEW_SHOW_IMAGE);
  EXPECT_EQ(checks(alpha), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(viewOf(alpha).transparent, 0);
  EXPECT_EQ(statusBarText(alpha), "Size: 64x64, 7 MIPs, #0 (64x64), 100%");

  command(alpha, IDM_VIEW_FIT);
  EXPECT_EQ(viewOf(alpha).fitToWindow, 0);
  EXPECT_FALSE(menuState(alpha, IDM_VIEW_FIT) & MF_CHECKED);
  command(alpha, IDM_VIEW_FIT);
  EXPECT_EQ(viewOf(alpha).fitToWindow, 1);
  EXPECT_TRUE(menuState(alpha, IDM_VIEW_FIT) & MF_CHECKED);
}

// Alpha 0 in the left half and 255 in the right: the checkerboard shows on
// the left, the colour unchanged on the right.
TEST_F(ViewWindowTest, TransparencyShowsTheCheckerboardWhereAlphaIsZero) {
  addTextures({{"glass.vtf", makeTexture(128, 64, [](int x, int) { return uint8_t(x < 64 ? 0 : 255); })}});
  const std::string path = dir.path("glass.vtf");
  HWND window = open("glass.vtf");
  ASSERT_NE(window, nullptr);
  command(window, IDM_VIEW_TRANSPARENT);
  for (bool fit : {false, true}) {
    SCOPED_TRACE(fit ? "fit to window" : "own size");
    if (viewOf(window).fitToWindow != (fit ? 1 : 0)) command(window, IDM_VIEW_FIT);
    // At 100% the client area is the level's size, so stretching is 1:1.
    ASSERT_EQ(clientSize(window).cx, 128);
    Canvas canvas(window);
    for (const POINT p : {POINT{0, 0}, POINT{7, 2}, POINT{3, 8}, POINT{12, 13}, POINT{63, 63}, POINT{44, 31}})
      EXPECT_EQ(canvas.at(p.x, p.y), checkerGrey(p.x, p.y)) << p.x << "," << p.y;
    for (const POINT p : {POINT{64, 0}, POINT{100, 20}, POINT{127, 63}})
      EXPECT_EQ(canvas.at(p.x, p.y), atlasPixel(path, p.x, p.y)) << p.x << "," << p.y;
  }
}

TEST_F(ViewWindowTest, AlphaViewOfHalfAlphaIsUniformGrey) {
  addTextures({{"half.vtf", makeTexture(64, 64, [](int, int) { return uint8_t{128}; })}});
  HWND window = open("half.vtf");
  ASSERT_NE(window, nullptr);
  command(window, IDM_VIEW_SHOW_ALPHA);
  const ViewWindow& view = viewOf(window);
  const SIZE client = clientSize(window);
  // Not erased: the background is grey 128 too and must not pass for the view.
  Canvas canvas(window, false);
  int other = 0;
  for (int y = 0; y < client.cy - view.statusHeight; ++y)
    for (int x = 0; x < client.cx; ++x) other += canvas.at(x, y) != kGrey;
  EXPECT_EQ(other, 0);
}

// Fit to window off at 200%: the level at its own size at the top left, grey
// 128 beside and below it; on, the level stretched over the whole area.
TEST_F(ViewWindowTest, OwnSizeLeavesTheBackgroundAndFitStretches) {
  addTextures({{"wall.vtf", makeTexture(128, 64)}});
  const std::string path = dir.path("wall.vtf");
  HWND window = open("wall.vtf");
  ASSERT_NE(window, nullptr);
  command(window, IDM_VIEW_ZOOM_200);
  const int area = clientSize(window).cy - viewOf(window).statusHeight;
  ASSERT_EQ(clientSize(window).cx, 256);
  ASSERT_EQ(area, 128);

  command(window, IDM_VIEW_FIT);
  {
    Canvas canvas(window);
    EXPECT_EQ(canvas.at(0, 0), atlasPixel(path, 0, 0));
    EXPECT_EQ(canvas.at(127, 63), atlasPixel(path, 127, 63));
    EXPECT_EQ(canvas.at(128, 0), kGrey);
    EXPECT_EQ(canvas.at(255, 10), kGrey);
    EXPECT_EQ(canvas.at(10, 64), kGrey);
    EXPECT_EQ(canvas.at(200, 127), kGrey);
  }
  // The window paints the same through its own erase and paint messages.
  UpdateWindow(window);
  EXPECT_EQ(shownPixel(window, 127, 63), atlasPixel(path, 127, 63));
  EXPECT_EQ(shownPixel(window, 200, 100), kGrey);
  command(window, IDM_VIEW_FIT);
  {
    Canvas canvas(window);
    for (const POINT p : {POINT{0, 0}, POINT{127, 63}, POINT{64, 20}})
      EXPECT_EQ(canvas.at(2 * p.x + 1, 2 * p.y + 1), atlasPixel(path, p.x, p.y)) << p.x << "," << p.y;
  }
  // A smaller level is stretched too: level 1 (64 x 32) fills the area.
  wheel(window, -120);
  {
    const LevelPlace level1 = viewLevelPlaces(128, 64)[1];
    Canvas canvas(window);
    EXPECT_EQ(canvas.at(0, 0), atlasPixel(path, level1.x, level1.y));
    EXPECT_EQ(canvas.at(255, 127), atlasPixel(path, level1.x + 63, level1.y + 31));
  }
}

TEST_F(ViewWindowTest, NinthViewIsRefusedAndLeavesTheEightAlone) {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
  for (char c = 'a'; c <= 'i'; ++c) files.push_back({std::string(1, c) + ".vtf", makeTexture(16, 16)});
  addTextures(files);
  std::vector<HWND> windows;
  for (char c = 'a'; c <= 'h'; ++c) windows.push_back(open(std::string(1, c) + ".vtf"));
  ASSERT_EQ(viewTable().count, 8);

  EXPECT_EQ(open("i.vtf"), nullptr);
  ASSERT_EQ(recorder.messages().size(), 1u);
  EXPECT_EQ(recorder.messages()[0].text, "can't open more\nimage windows!");
  EXPECT_EQ(recorder.messages()[0].caption, " tesk ");
  EXPECT_EQ(recorder.messages()[0].style, kMsgOk | kIconWarning);
  EXPECT_EQ(viewTable().count, 8);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(viewTable().views[i].window, windows[static_cast<size_t>(i)]);
    EXPECT_TRUE(IsWindow(windows[static_cast<size_t>(i)]));
  }
  // The refused texture does not count as shown; a later double click tries again.
  EXPECT_FALSE(entry("i.vtf").locked);
  EXPECT_FALSE(isLocked(dir.path("i.vtf")));
}

TEST_F(ViewWindowTest, TexturesThatCannotBeReadOpenNoView) {
  addTextures({{"good.vtf", makeTexture(16, 16)}, {"gone.vtf", makeTexture(16, 16)}});
  test::writeFile(dir.path("good.vtf"), {'n', 'o', 't', ' ', 'a', ' ', 'V', 'T', 'F'});
  DeleteFileA(dir.path("gone.vtf").c_str());
  struct Case {
    const char* name;
    const char* loadMessage;
  };
  // Bytes that are no VTF texture at all: today's message as it stands
  // (textures of other versions that can't be shown add their reason, below).
  const std::string headerMessage = "error in VTF file header";
  for (const Case c : {Case{"good.vtf", headerMessage.c_str()}, Case{"gone.vtf", "can't open VTF file"}}) {
    SCOPED_TRACE(c.name);
    recorder.clear();
    EXPECT_EQ(open(c.name), nullptr);
    ASSERT_EQ(recorder.messages().size(), 2u);
    EXPECT_EQ(recorder.messages()[0].text, c.loadMessage);
    EXPECT_EQ(recorder.messages()[1].text, "can't find image\nin folder!");
    EXPECT_EQ(recorder.messages()[1].caption, " tesk ");
    EXPECT_EQ(recorder.messages()[1].style, kMsgOk | kIconWarning);
    EXPECT_FALSE(entry(c.name).locked);
    EXPECT_EQ(FindWindowA(kViewClassName, nullptr), nullptr);
  }
  // A request that names no texture entry.
  recorder.clear();
  EXPECT_EQ(openView(host, dir.path("good.vtf"), ImageEntry("good.vtf"), -1), 0);
  ASSERT_EQ(recorder.messages().size(), 1u);
  EXPECT_EQ(recorder.messages()[0].text, "can't find image\nin folder!");
  EXPECT_EQ(viewTable().count, 0);
}

TEST_F(ViewWindowTest, ClosingTheMiddleViewKeepsTheOthersWorking) {
  addTextures({{"a.vtf", makeTexture(32, 32)}, {"b.vtf", makeTexture(32, 32)}, {"c.vtf", makeTexture(64, 64)}});
  HWND a = open("a.vtf");
  HWND b = open("b.vtf");
  HWND c = open("c.vtf");
  ASSERT_EQ(viewTable().count, 3);
  const HBITMAP bBitmap = viewOf(b).levels[0].colour;

  command(b, IDM_VIEW_CLOSE);
  EXPECT_FALSE(IsWindow(b));
  EXPECT_EQ(GetObjectType(bBitmap), 0u);
  ASSERT_EQ(viewTable().count, 2);
  EXPECT_EQ(viewTable().views[0].window, a);
  EXPECT_EQ(viewTable().views[1].window, c);
  EXPECT_EQ(viewTable().views[2].window, nullptr);
  EXPECT_FALSE(entry("b.vtf").locked);
  EXPECT_TRUE(entry("a.vtf").locked);
  EXPECT_TRUE(entry("c.vtf").locked);

  // The moved view still answers its own messages.
  wheel(c, -120);
  EXPECT_EQ(viewTable().views[1].currentLevel, 1);
  EXPECT_EQ(statusBarText(c), "Size: 64x64, 7 MIPs, #1 (32x32), 100%");
  EXPECT_EQ(viewTable().views[0].currentLevel, 0);
  // Level 1 stretched over the area (a window can't be as narrow as 64).
  const LevelPlace level1 = viewLevelPlaces(64, 64)[1];
  const SIZE client = clientSize(c);
  Canvas canvas(c);
  EXPECT_EQ(canvas.at(0, 0), atlasPixel(dir.path("c.vtf"), level1.x, level1.y));
  EXPECT_EQ(canvas.at(client.cx - 1, client.cy - viewTable().views[1].statusHeight - 1),
            atlasPixel(dir.path("c.vtf"), level1.x + 31, level1.y + 31));

  // The close box and destroying the window close views as well.
  SendMessageA(a, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(a));
  DestroyWindow(c);
  EXPECT_EQ(viewTable().count, 0);
  EXPECT_FALSE(entry("a.vtf").locked);
  EXPECT_FALSE(entry("c.vtf").locked);
  EXPECT_TRUE(recorder.messages().empty());
}

TEST_F(ViewWindowTest, IsLockedAndCloseViewIgnoreLetterCase) {
  addTextures({{"Wall.vtf", makeTexture(16, 16)}, {"other.vtf", makeTexture(16, 16)}});
  HWND wall = open("Wall.vtf");
  HWND other = open("other.vtf");
  ASSERT_NE(wall, nullptr);
  std::string upper = dir.path("WALL.VTF");
  EXPECT_TRUE(isLocked(upper));
  EXPECT_TRUE(isLocked(dir.path("wall.vtf")));
  EXPECT_FALSE(isLocked(dir.path("wall2.vtf")));

  closeView(dir.path("nothing.vtf"));
  EXPECT_TRUE(recorder.messages().empty());
  EXPECT_EQ(viewTable().count, 2);

  closeView(upper);
  ASSERT_EQ(recorder.messages().size(), 1u);
  EXPECT_EQ(recorder.messages()[0].text, "View closed");
  EXPECT_EQ(recorder.messages()[0].caption, " tesk");
  EXPECT_EQ(recorder.messages()[0].style, kMsgOk);
  EXPECT_FALSE(IsWindow(wall));
  EXPECT_FALSE(isLocked(upper));
  EXPECT_FALSE(entry("Wall.vtf").locked);
  ASSERT_EQ(viewTable().count, 1);
  EXPECT_EQ(viewTable().views[0].window, other);
}

// At a drive root the view's path, the lock and the unlock are one path
// (C:\name), so the texture counts as shown while its view is open and no
// longer once it closes.
TEST_F(ViewWindowTest, ViewOfATextureAtADriveRootLocksAndUnlocksIt) {
  const std::string name = "tesk_view_at_root.vtf";
  const std::string path = "C:\\" + name;
  test::writeFile(path, makeTexture(16, 16));
  theApp().workDir = "C:\\";
  ASSERT_TRUE(SetCurrentDirectoryA("C:\\"));
  refreshFileListView(host);
  HWND window = open(name);
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(viewOf(window).path, path);
  EXPECT_TRUE(isLocked("c:\\TESK_VIEW_AT_ROOT.VTF"));
  EXPECT_TRUE(entry(name).locked);
  closeView(path);
  EXPECT_EQ(viewTable().count, 0);
  EXPECT_FALSE(entry(name).locked);
  DeleteFileA(path.c_str());
}

// The view's Help menu reaches the main window's About box, shown over the view.
TEST_F(ViewWindowTest, AboutFromAViewIsOwnedByTheView) {
  addTextures({{"wall.vtf", makeTexture(16, 16)}});
  HWND window = open("wall.vtf");
  ASSERT_NE(window, nullptr);
  HWND owner = nullptr;
  Script script;
  script.steps = {{" About tesk ", [&](HWND box) {
                     owner = GetWindow(box, GW_OWNER);
                     press(box, 6000);
                   }}};
  test::runScript(script, [&] { return SendMessageA(window, WM_COMMAND, IDM_ABOUT, 0); });
  EXPECT_EQ(owner, window);
}

// Bitmaps are made per opening and must all go when the view closes.
TEST_F(ViewWindowTest, EveryBitmapOfAViewIsDeletedWhenItCloses) {
  addTextures({{"small.vtf", makeTexture(8, 4, [](int x, int) { return uint8_t(x * 30); })}});
  for (int round = 0; round < 200; ++round) {
    HWND window = open("small.vtf");
    ASSERT_NE(window, nullptr) << round;
    if (round % 2) command(window, IDM_VIEW_TRANSPARENT);
    UpdateWindow(window);
    std::vector<HBITMAP> bitmaps;
    const ViewWindow& view = viewOf(window);
    ASSERT_EQ(view.levelCount, 4);
    for (int f = 0; f < view.levelCount; ++f) {
      bitmaps.push_back(view.levels[f].colour);
      bitmaps.push_back(view.levels[f].alpha);
    }
    if (round % 3 == 0)
      command(window, IDM_VIEW_CLOSE);
    else if (round % 3 == 1)
      SendMessageA(window, WM_CLOSE, 0, 0);
    else
      closeView(dir.path("small.vtf"));
    for (HBITMAP bitmap : bitmaps) ASSERT_EQ(GetObjectType(bitmap), 0u) << round;
    ASSERT_EQ(viewTable().count, 0);
    ASSERT_FALSE(entry("small.vtf").locked);
  }
  EXPECT_EQ(GetObjectType(checkerTile()), static_cast<DWORD>(OBJ_BITMAP));
}

TEST_F(ViewWindowTest, FlagsDialogShowsTheHeadersFlagsAndName) {
  std::vector<uint8_t> bytes = makeTexture(64, 32, [](int, int) { return uint8_t{255}; });
  ASSERT_EQ(bytes[20] | bytes[21] << 8, 0x2000);
  bytes[20] |= 0x4 | 0x8;
  addTextures({{"wall.vtf", bytes}});
  HWND window = open("wall.vtf");
  ASSERT_NE(window, nullptr);

  std::vector<int> checked;
  std::string name, size, mips, format = "unread";
  bool toggledOn = false, toggledOff = false;
  Script script;
  script.steps = {{" VTF flags", [&](HWND dialog) {
                     for (int id = IDC_VTF_FLAG_FIRST; id <= IDC_VTF_FLAG_LAST; ++id)
                       if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) checked.push_back(id);
                     name = dialogText(dialog, IDC_VTF_NAME);
                     size = dialogText(dialog, IDC_VTF_SIZE);
                     mips = dialogText(dialog, IDC_VTF_MIPS);
                     format = dialogText(dialog, IDC_VTF_FORMAT);
                     press(dialog, IDC_VTF_FLAG_POINT_SAMPLE);
                     toggledOn = IsDlgButtonChecked(dialog, IDC_VTF_FLAG_POINT_SAMPLE) == BST_CHECKED;
                     press(dialog, IDC_VTF_FLAG_CLAMP_S);
                     toggledOff = IsDlgButtonChecked(dialog, IDC_VTF_FLAG_CLAMP_S) == BST_UNCHECKED;
                     press(dialog, IDC_VTF_OK);
                   }}};
  test::runScript(script, [&] { return SendMessageA(window, WM_COMMAND, IDM_VIEW_VTF_OPTIONS, 0); });
  EXPECT_EQ(checked, (std::vector<int>{IDC_VTF_FLAG_CLAMP_S, IDC_VTF_FLAG_CLAMP_T, IDC_VTF_FLAG_EIGHT_BIT_ALPHA}));
  EXPECT_EQ(name, "Name: wall.vtf");
  EXPECT_EQ(size, "Size: 64x32");
  EXPECT_EQ(mips, "MIPs: 7");
  EXPECT_EQ(format, "");
  EXPECT_TRUE(toggledOn);
  EXPECT_TRUE(toggledOff);
  // "&OK" only closes: the view's header and the file keep their flags.
  EXPECT_EQ(viewOf(window).header[5], 0x2000u | 0x4 | 0x8);
  EXPECT_EQ(test::readFile(dir.path("wall.vtf")), bytes);

  // The next opening shows the header again; Cancel and the close box end it.
  for (int how = 0; how < 2; ++how) {
    std::vector<int> again;
    Script s;
    s.steps = {{" VTF flags", [&](HWND dialog) {
                  for (int id = IDC_VTF_FLAG_FIRST; id <= IDC_VTF_FLAG_LAST; ++id)
                    if (IsDlgButtonChecked(dialog, id) == BST_CHECKED) again.push_back(id);
                  if (how == 0)
                    press(dialog, IDC_VTF_CANCEL);
                  else
                    PostMessageA(dialog, WM_CLOSE, 0, 0);
                }}};
    test::runScript(s, [&] { return SendMessageA(window, WM_COMMAND, IDM_VIEW_VTF_OPTIONS, 0); });
    EXPECT_EQ(again, (std::vector<int>{IDC_VTF_FLAG_CLAMP_S, IDC_VTF_FLAG_CLAMP_T, IDC_VTF_FLAG_EIGHT_BIT_ALPHA}));
  }
}

// Each kind through the real save dialog, accepting the proposed name, and
// compared with what the export writes for the same texture.
TEST_F(ViewWindowTest, SavingWritesTheChosenKind) {
  addTextures({{"wall.vtf", makeTexture(64, 32, [](int x, int y) { return uint8_t(x * 3 + y); })}});
  const std::string vtf = dir.path("wall.vtf");
  HWND window = open("wall.vtf");
  ASSERT_NE(window, nullptr);
  test::TempDir expected;
  ASSERT_EQ(saveVTFasBmp(vtf, expected.path("level0.bmp")), 0);
  ASSERT_EQ(saveVTFmipsAsBmp(vtf, expected.path("mips.bmp")), 0);
  ASSERT_EQ(saveVTFasTga(vtf, expected.path("level0.tga")), 0);

  struct Case {
    int id;
    const char* written;
    const char* expected;
  };
  const Case cases[] = {{IDM_VIEW_SAVE_BMP, "wall.bmp", "level0.bmp"},
                        {IDM_VIEW_SAVE_BMP_MIP, "wall.bmp", "mips.bmp"},
                        {IDM_VIEW_SAVE_TGA, "wall.tga", "level0.tga"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    DeleteFileA(dir.path("wall.bmp").c_str());
    std::string proposed;
    Script script;
    script.steps = {{" save image ", [&](HWND dialog) {
                       proposed = dialogText(dialog, cmb13);
                       SetCurrentDirectoryA("C:\\");
                       test::answer(dialog, IDOK);
                     }}};
    test::runScript(script, [&] { return SendMessageA(window, WM_COMMAND, c.id, 0); });
    EXPECT_EQ(proposed, "wall.bmp");
    ASSERT_TRUE(test::fileExists(dir.path(c.written)));
    EXPECT_EQ(test::readFile(dir.path(c.written)), test::readFile(expected.path(c.expected)));
    EXPECT_EQ(currentDirectory(), theApp().workDir);
  }
  EXPECT_FALSE(test::fileExists(dir.path("wall.bmp"))) << "the TGA kind writes only the TGA";
  EXPECT_TRUE(recorder.messages().empty());

  // Cancelling writes nothing. The current directory, moved while the
  // dialog runs, is the working directory again afterwards.
  DeleteFileA(dir.path("wall.tga").c_str());
  for (int id : {IDM_VIEW_SAVE_BMP, IDM_VIEW_SAVE_BMP_MIP, IDM_VIEW_SAVE_TGA}) {
    Script script;
    script.steps = {{" save image ", [](HWND dialog) {
                       SetCurrentDirectoryA("C:\\");
                       test::answer(dialog, IDCANCEL);
                     }}};
    test::runScript(script, [&] { return SendMessageA(window, WM_COMMAND, id, 0); });
    EXPECT_EQ(currentDirectory(), theApp().workDir);
  }
  EXPECT_FALSE(test::fileExists(dir.path("wall.bmp")));
  EXPECT_FALSE(test::fileExists(dir.path("wall.tga")));
}

// A texture of another version and format: the pixels of image (mip, frame,
// face, slice) as 0xRRGGBB, decoded independently of the view.
class TextureImage {
 public:
  TextureImage(const std::vector<uint8_t>& bytes, const VtfImageIndex& index) {
    const std::optional<VtfTexture> texture = parseVtfTexture(bytes.data(), bytes.size());
    if (!texture) return;
    if (auto image = decodeVtfImage(*texture, bytes.data(), bytes.size(), index)) image_ = std::move(*image);
  }
  uint32_t at(int x, int y) const {
    const uint8_t* p = &image_.rgba[(static_cast<size_t>(y) * image_.width + x) * 4];
    return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
  }
  const VtfRgbaImage& image() const { return image_; }

 private:
  VtfRgbaImage image_;
};

std::vector<uint8_t> framesTexture() {
  test::VtfRecipe recipe;
  recipe.minor = 5;
  recipe.width = 128;
  recipe.height = 64;
  recipe.mips = 3;
  recipe.frames = 4;
  recipe.format = static_cast<uint32_t>(VtfPixelFormat::BGRA8888);
  return test::buildVtf(recipe).bytes;
}

// A 7.5 BGRA8888 texture of 4 frames: the status names format and frame,
// the frame steps (menu and keys) wrap around and show that frame's pixels,
// the wheel keeps stepping levels of the frame shown, and only the image
// shown has bitmaps.
TEST_F(ViewWindowTest, FramesOfATextureOfAnyVersionStepWithMenuAndKeys) {
  const std::vector<uint8_t> bytes = framesTexture();
  addTextures({{"anim.vtf", bytes}});
  HWND window = open("anim.vtf");
  ASSERT_NE(window, nullptr);
  ASSERT_NE(viewOf(window).texture, nullptr);
  EXPECT_EQ(statusBarText(window), "Size: 128x64, 3 MIPs, #0 (128x64), 100%, BGRA8888, frame 1/4");
  EXPECT_EQ(viewOf(window).levelCount, 3);
  EXPECT_EQ(viewOf(window).hasAlpha, 1);
  for (int id : {IDM_VIEW_NEXT_FRAME, IDM_VIEW_PREVIOUS_FRAME}) EXPECT_FALSE(menuState(window, id) & MF_GRAYED);
  for (int id : {IDM_VIEW_NEXT_FACE, IDM_VIEW_PREVIOUS_FACE, IDM_VIEW_NEXT_SLICE, IDM_VIEW_PREVIOUS_SLICE})
    EXPECT_TRUE(menuState(window, id) & MF_GRAYED);
  command(window, IDM_VIEW_FIT);  // own size: pixel for pixel

  auto key = [&](UINT vk) { SendMessageA(window, WM_KEYDOWN, vk, 0); };
  struct Step {
    std::function<void()> act;
    uint32_t frame;
    const char* status;
  };
  const Step steps[] = {
      {[&] {}, 0, "frame 1/4"},
      {[&] { command(window, IDM_VIEW_NEXT_FRAME); }, 1, "frame 2/4"},
      {[&] { key(VK_NEXT); }, 2, "frame 3/4"},
      {[&] { key(VK_PRIOR); }, 1, "frame 2/4"},
      {[&] { command(window, IDM_VIEW_PREVIOUS_FRAME); }, 0, "frame 1/4"},
      {[&] { key(VK_PRIOR); }, 3, "frame 4/4"},  // around the start
      {[&] { key(VK_NEXT); }, 0, "frame 1/4"},   // and the end
      {[&] { key('F'); }, 0, "frame 1/4"},       // one face: nothing happens
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.status);
    step.act();
    EXPECT_EQ(viewOf(window).choice.frame, step.frame);
    EXPECT_EQ(statusBarText(window), std::string("Size: 128x64, 3 MIPs, #0 (128x64), 100%, BGRA8888, ") + step.status);
    const TextureImage expected(bytes, {0, step.frame, 0, 0});
    Canvas canvas(window);
    for (const POINT p : {POINT{0, 0}, POINT{17, 5}, POINT{127, 63}, POINT{64, 40}})
      EXPECT_EQ(canvas.at(p.x, p.y), expected.at(p.x, p.y)) << p.x << "," << p.y;
  }
  key(VK_NEXT);
  wheel(window, -120);
  EXPECT_EQ(statusBarText(window), "Size: 128x64, 3 MIPs, #1 (64x32), 100%, BGRA8888, frame 2/4");
  {
    const TextureImage expected(bytes, {1, 1, 0, 0});
    Canvas canvas(window);
    EXPECT_EQ(canvas.at(0, 0), expected.at(0, 0));
    EXPECT_EQ(canvas.at(63, 31), expected.at(63, 31));
    EXPECT_EQ(canvas.at(64, 0), kGrey);
  }
  const ViewWindow& view = viewOf(window);
  EXPECT_EQ(view.levels[0].colour, nullptr);
  EXPECT_NE(view.levels[1].colour, nullptr);
  EXPECT_NE(view.levels[1].alpha, nullptr);
  EXPECT_EQ(view.levels[2].colour, nullptr);
  EXPECT_EQ(view.levels[2].width, 32);

  // The flags dialog adds the version and format; today's textures leave it blank.
  std::string format;
  Script script;
  script.steps = {{" VTF flags", [&](HWND dialog) {
                     format = dialogText(dialog, IDC_VTF_FORMAT);
                     press(dialog, IDC_VTF_OK);
                   }}};
  test::runScript(script, [&] { return SendMessageA(window, WM_COMMAND, IDM_VIEW_VTF_OPTIONS, 0); });
  EXPECT_EQ(format, "VTF 7.5, BGRA8888");
  EXPECT_TRUE(recorder.messages().empty());
}

// A cube map's faces step by menu and key; its frames and slices stay grayed.
TEST_F(ViewWindowTest, FacesOfACubeMapStep) {
  test::VtfRecipe recipe;
  recipe.minor = 5;
  recipe.width = 128;
  recipe.height = 64;
  recipe.faces = 6;
  recipe.flags = kVtfFlagEnvMap;
  recipe.format = static_cast<uint32_t>(VtfPixelFormat::RGB888);
  const std::vector<uint8_t> bytes = test::buildVtf(recipe).bytes;
  addTextures({{"sky.vtf", bytes}});
  HWND window = open("sky.vtf");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(statusBarText(window), "Size: 128x64, 1 MIPs, #0 (128x64), 100%, RGB888, face 1/6");
  EXPECT_FALSE(menuState(window, IDM_VIEW_NEXT_FACE) & MF_GRAYED);
  EXPECT_TRUE(menuState(window, IDM_VIEW_NEXT_FRAME) & MF_GRAYED);
  EXPECT_TRUE(menuState(window, IDM_VIEW_NEXT_SLICE) & MF_GRAYED);
  EXPECT_TRUE(menuState(window, IDM_VIEW_SHOW_ALPHA) & MF_GRAYED);
  command(window, IDM_VIEW_FIT);

  SendMessageA(window, WM_KEYDOWN, 'F', 0);
  SendMessageA(window, WM_KEYDOWN, 'F', 0);
  EXPECT_EQ(statusBarText(window), "Size: 128x64, 1 MIPs, #0 (128x64), 100%, RGB888, face 3/6");
  const TextureImage face2(bytes, {0, 0, 2, 0});
  EXPECT_EQ(Canvas(window).at(100, 50), face2.at(100, 50));
  command(window, IDM_VIEW_PREVIOUS_FACE);
  command(window, IDM_VIEW_PREVIOUS_FACE);
  command(window, IDM_VIEW_PREVIOUS_FACE);
  EXPECT_EQ(viewOf(window).choice.face, 5u);
  const TextureImage face5(bytes, {0, 0, 5, 0});
  EXPECT_EQ(Canvas(window).at(100, 50), face5.at(100, 50));
  // The frame keys do nothing for a single frame.
  SendMessageA(window, WM_KEYDOWN, VK_NEXT, 0);
  EXPECT_EQ(statusBarText(window), "Size: 128x64, 1 MIPs, #0 (128x64), 100%, RGB888, face 6/6");
}

// A volume's slices step by menu; a smaller level holds fewer, so the wheel
// keeps the slice within them and the menu follows.
TEST_F(ViewWindowTest, SlicesOfAVolumeStepAndFollowTheLevel) {
  test::VtfRecipe recipe;
  recipe.minor = 3;
  recipe.width = 128;
  recipe.height = 64;
  recipe.depth = 4;
  recipe.mips = 3;
  recipe.format = static_cast<uint32_t>(VtfPixelFormat::I8);
  const std::vector<uint8_t> bytes = test::buildVtf(recipe).bytes;
  addTextures({{"fog.vtf", bytes}});
  HWND window = open("fog.vtf");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(statusBarText(window), "Size: 128x64, 3 MIPs, #0 (128x64), 100%, I8, slice 1/4");
  command(window, IDM_VIEW_FIT);
  for (int i = 0; i < 3; ++i) command(window, IDM_VIEW_NEXT_SLICE);
  EXPECT_EQ(statusBarText(window), "Size: 128x64, 3 MIPs, #0 (128x64), 100%, I8, slice 4/4");
  EXPECT_EQ(Canvas(window).at(90, 30), TextureImage(bytes, {0, 0, 0, 3}).at(90, 30));

  wheel(window, -120);
  EXPECT_EQ(statusBarText(window), "Size: 128x64, 3 MIPs, #1 (64x32), 100%, I8, slice 2/2");
  EXPECT_EQ(Canvas(window).at(40, 20), TextureImage(bytes, {1, 0, 0, 1}).at(40, 20));
  wheel(window, -120);
  EXPECT_EQ(statusBarText(window), "Size: 128x64, 3 MIPs, #2 (32x16), 100%, I8");
  EXPECT_TRUE(menuState(window, IDM_VIEW_NEXT_SLICE) & MF_GRAYED);
  command(window, IDM_VIEW_NEXT_SLICE);
  EXPECT_EQ(viewOf(window).choice.slice, 0u);
  wheel(window, 120);
  EXPECT_FALSE(menuState(window, IDM_VIEW_NEXT_SLICE) & MF_GRAYED);
  EXPECT_EQ(statusBarText(window), "Size: 128x64, 3 MIPs, #1 (64x32), 100%, I8, slice 1/2");
}

// Every real texture of the corpus opens in a view showing its first image,
// or is refused with the reader's reason.
TEST_F(ViewWindowTest, EveryRealTextureOpensOrSaysWhy) {
  TESK_REQUIRE_CORPUS();
  int opened = 0, refused = 0;
  for (const auto& item : std::filesystem::directory_iterator(test::corpusPath("vtf"))) {
    const std::string name = item.path().filename().string();
    if (!name.ends_with(".vtf")) continue;
    SCOPED_TRACE(name);
    recorder.clear();
    const std::string path = item.path().string();
    if (openView(host, path, ImageEntry(name), 0)) {
      ++opened;
      ASSERT_EQ(viewTable().count, 1);
      const ViewWindow& view = viewTable().views[0];
      EXPECT_NE(view.levels[0].colour, nullptr);
      EXPECT_GT(view.levelCount, 0);
      // Textures tesk's own reader does not take name their format.
      if (view.texture) {
        EXPECT_NE(view.statusText.find("%, "), std::string::npos) << view.statusText;
      }
      DestroyWindow(view.window);
      EXPECT_TRUE(recorder.messages().empty());
    } else {
      ++refused;
      ASSERT_EQ(recorder.messages().size(), 2u);
      EXPECT_NE(recorder.messages()[0].text.find("is not supported"), std::string::npos)
          << recorder.messages()[0].text;
    }
    ASSERT_EQ(viewTable().count, 0);
  }
  EXPECT_GE(opened, 60);
  EXPECT_LE(refused, 5);
}

// Each kind through the real save dialog writes the frame shown: level 0
// (BMP, TGA with alpha) or every level (BMP with MIP).
TEST_F(ViewWindowTest, SavingATextureOfAnyVersionWritesTheFrameShown) {
  const std::vector<uint8_t> bytes = framesTexture();
  addTextures({{"anim.vtf", bytes}});
  HWND window = open("anim.vtf");
  ASSERT_NE(window, nullptr);
  command(window, IDM_VIEW_NEXT_FRAME);
  command(window, IDM_VIEW_NEXT_FRAME);

  test::TempDir expected;
  const TextureImage shown(bytes, {0, 2, 0, 0});
  const VtfRgbaImage& frame2 = shown.image();
  std::vector<uint8_t> rgb, alpha;
  for (size_t i = 0; i < frame2.rgba.size(); i += 4) {
    rgb.insert(rgb.end(), &frame2.rgba[i], &frame2.rgba[i] + 3);
    alpha.push_back(frame2.rgba[i + 3]);
  }
  ASSERT_TRUE(writeBmp(expected.path("level0.bmp"), 128, 64, rgb.data()));
  ASSERT_TRUE(writeTga(expected.path("level0.tga"), 128, 64, rgb.data(), alpha.data()));
  VtfTextureFile file{bytes, *parseVtfTexture(bytes.data(), bytes.size())};
  MipAtlas atlas;
  ASSERT_TRUE(decodeShownAtlas(file, {2, 4}, atlas));
  ASSERT_TRUE(writeBmp(expected.path("mips.bmp"), atlas.stride, atlas.rows * 2, atlas.pixels.data()));

  struct Case {
    int id;
    const char* written;
    const char* expected;
  };
  const Case cases[] = {{IDM_VIEW_SAVE_BMP, "anim.bmp", "level0.bmp"},
                        {IDM_VIEW_SAVE_BMP_MIP, "anim.bmp", "mips.bmp"},
                        {IDM_VIEW_SAVE_TGA, "anim.tga", "level0.tga"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    DeleteFileA(dir.path("anim.bmp").c_str());
    Script script;
    script.steps = {{" save image ", [&](HWND dialog) { test::answer(dialog, IDOK); }}};
    test::runScript(script, [&] { return SendMessageA(window, WM_COMMAND, c.id, 0); });
    ASSERT_TRUE(test::fileExists(dir.path(c.written)));
    EXPECT_EQ(test::readFile(dir.path(c.written)), test::readFile(expected.path(c.expected)));
    EXPECT_EQ(currentDirectory(), theApp().workDir);
  }
  EXPECT_TRUE(recorder.messages().empty());
}

// Textures the reader of every version refuses by name open no view: today's
// message followed by the reason, then "can't find image".
TEST_F(ViewWindowTest, RefusedVersionsAndFormatsSayWhy) {
  test::VtfRecipe compressed;
  compressed.minor = 6;
  test::VtfRecipe palette;
  palette.minor = 4;
  palette.format = static_cast<uint32_t>(VtfPixelFormat::P8);
  struct Case {
    const char* name;
    test::VtfRecipe recipe;
    const char* reason;
  };
  const Case cases[] = {{"v76.vtf", compressed, "VTF 7.6 (compressed) is not supported"},
                        {"p8.vtf", palette, "image format P8 is not supported"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::writeFile(dir.path(c.name), test::buildVtf(c.recipe).bytes);
    recorder.clear();
    EXPECT_EQ(openView(host, dir.path(c.name), ImageEntry(c.name), 0), 0);
    ASSERT_EQ(recorder.messages().size(), 2u);
    EXPECT_EQ(recorder.messages()[0].text, std::string("error in VTF file header\n") + c.reason);
    EXPECT_EQ(recorder.messages()[0].caption, " tesk ");
    EXPECT_EQ(recorder.messages()[1].text, "can't find image\nin folder!");
    EXPECT_EQ(viewTable().count, 0);
  }
}

// The file removed or spoiled while its view is open: the view keeps showing
// what it read, and saving says why nothing was written.
TEST_F(ViewWindowTest, FileRemovedWhileShownStillPaintsAndSavingExplains) {
  addTextures({{"wall.vtf", makeTexture(64, 32)}});
  const std::string vtf = dir.path("wall.vtf");
  const uint32_t corner = atlasPixel(vtf, 5, 5);
  HWND window = open("wall.vtf");
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(DeleteFileA(vtf.c_str()));

  command(window, IDM_VIEW_FIT);  // own size: pixel for pixel
  EXPECT_EQ(Canvas(window).at(5, 5), corner);
  Script script;
  script.steps = {{" save image ", [](HWND dialog) { test::answer(dialog, IDOK); }}};
  test::runScript(script, [&] { return SendMessageA(window, WM_COMMAND, IDM_VIEW_SAVE_BMP, 0); });
  ASSERT_EQ(recorder.messages().size(), 1u);
  EXPECT_EQ(recorder.messages()[0].text, "can't open VTF file");
  EXPECT_FALSE(test::fileExists(dir.path("wall.bmp")));
  EXPECT_EQ(viewTable().count, 1);
}

}  // namespace
}  // namespace tesk
