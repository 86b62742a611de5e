// The real program started under Wine in a temporary program folder: tesk.cfg
// and its messages, the working directory restored, tesk.cfg rewritten at the end.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/win32/startup.h"
#include "tests/support/test_support.h"

namespace tesk {
namespace {

const char kConfigMessage[] = "Can't process configuration\nfile tesk.cfg";

// What the timer saw while runTesk ran.
struct Seen {
  struct Box {
    std::string caption, text;
  };
  std::vector<Box> boxes;
  bool windowSeen = false;
  std::string dirWhileRunning;
  int recentWhileRunning = -1;
};
Seen* seen = nullptr;

std::string currentDirectory() {
  char buffer[1024] = {};
  GetCurrentDirectoryA(sizeof buffer, buffer);
  return buffer;
}

BOOL CALLBACK readBoxText(HWND child, LPARAM out) {
  char className[64] = {}, text[512] = {};
  GetClassNameA(child, className, sizeof className);
  GetWindowTextA(child, text, sizeof text);
  if (lstrcmpiA(className, "Static") == 0 && (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON && text[0])
    *reinterpret_cast<std::string*>(out) = text;
  return TRUE;
}

// Fires in whichever loop runs: a message box's or the program's own. Answers
// any box, and closes the main window once it is up.
void CALLBACK drive(HWND, UINT, UINT_PTR, DWORD) {
  for (const char* caption : {" tesk", " VMT parser", "Error!"}) {
    if (HWND box = FindWindowA("#32770", caption)) {
      Seen::Box seenBox{caption, ""};
      EnumChildWindows(box, readBoxText, reinterpret_cast<LPARAM>(&seenBox.text));
      seen->boxes.push_back(seenBox);
      SendMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
      return;
    }
  }
  HWND window = FindWindowA("rarudiv", nullptr);
  if (window && !seen->windowSeen) {
    seen->windowSeen = true;
    seen->dirWhileRunning = currentDirectory();
    seen->recentWhileRunning = theApp().recentPaths.recentCount;
    PostMessageA(window, WM_CLOSE, 0, 0);
  }
}

class Startup : public ::testing::Test {
 protected:
  void SetUp() override {
    startDir_ = currentDirectory();
    program = dir.dir().string();
    ASSERT_TRUE(SetCurrentDirectoryA(program.c_str()));
  }
  void TearDown() override { SetCurrentDirectoryA(startDir_.c_str()); }

  int run() {
    seen = &result;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, drive);
    const int code = runTesk(GetModuleHandleA(nullptr), SW_SHOWNORMAL);
    KillTimer(nullptr, timer);
    // Each run registers the class anew, as a fresh process would.
    UnregisterClassA("rarudiv", GetModuleHandleA(nullptr));
    seen = nullptr;
    return code;
  }
  std::string cfgPath() const { return dir.path("tesk.cfg"); }
  void writeConfig(const std::string& text) const {
    test::writeFile(cfgPath(), std::vector<uint8_t>(text.begin(), text.end()));
  }
  std::string readConfig() const {
    const std::vector<uint8_t> bytes = test::readFile(cfgPath());
    return std::string(bytes.begin(), bytes.end());
  }
  std::string makeFolder(const std::string& name) const {
    const std::string path = dir.path(name);
    CreateDirectoryA(path.c_str(), nullptr);
    return path;
  }

  test::TempDir dir;
  std::string program;
  Seen result;

 private:
  std::string startDir_;
};

// Without a readable configuration the program does not start: the parser
// speaks first on a syntax error, then the configuration message, and no window.
TEST_F(Startup, ConfigurationThatCannotBeReadEndsTheStart) {
  struct Case {
    const char* name;
    const char* config;  // nullptr: no tesk.cfg at all
    std::vector<std::string> captions;
  };
  const Case cases[] = {
      {"missing", nullptr, {" tesk"}},
      {"syntax error", "\r\n \r\n", {" VMT parser", " tesk"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DeleteFileA(cfgPath().c_str());
    if (c.config) writeConfig(c.config);
    result = Seen{};
    EXPECT_EQ(run(), 0);
    EXPECT_FALSE(result.windowSeen);
    ASSERT_EQ(result.boxes.size(), c.captions.size());
    for (size_t i = 0; i < c.captions.size(); ++i) EXPECT_EQ(result.boxes[i].caption, c.captions[i]);
    EXPECT_EQ(result.boxes.back().text, kConfigMessage);
    if (c.config) {
      EXPECT_EQ(result.boxes.front().text, cfgPath() + ":\nsyntax error in line 3");
    }
    EXPECT_EQ(currentDirectory(), program);
  }
}

TEST_F(Startup, SixWorkingDirectoriesStartInTheFirstAndKeepFour) {
  std::vector<std::string> w;
  for (const char* name : {"one", "two", "three", "four"}) w.push_back(makeFolder(name));
  w.push_back(dir.path("five"));
  w.push_back(dir.path("six"));
  writeConfig("// tesk start-up\r\n\"tesk\"\r\n{\r\n"
              "\t\"WorkingDirectory\"\t\"" + w[0] + "\"\t// newest\r\n"
              "\t\"WorkingDirectory\"\t\"" + w[1] + "\"\r\n"
              "\t\"WorkingDirectory\"\t\"" + w[2] + "\"\r\n\r\n"
              "\t\"WorkingDirectory\"\t\"" + w[3] + "\"\r\n"
              "\t\"WorkingDirectory\"\t\"" + w[4] + "\"\t// old\r\n"
              "\t\"WorkingDirectory\"\t\"" + w[5] + "\"\r\n"
              "\t\"rootdirectory\"\t\"materials\"\r\n}\r\n");

  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(result.boxes.empty());
  ASSERT_TRUE(result.windowSeen);
  EXPECT_EQ(result.dirWhileRunning, w[0]);
  EXPECT_EQ(result.recentWhileRunning, 4);
  EXPECT_EQ(readConfig(), "// tesk start-up\r\n\"tesk\"\r\n{\r\n"
                          "\t\"WorkingDirectory\"\t\"" + w[0] + "\"\t// newest\r\n"
                          "\t\"WorkingDirectory\"\t\"" + w[1] + "\"\r\n"
                          "\t\"WorkingDirectory\"\t\"" + w[2] + "\"\r\n\r\n"
                          "\t\"WorkingDirectory\"\t\"" + w[3] + "\"\r\n"
                          "\t\t\t// old\r\n"
                          "\t\t\r\n"
                          "\t\"rootdirectory\"\t\"materials\"\r\n}\r\n");
}

// A working directory that is gone is not reported: the window opens in the
// program folder and workDir keeps the configured text.
TEST_F(Startup, MissingWorkingDirectoryStartsInTheProgramFolder) {
  const std::string gone = dir.path("gone");
  writeConfig("\"tesk\"\r\n{\r\n\t\"WorkingDirectory\" \"" + gone + "\"\r\n}\r\n");

  EXPECT_EQ(run(), 0);
  EXPECT_TRUE(result.boxes.empty());
  ASSERT_TRUE(result.windowSeen);
  EXPECT_EQ(result.dirWhileRunning, program);
  EXPECT_EQ(theApp().workDir, gone);
  EXPECT_EQ(theApp().programDir, program);
}

}  // namespace
}  // namespace tesk
