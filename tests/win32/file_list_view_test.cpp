// The file list view under Wine: a plain window over a temporary working
// directory, painted into a memory bitmap and checked pixel by pixel, with
// folder navigation, the hover box's timing and wheel scrolling.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "codec/convert.h"
#include "codec/vtf_read.h"
#include "shell/file_list_layout.h"
#include "shell/pictures.h"
#include "shell/win32/file_list_view.h"
#include "shell/win32/pictures_win32.h"
#include "shell/win32/startup.h"
#include "tests/codec/vtf_texture_builder.h"
#include "tests/support/test_support.h"
#include "tests/win32/win32_fixtures.h"

namespace tesk {
namespace {

// Colours are 0xRRGGBB values, as canvas pixels are compared below; kGrey matches the window
// class's background brush.
constexpr uint32_t kGrey = 0x808080;
constexpr uint32_t kLabel = 0xC8C8E6;  // red 200, green 200, blue 230
// The frame drawn around the selected texture.
constexpr uint32_t kYellow = 0xFFFF00;

// A texture of a colour gradient, so corners differ from one another.
std::vector<uint8_t> gradientTexture(int32_t width, int32_t height, bool withAlpha) {
  std::vector<uint8_t> rgb(static_cast<size_t>(width) * height * 3);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      // Red falls with x, green rises with y and blue rises twice as fast with x; at the widest,
      // 128, blue peaks at 254 and no channel wraps.
      uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
      p[0] = static_cast<uint8_t>(200 - x);
      p[1] = static_cast<uint8_t>(40 + y);
      p[2] = static_cast<uint8_t>(x * 2);
    }
  std::vector<uint8_t> alpha;
  if (withAlpha) alpha.assign(static_cast<size_t>(width) * height, 255);
  return encodeVTF(std::move(rgb), std::move(alpha), width, height, false);
}

uint32_t previewCorner(const std::string& path, int x = 0, int y = 0) {
  const std::optional<VtfPreview> preview = loadVTFpreview(path);
  if (!preview) return 0xFFFFFFFF;
  // Preview pixels are 4 bytes in blue, green, red order, in rows of kThumbnailSide, and are
  // repacked as 0xRRGGBB. A failed load returns 0xFFFFFFFF, which no expected colour equals.
  const uint8_t* p = &preview->pixels[(static_cast<size_t>(y) * kThumbnailSide + x) * 4];
  return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

// The file list as the window paints it, in a memory bitmap.
class Canvas : public test::ClientCanvas {
 public:
  explicit Canvas(HWND window) : ClientCanvas(window, [window](HDC dc) { paintFileListView(window, dc); }) {}
};

std::string currentDirectory() {
  char buffer[MAX_PATH + 1] = {};
  GetCurrentDirectoryA(sizeof buffer, buffer);
  return buffer;
}

// The working directory: two folders, a material whose base texture is a
// path, and two textures (one with alpha). Listed as [..], [alpha], [Beta],
// brick.vmt, brick.vtf, wall.vtf.
class FileListViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The start directory and workDir are process-wide, so both are saved here for TearDown to
    // restore before the next test.
    buildPictures();
    startDir_ = currentDirectory();
    savedWorkDir_ = theApp().workDir;
    CreateDirectoryA(dir_.path("alpha").c_str(), nullptr);
    CreateDirectoryA(dir_.path("Beta").c_str(), nullptr);
    test::writeFile(dir_.path("brick.vtf"), gradientTexture(64, 64, false));
    test::writeFile(dir_.path("wall.vtf"), gradientTexture(128, 64, true));
    // The base texture is a path whose folders a\\b do not exist, yet the paint test expects the
    // material's thumbnail to match brick.vtf's preview.
    const std::string vmt = "\"LightmappedGeneric\"\n{\n  \"$basetexture\" \"a\\b\\brick\"\n}\n";
    test::writeFile(dir_.path("brick.vmt"), std::vector<uint8_t>(vmt.begin(), vmt.end()));
    // All files are written before the directory changes and before the view is created, so the
    // first listing sees them.
    ASSERT_TRUE(SetCurrentDirectoryA(dir_.dir().string().c_str()));
    // The directory is read back in the form Windows reports it, and later checks compare against
    // it ignoring case.
    workDir_ = currentDirectory();
    theApp().workDir = workDir_;

    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    // WS_VSCROLL gives the window the scroll bar that the wheel test reads with GetScrollPos.
    windowClass.hbrBackground = CreateSolidBrush(RGB(128, 128, 128));
    windowClass.lpszClassName = "teskFileListTest";
    // After the first test the class already exists and RegisterClassA returns 0; the window is
    // then created from the existing class.
    RegisterClassA(&windowClass);
    window_ = CreateWindowA("teskFileListTest", "file list", WS_OVERLAPPEDWINDOW | WS_VSCROLL, 0, 0, 360, 400,
                            nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(window_, nullptr);
    createFileListView(window_);
    RECT client = {};
    GetClientRect(window_, &client);
    // The client size is set before refreshing, so the column count exists when the listing is
    // laid out.
    relayoutFileListView(window_, client.right, client.bottom);
    refreshFileListView(window_);
  }
  void TearDown() override {
    // The view's state is reset before its window goes, then the directory and workDir are
    // restored.
    resetFileListView();
    if (window_) DestroyWindow(window_);
    SetCurrentDirectoryA(startDir_.c_str());
    theApp().workDir = savedWorkDir_;
  }

  // A point well inside entry `index`'s cell, in client coordinates.
  POINT cellPoint(int index) const {
    const FileListLayout& layout = fileListView().layout;
    // Moving 40 pixels in from a cell's corner lands inside that cell at any scroll offset.
    return {cellX(index, layout.columns) + 40, cellY(index, layout.columns, layout.scrollOffset) + 40};
  }
  int x0(int index) const { return cellX(index, fileListView().layout.columns); }
  int y0(int index) const {
    const FileListLayout& layout = fileListView().layout;
    return cellY(index, layout.columns, layout.scrollOffset);
  }

  test::TempDir dir_;
  std::string startDir_, savedWorkDir_, workDir_;
  HWND window_ = nullptr;
};

TEST_F(FileListViewTest, ListsTheWorkingDirectoryWithThumbnails) {
  const FileListView& view = fileListView();
  // "[..]" comes first, and [alpha] sorts before [Beta], so folders are ordered ignoring letter
  // case.
  ASSERT_EQ(view.list.folderCount(), 3);
  EXPECT_EQ(view.list.folders[0].name, "[..]");
  EXPECT_EQ(view.list.folders[1].name, "[alpha]");
  EXPECT_EQ(view.list.folders[2].name, "[Beta]");
  ASSERT_EQ(view.list.materialCount(), 1);
  ASSERT_EQ(view.list.imageCount(), 2);
  ASSERT_EQ(view.materialThumbnails.size(), 1u);
  ASSERT_EQ(view.imageThumbnails.size(), 2u);
  EXPECT_NE(view.materialThumbnails[0], nullptr);
  EXPECT_EQ(view.layout.columns, fileListColumns(view.layout.clientWidth));
  // Six entries: three folders, one material and two textures.
  EXPECT_EQ(view.layout.contentHeight, fileListContentHeight(6, view.layout.columns));
}

TEST_F(FileListViewTest, PaintsBackgroundFoldersMaterialsAndTextures) {
  const std::string brick = dir_.path("brick.vtf");
  const PictureBits folder = expandPicture(kFolderPictureData);
  const PictureBits badge = expandPicture(kMaterialBadgeData);
  Canvas canvas(window_);

  struct Pixel {
    const char* what;
    int x, y;
    uint32_t expected;
  };
  // Entries follow the listing order: folders 0 to 2, the material 3, brick.vtf 4 and wall.vtf 5.
  const int m = 3, t = 4;  // the material's and the first texture's index
  std::vector<Pixel> pixels = {
      {"background in a cell's corner", x0(0) + 2, y0(0) + 2, kGrey},
      {"background past the last entry", x0(5) + 84 + 40, y0(5) + 40, kGrey},
      {"folder picture, top left", x0(1) + 10, y0(1) + 10, folder.colour[0] & 0xFFFFFF},
      {"folder picture, middle", x0(1) + 10 + 32, y0(1) + 10 + 32, folder.colour[32 * 64 + 32] & 0xFFFFFF},
      {"folder label box", labelRect(x0(1), y0(1)).right - 2, labelRect(x0(1), y0(1)).bottom - 2, kLabel},
      {"material thumbnail corner", x0(m) + 10, y0(m) + 10, previewCorner(brick)},
      {"texture thumbnail corner", x0(t) + 10, y0(t) + 10, previewCorner(brick)},
      {"no frame around an unselected texture", x0(t) + 8, y0(t) + 40, kGrey},
  };
  // The badge through its mask: an opaque pixel shows the badge, a
  // transparent one over the thumbnail shows the thumbnail.
  bool opaqueFound = false, clearFound = false;
  // Finds the first opaque and the first see-through badge pixel, where a non-zero mask means
  // see-through. The thumbnail under the badge is read shifted back by its 10-pixel offset in the
  // cell.
  for (int by = 5; by < kBadgeSize && !(opaqueFound && clearFound); ++by)
    for (int bx = 0; bx < 27; ++bx) {
      const size_t i = static_cast<size_t>(by) * kBadgeSize + bx;
      const bool clear = (badge.mask[i] & 0xFFFFFF) != 0;
      if (!clear && !opaqueFound) {
        pixels.push_back({"opaque badge pixel", x0(m) + kBadgeX + bx, y0(m) + kBadgeY + by, badge.colour[i] & 0xFFFFFF});
        opaqueFound = true;
      } else if (clear && !clearFound) {
        pixels.push_back({"thumbnail through the badge", x0(m) + kBadgeX + bx, y0(m) + kBadgeY + by,
                          previewCorner(brick, kBadgeX + bx - 10, kBadgeY + by - 10)});
        clearFound = true;
      }
    }
  EXPECT_TRUE(opaqueFound && clearFound);

  for (const Pixel& pixel : pixels)
    EXPECT_EQ(canvas.at(pixel.x, pixel.y), pixel.expected) << pixel.what;
}

TEST_F(FileListViewTest, ClickSelectsATextureAndFramesItYellow) {
  const int t = 4;
  const POINT point = cellPoint(t);
  clickFileListView(window_, point.x, point.y);
  // The index counts textures only, so entry 4, the first texture, is texture 0.
  EXPECT_EQ(selectedTextureIndex(), 0);
  {
    Canvas canvas(window_);
    EXPECT_EQ(canvas.at(x0(t) + 8, y0(t) + 40), kYellow);
    EXPECT_EQ(canvas.at(x0(t) + 40, y0(t) + 76), kYellow);
  }
  // Just right of the last column hits nothing and clears the selection.
  clickFileListView(window_, fileListView().layout.columns * kCellSize, point.y);
  EXPECT_EQ(selectedTextureIndex(), -1);
  EXPECT_EQ(fileListView().layout.selectedIndex, -1);
  Canvas canvas(window_);
  EXPECT_EQ(canvas.at(x0(t) + 8, y0(t) + 40), kGrey);
}

TEST_F(FileListViewTest, DoubleClickOnFoldersNavigatesAndBack) {
  POINT point = cellPoint(1);  // [alpha]
  doubleClickFileListView(window_, point.x, point.y);
  EXPECT_EQ(lstrcmpiA(theApp().workDir.c_str(), (workDir_ + "\\alpha").c_str()), 0) << theApp().workDir;
  EXPECT_EQ(lstrcmpiA(currentDirectory().c_str(), (workDir_ + "\\alpha").c_str()), 0);
  // alpha is empty, so only "[..]" is listed.
  ASSERT_EQ(fileListView().list.entryCount(), 1);
  EXPECT_EQ(fileListView().list.folders[0].name, "[..]");

  point = cellPoint(0);
  doubleClickFileListView(window_, point.x, point.y);
  EXPECT_EQ(lstrcmpiA(theApp().workDir.c_str(), workDir_.c_str()), 0) << theApp().workDir;
  EXPECT_EQ(lstrcmpiA(currentDirectory().c_str(), workDir_.c_str()), 0);
  EXPECT_EQ(fileListView().list.entryCount(), 6);

  // Outside every cell nothing happens.
  doubleClickFileListView(window_, fileListView().layout.columns * kCellSize + 1, 5);
  EXPECT_EQ(lstrcmpiA(theApp().workDir.c_str(), workDir_.c_str()), 0);
}

// From a drive root, "[..]" leads to an empty workDir that lists drives named like "[c:\\]", and
// picking one goes back to the root; this needs a c: drive.
TEST_F(FileListViewTest, DriveRootGoesUpToTheDrivesAndBackDown) {
  theApp().workDir = "c:\\";
  ASSERT_TRUE(SetCurrentDirectoryA("c:\\"));
  refreshFileListView(window_);
  ASSERT_GE(fileListView().list.folderCount(), 1);
  EXPECT_EQ(fileListView().list.folders[0].name, "[..]");

  POINT point = cellPoint(0);
  doubleClickFileListView(window_, point.x, point.y);
  EXPECT_EQ(theApp().workDir, "");
  int drive = -1;
  for (int i = 0; i < fileListView().list.folderCount(); ++i)
    if (fileListView().list.folders[static_cast<size_t>(i)].name == "[c:\\]") drive = i;
  ASSERT_NE(drive, -1);

  point = cellPoint(drive);
  doubleClickFileListView(window_, point.x, point.y);
  EXPECT_EQ(theApp().workDir, "c:\\");
  EXPECT_EQ(fileListView().list.folders[0].name, "[..]");
}

TEST_F(FileListViewTest, HoverBoxAppearsAfterThreeTicks) {
  struct Case {
    const char* what;
    int index;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {"texture with alpha", 5, "wall\n128x64 Alpha"},
      {"material", 3, "brick"},
      {"folder: no box", 1, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const POINT point = cellPoint(c.index);
    const CellRect box = hoverBoxRect(c.index, fileListView().layout.columns, fileListView().layout.scrollOffset);
    // The sample pixel lies 3 pixels inside the box's bottom-right corner, read before hovering,
    // so the folder case expects it unchanged.
    const int px = box.right - 3, py = box.bottom - 3;
    uint32_t before = 0;
    {
      Canvas canvas(window_);
      before = canvas.at(px, py);
    }
    mouseMoveFileListView(window_, point.x, point.y);
    // The box must stay hidden before each of the three ticks and appear only after the third.
    for (int tick = 1; tick <= 3; ++tick) {
      EXPECT_FALSE(fileListView().hover.visible) << "tick " << tick;
      timerFileListView(window_);
    }
    EXPECT_TRUE(fileListView().hover.visible);
    // A texture shows its name without extension, then its size and "Alpha"; a material shows only
    // its name.
    EXPECT_EQ(hoverText(fileListView().list, fileListView().layout, fileListView().hover), c.text);
    {
      Canvas canvas(window_);
      EXPECT_EQ(canvas.at(px, py), c.text ? kLabel : before);
    }
    // Moving on hides it until three more ticks.
    mouseMoveFileListView(window_, point.x + 1, point.y);
    EXPECT_FALSE(fileListView().hover.visible);
    Canvas canvas(window_);
    EXPECT_EQ(canvas.at(px, py), before);
  }
}

// A texture of another version says its format and frames: the line wraps
// at a space and the box grows down to hold it, as wide as ever.
TEST_F(FileListViewTest, HoverBoxOfATextureOfAnyVersionGrowsToHoldItsText) {
  test::VtfRecipe recipe;
  recipe.width = recipe.height = 16;
  recipe.frames = 8;
  recipe.format = static_cast<uint32_t>(VtfPixelFormat::BGRA8888);
  test::writeFile(dir_.path("x_anim.vtf"), test::buildVtf(recipe).bytes);
  refreshFileListView(window_);
  // "x_anim.vtf" sorts after wall.vtf, so it becomes entry 6.
  const int index = 6;
  const POINT point = cellPoint(index);
  const CellRect box = hoverBoxRect(index, fileListView().layout.columns, fileListView().layout.scrollOffset);
  mouseMoveFileListView(window_, point.x, point.y);
  for (int tick = 1; tick <= 3; ++tick) timerFileListView(window_);
  ASSERT_EQ(hoverText(fileListView().list, fileListView().layout, fileListView().hover),
            "x_anim\n16x16 BGRA8888, 8 frames");
  Canvas canvas(window_);
  // Three lines of 14 pixels: the box reaches at least 12 pixels further down.
  EXPECT_EQ(canvas.at(box.right - 3, box.bottom + 8), kLabel);
  int inked = 0;
  for (int y = box.bottom; y < box.bottom + 12; ++y)
    for (int x = box.left + 4; x < box.right - 4; ++x) inked += (canvas.at(x, y) & 0x808080) == 0;  // dark
  EXPECT_GT(inked, 10) << "the wrapped line is drawn in the grown part";
  // Pixels just right of the box, from its top to its grown part, must not be label colour, so the
  // box did not widen.
  for (int y = box.top + 2; y < box.bottom + 12; y += 4) EXPECT_NE(canvas.at(box.right + 1, y), kLabel) << y;
}

TEST_F(FileListViewTest, WheelAndScrollBarMoveTheListWithinItsContent) {
  // Six entries in 3 columns: 3 rows of content, 252 pixels.
  struct Case {
    const char* what;
    int listHeight;
    std::vector<WPARAM> scrolls;  // scroll bar requests after the wheel turns
    std::vector<int> wheel;
    int offset;
  };
  // With a list 100 high, one notch moves one 84-pixel row, and the offset stops at 252 - 100 =
  // 152. Going up from there gives 152 - 84 = 68, and page down moves one list height, 100. Thumb
  // position 5000 is scaled back through kScrollRange to 126.
  const Case cases[] = {
      {"one line down", 100, {}, {-120}, 84},
      {"down stops at the last page", 100, {}, {-120, -120, -120}, 152},
      {"up from the bottom", 100, {}, {-120, -120, 120}, 68},
      {"any non-negative delta is up", 100, {}, {-120, 0}, 0},
      {"a short list stays at the top", 400, {}, {-120, -120}, 0},
      {"thumb track", 100, {MAKEWPARAM(SB_THUMBTRACK, 5000)}, {}, 126},
      {"page down", 100, {MAKEWPARAM(SB_PAGEDOWN, 0)}, {}, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The table assumes each relayout starts at offset 0, as the fourth case's 84 then 0 shows.
    relayoutFileListView(window_, 3 * kCellSize, c.listHeight);
    ASSERT_EQ(fileListView().layout.contentHeight, 252);
    for (int delta : c.wheel) wheelFileListView(window_, delta);
    for (WPARAM request : c.scrolls) scrollFileListView(window_, request);
    EXPECT_EQ(fileListView().layout.scrollOffset, c.offset);
  }
  relayoutFileListView(window_, 3 * kCellSize, 100);
  wheelFileListView(window_, -120);
  // The scroll bar position is the offset scaled from the 252-pixel content into kScrollRange.
  EXPECT_EQ(GetScrollPos(window_, SB_VERT), 84 * kScrollRange / 252);
}

}  // namespace
}  // namespace tesk
