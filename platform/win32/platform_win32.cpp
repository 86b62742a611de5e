// The Win32 platform half: MessageBoxA, the system wait cursor, MoveFileExA.
#include <windows.h>

#include "platform/platform.h"

namespace tesk::platform_impl {

static_assert(kMsgYesNo == MB_YESNO && kIconWarning == MB_ICONWARNING && kIconQuestion == MB_ICONQUESTION &&
              kIconError == MB_ICONERROR && kIconInformation == MB_ICONINFORMATION);
static_assert(kAnswerOk == IDOK && kAnswerYes == IDYES && kAnswerNo == IDNO && kAnswerCancel == IDCANCEL);

int showMessageBox(void* owner, const std::string& text, const std::string& caption, unsigned style) {
  return MessageBoxA(static_cast<HWND>(owner), text.c_str(), caption.c_str(), style);
}

CursorToken setWaitCursor() { return SetCursor(LoadCursor(nullptr, IDC_WAIT)); }

void setCursor(CursorToken cursor) { SetCursor(static_cast<HCURSOR>(cursor)); }

bool moveReplacing(const std::string& from, const std::string& to) {
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

}  // namespace tesk::platform_impl
