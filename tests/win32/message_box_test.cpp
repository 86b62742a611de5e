// The platform seam on Windows shows a real message box: its text, caption,
// icon and buttons are what the core asked for, and the answer comes back.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace tesk {
namespace {

// What the timer saw of the box while answering it: `press` is the button id sent to close it, and
// `caption` is the exact title the timer looks for.
struct SeenBox {
  bool found = false;
  std::vector<std::string> staticTexts;
  bool hasYes = false, hasNo = false, hasOk = false, hasIcon = false;
  int press = IDNO;
  const char* caption = nullptr;
};
// Timer callbacks get no user pointer here, so `showAndAnswer` points this at its `SeenBox` only
// while `showMessage` runs.
SeenBox* seen = nullptr;

// Any Static control with the `SS_ICON` type counts as the icon, and any other non-empty Static
// counts as message text. Buttons are recognised by control id, whatever their class. Returning
// TRUE keeps the enumeration going.
BOOL CALLBACK collectChild(HWND child, LPARAM) {
  char className[64] = {}, text[512] = {};
  GetClassNameA(child, className, sizeof className);
  GetWindowTextA(child, text, sizeof text);
  const LONG style = GetWindowLongA(child, GWL_STYLE);
  if (lstrcmpiA(className, "Static") == 0) {
    if ((style & SS_TYPEMASK) == SS_ICON)
      seen->hasIcon = true;
    else if (text[0])
      seen->staticTexts.push_back(text);
  }
  const int id = GetDlgCtrlID(child);
  if (id == IDYES) seen->hasYes = true;
  if (id == IDNO) seen->hasNo = true;
  if (id == IDOK) seen->hasOk = true;
  return TRUE;
}

// Fires inside the message box's own modal loop.
void CALLBACK answerBox(HWND, UINT, UINT_PTR timer, DWORD) {
  // Message boxes use the `#32770` dialog class. The caption must match exactly, blanks included.
  // Until the box exists, this returns and the timer fires again.
  HWND box = FindWindowA("#32770", seen->caption);
  if (!box) return;
  // The timer is killed before answering, so it cannot run again once the box has closed.
  KillTimer(nullptr, timer);
  seen->found = true;
  EnumChildWindows(box, collectChild, 0);
  // A button click is sent as `WM_COMMAND`. This ends the box's modal loop with that id.
  SendMessageA(box, WM_COMMAND, MAKEWPARAM(seen->press, BN_CLICKED), 0);
}

int showAndAnswer(SeenBox& box, const std::string& text, const char* caption, unsigned style) {
  seen = &box;
  box.caption = caption;
  // `showMessage` blocks this thread, so this thread timer, which has no window, is dispatched by
  // the message box's own modal loop every 20 ms.
  SetTimer(nullptr, 0, 20, answerBox);
  const int answer = showMessage(nullptr, text, caption, style);
  seen = nullptr;
  return answer;
}

TEST(Win32MessageBox, QuestionShowsExactTextCaptionIconAndButtonsAndReturnsTheAnswer) {
  SeenBox box;
  box.press = IDNO;
  const int answer = showAndAnswer(box, "overwrite\nwall.vtf ?", " tesk", kMsgYesNo | kIconQuestion);
  ASSERT_TRUE(box.found) << "no message box with caption \" tesk\" appeared";
  EXPECT_EQ(answer, kAnswerNo);
  // The newline stays inside one Static control, so the text counts as a single entry.
  ASSERT_EQ(box.staticTexts.size(), 1u);
  EXPECT_EQ(box.staticTexts[0], "overwrite\nwall.vtf ?");
  EXPECT_TRUE(box.hasYes);
  EXPECT_TRUE(box.hasNo);
  EXPECT_TRUE(box.hasIcon);
}

TEST(Win32MessageBox, WarningFromTheCoreKeepsTheBlanksOfItsCaption) {
  SeenBox box;
  box.press = IDOK;
  // The trailing blank must survive. Otherwise `FindWindowA` finds nothing and `found` stays
  // false.
  const int answer = showAndAnswer(box, "error in VTF file header", " tesk ", kMsgOk | kIconWarning);
  ASSERT_TRUE(box.found) << "no message box with caption \" tesk \" appeared";
  EXPECT_EQ(answer, kAnswerOk);
  ASSERT_EQ(box.staticTexts.size(), 1u);
  EXPECT_EQ(box.staticTexts[0], "error in VTF file header");
  EXPECT_TRUE(box.hasOk);
  // The box has only an OK button.
  EXPECT_FALSE(box.hasYes);
}

}  // namespace
}  // namespace tesk
