// tesk's program entry: everything from start-up to the end of the message
// loop happens in runTesk.
#include <windows.h>

#include "shell/win32/startup.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
  return tesk::runTesk(instance, showCommand);
}
