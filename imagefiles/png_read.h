// The PNG forms artists save most (8-bit grey, grey and alpha, RGB and RGBA,
// not interlaced, no tRNS chunk), read by tesk itself: its own inflater and
// unfiltering, a band of rows at a time, straight into the image's planes.
// Anything else, and anything odd about such a file, is left to the general
// decoder, which then reads the file as it always did.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "imagefiles/rgb_image.h"
#include "imagefiles/row_feed.h"

namespace tesk {

// True with `image` filled when the file is of those forms and whole; false
// with `image` untouched otherwise. The caller has checked the header's size
// against its limits and that every chunk lies inside the file.
bool readPngDirect(const uint8_t* data, size_t size, RgbImage& image);

// readPngDirect, started rather than finished: `image` gets its size and
// planes at once and the feed fills them; `image` must stay where it is
// until the feed is gone (the file's bytes need not). Null, with `image` untouched, for a file of
// another form. The caller checks the size and the chunks first, as for
// readPngDirect.
std::unique_ptr<RowFeed> startPngDirect(const uint8_t* data, size_t size, RgbImage& image);

}  // namespace tesk
