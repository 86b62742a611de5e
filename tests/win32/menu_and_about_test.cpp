// The main menu resource as the program loads it, and the About box: its
// texts, its picture, and "Super" as its only way out.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "shell/win32/about_box.h"
#include "shell/win32/pictures_win32.h"

namespace tesk {
namespace {

// Reads the item's text by position into a 128-byte buffer, so longer text is cut short, and a
// failed call leaves the buffer zeroed and yields an empty string.
std::string itemText(HMENU menu, UINT position) {
  char text[128] = {};
  GetMenuStringA(menu, position, text, sizeof text, MF_BYPOSITION);
  return text;
}

TEST(MainMenu, ResourceHasTheItemsIdsAndGrayedStates) {
  struct Item {
    const char* text;  // nullptr: separator
    UINT id;
    bool grayed;
  };
  struct Popup {
    const char* text;
    std::vector<Item> items;
  };
  // Entries must follow the resource's item positions. Two items share id 1150, and "Normal Maps"
  // expects -1 because GetMenuItemID returns that for an item that opens a submenu.
  const std::vector<Popup> popups = {
      {"&File",
       {{"&New Materials File (VMT)...", 1001, false},
        {"Save Content &List", 1007, false},
        {"&Set Working Directory Path", 1000, false},
        {nullptr, 0, false},
        {"&Pack List for Map...", 1008, false},
        {"E&xit", 1002, false}}},
      {"&View", {{"&Image", 1101, true}, {"&Material", 1102, true}}},
      {"&Options",
       {{"&Template", 1151, true},
        {nullptr, 0, false},
        {"&Auto Material", 1150, true},
        {"&Popup Material", 1150, true},
        {"&Warnings", 1152, true},
        {nullptr, 0, false},
        {"&High Quality Compression", 1160, false},
        {"&Normal Maps", static_cast<UINT>(-1), false},
        {"Normal Maps from &Brightness", 1164, false}}},
      {"&Help", {{"&Introduction", 1201, false}, {"&About", 1200, false}}},
  };
  // The class names its menu in lower case; resource names ignore case.
  HMENU menu = LoadMenuA(GetModuleHandleA(nullptr), "rarudiv");
  ASSERT_NE(menu, nullptr);
  // Counts are checked before the loops so that indexing the table by menu position cannot run
  // past either side.
  ASSERT_EQ(GetMenuItemCount(menu), static_cast<int>(popups.size()));
  for (UINT p = 0; p < popups.size(); ++p) {
    // Tags any failure below with the popup's text; the inner trace adds the item index.
    SCOPED_TRACE(popups[p].text);
    EXPECT_EQ(itemText(menu, p), popups[p].text);
    HMENU sub = GetSubMenu(menu, p);
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(GetMenuItemCount(sub), static_cast<int>(popups[p].items.size()));
    for (UINT i = 0; i < popups[p].items.size(); ++i) {
      const Item& item = popups[p].items[i];
      SCOPED_TRACE(i);
      const UINT state = GetMenuState(sub, i, MF_BYPOSITION);
      // Separators have no text or id worth comparing, so only their separator flag is checked.
      if (!item.text) {
        EXPECT_TRUE(state & MF_SEPARATOR);
        continue;
      }
      EXPECT_EQ(itemText(sub, i), item.text);
      EXPECT_EQ(GetMenuItemID(sub, static_cast<int>(i)), item.id);
      EXPECT_EQ((state & MF_GRAYED) != 0, item.grayed);
    }
  }
  // Reached only when no ASSERT above has returned early.
  DestroyMenu(menu);
}

// Holds what the timer callback saw while the About box was open, for the test to check after the
// box closes.
struct AboutSeen {
  int ticks = 0;
  bool found = false, stayedAfterEscape = false, timedOut = false;
  std::vector<std::string> texts;
  COLORREF ballPixel = CLR_INVALID, cornerPixel = CLR_INVALID;
};
// Global because neither the timer callback nor the child enumeration gets a pointer to the test's
// state; it is null outside the test so stray ticks return at once.
AboutSeen* about = nullptr;

BOOL CALLBACK collectTexts(HWND child, LPARAM) {
  char text[128] = {};
  GetWindowTextA(child, text, sizeof text);
  // Records only non-empty, visible children, so hidden controls never count.
  if (text[0] && IsWindowVisible(child)) about->texts.push_back(text);
  return TRUE;
}

// Runs every 20 ms inside the modal loop of showAbout. The first tick with a visible box collects
// its texts and posts Escape and close; if the box is still found on a later tick, it samples two
// pixels and clicks control 6000, which ends showAbout.
void CALLBACK driveAbout(HWND, UINT, UINT_PTR, DWORD) {
  if (!about) return;
  ++about->ticks;
  HWND box = FindWindowA("#32770", " About tesk ");
  // The dialog exists, hidden, while it initialises; its texts count once
  // it shows.
  if (!box || !IsWindowVisible(box)) {
    // 150 ticks at 20 ms is about three seconds.
    if (about->ticks > 150) about->timedOut = true;
    return;
  }
  if (!about->found) {
    about->found = true;
    EnumChildWindows(box, collectTexts, 0);
    // Escape and the close box change nothing.
    PostMessageA(box, WM_KEYDOWN, VK_ESCAPE, 0);
    PostMessageA(box, WM_CLOSE, 0, 0);
    return;
  }
  about->stayedAfterEscape = true;
  // The picture is drawn at the placeholder's corner: the ball's middle is
  // gold, and the transparent corner shows the dialog's own face.
  UpdateWindow(box);
  RECT area;
  GetWindowRect(GetDlgItem(box, 6001), &area);
  // Passing the rectangle as two points converts both corners from screen to dialog client
  // coordinates.
  MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&area), 2);
  HDC dc = GetDC(box);
  about->ballPixel = GetPixel(dc, area.left + 45, area.top + 95);
  about->cornerPixel = GetPixel(dc, area.left + 1, area.top + 134);
  ReleaseDC(box, dc);
  SendMessageA(GetDlgItem(box, 6000), BM_CLICK, 0, 0);
}

TEST(AboutBox, ShowsItsTextsAndPictureAndOnlySuperClosesIt) {
  buildPictures();
  AboutSeen seen;
  about = &seen;
  // Thread timer with no window; showAbout blocks, so its own message loop dispatches driveAbout.
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, driveAbout);
  showAbout(nullptr);
  KillTimer(nullptr, timer);
  about = nullptr;

  ASSERT_TRUE(seen.found);
  EXPECT_TRUE(seen.stayedAfterEscape);
  for (const char* line : {"This program will help you", "to generate you textures", "for HL2.", "Super"})
    EXPECT_NE(std::find(seen.texts.begin(), seen.texts.end(), line), seen.texts.end()) << line;
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  EXPECT_NE(seen.ballPixel, face);
  // Gold is strongly red with little blue, e.g. (255, 215, 0) gives 255 > 0 + 60.
  EXPECT_GT(GetRValue(seen.ballPixel), GetBValue(seen.ballPixel) + 60) << std::hex << seen.ballPixel;
  EXPECT_EQ(seen.cornerPixel, face) << std::hex << seen.cornerPixel;
}

}  // namespace
}  // namespace tesk
