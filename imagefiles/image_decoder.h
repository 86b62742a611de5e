// The decoder for the image kinds tesk has no reader of its own for (PNG,
// JPEG, GIF, and the TGA and BMP forms its own readers refuse): stb's
// decoders, compiled into both builds, over a file's bytes in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "imagefiles/rgb_image.h"

namespace tesk {

// The largest picture decoded: 65535 pixels a side (a TGA's largest) and
// 128 Mi pixels in all (the pixels of the largest 32-bit TGA tesk reads), so
// that the decoder's own four bytes a pixel stay within 512 MB.
constexpr int64_t kDecodedMaxSide = 65535;
constexpr int64_t kDecodedMaxPixels = int64_t{1} << 27;

// "PNG image of 70000x2 pixels is larger than tesk reads (...)": a size past
// the limits, refused before anything is decoded.
// A size of 0 stands for one the header gives past even the decoder's limits.
inline std::string imageTooLarge(const std::string& kind, int64_t width, int64_t height) {
  const std::string size =
      width > 0 && height > 0 ? " of " + std::to_string(width) + "x" + std::to_string(height) + " pixels" : "";
  return kind + size + " is larger than tesk reads (at most " + std::to_string(kDecodedMaxSide) + " pixels a side and " +
         std::to_string(kDecodedMaxPixels) + " in all)";
}

enum class DecodeResult {
  Decoded,
  TooLarge,   // the header's size is past the limits; nothing was decoded
  EndsEarly,  // the decoder needed bytes past the end of the file
  Failed,     // the decoder refused the file; `detail` says why
};

// Decodes the file's bytes into `image` (colour plane, and the alpha plane
// whenever the decoded picture has an alpha channel: a grey-and-alpha or RGBA
// file, a PNG with tRNS, every GIF). 16-bit channels are rounded to
// eight bits as (v * 255 + 32767) / 65535. The size is read from the header
// and checked against the limits before any pixel is decoded. On failure the
// image is untouched and `detail`, when given, receives the decoder's reason for Failed;
// `width` and `height` receive the header's size for TooLarge (0 when the
// header's size lies past what the decoder itself handles).
DecodeResult decodeImage(const uint8_t* data, size_t size, RgbImage& image, int64_t& width, int64_t& height,
                         std::string* detail = nullptr);

class RowFeed;

// decodeImage started rather than finished, for the files whose rows can
// come out from the top while the rest is decoded (row_feed.h): a PNG of
// the forms tesk reads itself (png_read.h) and a baseline JPEG of one or
// three components in one scan. The same limits are checked first. Null,
// with `image` untouched, for any other file or one the limits refuse:
// decode that with decodeImage, which says why. When the feed finds the
// file broken, decodeImage says why too.
std::unique_ptr<RowFeed> startDecodeAhead(const uint8_t* data, size_t size, RgbImage& image);

}  // namespace tesk
