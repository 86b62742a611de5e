// The Material and Template dialogs under Wine, driven while they run: new
// and existing materials written through OK, the alpha switches, the scroll
// steps, the tint and its colour dialog, the ways out, and the thumbnails
// and swatch read back from the screen.
#include "material/win32/material_dialog.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "codec/convert.h"
#include "keyvalues/kv_parser.h"
#include "material/material_paths.h"
#include "material/tint.h"
#include "material/win32/tint_dialog.h"
#include "resources/resource.h"
#include "shell/recent_menu.h"
#include "filelist/file_list.h"
#include "shell/file_list_layout.h"
#include "shell/win32/file_list_view.h"
#include "shell/win32/main_window.h"
#include "shell/win32/startup.h"
#include "tests/support/test_support.h"
#include "tests/win32/modal_script.h"
#include "tests/win32/win32_fixtures.h"

namespace tesk {
namespace {

using test::dialogText;
using test::press;
using test::Script;
using test::Step;

constexpr char kMaterial[] = " Material";
constexpr char kTemplate[] = " Template";
constexpr char kColour[] = "Color";

constexpr char kConfig[] =
    "\"tesk\"\r\n{\r\n"
    "\t\"shader\"\r\n\t{\r\n\t\t\"LightmappedGeneric\" \"Brush\"\r\n\t\t\"VertexLitGeneric\" \"Model\"\r\n\t}\r\n"
    "\t\"material\"\r\n\t{\r\n\t\t\"default\" \"Default\"\r\n\t\t\"metal\" \"Metal\"\r\n\t}\r\n"
    "}\r\n";

// A 64 x 64 texture of one colour, so its whole thumbnail is that colour.
std::vector<uint8_t> solidTexture(uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> rgb(64 * 64 * 3);
  for (size_t i = 0; i < rgb.size(); i += 3) {
    rgb[i] = r;
    rgb[i + 1] = g;
    rgb[i + 2] = b;
  }
  return encodeVTF(std::move(rgb), {}, 64, 64, false);
}

bool checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
bool enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
int selection(HWND dialog, int id) { return static_cast<int>(SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0)); }

// The alpha and Base Alpha switches that are on, by their labels.
std::string alphaChecks(HWND dialog) {
  const std::pair<int, const char*> boxes[] = {{IDC_MAT_BUMP_ALPHA, "Bump"},
                                               {IDC_MAT_BASE_ALPHA, "Base"},
                                               {IDC_MAT_SPECULAR_ALPHA, "Specular"},
                                               {IDC_MAT_TRANSLUCENT, "Transparent"},
                                               {IDC_MAT_ADDITIVE, "Sprite"}};
  std::string on;
  for (const auto& [id, label] : boxes)
    if (checked(dialog, id)) on += on.empty() ? label : std::string("+") + label;
  return on;
}

// Picks position p in a combo box as the user does: the selection, then the
// notification.
void choose(HWND dialog, int id, int position) {
  HWND combo = GetDlgItem(dialog, id);
  SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(position), 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

void setText(HWND dialog, int id, const std::string& text) { SetDlgItemTextA(dialog, id, text.c_str()); }

// The data a running dialog was handed, with its own values (the tint it
// shows, the chosen textures).
const MaterialDialogData& shownData(HWND dialog) {
  return *reinterpret_cast<const MaterialDialogData*>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
}

void scroll(HWND dialog, int barId, int code) {
  SendMessageA(dialog, WM_VSCROLL, MAKEWPARAM(code, 0), reinterpret_cast<LPARAM>(GetDlgItem(dialog, barId)));
}

// The top-left corner of a control in the dialog's client area.
POINT controlCorner(HWND dialog, int id) {
  RECT place = {};
  GetWindowRect(GetDlgItem(dialog, id), &place);
  POINT corner = {place.left, place.top};
  ScreenToClient(dialog, &corner);
  return corner;
}

// What the dialog shows at a client point, read from its window and from the
// screen itself; both must agree for the picture to be really visible.
struct ShownPixel {
  COLORREF window, screen;
};
ShownPixel readShown(HWND dialog, POINT p) {
  HDC dc = GetDC(dialog);
  const COLORREF window = GetPixel(dc, p.x, p.y);
  ReleaseDC(dialog, dc);
  POINT onScreen = p;
  ClientToScreen(dialog, &onScreen);
  HDC screenDc = GetDC(nullptr);
  const COLORREF screen = GetPixel(screenDc, onScreen.x, onScreen.y);
  ReleaseDC(nullptr, screenDc);
  return {window, screen};
}
// Wine copies what a window drew to the screen a moment later, later still on
// a busy machine. So the screen is read again, for up to five seconds, until
// it shows what the window holds; meanwhile Wine gets to copy (a peek for a
// message nobody sends dispatches nothing, so no script step runs in between).
ShownPixel shownAt(HWND dialog, POINT p) {
  const DWORD start = GetTickCount();
  for (;;) {
    const ShownPixel shown = readShown(dialog, p);
    if (shown.window == shown.screen || GetTickCount() - start > 5000) return shown;
    MSG unused;
    PeekMessageA(&unused, dialog, WM_APP + 0x3FFF, WM_APP + 0x3FFF, PM_NOREMOVE);
    Sleep(10);
  }
}

// The middle of the tint swatch as shown, after the dialog's pending paints.
ShownPixel swatchShown(HWND dialog) {
  UpdateWindow(dialog);
  const POINT corner = controlCorner(dialog, IDC_MAT_SWATCH);
  return shownAt(dialog, {corner.x + 5, corner.y + 5});
}

// The listed texture k's thumbnail colour at its top-left pixel.
COLORREF thumbnailColour(int k) {
  const std::vector<uint8_t>& pixels = fileListView().list.images[static_cast<size_t>(k)].thumbnail;
  return RGB(pixels[2], pixels[1], pixels[0]);
}

// A working directory materials\mymap with three textures, listed as
// a.vtf (blue), brick.vtf (red), rock.vtf (green): positions 1, 2, 3.
class MaterialDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    previousDir_ = std::filesystem::current_path().string();
    work = root.path("materials\\mymap");
    std::filesystem::create_directories(work);
    ASSERT_TRUE(SetCurrentDirectoryA(work.c_str()));
    AppConfig& app = theApp();
    app = AppConfig{};
    ASSERT_TRUE(readVMTMemory(kConfig, "tesk.cfg", app.configTree));
    applyConfig(app);
    app.workDir = work;
    localPath = findLocalPath(app.workDir, app.rootDir);
    test::writeFile(path("a.vtf"), solidTexture(0, 0, 255));
    test::writeFile(path("brick.vtf"), solidTexture(255, 0, 0));
    test::writeFile(path("rock.vtf"), solidTexture(0, 255, 0));
    list();
  }
  void TearDown() override {
    resetFileListView();
    theApp() = AppConfig{};
    SetCurrentDirectoryA(previousDir_.c_str());
  }

