// The main window procedure under Wine: real drops (an HDROP in global
// memory) with the overwrite and alpha questions, the recent directories in
// the File menu, the content list through the real save dialog, and Exit.
#include "shell/win32/main_window.h"

#include <windows.h>
// After windows.h: DROPFILES needs its types.
#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "codec/convert.h"
#include "codec/vtf_read.h"
#include "imagefiles/bmp.h"
#include "resources/resource.h"
#include "shell/app_config.h"
#include "shell/recent_menu.h"
#include "shell/startup_paths.h"
#include "shell/win32/file_list_view.h"
#include "shell/win32/startup.h"
#include "tests/support/test_support.h"
#include "viewer/win32/view_window.h"
#include "tests/win32/modal_script.h"
#include "tests/win32/win32_fixtures.h"

namespace tesk {
namespace {

constexpr char kClass[] = "tesk_main_window_test";

// Sends WM_DROPFILES with a DROPFILES block naming `paths`, dropped at (x, y).
void dropFiles(HWND window, const std::vector<std::string>& paths, int x, int y) {
  size_t names = 1;
  for (const std::string& path : paths) names += path.size() + 1;
  HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + names);
  auto* block = static_cast<DROPFILES*>(GlobalLock(memory));
  block->pFiles = sizeof(DROPFILES);
  block->pt = {x, y};
  char* out = reinterpret_cast<char*>(block + 1);
  for (const std::string& path : paths) {
    lstrcpyA(out, path.c_str());
    out += path.size() + 1;
  }
  GlobalUnlock(memory);
  SendMessageA(window, WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
}

BOOL CALLBACK findTree(HWND child, LPARAM out) {
  char className[64] = {};
  GetClassNameA(child, className, sizeof className);
  if (lstrcmpiA(className, WC_TREEVIEWA) != 0) return TRUE;
  *reinterpret_cast<HWND*>(out) = child;
  return FALSE;
}

// Asks the folder browser to select `path` and tells whether its tree now
// shows the folder `name` selected.
bool browserSelects(HWND browser, const std::string& path, const char* name) {
  if (!IsWindowVisible(browser)) return false;
  SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(path.c_str()));
  HWND tree = nullptr;
  EnumChildWindows(browser, findTree, reinterpret_cast<LPARAM>(&tree));
  const HTREEITEM item = tree ? TreeView_GetSelection(tree) : nullptr;
  if (!item) return false;
  char text[MAX_PATH] = {};
  TVITEMA shown = {};
  shown.mask = TVIF_TEXT;
  shown.hItem = item;
  shown.pszText = text;
  shown.cchTextMax = sizeof text;
  return SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&shown)) && lstrcmpiA(text, name) == 0;
}

std::string menuText(HMENU menu, int position) {
  char text[256] = {};
  GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
  return text;
}

class MainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    work = program.path("materials\\mymap");
    std::filesystem::create_directories(work);
    for (const char* name : {"a", "b", "c"}) std::filesystem::create_directories(program.path(name));
    test::writeFile(program.path("tesk.cfg"), {});
    writeConfig({});
  }
  void TearDown() override {
    test::closeMainWindow(window, kClass);
    SetCurrentDirectoryA(previousDir.c_str());
  }

  void writeConfig(const std::vector<std::string>& recent) {
    std::string text = "\"tesk\"\r\n{\r\n";
    for (const std::string& path : recent) text += "\t\"WorkingDirectory\" \"" + path + "\"\r\n";
    text += "}\r\n";
    test::writeFile(program.path("tesk.cfg"), std::vector<uint8_t>(text.begin(), text.end()));
  }

  // Loads tesk.cfg as start-up does, then makes the window in `dir`.
  void open(const std::string& dir) {
    AppConfig& app = theApp();
    app = AppConfig{};
    app.programDir = program.dir().string();
    ASSERT_TRUE(loadConfig(app));
    app.workDir = dir;
    SetCurrentDirectoryA(dir.c_str());
    window = test::createMainWindow(kClass, 366, 240, WS_EX_ACCEPTFILES);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
  }

  std::string writeImage(const std::string& name, uint8_t seed, int32_t side = 16) {
    std::vector<uint8_t> rgb(static_cast<size_t>(side) * side * 3);
    for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * seed);
    const std::string path = images.path(name);
    EXPECT_TRUE(writeBmp(path, side, side, rgb.data()));
    return path;
  }

  std::string texture(const std::string& name) const { return work + "\\" + name; }

  std::vector<std::string> listedTextures() const {
    std::vector<std::string> names;
    for (const ImageEntry& entry : fileListView().list.images) names.push_back(entry.fileName);
    return names;
  }

  // The centre of image entry k's cell, in client coordinates.
  POINT cellCentre(int k) const {
    const FileListView& view = fileListView();
    const int index = view.list.folderCount() + view.list.materialCount() + k;
    return {cellX(index, view.layout.columns) + 40, cellY(index, view.layout.columns, view.layout.scrollOffset) + 40};
  }

  test::TempDir program;
  test::TempDir images;
  std::string work;
  HWND window = nullptr;
  test::MessageRecorder recorder;

 private:
  std::string previousDir = std::filesystem::current_path().string();
};

