// The built-in pictures as GDI bitmaps, made once at start-up, and the one
// way they are drawn.
#pragma once

#include <windows.h>

namespace tesk {

struct Picture {
  HBITMAP colour = nullptr;
  HBITMAP mask = nullptr;  // none for a picture without a transparent index
  int width = 0;
  int height = 0;
};

// Builds the 32-bit bitmaps of the three pictures (and the masks of the about
// picture and the badge). Later calls do nothing; the bitmaps live until the
// process ends.
void buildPictures();

// Empty pictures until buildPictures has run.
const Picture& aboutPicture();
const Picture& materialBadge();
const Picture& folderPicture();

// Draws the picture with its top-left corner at (x, y): mask with AND, then
// colour with XOR, so transparent pixels leave the target as it was; a
// picture without a mask is copied.
void drawPicture(HDC target, int x, int y, const Picture& picture);

}  // namespace tesk