  std::string path(const std::string& name) const { return work + "\\" + name; }

  void list() {
    resetFileListView();
    refreshFileList(fileListView().list, work);
    syncFileListThumbnails();
  }

  void writeText(const std::string& name, const std::string& text) {
    test::writeFile(path(name), std::vector<uint8_t>(text.begin(), text.end()));
  }
  std::string readText(const std::string& name) const {
    const std::vector<uint8_t> bytes = test::readFile(path(name));
    return std::string(bytes.begin(), bytes.end());
  }

  void select(int k) { fileListView().list.images[static_cast<size_t>(k)].selected = 1; }

  // What the main window hands in: the test's list, its localPath and tint.
  MaterialDialogData dialogData(int index) {
    MaterialDialogData data;
    data.materialIndex = index;
    data.files = &fileListView().list;
    data.thumbnails = &fileListView().imageThumbnails;
    data.place.workDir = work;
    data.place.localPath = localPath.value_or(std::string());
    data.place.shaderList = theApp().shaderList;
    data.place.surfaceList = theApp().surfaceList;
    data.tint = &tint;
    return data;
  }

  INT_PTR openMaterial(int index, std::vector<Step> steps) {
    Script s;
    s.steps = std::move(steps);
    MaterialDialogData data = dialogData(index);
    return test::runScript(s, [&] { return runMaterialDialog(nullptr, data); });
  }

  test::TempDir root;
  std::string work;
  std::optional<std::string> localPath;
  TintState tint;
  // A material that fails to parse would otherwise stop the run in a real box.
  test::MessageRecorder recorder;

 private:
  std::string previousDir_;
};

