// File > Pack List for Map under Wine: the real open dialog picks a map
// source, the pack list dialog shows the counts and the missing file, and the
// real save dialog writes the add list; Cancel writes nothing, and a working
// directory with no game folder is told so.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "resources/resource.h"
#include "shell/app_config.h"
#include "shell/win32/main_window.h"
#include "shell/win32/startup.h"
#include "tests/support/test_support.h"
#include "tests/win32/modal_script.h"
#include "tests/win32/win32_fixtures.h"

namespace tesk {
namespace {

// Window class that `createMainWindow` registers and `TearDown` closes.
constexpr char kClass[] = "tesk_pack_list_test";
constexpr int kFileNameBox = 0x47c;  // the file name combo box of the common dialogs

// Parent folders are created first, so nested paths can be written into an empty temporary folder.
void put(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  test::writeFile(path.string(), std::vector<uint8_t>(text.begin(), text.end()));
}

class PackListWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    game = program.dir() / "mod";
    // The material names `mymap/wall` as its base texture, so `wall.vtf` becomes a texture the
    // material depends on.
    put(game / "materials/mymap/wall.vmt", "\"LightmappedGeneric\"\r\n{\r\n\t\"$basetexture\" \"mymap/wall\"\r\n}\r\n");
    put(game / "materials/mymap/wall.vtf", "vtf");
    map = (game / "maps" / "mymap.vmf").string();
    // The map has two brush faces. `MYMAP/WALL`, in upper case, still finds `wall.vmt`.
    // `mymap/gone` has no file and becomes the one missing entry.
    put(map, "world\r\n{\r\n\t\"classname\" \"worldspawn\"\r\n\tsolid\r\n\t{\r\n"
             "\t\tside { \"material\" \"MYMAP/WALL\" }\r\n\t\tside { \"material\" \"mymap/gone\" }\r\n\t}\r\n}\r\n");
  }
  void TearDown() override {
    test::closeMainWindow(window, kClass);
    // Restores the working directory that `open` changed.
    SetCurrentDirectoryA(previousDir.c_str());
  }

  // Writes `tesk.cfg` with `config` as the lines inside its "tesk" block and reloads the global
  // configuration. It then sets the working directory, both in the config and for the process, and
  // opens the main window at 366x240.
  void open(const std::string& config, const std::string& workDir) {
    put(program.dir() / "tesk.cfg", "\"tesk\"\r\n{\r\n" + config + "}\r\n");
    AppConfig& app = theApp();
    // Resetting first keeps settings from an earlier test from leaking in.
    app = AppConfig{};
    app.programDir = program.dir().string();
    ASSERT_TRUE(loadConfig(app));
    // Assigned after `loadConfig` returns, so the test's folder overrides whatever the load left
    // there.
    app.workDir = workDir;
    SetCurrentDirectoryA(workDir.c_str());
    window = test::createMainWindow(kClass, 366, 240);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
  }

  // The open dialog, answered with the map.
  test::Step chooseMap() const {
    return {" choose a map for the pack list ", [this](HWND dialog) {
              SetDlgItemTextA(dialog, kFileNameBox, map.c_str());
              // Once the name is typed into the combo box, answering IDOK accepts it as the chosen
              // file.
              test::answer(dialog, IDOK);
            }};
  }

  test::TempDir program;
  std::filesystem::path game;
  std::string map;
  HWND window = nullptr;
  // Messages the window reports are read back from here. Empty means none were shown.
  test::MessageRecorder recorder;

 private:
  // Captured when the fixture is built, before `open` changes the current directory.
  std::string previousDir = std::filesystem::current_path().string();
};

TEST_F(PackListWindow, ShowsWhatIsMissingAndSavesTheList) {
  // The game folder comes from `gamedirectory`. The working directory, the program folder, plays
  // no part.
  open("\t\"gamedirectory\" \"" + game.string() + "\"\r\n", program.dir().string());
  std::string shownMap, summary, missing;
  test::Script script;
  // Steps run in order. Each waits until a dialog with its caption appears.
  script.steps = {chooseMap(),
                  {" pack list for bspzip ",
                   [&](HWND dialog) {
                     shownMap = test::dialogText(dialog, IDC_PACK_MAP);
                     summary = test::dialogText(dialog, IDC_PACK_SUMMARY);
                     missing = test::dialogText(dialog, IDC_PACK_MISSING);
                     // Save opens the save dialog inside the pack list dialog's loop, and the
                     // third step answers it.
                     test::press(dialog, IDC_PACK_SAVE);
                   }},
                  {" save pack list for bspzip ", [](HWND dialog) { test::answer(dialog, IDOK); }}};
  // `SendMessageA` returns only after every modal window has closed, so the checks below see the
  // final state.
  test::runScript(script, [&] { return SendMessageA(window, WM_COMMAND, IDM_PACK_LIST, 0); });
  EXPECT_TRUE(recorder.messages().empty());
  EXPECT_EQ(shownMap, map);
  // Whole rows, with their spacing and CRLF, are matched as substrings, so other rows don't
  // matter.
  EXPECT_NE(summary.find("materials        1       0       1\r\n"), std::string::npos) << summary;
  EXPECT_NE(summary.find("textures         1       0       0\r\n"), std::string::npos) << summary;
  EXPECT_EQ(missing, "materials/mymap/gone.vmt, from the map (brush face)\r\n");
  // The save step typed no name, so the file checked here is the one the save dialog proposed next
  // to the map.
  const std::vector<uint8_t> bytes = test::readFile((game / "maps" / "mymap_pack.txt").string());
  const std::string written(bytes.begin(), bytes.end());
  const std::string wall = (game / "materials" / "mymap" / "wall").make_preferred().string();
  // Each file gives two lines: its path inside the game folder with forward slashes, then its
  // absolute path with native separators.
  EXPECT_EQ(written, "materials/mymap/wall.vmt\n" + wall + ".vmt\nmaterials/mymap/wall.vtf\n" + wall + ".vtf\n");
}

TEST_F(PackListWindow, CancelWritesNothingAndNoGameFolderIsTold) {
  // The game folder comes from the working directory, the materials folder.
  open("", (game / "materials").string());
  test::Script cancel;
  cancel.steps = {chooseMap(), {" pack list for bspzip ", [](HWND dialog) { test::press(dialog, IDC_PACK_CANCEL); }}};
  test::runScript(cancel, [&] { return SendMessageA(window, WM_COMMAND, IDM_PACK_LIST, 0); });
  EXPECT_TRUE(recorder.messages().empty());
  // Cancel closed the pack list before any save dialog, so no list file exists.
  EXPECT_FALSE(test::fileExists((game / "maps" / "mymap_pack.txt").string()));

  // The program folder is not below materials, and the config names no `gamedirectory`, so no game
  // folder can be found.
  theApp().workDir = program.dir().string();
  test::Script none;
  // Only the open dialog is expected. The failure arrives as a recorded message, not as a pack
  // list dialog.
  none.steps = {chooseMap()};
  test::runScript(none, [&] { return SendMessageA(window, WM_COMMAND, IDM_PACK_LIST, 0); });
  ASSERT_EQ(recorder.messages().size(), 1u);
  EXPECT_EQ(recorder.messages()[0].text,
            "No game folder to pack from:\nset \"gamedirectory\" in tesk.cfg, or work in a folder\nbelow materials");
  // The caption keeps its leading blank.
  EXPECT_EQ(recorder.messages()[0].caption, " tesk");
}

}  // namespace
}  // namespace tesk
