// Driving modal windows from inside their own loops: a thread timer looks for
// each expected dialog or message box by caption and acts on it; a window
// that never comes, or one nobody expected, is ended so a test fails instead
// of hanging. Header-only, shared by the Win32 tests.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tesk::test {

// One modal window the script waits for (by caption) and what it does then.
struct Step {
  const char* caption;
  std::function<void(HWND)> act;
  // When set, the step acts only once this holds for the window found (a
  // dialog that is still setting itself up); until then the script looks
  // again at the next tick.
  std::function<bool(HWND)> ready = nullptr;
};

// Ticks of 20 ms without progress before a window nobody expected is ended:
// ten seconds, so a busy machine is not taken for a hung dialog.
constexpr int kScriptIdleTicks = 500;

struct Script {
  std::vector<Step> steps;
  size_t next = 0;
  int idleTicks = 0;
  bool timedOut = false;
};

inline Script*& currentScript() {
  static Script* script = nullptr;
  return script;
}

inline void CALLBACK scriptTick(HWND, UINT, UINT_PTR, DWORD) {
  Script* script = currentScript();
  if (!script) return;
  if (script->next < script->steps.size()) {
    Step& step = script->steps[script->next];
    HWND window = FindWindowA("#32770", step.caption);
    if (window && (!step.ready || step.ready(window))) {
      ++script->next;
      script->idleTicks = 0;
      step.act(window);
      return;
    }
  }
  if (++script->idleTicks > kScriptIdleTicks) {
    if (HWND stray = FindWindowA("#32770", nullptr)) {
      script->timedOut = true;
      EndDialog(stray, 0);
    }
  }
}

// Runs `body` (which opens the modal windows) with the script's timer going,
// and checks that every step ran and nothing stayed open.
template <typename Body>
auto runScript(Script& script, Body body) {
  currentScript() = &script;
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, scriptTick);
  struct Done {
    Script& script;
    UINT_PTR timer;
    ~Done() {
      KillTimer(nullptr, timer);
      currentScript() = nullptr;
      EXPECT_FALSE(script.timedOut) << "a window stayed open that the script did not expect";
      EXPECT_EQ(script.next, script.steps.size()) << "not every expected window appeared";
    }
  } done{script, timer};
  return body();
}

// A message box read back through its controls.
struct Box {
  std::string text;
  bool hasIcon = false, hasYes = false, hasOk = false;
};

inline BOOL CALLBACK readBoxChild(HWND child, LPARAM out) {
  Box& box = *reinterpret_cast<Box*>(out);
  char className[64] = {}, text[2048] = {};
  GetClassNameA(child, className, sizeof className);
  GetWindowTextA(child, text, sizeof text);
  if (lstrcmpiA(className, "Static") == 0) {
    // The box keeps an empty icon control when it shows no icon.
    if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
      box.hasIcon = box.hasIcon || (IsWindowVisible(child) && SendMessageA(child, STM_GETICON, 0, 0) != 0);
    else if (text[0])
      box.text = text;
  }
  if (GetDlgCtrlID(child) == IDYES) box.hasYes = true;
  if (GetDlgCtrlID(child) == IDOK) box.hasOk = true;
  return TRUE;
}

inline Box readBox(HWND window) {
  Box box;
  EnumChildWindows(window, readBoxChild, reinterpret_cast<LPARAM>(&box));
  return box;
}

// A button clicked as the user would, and a message box answered.
inline void press(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
inline void answer(HWND box, int id) { SendMessageA(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

inline std::string dialogText(HWND dialog, int id) {
  char text[1024] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

}  // namespace tesk::test
