// readImage: the one entry point that reads a source image of any kind.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "imagefiles/rgb_image.h"

namespace tesk {

// Reads a source image into `image` and returns 1, or returns 0 and leaves
// `image` untouched. The kind is told by the file's bytes: a file that starts
// with "BM" is a BMP whatever its name; PNG, JPEG, GIF and Photoshop files by
// their signatures; any other file named "*.bmp" (lower case) is refused as a
// broken BMP, and everything else that can start a TGA is one. tesk's own
// BMP and TGA readers read every file they take, RLE BMP and PSD files have
// readers of their own, and the decoder (image_decoder.h) reads the PNG,
// JPEG and GIF files and the BMP and TGA forms the own readers refuse. The file is
// read once, at most the larger of the readers' limits. On failure `why`,
// when given, receives the cause in a few words for a message: why the file
// can't be read, the kind of image it is when tesk doesn't read that kind
// ("WebP image is not supported (...)"), or what is broken in it ("the file
// ends early (cut-off PNG image)").
int readImage(const std::string& path, RgbImage& image, std::string* why = nullptr);

// The same over a whole file's bytes, which it takes over; `name` stands for
// the path, both for the choice of reader and in diagnostics.
int readImageBytes(std::vector<uint8_t> bytes, const std::string& name, RgbImage& image, std::string* why = nullptr);

class RowFeed;

// readImage that may return before the pixels are all there: for a large
// PNG of the forms tesk reads itself or a large baseline JPEG, `feed` is
// set and the rows fill in from the top while the caller goes on (it waits
// on the feed for the rows it needs, and keeps `image` where it is until
// the feed is gone). Should the feed find the file broken, read it again
// with readImage, which says why. For every other file `feed` stays empty
// and this is readImage.
int readImageAhead(const std::string& path, RgbImage& image, std::unique_ptr<RowFeed>& feed,
                   std::string* why = nullptr);

}  // namespace tesk
