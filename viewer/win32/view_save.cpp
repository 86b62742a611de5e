// The save dialog of a view and the export it starts.
#include "viewer/win32/view_save.h"

#include <commdlg.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "codec/vtf_export.h"
#include "codec/vtf_read.h"
#include "imagefiles/bmp.h"
#include "imagefiles/tga.h"
#include "platform/platform.h"
#include "viewer/view_levels.h"
#include "viewer/win32/view_window.h"

namespace tesk {
namespace {

std::string currentDirectory() {
  const DWORD size = GetCurrentDirectoryA(0, nullptr);
  std::string dir(size, '\0');
  const DWORD length = size ? GetCurrentDirectoryA(size, dir.data()) : 0;
  dir.resize(length < size ? length : 0);
  return dir;
}

// Saves what a view of a texture of any version shows (its frame, face and
// slice) from the bytes the view keeps: level 0, or every level for kind 2.
void saveShownImage(const VtfTextureFile& file, const ViewImageChoice& choice, int kind, const std::string& name) {
  std::string why;
  bool written = false;
  if (kind == kSaveViewMipBmp) {
    MipAtlas atlas;
    if (!decodeShownAtlas(file, choice, atlas, &why)) {
      showMessage(nullptr, why, kCaptionFailure, kMsgOk | kIconWarning);
      return;
    }
    written = writeBmp(name, atlas.stride, atlas.rows * (1 + atlas.alpha), atlas.pixels.data());
  } else {
    std::vector<uint8_t> rgb, alpha;
    if (!decodeShownLevel0(file, choice, rgb, alpha, &why)) {
      showMessage(nullptr, why, kCaptionFailure, kMsgOk | kIconWarning);
      return;
    }
    const auto width = static_cast<int32_t>(file.texture.width), height = static_cast<int32_t>(file.texture.height);
    written = kind == kSaveViewBmp ? writeBmp(name, width, height, rgb.data())
                                   : writeTga(name, width, height, rgb.data(), alpha.empty() ? nullptr : alpha.data());
  }
  if (!written) showMessage(nullptr, "can't write image file\n" + name, kCaptionFailure, kMsgOk | kIconWarning);
}

}  // namespace

void saveViewImage(HWND window, int viewIndex, int kind) {
  if (viewIndex < 0 || viewIndex >= viewTable().count || kind < kSaveViewBmp || kind > kSaveViewTga) return;
  // A copy: other views may close while the dialog runs.
  const std::string vtfPath = viewTable().views[viewIndex].path;
  const std::shared_ptr<const VtfTextureFile> texture = viewTable().views[viewIndex].texture;
  const ViewImageChoice choice = viewTable().views[viewIndex].choice;

  // Each filter is one entry: its text and its pattern.
  static const char* const kFilters[3] = {"Image File (*.bmp)\0*.bmp\0", "ImageFile with MIP (*.bmp)\0*.bmp\0",
                                          "Image File TGA (*.tga)\0*.tga\0"};
  char file[260] = {};
  const std::string proposal = proposedImageName(vtfPath);
  if (proposal.size() < sizeof file) std::memcpy(file, proposal.c_str(), proposal.size() + 1);

  OPENFILENAMEA request = {};
  request.lStructSize = sizeof request;
  request.hwndOwner = window;
  request.lpstrFilter = kFilters[kind - 1];
  request.nFilterIndex = 1;
  request.lpstrFile = file;
  request.nMaxFile = sizeof file;
  request.lpstrTitle = " save image ";
  // No "file must exist": the proposed image is usually new. An existing
  // file is replaced without a question.
  request.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NONETWORKBUTTON;
  // The dialog may move the current directory, which is the working
  // directory the main window lists and names files relative to.
  const std::string workDir = currentDirectory();
  if (GetSaveFileNameA(&request)) {
    const CursorToken previous = showWaitCursor();
    if (texture) {
      // What the view shows, from the bytes it keeps.
      saveShownImage(*texture, choice, kind, kind == kSaveViewTga ? tgaNameFor(file) : std::string(file));
    } else {
      switch (kind) {
        case kSaveViewBmp:
          saveVTFasBmp(vtfPath, file);
          break;
        case kSaveViewMipBmp:
          saveVTFmipsAsBmp(vtfPath, file);
          break;
        case kSaveViewTga:
          saveVTFasTga(vtfPath, tgaNameFor(file));
          break;
      }
    }
    restoreCursor(previous);
  }
  if (!workDir.empty()) SetCurrentDirectoryA(workDir.c_str());
}

}  // namespace tesk