TEST_F(MaterialDialog, NewMaterialIsWrittenForTheSelectedTextureOnly) {
  struct Case {
    const char* name;
    int selected;  // texture marked selected in the list, or -1
    int base;      // Base combo box position on opening
  };
  const Case cases[] = {{"brick selected", 1, 2}, {"nothing selected", -1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    list();
    if (c.selected >= 0) select(c.selected);
    int base = -1, bump = -1, specular = -1, shader = -1, surface = -1;
    std::vector<std::string> names;
    std::string contrast;
    bool contrastEnabled = true;
    const INT_PTR result = openMaterial(-1, {{kMaterial, [&](HWND dialog) {
                                                base = selection(dialog, IDC_MAT_BASE);
                                                bump = selection(dialog, IDC_MAT_BUMP);
                                                specular = selection(dialog, IDC_MAT_SPECULAR);
                                                shader = selection(dialog, IDC_MAT_SHADER);
                                                surface = selection(dialog, IDC_MAT_SURFACE);
                                                for (int p = 0; p < 4; ++p) {
                                                  char text[64] = {};
                                                  SendDlgItemMessageA(dialog, IDC_MAT_BASE, CB_GETLBTEXT, p,
                                                                      reinterpret_cast<LPARAM>(text));
                                                  names.push_back(text);
                                                }
                                                contrast = dialogText(dialog, IDC_MAT_CONTRAST);
                                                contrastEnabled = enabled(dialog, IDC_MAT_CONTRAST);
                                                press(dialog, IDC_MAT_OK);
                                              }}});
    EXPECT_EQ(result, 1);
    EXPECT_EQ(base, c.base);
    EXPECT_EQ(bump, 0);
    EXPECT_EQ(specular, 0);
    EXPECT_EQ(shader, 0);
    EXPECT_EQ(surface, 0);
    // A name of five characters keeps its ending.
    EXPECT_EQ(names, (std::vector<std::string>{"", "a.vtf", "brick", "rock"}));
    EXPECT_EQ(contrast, "1.0");
    EXPECT_FALSE(contrastEnabled);
    if (c.selected < 0) {
      EXPECT_FALSE(test::fileExists(path("brick.vmt")));
      EXPECT_TRUE(fileListView().list.materials.empty());
      continue;
    }
    EXPECT_EQ(readText("brick.vmt"),
              "\"LightmappedGeneric\" {\r\n"
              "    \"$basetexture\" \"mymap\\brick\"\r\n"
              "    \"$surfaceprop\" \"default\"\r\n"
              "}\r\n");
    // The list holds the new material.
    ASSERT_EQ(fileListView().list.materials.size(), 1u);
    EXPECT_EQ(fileListView().list.materials[0].fileName, "brick.vmt");
    std::filesystem::remove(path("brick.vmt"));
  }
}

// Everything the dialog shows of an existing material, edited and written
// back through the rewriter: comments and unknown keys stay.
TEST_F(MaterialDialog, ExistingMaterialOpensFilledAndIsUpdatedInPlace) {
  writeText("brick.vmt",
            "// brick wall, by hand\r\n"
            "\"VertexLitGeneric\"\r\n{\r\n"
            "\t\"$basetexture\" \"mymap\\brick\" // the colour\r\n"
            "\t\"$bumpmap\" \"other/ROCK\"\r\n"
            "\t\"$translucent\" \"0\"\r\n"
            "\t\"$envmapcontrast\" 0.5\r\n"
            "\t\"$envmapsaturation\" \"0.8\"\r\n"
            "\t\"$decal\" 1\r\n"
            "\t\"$decalscale\" 2\r\n"
            "\t\"%keywords\" \"city\"\r\n"
            "\t\"$envmaptint\" \"[ 1 0 0 ]\"\r\n"
            "\t\"$surfaceprop\" \"metal\"\r\n"
            "\t\"$nocule\" 1\r\n"
            "\t\"$detail\" \"keep/me\"\r\n"
            "}\r\n");
  list();
  select(2);  // rock: the material's own base texture wins
  struct Shown {
    int base, bump, specular, shader, surface;
    std::string checks, contrast, saturation, decalScale, keywords;
    bool contrastOn, saturationOn, decalOn, contrastEnabled, decalEnabled, selfIllum;
    uint32_t tint;
  } shown{};
  const INT_PTR result = openMaterial(0, {{kMaterial, [&](HWND dialog) {
                                             shown = {selection(dialog, IDC_MAT_BASE),
                                                      selection(dialog, IDC_MAT_BUMP),
                                                      selection(dialog, IDC_MAT_SPECULAR),
                                                      selection(dialog, IDC_MAT_SHADER),
                                                      selection(dialog, IDC_MAT_SURFACE),
                                                      alphaChecks(dialog),
                                                      dialogText(dialog, IDC_MAT_CONTRAST),
                                                      dialogText(dialog, IDC_MAT_SATURATION),
                                                      dialogText(dialog, IDC_MAT_DECAL_SCALE),
                                                      dialogText(dialog, IDC_MAT_KEYWORDS),
                                                      checked(dialog, IDC_MAT_CONTRAST_ON),
                                                      checked(dialog, IDC_MAT_SATURATION_ON),
                                                      checked(dialog, IDC_MAT_DECAL),
                                                      enabled(dialog, IDC_MAT_CONTRAST),
                                                      enabled(dialog, IDC_MAT_DECAL_SCROLL),
                                                      checked(dialog, IDC_MAT_SELFILLUM),
                                                      shownData(dialog).envmapTint};
                                             press(dialog, IDC_MAT_TRANSLUCENT);  // off
                                             setText(dialog, IDC_MAT_KEYWORDS, "");
                                             setText(dialog, IDC_MAT_CONTRAST, "1.0");
                                             press(dialog, IDC_MAT_OK);
                                           }}});
  EXPECT_EQ(result, 1);
  EXPECT_EQ(shown.base, 2);
  EXPECT_EQ(shown.bump, 3);  // the name after the last slash, case ignored
  EXPECT_EQ(shown.specular, 0);
  EXPECT_EQ(shown.shader, 1);
  EXPECT_EQ(shown.surface, 1);
  EXPECT_EQ(shown.checks, "Transparent");  // the key is there, whatever its value
  EXPECT_TRUE(shown.contrastOn && shown.saturationOn && shown.decalOn);
  EXPECT_TRUE(shown.contrastEnabled && shown.decalEnabled);
  EXPECT_FALSE(shown.selfIllum);
  EXPECT_EQ(shown.contrast, "0.50");
  // A quoted number shows its value, so OK does not turn it into 0.
  EXPECT_EQ(shown.saturation, "0.80");
  EXPECT_EQ(shown.decalScale, "2.00");
  EXPECT_EQ(shown.keywords, "city");
  EXPECT_EQ(shown.tint, 0x0000FFu);
  EXPECT_EQ(tint.envmapTint, 0x0000FFu);  // OK keeps the material's tint

  EXPECT_EQ(readText("brick.vmt"),
            "// brick wall, by hand\r\n"
            "\"VertexLitGeneric\"\r\n{\r\n"
            "\"$envmap\" \"env_cubemap\" \r\n"  // added entries come first, as the rewriter writes them
            "\t\"$basetexture\" \"mymap\\brick\" // the colour\r\n"
            "\t\"$bumpmap\" \"mymap\\rock\"\r\n"
            "\t\"$envmapcontrast\" 1\r\n"
            "\t\"$envmapsaturation\" 0.80000\r\n"
            "\t\"$decal\" 1\r\n"
            "\t\"$decalscale\" 2\r\n"
            "\t\"$envmaptint\" \"[ 1.0000 0.0000 0.0000 ]\"\r\n"
            "\t\"$surfaceprop\" \"metal\"\r\n"
            "\t\"$detail\" \"keep/me\"\r\n"
            "}\r\n")
      << readText("brick.vmt");
  ASSERT_EQ(fileListView().list.materials.size(), 1u);
  EXPECT_EQ(fileListView().list.materials[0].tree.text.find("city"), std::string::npos);  // read again
}

// Materials a person may well have on disk: each opens, shows a defined
// value, and Cancel leaves the file and the tint alone.
TEST_F(MaterialDialog, FaultyMaterialsOpenWithDefinedValues) {
  struct Case {
    const char* name;
    const char* body;  // inside the root block
    int base;
    const char* contrast;
    uint32_t tint;
  };
  const Case cases[] = {
      {"missing texture", "\"$basetexture\" \"mymap\\nothere\"", 0, "1.0", kEnvmapTintStart},
      {"texture as a number", "\"$basetexture\" 5", 0, "1.0", kEnvmapTintStart},
      {"quoted non-number", "\"$basetexture\" \"rock\" \"$envmapcontrast\" \"bright\"", 3, "0.00", kEnvmapTintStart},
      {"duplicate keys", "\"$basetexture\" \"a\" \"$basetexture\" \"rock\" \"$envmapcontrast\" 3 \"$envmapcontrast\" 4",
       1, "3.00", kEnvmapTintStart},
      {"tint without bracket", "\"$envmaptint\" \"0.5 0.5 0.5\"", 2, "1.0", kEnvmapTintStart},
      {"tint of no numbers", "\"$envmaptint\" \"[ x ]\"", 2, "1.0", 0},
      {"huge number", "\"$envmapcontrast\" 1000000000000000000000000000000000000000000000000", 2, nullptr,
       kEnvmapTintStart},
      {"empty block", "", 2, "1.0", kEnvmapTintStart},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = std::string("\"LightmappedGeneric\"\r\n{\r\n") + c.body + "\r\n}\r\n";
    writeText("wall.vmt", text);
    recorder.clear();
    list();
    select(1);
    tint.envmapTint = kEnvmapTintStart;
    int base = -1;
    std::string contrast;
    uint32_t tint = 1;
    const INT_PTR result = openMaterial(0, {{kMaterial, [&](HWND dialog) {
                                               base = selection(dialog, IDC_MAT_BASE);
                                               contrast = dialogText(dialog, IDC_MAT_CONTRAST);
                                               tint = shownData(dialog).envmapTint;
                                               press(dialog, IDC_MAT_CANCEL);
                                             }}});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(base, c.base);
    EXPECT_EQ(tint, c.tint);
    if (c.contrast) {
      EXPECT_EQ(contrast, c.contrast);
    } else {
      EXPECT_EQ(contrast.size(), 52u);  // every digit of 1e48 as a double, and two decimals
      EXPECT_EQ(contrast.substr(contrast.size() - 3), ".00");
    }
    EXPECT_EQ(this->tint.envmapTint, kEnvmapTintStart);  // Cancel keeps the opening tint
    EXPECT_EQ(readText("wall.vmt"), text);
    EXPECT_TRUE(recorder.messages().empty()) << recorder.messages()[0].text;
  }

  // A material the texture was never found for: OK writes nothing; and a
  // material position from an older listing opens as a new material.
  writeText("wall.vmt", "\"LightmappedGeneric\" { \"$basetexture\" \"gone\" }");
  list();
  select(1);
  EXPECT_EQ(openMaterial(0, {{kMaterial, [](HWND dialog) { press(dialog, IDC_MAT_OK); }}}), 1);
  EXPECT_FALSE(test::fileExists(path("brick.vmt")));
  int base = -1;
  openMaterial(7, {{kMaterial, [&](HWND dialog) {
                      base = selection(dialog, IDC_MAT_BASE);
                      press(dialog, IDC_MAT_CANCEL);
                    }}});
  EXPECT_EQ(base, 2);
}

// One dialog, one click after another: the switches that share the base or
// the bump alpha channel, and a specular texture, exclude one another.
TEST_F(MaterialDialog, AlphaSwitchesExcludeOneAnother) {
  struct Click {
    const char* what;
    std::function<void(HWND)> act;
    const char* checks;  // the switches on afterwards
    int specular;        // specular combo box position afterwards
  };
  auto click = [](int id) { return [id](HWND dialog) { press(dialog, id); }; };
  auto specular = [](int p) { return [p](HWND dialog) { choose(dialog, IDC_MAT_SPECULAR, p); }; };
  const Click clicks[] = {
      {"Bump", click(IDC_MAT_BUMP_ALPHA), "Bump", 0},
      {"a specular texture", specular(2), "", 2},
      {"Bump again", click(IDC_MAT_BUMP_ALPHA), "Bump", 0},
      {"Bump off", click(IDC_MAT_BUMP_ALPHA), "", 0},
      {"another specular texture", specular(1), "", 1},
      {"Specular", click(IDC_MAT_SPECULAR_ALPHA), "Base+Specular", 0},
      {"Transparent", click(IDC_MAT_TRANSLUCENT), "Transparent", 0},
      {"Sprite", click(IDC_MAT_ADDITIVE), "Sprite", 0},
      {"Base", click(IDC_MAT_BASE_ALPHA), "Base+Specular", 0},
      {"Bump over Base", click(IDC_MAT_BUMP_ALPHA), "Bump", 0},
      {"Base over Bump", click(IDC_MAT_BASE_ALPHA), "Base+Specular", 0},
      {"Base off", click(IDC_MAT_BASE_ALPHA), "", 0},
      {"Transparent on", click(IDC_MAT_TRANSLUCENT), "Transparent", 0},
      {"Transparent off", click(IDC_MAT_TRANSLUCENT), "", 0},
      {"Sprite on", click(IDC_MAT_ADDITIVE), "Sprite", 0},
      {"specular texture keeps Sprite", specular(3), "Sprite", 3},
  };
  std::vector<std::pair<std::string, int>> seen;
  std::vector<std::vector<bool>> toggles;
  openMaterial(-1, {{kMaterial, [&](HWND dialog) {
                       for (const Click& c : clicks) {
                         c.act(dialog);
                         seen.emplace_back(alphaChecks(dialog), selection(dialog, IDC_MAT_SPECULAR));
                       }
                       // The plain switches toggle; a number switch takes its edit and scroll bar along.
                       const int plain[][3] = {{IDC_MAT_SELFILLUM, 0, 0},
                                               {IDC_MAT_PASS_BULLETS, 0, 0},
                                               {IDC_MAT_CONTRAST_ON, IDC_MAT_CONTRAST, IDC_MAT_CONTRAST_SCROLL},
                                               {IDC_MAT_SATURATION_ON, IDC_MAT_SATURATION, IDC_MAT_SATURATION_SCROLL},
                                               {IDC_MAT_DECAL, IDC_MAT_DECAL_SCALE, IDC_MAT_DECAL_SCROLL}};
                       for (const auto& ids : plain)
                         for (int round = 0; round < 2; ++round) {
                           press(dialog, ids[0]);
                           toggles.push_back({checked(dialog, ids[0]), ids[1] && enabled(dialog, ids[1]),
                                              ids[2] && enabled(dialog, ids[2])});
                         }
                       press(dialog, IDC_MAT_CANCEL);
                     }}});
  ASSERT_EQ(seen.size(), std::size(clicks));
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(clicks[i].what);
    EXPECT_EQ(seen[i].first, clicks[i].checks);
    EXPECT_EQ(seen[i].second, clicks[i].specular);
  }
  const std::vector<std::vector<bool>> expected = {{true, false, false},  {false, false, false}, {true, false, false},
                                                   {false, false, false}, {true, true, true},    {false, false, false},
                                                   {true, true, true},    {false, false, false}, {true, true, true},
                                                   {false, false, false}};
  EXPECT_EQ(toggles, expected);
}

