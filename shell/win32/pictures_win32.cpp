// The built-in pictures as top-down 32-bit DIB sections, and their drawing.
#include "shell/win32/pictures_win32.h"

#include <cstring>

#include "shell/pictures.h"

namespace tesk {
namespace {

// Indexed 0 for the about picture, 1 for the material badge and 2 for the folder picture, as the
// accessors below read them; each stays a default, empty Picture until buildPictures fills it.
Picture pictures[3];
bool built = false;

// Copies pixels.size() words into the section's bits, so pixels must hold no more than
// width*height of them; when CreateDIBSection fails, the null handle is returned and nothing is
// copied.
HBITMAP makeBitmap(int width, int height, const std::vector<uint32_t>& pixels) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top row first, as expandPicture makes them
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap && bits) std::memcpy(bits, pixels.data(), pixels.size() * sizeof(uint32_t));
  return bitmap;
}

Picture build(const PictureData& data) {
  const PictureBits bits = expandPicture(data);
  Picture picture;
  picture.width = bits.width;
  picture.height = bits.height;
  picture.colour = makeBitmap(bits.width, bits.height, bits.colour);
  // An empty mask leaves picture.mask null, and drawPicture then copies the colour bitmap instead
  // of masking it.
  if (!bits.mask.empty()) picture.mask = makeBitmap(bits.width, bits.height, bits.mask);
  return picture;
}

}  // namespace

void buildPictures() {
  // The flag is set before building, so every later call returns at once and each bitmap is
  // created only once per process.
  if (built) return;
  built = true;
  pictures[0] = build(kAboutPictureData);
  pictures[1] = build(kMaterialBadgeData);
  pictures[2] = build(kFolderPictureData);
}

const Picture& aboutPicture() { return pictures[0]; }
const Picture& materialBadge() { return pictures[1]; }
const Picture& folderPicture() { return pictures[2]; }

void drawPicture(HDC target, int x, int y, const Picture& picture) {
  // A picture whose colour bitmap was never made, whether before buildPictures or after a failed
  // creation, draws nothing.
  if (!picture.colour) return;
  HDC source = CreateCompatibleDC(target);
  HGDIOBJ previous;
  if (picture.mask) {
    previous = SelectObject(source, picture.mask);
    BitBlt(target, x, y, picture.width, picture.height, source, 0, 0, SRCAND);
    SelectObject(source, picture.colour);
    BitBlt(target, x, y, picture.width, picture.height, source, 0, 0, SRCINVERT);
  } else {
    previous = SelectObject(source, picture.colour);
    BitBlt(target, x, y, picture.width, picture.height, source, 0, 0, SRCCOPY);
  }
  // The DC's own bitmap goes back in before DeleteDC, so the picture's bitmaps are not left
  // selected into a deleted DC.
  SelectObject(source, previous);
  DeleteDC(source);
}

}  // namespace tesk