constexpr unsigned kQuestion = kMsgYesNo | kIconQuestion;

TEST_F(MainWindow, DroppedImagesBecomeTexturesAndListedOnesAskFirst) {
  open(work);
  // The first drop into an empty folder asks nothing, lists all three in
  // drop order, and makes the folder the first recent directory.
  dropFiles(window, {writeImage("wall.bmp", 3), writeImage("b.bmp", 5), writeImage("c_normal.bmp", 7)}, 5, 5);
  EXPECT_TRUE(recorder.messages().empty());
  EXPECT_EQ(listedTextures(), (std::vector<std::string>{"wall.vtf", "b.vtf", "c_normal.vtf"}));
  HMENU file = GetSubMenu(GetMenu(window), 0);
  const int first = recentMenuPosition(0);
  EXPECT_EQ(GetMenuItemID(file, first), 1003u);
  EXPECT_EQ(menuText(file, first), "&1 " + work);
  EXPECT_TRUE(GetMenuState(file, first + 1, MF_BYPOSITION) & MF_SEPARATOR);
  EXPECT_EQ(menuText(file, first + 2), "&Pack List for Map...");
  EXPECT_EQ(menuText(file, first + 3), "E&xit");

  const std::vector<uint8_t> wallBefore = test::readFile(texture("wall.vtf"));
  const std::vector<uint8_t> bBefore = test::readFile(texture("b.vtf"));
  recorder.answerNext(kAnswerYes);
  recorder.answerNext(kAnswerNo);
  dropFiles(window, {writeImage("wall.bmp", 11), writeImage("B.bmp", 13), writeImage("d.bmp", 17)}, 5, 5);
  ASSERT_EQ(recorder.messages().size(), 2u);
  const std::vector<std::pair<std::string, std::string>> asked = {{"File 'wall.vtf' exists.\nOverwrite?", " tesk"},
                                                                  {"File 'B.vtf' exists.\nOverwrite?", " tesk"}};
  for (size_t i = 0; i < asked.size(); ++i) {
    EXPECT_EQ(recorder.messages()[i].text, asked[i].first);
    EXPECT_EQ(recorder.messages()[i].caption, asked[i].second);
    EXPECT_EQ(recorder.messages()[i].style, kQuestion);
  }
  EXPECT_NE(test::readFile(texture("wall.vtf")), wallBefore);  // Yes
  EXPECT_EQ(test::readFile(texture("b.vtf")), bBefore);        // No: skipped
  // The overwritten texture keeps its place; the new one comes last.
  EXPECT_EQ(listedTextures(), (std::vector<std::string>{"wall.vtf", "b.vtf", "c_normal.vtf", "d.vtf"}));
  // The menu item is not doubled by a second drop in the same folder.
  EXPECT_EQ(GetMenuItemCount(file), recentMenuPosition(0) + 4);
}

TEST_F(MainWindow, DroppedPathsAtAndPastTheLengthLimitAreReportedNotOverrun) {
  open(work);
  // Paths the drop can hold only up to 1023 characters; a longer one arrives
  // cut there. Neither names a readable file, and each is reported once.
  const std::string folder = images.dir().string() + "\\";
  const std::string atLimit = folder + std::string(1023 - folder.size() - 4, 'a') + ".bmp";
  const std::string pastLimit = folder + std::string(1500, 'b') + ".bmp";
  ASSERT_EQ(atLimit.size(), 1023u);
  dropFiles(window, {atLimit, pastLimit}, 5, 5);
  ASSERT_EQ(recorder.messages().size(), 2u);
  EXPECT_EQ(recorder.messages()[0].text, atLimit + "\nCan't read image\n(Wrong file format?)");
  EXPECT_EQ(recorder.messages()[1].text, pastLimit.substr(0, 1023) + "\nCan't read image\n(Wrong file format?)");
  EXPECT_TRUE(listedTextures().empty());
  EXPECT_TRUE(std::filesystem::is_empty(work));
}