TEST_F(MaterialDialog, ScrollBarsStepTheirEditsByATenth) {
  struct Case {
    const char* text;
    std::vector<int> codes;
    const char* result;
  };
  const Case cases[] = {
      {"1.00", {SB_LINEUP}, "1.10"},       {"0.05", {SB_LINEDOWN, SB_LINEDOWN}, "-0.15"},
      {"0.00", {SB_LINEDOWN}, "-0.10"},                                   // no lower limit
      {"1.0", {SB_ENDSCROLL}, "1.00"},                                    // other codes only rewrite
      {"2.5e1", {SB_THUMBTRACK}, "25.00"}, {"abc", {SB_LINEUP}, "1.10"},  // not a number: counts as 1.0
      {"", {SB_LINEDOWN}, "0.90"},
  };
  const int pairs[][3] = {{IDC_MAT_CONTRAST_ON, IDC_MAT_CONTRAST_SCROLL, IDC_MAT_CONTRAST},
                          {IDC_MAT_SATURATION_ON, IDC_MAT_SATURATION_SCROLL, IDC_MAT_SATURATION},
                          {IDC_MAT_DECAL, IDC_MAT_DECAL_SCROLL, IDC_MAT_DECAL_SCALE}};
  std::vector<std::string> results, untouched;
  openMaterial(-1, {{kMaterial, [&](HWND dialog) {
                       for (const auto& [checkId, barId, editId] : pairs) {
                         press(dialog, checkId);
                         for (const Case& c : cases) {
                           setText(dialog, editId, c.text);
                           for (int code : c.codes) scroll(dialog, barId, code);
                           results.push_back(dialogText(dialog, editId));
                         }
                         // A message from any other scroll bar changes no edit.
                         setText(dialog, editId, "7");
                         SendMessageA(dialog, WM_VSCROLL, SB_LINEUP, 0);
                         untouched.push_back(dialogText(dialog, editId));
                       }
                       press(dialog, IDC_MAT_CANCEL);
                     }}});
  ASSERT_EQ(results.size(), std::size(pairs) * std::size(cases));
  for (size_t i = 0; i < results.size(); ++i) {
    SCOPED_TRACE(std::to_string(i / std::size(cases)) + ": " + cases[i % std::size(cases)].text);
    EXPECT_EQ(results[i], cases[i % std::size(cases)].result);
  }
  EXPECT_EQ(untouched, (std::vector<std::string>{"7", "7", "7"}));
}

