// A texture shown in a view and overwritten from the main window: an image of
// the same name dropped on it asks first, closes the view, and the texture
// is written and can be viewed again.
#include <windows.h>
// After windows.h: DROPFILES needs its types.
#include <gtest/gtest.h>
#include <shlobj.h>

#include <filesystem>
#include <string>
#include <vector>

#include "codec/convert.h"
#include "imagefiles/bmp.h"
#include "shell/app_config.h"
#include "shell/file_list_layout.h"
#include "shell/win32/file_list_view.h"
#include "shell/win32/main_window.h"
#include "shell/win32/startup.h"
#include "tests/support/test_support.h"
#include "tests/win32/win32_fixtures.h"
#include "viewer/win32/view_window.h"

namespace tesk {
namespace {

constexpr char kClass[] = "tesk_view_overwrite_test";

void dropFile(HWND window, const std::string& path) {
  HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + path.size() + 2);
  auto* block = static_cast<DROPFILES*>(GlobalLock(memory));
  block->pFiles = sizeof(DROPFILES);
  block->pt = {5, 5};
  lstrcpyA(reinterpret_cast<char*>(block + 1), path.c_str());
  GlobalUnlock(memory);
  SendMessageA(window, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
}

class ViewOverwrite : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string config = "\"tesk\"\r\n{\r\n}\r\n";
    test::writeFile(program.path("tesk.cfg"), std::vector<uint8_t>(config.begin(), config.end()));
    AppConfig& app = theApp();
    app = AppConfig{};
    app.programDir = program.dir().string();
    ASSERT_TRUE(loadConfig(app));
    app.workDir = work.dir().string();
    SetCurrentDirectoryA(app.workDir.c_str());
    ASSERT_EQ(registerViewClass(GetModuleHandleA(nullptr)), 1);
  }
  void TearDown() override {
    while (viewTable().count > 0) DestroyWindow(viewTable().views[0].window);
    if (IsWindow(window)) DestroyWindow(window);
    // Destroying posts the quit message; it must not end a later loop.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    UnregisterClassA(kClass, GetModuleHandleA(nullptr));
    SetCurrentDirectoryA(previousDir.c_str());
  }

  void openMainWindow() {
    window = test::createMainWindow(kClass, 366, 240, WS_EX_ACCEPTFILES);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
  }
  void doubleClickTexture(int k) {
    const FileListView& view = fileListView();
    const int index = view.list.folderCount() + view.list.materialCount() + k;
    SendMessageA(window, WM_LBUTTONDBLCLK, 0,
                 MAKELPARAM(cellX(index, view.layout.columns) + 40,
                            cellY(index, view.layout.columns, view.layout.scrollOffset) + 40));
  }

  test::TempDir program, work, images;
  test::MessageRecorder recorder;
  HWND window = nullptr;

 private:
  std::string previousDir = std::filesystem::current_path().string();
};

TEST_F(ViewOverwrite, DroppedImageOfAShownTextureClosesItsViewFirst) {
  test::writeFile(work.path("wall.vtf"), encodeVTF(std::vector<uint8_t>(32 * 32 * 3, 40), {}, 32, 32, false));
  openMainWindow();
  ASSERT_EQ(fileListView().list.imageCount(), 1);
  doubleClickTexture(0);
  ASSERT_EQ(viewTable().count, 1);
  EXPECT_TRUE(fileListView().list.images[0].locked);
  const std::vector<uint8_t> before = test::readFile(work.path("wall.vtf"));

  // Refused: the view and the file stay.
  std::vector<uint8_t> rgb(64 * 64 * 3, 200);
  ASSERT_TRUE(writeBmp(images.path("wall.bmp"), 64, 64, rgb.data()));
  dropFile(window, images.path("wall.bmp"));
  ASSERT_EQ(recorder.messages().size(), 1u);
  EXPECT_EQ(recorder.messages()[0].text, "File 'wall.vtf' exists.\nClose view window and overwrite file?");
  EXPECT_EQ(viewTable().count, 1);
  EXPECT_EQ(test::readFile(work.path("wall.vtf")), before);

  // Accepted: the view closes with its notice, then the texture is written.
  recorder.clear();
  recorder.answerNext(kAnswerYes);
  dropFile(window, images.path("wall.bmp"));
  ASSERT_EQ(recorder.messages().size(), 2u);
  EXPECT_EQ(recorder.messages()[1].text, "View closed");
  EXPECT_EQ(viewTable().count, 0);
  EXPECT_NE(test::readFile(work.path("wall.vtf")), before);
  ASSERT_EQ(fileListView().list.imageCount(), 1);
  EXPECT_FALSE(fileListView().list.images[0].locked);

  // The new texture opens in a new view.
  doubleClickTexture(0);
  ASSERT_EQ(viewTable().count, 1);
  EXPECT_EQ(viewTable().views[0].levels[0].width, 64);
}

}  // namespace
}  // namespace tesk
