// convertImageFile: one image to one texture in the working directory, with
// the scale question and dialog for sides that are not powers of two.
#include "shell/win32/conversion_workflow.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <thread>

#include "codec/convert.h"
#include "platform/platform.h"
#include "shell/conversion_rules.h"
#include "shell/win32/file_list_view.h"
#include "shell/win32/scale_dialog.h"
#include "shell/win32/startup.h"

namespace tesk {
namespace {

int convertWithWaitCursor(const std::string& imagePath, const std::string& textureName, int32_t& width,
                          int32_t& height, int allowScale) {
  const CursorToken previous = showWaitCursor();
  // One image at a time here, so it may have every core.
  const int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  const int result = convertBmp(imagePath, theApp().workDir, width, height, allowScale,
                                isNormalMapName(textureName) ? 1 : 0, conversionOptions(theApp(), threads));
  restoreCursor(previous);
  return result;
}

}  // namespace

int convertImageFile(HWND owner, HINSTANCE, const std::string& imagePath, const std::string& textureName,
                     int entryIndex) {
  int32_t width = 0, height = 0;  // the size pair: actual size out, chosen size in
  const int result = convertWithWaitCursor(imagePath, textureName, width, height, 0);
  if (result >= 0) {
    addImageEntryView(textureName, entryIndex);
    return 1;
  }
  char text[1400];
  if (result == kConvertUnreadable) {
    std::snprintf(text, sizeof text, "%s\nCan't read image\n(Wrong file format?)", imagePath.c_str());
    showMessage(owner, text, kCaptionFailure, kMsgOk | kIconWarning);
    return 0;
  }
  if (result == kConvertSizeRefused) {
    std::snprintf(text, sizeof text,
                  "%s:\n\nSorry, size must be power of 2.\n(4, 8, 16, 32, 64, ..., 2048)\n\nActual size is "
                  "%dx%d.\nShall it be scaled?",
                  imagePath.c_str(), static_cast<int>(width), static_cast<int>(height));
    if (showMessage(owner, text, kCaptionNotice, kMsgYesNo | kIconQuestion) != kAnswerYes) return 0;
    if (runScaleDialog(owner, width, height) == 0) return 0;
    if (convertWithWaitCursor(imagePath, textureName, width, height, 1) < 0) return 0;
    addImageEntryView(textureName, entryIndex);
    return 1;
  }
  std::snprintf(text, sizeof text, "ERROR %d", result);
  showMessage(owner, text, kCaptionFailure, kMsgOk);
  return 0;
}

}  // namespace tesk