// The thumbnails cover 64 x 64 pixels from their anchors' corners on the
// screen itself, and the swatch shows the tint.
TEST_F(MaterialDialog, ThumbnailsAndSwatchAreOnTheScreen) {
  select(1);  // brick, red
  struct Probe {
    const char* what;
    int anchor, k;
  };
  const Probe probes[] = {
      {"base", IDC_MAT_BASE_THUMB, 1}, {"bump", IDC_MAT_BUMP_THUMB, 2}, {"specular", IDC_MAT_SPECULAR_THUMB, 0}};
  std::vector<std::vector<ShownPixel>> pictures;
  ShownPixel swatch{}, outline{};
  openMaterial(
      -1, {{kMaterial,
            [&](HWND dialog) {
              choose(dialog, IDC_MAT_BUMP, 3);
              choose(dialog, IDC_MAT_SPECULAR, 1);
            }},
           {kMaterial, [&](HWND dialog) {
              UpdateWindow(dialog);
              for (const Probe& probe : probes) {
                const POINT at = controlCorner(dialog, probe.anchor);
                pictures.push_back({shownAt(dialog, at), shownAt(dialog, {at.x + 63, at.y}),
                                    shownAt(dialog, {at.x + 40, at.y + 63}), shownAt(dialog, {at.x + 64, at.y + 64})});
              }
              swatch = swatchShown(dialog);
              outline = shownAt(dialog, controlCorner(dialog, IDC_MAT_SWATCH));
              press(dialog, IDC_MAT_CANCEL);
            }}});
  ASSERT_EQ(pictures.size(), std::size(probes));
  for (size_t i = 0; i < pictures.size(); ++i) {
    SCOPED_TRACE(probes[i].what);
    const COLORREF colour = thumbnailColour(probes[i].k);
    for (size_t j = 0; j < 3; ++j) {
      EXPECT_EQ(pictures[i][j].window, colour) << j;
      EXPECT_EQ(pictures[i][j].screen, colour) << j;
    }
    EXPECT_NE(pictures[i][3].screen, colour);  // just outside the picture
  }
  EXPECT_EQ(swatch.screen, RGB(128, 128, 128));
  EXPECT_EQ(swatch.window, RGB(128, 128, 128));
  EXPECT_EQ(outline.screen, RGB(0, 0, 0));
}