TEST_F(MainWindow, OneImageDroppedOnTheSelectedTextureBecomesItsAlpha) {
  open(work);
  dropFiles(window, {writeImage("wall.bmp", 3), writeImage("x.bmp", 5)}, 5, 5);
  ASSERT_EQ(listedTextures(), (std::vector<std::string>{"wall.vtf", "x.vtf"}));
  ASSERT_EQ(loadVTFpreview(texture("wall.vtf"))->alpha, 0);
  const std::string mask = writeImage("mask.bmp", 9, 8);  // scaled up to the texture's 16 x 16

  // Onto a texture that was not clicked first, the image is converted.
  const POINT x = cellCentre(1);
  dropFiles(window, {mask}, x.x, x.y);
  EXPECT_TRUE(recorder.messages().empty());
  ASSERT_EQ(listedTextures(), (std::vector<std::string>{"wall.vtf", "x.vtf", "mask.vtf"}));

  const POINT wall = cellCentre(0);
  SendMessageA(window, WM_LBUTTONDOWN, 0, MAKELPARAM(wall.x, wall.y));
  ASSERT_TRUE(fileListView().list.images[0].selected);
  const std::vector<uint8_t> before = test::readFile(texture("wall.vtf"));
  for (int answer : {kAnswerNo, kAnswerYes}) {
    recorder.clear();
    recorder.answerNext(answer);
    dropFiles(window, {mask}, wall.x, wall.y);
    ASSERT_EQ(recorder.messages().size(), 1u);
    EXPECT_EQ(recorder.messages()[0].text, "Add Alpha Channel to\nwall.vtf?");
    EXPECT_EQ(recorder.messages()[0].caption, " tesk");
    EXPECT_EQ(recorder.messages()[0].style, kQuestion);
    if (answer == kAnswerNo) {
      EXPECT_EQ(test::readFile(texture("wall.vtf")), before);
    }
  }
  EXPECT_EQ(loadVTFpreview(texture("wall.vtf"))->alpha, 1);

  // Two files on the selected texture convert both instead.
  recorder.clear();
  dropFiles(window, {writeImage("y.bmp", 3), writeImage("z.bmp", 5)}, wall.x, wall.y);
  EXPECT_TRUE(recorder.messages().empty());
  EXPECT_TRUE(test::fileExists(texture("y.vtf")));
  EXPECT_TRUE(test::fileExists(texture("z.vtf")));
}

// A drop puts its textures after the listed ones and reads nothing else of
// the folder: the clicked texture keeps its place and its selection, so the
// alpha drop still finds it, and a broken material or texture is reported
// when the folder is listed, not again for every converted image.
TEST_F(MainWindow, DroppedTexturesJoinTheListWithoutReadingTheFolderAgain) {
  test::writeFile(texture("wall.vtf"), encodeVTF(std::vector<uint8_t>(16 * 16 * 3, 90), {}, 16, 16, false));
  const std::string broken = "\"LightmappedGeneric\"\r\n{\r\n\t\"$basetexture\r\n}\r\n";
  test::writeFile(texture("broken.vmt"), std::vector<uint8_t>(broken.begin(), broken.end()));
  test::writeFile(texture("bad.vtf"), {'n', 'o', ' ', 'V', 'T', 'F'});
  open(work);
  ASSERT_EQ(recorder.messages().size(), 2u);  // the parser's message and "oops, can't read image"
  ASSERT_EQ(listedTextures(), std::vector<std::string>{"wall.vtf"});
  const POINT wall = cellCentre(0);
  SendMessageA(window, WM_LBUTTONDOWN, 0, MAKELPARAM(wall.x, wall.y));
  ASSERT_TRUE(fileListView().list.images[0].selected);

  recorder.clear();
  dropFiles(window, {writeImage("b.bmp", 3), writeImage("a.bmp", 5)}, 5, 5);
  EXPECT_TRUE(recorder.messages().empty()) << recorder.messages()[0].text;
  EXPECT_EQ(listedTextures(), (std::vector<std::string>{"wall.vtf", "b.vtf", "a.vtf"}));
  EXPECT_EQ(fileListView().imageThumbnails.size(), 3u);
  EXPECT_TRUE(fileListView().list.images[0].selected);

  // Converting over a listed texture refreshes it in its place.
  recorder.answerNext(kAnswerYes);
  dropFiles(window, {writeImage("b.bmp", 9)}, 5, 5);
  EXPECT_EQ(listedTextures(), (std::vector<std::string>{"wall.vtf", "b.vtf", "a.vtf"}));
  EXPECT_TRUE(fileListView().list.images[0].selected);

  recorder.clear();
  recorder.answerNext(kAnswerNo);
  const POINT stillWall = cellCentre(0);
  dropFiles(window, {writeImage("mask.bmp", 7)}, stillWall.x, stillWall.y);
  ASSERT_EQ(recorder.messages().size(), 1u);
  EXPECT_EQ(recorder.messages()[0].text, "Add Alpha Channel to\nwall.vtf?");
}

