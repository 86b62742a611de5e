// readImage: the one entry point that reads a source image of either kind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imagefiles/rgb_image.h"

namespace tesk {

// Reads a BMP or TGA file into `image` and returns 1, or returns 0 and leaves
// `image` untouched. A file that starts with "BM" is read as a BMP whatever
// its name; any other file named "*.bmp" (lower case) is refused as a broken
// BMP, and everything else goes to the TGA reader. The file is read once, at
// most the larger of the two readers' limits. On failure `why`, when given,
// receives the cause in a few words for a message: why the file can't be
// read, the kind of image it is when tesk doesn't read that kind ("PNG image
// is not supported", "RLE-compressed TGA is not supported"), or what is
// broken in it.
int readImage(const std::string& path, RgbImage& image, std::string* why = nullptr);

// The same over a whole file's bytes, which it takes over; `name` stands for
// the path, both for the choice of reader and in diagnostics.
int readImageBytes(std::vector<uint8_t> bytes, const std::string& name, RgbImage& image, std::string* why = nullptr);

}  // namespace tesk