// A colour picked in the colour dialog shows in the swatch; Cancel brings
// the tint of the opening back, OK keeps the new one for the next dialog.
TEST_F(MaterialDialog, TintPickedIsUndoneByCancelAndKeptByOk) {
  select(1);
  tint.tintCustomColorsFilled = false;
  tint.tintCustomColors[0] = RGB(1, 2, 3);
  auto pickColour = [](COLORREF colour) {
    return Step{kColour, [colour](HWND colours) {
                  setText(colours, 706, std::to_string(GetRValue(colour)));
                  setText(colours, 707, std::to_string(GetGValue(colour)));
                  setText(colours, 708, std::to_string(GetBValue(colour)));
                  press(colours, IDOK);
                }};
  };
  std::vector<COLORREF> ramp;
  uint32_t picked = 0;
  ShownPixel swatch{};
  auto pickThen = [&](int button) {
    return Step{kMaterial, [&, button](HWND dialog) {
                  press(dialog, IDC_MAT_TINT);  // the colour dialog runs inside
                  ramp.assign(std::begin(tint.tintCustomColors), std::end(tint.tintCustomColors));
                  picked = shownData(dialog).envmapTint;
                  swatch = swatchShown(dialog);
                  press(dialog, button);
                }};
  };

  // The dialog shows once its loop first waits: after the first tick.
  const Step settle{kMaterial, [](HWND) {}};
  EXPECT_EQ(openMaterial(-1, {settle, pickThen(IDC_MAT_CANCEL), pickColour(RGB(10, 200, 30))}), 0);
  EXPECT_EQ(picked, RGB(10, 200, 30));
  EXPECT_EQ(swatch.screen, RGB(10, 200, 30));
  EXPECT_EQ(tint.envmapTint, kEnvmapTintStart);
  // White to black in steps of 17 on first use.
  ASSERT_EQ(ramp.size(), 16u);
  for (int i = 0; i < 16; ++i) {
    const int grey = (15 - i) * 17;
    EXPECT_EQ(ramp[static_cast<size_t>(i)], RGB(grey, grey, grey)) << i;
  }

  // The next dialog's swatch shows the restored tint; a colour dialog
  // cancelled changes nothing; OK keeps what was picked, and the custom
  // colours are not filled again.
  tint.tintCustomColors[3] = RGB(9, 9, 9);
  ShownPixel before{};
  uint32_t afterCancel = 0;
  EXPECT_EQ(openMaterial(-1, {settle,
                              {kMaterial,
                               [&](HWND dialog) {
                                 before = swatchShown(dialog);
                                 press(dialog, IDC_MAT_CONTRAST_ON);  // a material with an envmap
                                 press(dialog, IDC_MAT_TINT);
                                 afterCancel = shownData(dialog).envmapTint;
                               }},
                              {kColour, [](HWND colours) { press(colours, IDCANCEL); }},
                              pickThen(IDC_MAT_OK),
                              pickColour(RGB(250, 5, 60))}),
            1);
  EXPECT_EQ(before.screen, RGB(128, 128, 128));
  EXPECT_EQ(afterCancel, kEnvmapTintStart);
  EXPECT_EQ(tint.envmapTint, RGB(250, 5, 60));
  EXPECT_EQ(ramp[3], RGB(9, 9, 9));
  EXPECT_NE(readText("brick.vmt").find("\"$envmaptint\" \"[ 0.9804 0.0196 0.2353 ]\""), std::string::npos);
}

