// Drawing a view: its mip levels as 32-bit device bitmaps, cut once from the
// texture's MipAtlas when the view opens (or, for textures of any version,
// the one image shown, decoded as it changes), and the current level painted as
// colour, alpha, or colour over a checkerboard, at its size or stretched.
#pragma once

#include <windows.h>

#include "codec/vtf_read.h"
#include "viewer/win32/view_window.h"

namespace tesk {

// The 10 x 10 checkerboard tile of all views: grey 64 at top left and bottom
// right, grey 192 elsewhere, in 5 x 5 squares. Made on first use and kept
// for the life of the process.
HBITMAP checkerTile();

// Fills the view's levels (colour bitmaps, and alpha bitmaps when the atlas
// has alpha) from the atlas; sets the level count and the current level 0.
// Returns 1, or 0 after " no more mem" when memory or a bitmap ran out; the
// view then holds no bitmap. The caller keeps the atlas.
int buildViewBitmaps(ViewWindow& view, const MipAtlas& atlas);

// For a view of view.texture: sets the level sizes (one per mip level the
// header gives, at most kMaxViewLevels) and shows level 0 of the first
// frame, face and slice. 1, or 0 after the message, the view holding no
// bitmap.
int buildTextureView(ViewWindow& view);

// Shows level `level` of view.texture at `choice`: decodes that one image
// and replaces the view's bitmaps with it, setting the current level and
// the choice. 1, or 0 after " no more mem" (or the reader's reason, for an
// image the texture does not hold), leaving the view as it was.
int showTextureImage(ViewWindow& view, int level, const ViewImageChoice& choice);

// Deletes every bitmap of the view's levels and forgets them.
void deleteViewBitmaps(ViewWindow& view);

// Draws the current level of view `viewIndex` into `dc`, whose client
// rectangle is `client`, through one off-screen surface. Outside the level
// (fit to window off) nothing is drawn: the window background shows.
void paintView(HDC dc, int viewIndex, const RECT& client);

}  // namespace tesk
