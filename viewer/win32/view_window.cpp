// Placeholder until the view windows land: no view opens, none is shown.
#include "viewer/win32/view_window.h"

namespace tesk {
int viewRequest = -1;
int registerViewClass(HINSTANCE) { return 1; }
int openView(HINSTANCE) {
  viewRequest = -1;
  return 0;
}
bool isLocked(const std::string&) { return false; }
void closeView(const std::string&) {}
}  // namespace tesk