TEST_F(MaterialDialog, TemplateShowsNamesAndWritesNothing) {
  select(1);
  writeText("brick.vmt", "\"LightmappedGeneric\" { \"$basetexture\" \"brick\" \"%keywords\" \"old\" }");
  list();
  select(1);
  const std::string before = readText("brick.vmt");
  struct Case {
    const char* button;
    INT_PTR result;
  };
  const Case cases[] = {{"OK", 1}, {"Ignore", 0}, {"Cancel", 0}};
  for (int index : {-1, 0}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.button) + (index < 0 ? " new" : " existing"));
      MaterialDialogData data = dialogData(index);
      std::vector<std::string> texts;
      int modeInside = 0;
      std::string keywords;
      Script s;
      s.steps = {{kTemplate, [&](HWND dialog) {
                    modeInside = shownData(dialog).templateMode;
                    for (int id : {IDC_MAT_BASE, IDC_MAT_BUMP, IDC_MAT_SPECULAR})
                      texts.push_back(dialogText(dialog, id));
                    keywords = dialogText(dialog, IDC_MAT_KEYWORDS);
                    press(dialog, IDC_MAT_BUMP_ALPHA);
                    SendMessageA(FindWindowExA(dialog, nullptr, "Button", c.button), BM_CLICK, 0, 0);
                  }}};
      EXPECT_EQ(test::runScript(s, [&] { return runTemplateDialog(nullptr, data); }), c.result);
      EXPECT_EQ(modeInside, 1);
      EXPECT_EQ(data.templateMode, 0);
      EXPECT_EQ(texts, (std::vector<std::string>{"name", "name_normal", "name_specular"}));
      // The Template dialog opens on the material last set, too.
      EXPECT_EQ(keywords, index < 0 ? "" : "old");
      EXPECT_EQ(readText("brick.vmt"), before);
      EXPECT_EQ(fileListView().list.materials.size(), 1u);
    }
  }
}

// Enter, Escape and the close box leave either dialog open; the next step
// finds it still there.
TEST_F(MaterialDialog, OnlyTheDialogsOwnButtonsEndIt) {
  select(1);
  for (const char* caption : {kMaterial, kTemplate}) {
    SCOPED_TRACE(caption);
    Script s;
    s.steps = {{caption,
                [](HWND dialog) {
                  PostMessageA(dialog, WM_KEYDOWN, VK_ESCAPE, 0);
                  PostMessageA(dialog, WM_KEYDOWN, VK_RETURN, 0);
                  PostMessageA(dialog, WM_CLOSE, 0, 0);
                }},
               {caption, [](HWND dialog) { press(dialog, IDC_MAT_CANCEL); }}};
    const bool material = caption == kMaterial;
    MaterialDialogData data = dialogData(-1);
    EXPECT_EQ(test::runScript(
                  s, [&] { return material ? runMaterialDialog(nullptr, data) : runTemplateDialog(nullptr, data); }),
              0);
    EXPECT_FALSE(test::fileExists(path("brick.vmt")));
  }
}

