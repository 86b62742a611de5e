// The view's level bitmaps and its painting: transparency is composed with
// raster operations over the checkerboard, all in an off-screen surface that
// reaches the window in one copy, so nothing flickers.
#include "viewer/win32/view_render.h"

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "codec/vtf_texture.h"
#include "platform/platform.h"
#include "viewer/view_levels.h"

namespace tesk {
namespace {

// Destination AND NOT source: clears the surface's bits where alpha is set.
constexpr DWORD kDestAndNotSource = 0x00220326;
// Side of the checkerboard tile in pixels; paintView steps its copies by this, and each grey
// square inside is half of it.
constexpr int kTileSide = 10;

// The message every failed buffer or bitmap leads to; callers return 0 after it.
void outOfMemory() { showMessage(nullptr, " no more mem", " TEST", kMsgOk); }

// Needs `pixels` to hold at least width x height x 4 bytes; a null result is taken by callers as
// running out of memory.
HBITMAP makeBitmap(const LevelPlace& place, const std::vector<uint8_t>& pixels) {
  return CreateBitmap(place.width, place.height, 1, 32, pixels.data());
}

}  // namespace

HBITMAP checkerTile() {
  static HBITMAP tile = [] {
    std::vector<uint8_t> pixels(kTileSide * kTileSide * 4, 0);
    for (int r = 0; r < kTileSide; ++r)
      for (int c = 0; c < kTileSide; ++c) {
        // Rows and columns in the same half get 64, mixed halves 192: (0,0) gives 64, (0,5) gives
        // 192.
        const uint8_t grey = (r >= kTileSide / 2) != (c >= kTileSide / 2) ? 192 : 64;
        // Pixel (2,3) starts at byte (2 * 10 + 3) * 4 = 92; blue, green and red get the grey, the
        // fourth byte stays 0.
        uint8_t* p = &pixels[static_cast<size_t>(r * kTileSide + c) * 4];
        p[0] = p[1] = p[2] = grey;
      }
    return CreateBitmap(kTileSide, kTileSide, 1, 32, pixels.data());
  }();
  return tile;
}

void deleteViewBitmaps(ViewWindow& view) {
  // Walks every slot, not only levelCount of them, so levels left by a failed build are cleared as
  // well, widths included.
  for (ViewLevel& level : view.levels) {
    if (level.colour) DeleteObject(level.colour);
    if (level.alpha) DeleteObject(level.alpha);
    level = ViewLevel{};
  }
  view.levelCount = 0;
  view.currentLevel = 0;
}

int buildViewBitmaps(ViewWindow& view, const MipAtlas& atlas) {
  // Old bitmaps go first, so rebuilding a view never leaks them.
  deleteViewBitmaps(view);
  const std::vector<LevelPlace> places = viewLevelPlaces(atlas.width, atlas.height);
  if (places.empty()) {
    outOfMemory();
    return 0;
  }
  // One buffer of level 0's size serves every level in turn.
  std::vector<uint8_t> work;
  try {
    // Level 0 is the largest, so this buffer fits every later level.
    work.assign(levelBgrxBytes(places[0]), 0);
  } catch (const std::bad_alloc&) {
    outOfMemory();
    return 0;
  }
  for (size_t f = 0; f < places.size(); ++f) {
    ViewLevel& level = view.levels[f];
    level.width = places[f].width;
    level.height = places[f].height;
    if (atlasLevelToBgrx(atlas, places[f], 0, work.data())) level.colour = makeBitmap(places[f], work);
    bool made = level.colour != nullptr;
    // The colour bitmap has already been made from `work`, so the alpha pass can reuse it.
    if (made && atlas.alpha) {
      if (atlasLevelToBgrx(atlas, places[f], 1, work.data())) level.alpha = makeBitmap(places[f], work);
      made = level.alpha != nullptr;
    }
    // One failure discards every level made so far; the view never keeps a partial set.
    if (!made) {
      deleteViewBitmaps(view);
      outOfMemory();
      return 0;
    }
  }
  // The count is set only once every level has succeeded.
  view.levelCount = static_cast<int>(places.size());
  view.currentLevel = 0;
  return 1;
}

int buildTextureView(ViewWindow& view) {
  deleteViewBitmaps(view);
  if (!view.texture) return 0;
  const VtfTexture& texture = view.texture->texture;
  // Only sizes are set here; bitmaps exist for one shown level at a time, made by
  // showTextureImage.
  const int count = static_cast<int>(std::min<uint32_t>(texture.mipCount, kMaxViewLevels));
  for (int f = 0; f < count; ++f) {
    view.levels[f].width = static_cast<int32_t>(vtfMipSide(texture.width, static_cast<uint32_t>(f)));
    view.levels[f].height = static_cast<int32_t>(vtfMipSide(texture.height, static_cast<uint32_t>(f)));
  }
  view.levelCount = count;
  ViewImageChoice first;
  first.frames = texture.frames;
  first.faces = texture.faces;
  first.slices = texture.depth;
  // A header with no mip levels (count 0) fails here too.
  if (count > 0 && showTextureImage(view, 0, first)) return 1;
  deleteViewBitmaps(view);
  return 0;
}

int showTextureImage(ViewWindow& view, int level, const ViewImageChoice& choice) {
  if (!view.texture || level < 0 || level >= view.levelCount) return 0;
  const VtfTextureFile& file = *view.texture;
  const LevelPlace place{0, 0, view.levels[level].width, view.levels[level].height};
  // Counted in size_t: 8192 x 8192 gives 67108864 pixels, 268435456 bytes of work.
  const size_t pixels = static_cast<size_t>(place.width) * static_cast<size_t>(place.height);
  // The decoded image becomes the colour rows in place; the alpha values are
  // kept aside for the alpha bitmap.
  std::vector<uint8_t> work, alpha;
  try {
    work.resize(pixels * 4);
    if (view.hasAlpha) alpha.resize(pixels);
  } catch (const std::bad_alloc&) {
    outOfMemory();
    return 0;
  }
  const VtfImageIndex index{static_cast<uint32_t>(level), choice.frame, choice.face, choice.slice};
  std::string why;
  if (!decodeVtfImageInto(file.texture, file.bytes.data(), file.bytes.size(), index, work.data(), &why)) {
    showMessage(nullptr, why, kCaptionFailure, kMsgOk | kIconWarning);
    return 0;
  }
  // The decoded bytes are read as red, green, blue, alpha: (10,20,30,200) becomes (30,20,10,0),
  // with 200 kept in alpha.
  for (size_t i = 0; i < pixels; ++i) {
    uint8_t* p = &work[i * 4];
    if (!alpha.empty()) alpha[i] = p[3];
    std::swap(p[0], p[2]);
    p[3] = 0;
  }
  HBITMAP colour = makeBitmap(place, work);
  HBITMAP alphaBitmap = nullptr;
  if (colour && !alpha.empty()) {
    // Grey of the alpha value in blue, green and red; the fourth byte is still 0 from the loop
    // above.
    for (size_t i = 0; i < pixels; ++i) work[i * 4] = work[i * 4 + 1] = work[i * 4 + 2] = alpha[i];
    alphaBitmap = makeBitmap(place, work);
  }
  // Nothing in the view has been touched yet, so a failure leaves its old image shown.
  if (!colour || (!alpha.empty() && !alphaBitmap)) {
    if (colour) DeleteObject(colour);
    outOfMemory();
    return 0;
  }
  // Every level's bitmaps go, since in this mode only the shown level holds any.
  for (int f = 0; f < view.levelCount; ++f) {
    ViewLevel& other = view.levels[f];
    if (other.colour) DeleteObject(other.colour);
    if (other.alpha) DeleteObject(other.alpha);
    other.colour = other.alpha = nullptr;
  }
  view.levels[level].colour = colour;
  view.levels[level].alpha = alphaBitmap;
  view.currentLevel = level;
  view.choice = choice;
  return 1;
}

void paintView(HDC dc, int viewIndex, const RECT& client) {
  const ViewTable& table = viewTable();
  if (viewIndex < 0 || viewIndex >= table.count) return;
  const ViewWindow& view = table.views[viewIndex];
  if (view.currentLevel < 0 || view.currentLevel >= view.levelCount) return;
  const ViewLevel& level = view.levels[view.currentLevel];
  const int w = level.width, h = level.height;
  // The status bar keeps the bottom of the client area.
  const int areaWidth = client.right - client.left;
  // The status bar's height is taken off the bottom.
  const int areaHeight = client.bottom - client.top - view.statusHeight;
  if (w <= 0 || h <= 0 || areaWidth <= 0 || areaHeight <= 0 || !level.colour) return;

  // The surface has the level's size; composing happens there, and the window gets one copy or one
  // stretch.
  HDC surfaceDc = CreateCompatibleDC(dc);
  HDC sourceDc = CreateCompatibleDC(dc);
  HBITMAP surface = CreateCompatibleBitmap(dc, w, h);
  if (!surfaceDc || !sourceDc || !surface) {
    if (surface) DeleteObject(surface);
    if (sourceDc) DeleteDC(sourceDc);
    if (surfaceDc) DeleteDC(surfaceDc);
    return;
  }
  const HGDIOBJ oldSurface = SelectObject(surfaceDc, surface);
  const HGDIOBJ oldSource = SelectObject(sourceDc, level.colour);

  // Transparency needs both the flag and an alpha bitmap; otherwise the plain branch below draws.
  if (view.transparent && level.alpha) {
    SelectObject(sourceDc, checkerTile());
    // Edge tiles are clipped to the surface: for w = 25 tiles start at 0, 10 and 20, the last cut
    // at 25.
    for (int y = 0; y < h; y += kTileSide)
      for (int x = 0; x < w; x += kTileSide) BitBlt(surfaceDc, x, y, kTileSide, kTileSide, sourceDc, 0, 0, SRCCOPY);
    // surface = (surface AND NOT alpha) OR (colour AND alpha), bit by bit:
    // alpha 255 shows the colour, alpha 0 the checkerboard.
    SelectObject(sourceDc, level.alpha);
    // Example per channel: checker 64 with alpha 128 leaves 64 & ~128 = 64.
    BitBlt(surfaceDc, 0, 0, w, h, sourceDc, 0, 0, kDestAndNotSource);
    HDC maskDc = CreateCompatibleDC(dc);
    HBITMAP mask = maskDc ? CreateCompatibleBitmap(dc, w, h) : nullptr;
    // Without a mask the surface keeps the cleared checkerboard and no colour is added.
    if (mask) {
      const HGDIOBJ oldMask = SelectObject(maskDc, mask);
      BitBlt(maskDc, 0, 0, w, h, sourceDc, 0, 0, SRCCOPY);
      SelectObject(sourceDc, level.colour);
      // Colour 255 AND alpha 128 gives 128; OR-ed onto the 64 left above the pixel becomes 192.
      BitBlt(maskDc, 0, 0, w, h, sourceDc, 0, 0, SRCAND);
      BitBlt(surfaceDc, 0, 0, w, h, maskDc, 0, 0, SRCPAINT);
      SelectObject(maskDc, oldMask);
      DeleteObject(mask);
    }
    if (maskDc) DeleteDC(maskDc);
  } else {
    // Show Alpha selects the alpha bitmap; a level without one falls back to colour.
    SelectObject(sourceDc, !view.showImage && level.alpha ? level.alpha : level.colour);
    BitBlt(surfaceDc, 0, 0, w, h, sourceDc, 0, 0, SRCCOPY);
  }

  if (view.fitToWindow) {
    // Nearest pixel: a texture is looked at pixel by pixel.
    const int oldMode = SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, client.left, client.top, areaWidth, areaHeight, surfaceDc, 0, 0, w, h, SRCCOPY);
    SetStretchBltMode(dc, oldMode);
  } else {
    // Copies at most the area above the status bar; the rest shows the class background.
    BitBlt(dc, client.left, client.top, std::min(w, areaWidth), std::min(h, areaHeight), surfaceDc, 0, 0, SRCCOPY);
  }

  // The original objects go back in before deleting, since a bitmap still selected into a DC must
  // not be deleted.
  SelectObject(sourceDc, oldSource);
  SelectObject(surfaceDc, oldSurface);
  DeleteObject(surface);
  DeleteDC(sourceDc);
  DeleteDC(surfaceDc);
}

}  // namespace tesk