// What tesk is started with, once it lists its working directory: a texture
// opens in a view, an image is converted as if dropped, a path that names
// nothing is reported, and the folder becomes a recent directory.
TEST_F(MainWindow, StartupPathsOpenTheirTexturesAndConvertTheirImages) {
  test::writeFile(texture("wall.vtf"), encodeVTF(std::vector<uint8_t>(16 * 16 * 3, 90), {}, 16, 16, false));
  open(work);
  StartupPlan plan;
  plan.workDir = work;
  plan.textures = {texture("wall.vtf"), texture("unlisted.vtf")};
  plan.images = {writeImage("roof.bmp", 3)};
  plan.missing = {program.path("gone.vtf")};
  ASSERT_TRUE(registerViewClass(GetModuleHandleA(nullptr)));
  const int viewsBefore = viewTable().count;
  openStartupPlan(window, plan);
  ASSERT_EQ(recorder.messages().size(), 1u) << recorder.messages().back().text;
  EXPECT_EQ(recorder.messages()[0].text, program.path("gone.vtf") + "\nnot found");
  EXPECT_EQ(viewTable().count, viewsBefore + 1);
  EXPECT_TRUE(fileListView().list.images[0].locked);
  EXPECT_EQ(listedTextures(), (std::vector<std::string>{"wall.vtf", "roof.vtf"}));
  EXPECT_TRUE(test::fileExists(texture("roof.vtf")));
  EXPECT_EQ(theApp().recentPaths.entries[0].path, work);
  while (viewTable().count > viewsBefore) DestroyWindow(viewTable().views[viewTable().count - 1].window);
}

// Help > Introduction with no page to show says where the page should be.
TEST_F(MainWindow, AHelpPageThatCannotBeShownIsNamed) {
  open(work);
  SendMessageA(window, WM_COMMAND, IDM_INTRODUCTION, 0);
  ASSERT_EQ(recorder.messages().size(), 1u);
  EXPECT_EQ(recorder.messages()[0].text, "Can't open the help page\n" + program.dir().string() + "\\tesk.htm");
}

TEST_F(MainWindow, RecentDirectoriesRotateAndTheMenuIdsFollow) {
  const std::string a = program.path("a"), b = program.path("b"), c = program.path("c");
  writeConfig({a, b, c});
  open(a);
  HMENU file = GetSubMenu(GetMenu(window), 0);
  auto expectMenu = [&](const std::vector<std::string>& order, const char* when) {
    SCOPED_TRACE(when);
    const int first = recentMenuPosition(0), count = static_cast<int>(order.size());
    ASSERT_EQ(GetMenuItemCount(file), first + count + 3);
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(GetMenuItemID(file, first + i), static_cast<UINT>(1003 + i));
      EXPECT_EQ(menuText(file, first + i), "&" + std::to_string(i + 1) + " " + order[static_cast<size_t>(i)]);
    }
    EXPECT_TRUE(GetMenuState(file, first + count, MF_BYPOSITION) & MF_SEPARATOR);
    EXPECT_EQ(menuText(file, first + count + 1), "&Pack List for Map...");
    EXPECT_EQ(menuText(file, first + count + 2), "E&xit");
  };
  expectMenu({a, b, c}, "at creation");

  SendMessageA(window, WM_COMMAND, 1005, 0);
  EXPECT_EQ(theApp().workDir, c);
  EXPECT_TRUE(std::filesystem::equivalent(std::filesystem::current_path(), c));
  expectMenu({c, a, b}, "third chosen");
  SendMessageA(window, WM_COMMAND, 1003, 0);
  expectMenu({c, a, b}, "first chosen: nothing moves");

  // A fourth directory fills the list; a fifth drops the oldest.
  for (const char* name : {"d", "e"}) {
    std::filesystem::create_directories(program.path(name));
    theApp().workDir = program.path(name);
    promoteWorkDir(window);
  }
  expectMenu({program.path("e"), program.path("d"), c, a}, "two more");
  // An id past the list is no recent item: it only beeps.
  SendMessageA(window, WM_COMMAND, 1007 + 100, 0);
  EXPECT_EQ(theApp().workDir, program.path("e"));

  // Exit writes the list back through the close message.
  SendMessageA(window, WM_COMMAND, 1002, 0);
  MSG msg;
  while (IsWindow(window) && GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
  EXPECT_FALSE(IsWindow(window));
  const std::vector<uint8_t> cfg = test::readFile(program.path("tesk.cfg"));
  const std::string text(cfg.begin(), cfg.end());
  EXPECT_NE(text.find(program.path("e")), std::string::npos);
  EXPECT_EQ(text.find(b), std::string::npos) << text;
}