// The main window's ways in: File/New with a selected texture, a double-click
// on the material it made, and Options/Template; work done promotes the
// working directory in the File menu.
class MaterialDialogFromMainWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    work = program.path("materials\\mymap");
    std::filesystem::create_directories(work);
    test::writeFile(program.path("tesk.cfg"), std::vector<uint8_t>(kConfig, kConfig + sizeof kConfig - 1));
    test::writeFile(work + "\\brick.vtf", solidTexture(255, 0, 0));
    AppConfig& app = theApp();
    app = AppConfig{};
    app.programDir = program.dir().string();
    ASSERT_TRUE(loadConfig(app));
    app.workDir = work;
    ASSERT_TRUE(SetCurrentDirectoryA(work.c_str()));
    window = test::createMainWindow(kClass, 400, 300);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOW);
  }
  void TearDown() override {
    if (IsWindow(window)) DestroyWindow(window);
    // Destroying posts the quit message; it must not end a later loop.
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    UnregisterClassA(kClass, GetModuleHandleA(nullptr));
    resetFileListView();
    theApp() = AppConfig{};
    SetCurrentDirectoryA(previousDir_.c_str());
  }

  static constexpr char kClass[] = "tesk_material_dialog_test";
  test::MessageRecorder recorder;
  test::TempDir program;
  std::string work;
  HWND window = nullptr;

 private:
  std::string previousDir_ = std::filesystem::current_path().string();
};

TEST_F(MaterialDialogFromMainWindow, MenuAndDoubleClickOpenTheDialogs) {
  auto cellCentre = [](int index) {
    const FileListLayout& layout = fileListView().layout;
    return MAKELPARAM(cellX(index, layout.columns) + 40, cellY(index, layout.columns, layout.scrollOffset) + 40);
  };
  const FileList& files = fileListView().list;
  ASSERT_EQ(files.imageCount(), 1);
  SendMessageA(window, WM_LBUTTONDOWN, 0, cellCentre(files.folderCount() + files.materialCount()));
  ASSERT_TRUE(files.images[0].selected);

  Script s;
  s.steps = {{kMaterial, [](HWND dialog) {
                press(dialog, IDC_MAT_CONTRAST_ON);
                setText(dialog, IDC_MAT_CONTRAST, "bright");  // no number: 1.0
                press(dialog, IDC_MAT_OK);
              }}};
  test::runScript(s, [&] { return SendMessageA(window, WM_COMMAND, IDM_NEW_MATERIAL, 0); });
  const std::vector<uint8_t> written = test::readFile(work + "\\brick.vmt");
  const std::string text(written.begin(), written.end());
  EXPECT_NE(text.find("    \"$envmapcontrast\" 1.000000\r\n"), std::string::npos) << text;
  char item[MAX_PATH + 8] = {};
  GetMenuStringA(GetSubMenu(GetMenu(window), 0), recentMenuPosition(0), item, sizeof item, MF_BYPOSITION);
  EXPECT_EQ(std::string(item), "&1 " + work);
  ASSERT_EQ(files.materialCount(), 1);
  EXPECT_EQ(fileListView().materialThumbnails.size(), 1u);

  bool contrastOn = false;
  int base = -1, opened = -1;
  s = Script{};
  s.steps = {{kMaterial, [&](HWND dialog) {
                opened = shownData(dialog).materialIndex;
                contrastOn = checked(dialog, IDC_MAT_CONTRAST_ON);
                base = selection(dialog, IDC_MAT_BASE);
                press(dialog, IDC_MAT_CANCEL);
              }}};
  test::runScript(s, [&] { return SendMessageA(window, WM_LBUTTONDBLCLK, 0, cellCentre(files.folderCount())); });
  EXPECT_EQ(opened, 0);
  EXPECT_TRUE(contrastOn);
  EXPECT_EQ(base, 1);

  // The Template dialog opens on the material last opened.
  int modeInside = 0, templateOpened = -1;
  bool templateContrastOn = false;
  s = Script{};
  s.steps = {{kTemplate, [&](HWND dialog) {
                modeInside = shownData(dialog).templateMode;
                templateOpened = shownData(dialog).materialIndex;
                templateContrastOn = checked(dialog, IDC_MAT_CONTRAST_ON);
                press(dialog, IDC_MAT_OK);
              }}};
  test::runScript(s, [&] { return SendMessageA(window, WM_COMMAND, IDM_TEMPLATE, 0); });
  EXPECT_EQ(modeInside, 1);
  EXPECT_EQ(templateOpened, 0);
  EXPECT_TRUE(templateContrastOn);
  EXPECT_EQ(test::readFile(work + "\\brick.vmt"), written);
  EXPECT_TRUE(recorder.messages().empty());
}

}  // namespace
}  // namespace tesk
