// readImage: the one entry point that reads a source image of either kind.
#pragma once

#include <string>

#include "imagefiles/rgb_image.h"

namespace tesk {

// Reads a BMP or TGA file into `image` and returns 1, or returns 0 and leaves
// `image` untouched. A file that starts with "BM" is read as a BMP whatever
// its name; any other file named "*.bmp" (lower case) is refused as a broken
// BMP, and everything else goes to the TGA reader. On failure `why`, when
// given, receives the cause in a few words for a message.
int readImage(const std::string& path, RgbImage& image, std::string* why = nullptr);

}  // namespace tesk
