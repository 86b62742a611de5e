// Start-up of the desktop program: display check, tesk.cfg, the working
// directory, the main window class and window, and the one message loop.
#pragma once

#include <windows.h>

#include "shell/app_config.h"

namespace tesk {

// The process-wide state: one instance for the whole run, read by the window
// procedures; tests look at it while the program runs.
AppConfig& theApp();

// Runs tesk from start to end and returns the exit code: 0 after a start-up
// failure (each shown in its message box first), otherwise the quit code.
// The start-up directory is the current directory; the command line is not
// looked at.
int runTesk(HINSTANCE instance, int showCommand);

}  // namespace tesk