TEST_F(MainWindow, SaveContentListWritesThePairsOfTheListedFiles) {
  open(work);
  dropFiles(window, {writeImage("wall.bmp", 3)}, 5, 5);
  const std::string brick =
      "\"LightmappedGeneric\"\r\n{\r\n\t\"$basetexture\" "
      "\"mymap/wall\"\r\n}\r\n";
  test::writeFile(texture("brick.vmt"), std::vector<uint8_t>(brick.begin(), brick.end()));
  refreshFileListView(window);
  // The proposed temp.txt does not exist yet; the dialog takes it all the same.

  test::Script script;
  script.steps = {{" save content list for bspzip ", [](HWND dialog) { test::answer(dialog, IDOK); }}};
  test::runScript(script, [&] { return SendMessageA(window, WM_COMMAND, 1007, 0); });

  const std::vector<uint8_t> written = test::readFile(texture("temp.txt"));
  EXPECT_EQ(std::string(written.begin(), written.end()), "materials\\mymap\\brick.vmt\r\n" + work + "\\brick.vmt\r\n" +
                                                             "materials\\mymap\\wall.vtf\r\n" + work +
                                                             "\\wall.vtf\r\n");

  // Saved again over the file it made: replaced, not appended to.
  test::Script again;
  again.steps = {{" save content list for bspzip ", [](HWND dialog) { test::answer(dialog, IDOK); }}};
  test::runScript(again, [&] { return SendMessageA(window, WM_COMMAND, 1007, 0); });
  EXPECT_EQ(test::readFile(texture("temp.txt")), written);
}

TEST_F(MainWindow, SetWorkingDirectoryListsTheChosenFolderAndCancelReListsTheOld) {
  open(work);
  const std::string chosen = program.path("b");
  test::writeFile(chosen + "\\wall.vtf", encodeVTF(std::vector<uint8_t>(16 * 16 * 3, 90), {}, 16, 16, false));
  const RecentPaths recentBefore = theApp().recentPaths;

  // The browser has no owner and its title is a text inside it, so it is
  // found as the one dialog there is. It is answered once it shows the
  // chosen folder selected: before it has set itself up it takes no
  // selection, and OK would then choose whatever it started on.
  test::Script pick;
  pick.steps = {{nullptr, [](HWND browser) { test::answer(browser, IDOK); },
                 [&](HWND browser) { return browserSelects(browser, chosen, "b"); }}};
  test::runScript(pick, [&] { return SendMessageA(window, WM_COMMAND, 1000, 0); });
  EXPECT_EQ(theApp().workDir, chosen);
  EXPECT_EQ(std::filesystem::current_path().string(), chosen);
  EXPECT_EQ(listedTextures(), std::vector<std::string>{"wall.vtf"});
  EXPECT_EQ(theApp().recentPaths.recentCount, recentBefore.recentCount);  // not a recent directory yet

  // Cancel keeps workDir and lists it again.
  std::filesystem::remove(chosen + "\\wall.vtf");
  test::Script cancel;
  cancel.steps = {{nullptr, [](HWND browser) { test::answer(browser, IDCANCEL); },
                   [](HWND browser) { return IsWindowVisible(browser) != FALSE; }}};
  test::runScript(cancel, [&] { return SendMessageA(window, WM_COMMAND, 1000, 0); });
  EXPECT_EQ(theApp().workDir, chosen);
  EXPECT_TRUE(listedTextures().empty());
}

}  // namespace
}  // namespace tesk
