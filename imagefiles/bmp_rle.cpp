// RLE8 and RLE4 BMP decoding: the runs are expanded into a plane of palette
// indices (rows stored bottom-up), which is then looked up.
#include "imagefiles/bmp_rle.h"

#include <algorithm>
#include <new>
#include <vector>

#include "imagefiles/image_decoder.h"
#include "imagefiles/read_reasons.h"
#include "platform/byte_order.h"

namespace tesk {
namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kHeadersSize = 54;

}  // namespace

bool isRleBmp(const uint8_t* data, size_t size) {
  if (size < kHeadersSize || data[0] != 'B' || data[1] != 'M' || readLE32(data + 14) < 40) return false;
  const uint32_t compression = readLE32(data + 30);
  return compression == 1 || compression == 2;
}

bool readRleBmp(const uint8_t* data, size_t size, RgbImage& image, std::string* why) {
  if (!isRleBmp(data, size)) return refuse(why, "not an RLE-compressed BMP");
  const uint64_t infoSize = readLE32(data + 14);
  const int32_t width = static_cast<int32_t>(readLE32(data + 18));
  const int32_t height = static_cast<int32_t>(readLE32(data + 22));
  const uint16_t bitCount = readLE16(data + 28);
  const uint32_t compression = readLE32(data + 30);
  const uint32_t coloursUsed = readLE32(data + 46);
  const int bits = compression == 1 ? 8 : 4;
  if (bitCount != bits)
    return refuse(why, "the BMP's RLE" + std::to_string(bits) + " compression needs " + std::to_string(bits) +
                           "-bit pixels, not " + std::to_string(bitCount) + "-bit");
  // RLE pictures are always stored bottom-up; a negative height is broken.
  if (width <= 0 || height <= 0)
    return refuse(why, "BMP size " + std::to_string(width) + "x" + std::to_string(height) + " holds no picture");
  if (width > kDecodedMaxSide || height > kDecodedMaxSide || int64_t{width} * height > kDecodedMaxPixels)
    return refuse(why, imageTooLarge("RLE-compressed BMP", width, height));
  // A run of two bytes covers at most 255 pixels; allowing a byte for every
  // 1024 pixels leaves room for the codes that skip ahead, and keeps a few
  // bytes from claiming a picture of hundreds of megabytes.
  const uint64_t fewest = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) / 1024;
  if (size < fewest)
    return refuse(why, "an RLE-compressed BMP of " + std::to_string(size) + " bytes can't hold " +
                           std::to_string(width) + "x" + std::to_string(height) + " pixels");

  const uint64_t maxEntries = uint64_t{1} << bits;
  const uint64_t entries = coloursUsed == 0 || coloursUsed > maxEntries ? maxEntries : coloursUsed;
  const uint64_t paletteStart = kFileHeaderSize + infoSize;
  const uint64_t paletteEnd = paletteStart + entries * 4;
  if (paletteEnd > size) return refuse(why, fileEndsEarly(size, paletteEnd));
  const uint64_t offset = readLE32(data + 10);
  if (offset < paletteEnd || offset > size)
    return refuse(why, "the BMP's pixel data offset " + std::to_string(offset) + " lies outside " +
                           std::to_string(paletteEnd) + " to " + std::to_string(size));

  const uint64_t w = static_cast<uint64_t>(width);
  const uint64_t h = static_cast<uint64_t>(height);
  std::vector<uint8_t> indices;
  try {
    indices.assign(static_cast<size_t>(w * h), 0);
  } catch (const std::bad_alloc&) {
    return refuse(why, "not enough memory for a " + std::to_string(width) + "x" + std::to_string(height) + " image");
  }
  // x and y count from the stored first (bottom) row; both only grow, by at
  // most 255 for every two bytes read, so they cannot overflow.
  uint64_t x = 0, y = 0;
  auto put = [&](uint8_t index) {
    if (x < w && y < h) indices[static_cast<size_t>((h - 1 - y) * w + x)] = index;
    ++x;
  };
  const uint8_t* p = data + offset;
  const uint8_t* const end = data + size;
  bool closed = false;
  while (!closed) {
    if (end - p < 2) {
      if (y >= h) break;  // every row ended; only the end-of-picture mark is missing
      return refuse(why, "the file ends early (the RLE-compressed pixels stop in row " + std::to_string(y + 1) +
                             " of " + std::to_string(h) + ")");
    }
    const uint8_t count = p[0], code = p[1];
    p += 2;
    if (count > 0) {  // a run of one index (RLE8) or of two alternating ones (RLE4)
      for (unsigned i = 0; i < count; ++i) put(bits == 8 ? code : (i % 2 == 0 ? code >> 4 : code & 0x0F));
      continue;
    }
    switch (code) {
      case 0:  // end of line
        x = 0;
        ++y;
        break;
      case 1:  // end of picture
        closed = true;
        break;
      case 2:  // move right and up
        if (end - p < 2) return refuse(why, "the file ends early (in a move of the RLE-compressed pixels)");
        x += p[0];
        y += p[1];
        p += 2;
        break;
      default: {  // `code` indices stored as they are, padded to two bytes
        const size_t stored = bits == 8 ? code : (code + 1u) / 2;
        if (static_cast<size_t>(end - p) < stored)
          return refuse(why, "the file ends early (in a stretch of the RLE-compressed pixels)");
        for (unsigned i = 0; i < code; ++i) put(bits == 8 ? p[i] : (i % 2 == 0 ? p[i / 2] >> 4 : p[i / 2] & 0x0F));
        p += std::min(static_cast<size_t>(end - p), (stored + 1) & ~size_t{1});
      }
    }
  }

  const uint8_t* palette = data + paletteStart;
  std::vector<uint8_t> rgb;
  try {
    rgb.resize(indices.size() * 3);
  } catch (const std::bad_alloc&) {
    return refuse(why, "not enough memory for a " + std::to_string(width) + "x" + std::to_string(height) + " image");
  }
  for (size_t i = 0; i < indices.size(); ++i) {
    if (indices[i] >= entries)
      return refuse(why, "a pixel of the BMP uses colour " + std::to_string(indices[i]) + " of a " +
                             std::to_string(entries) + "-colour palette");
    const uint8_t* entry = palette + indices[i] * 4;
    rgb[i * 3] = entry[2];
    rgb[i * 3 + 1] = entry[1];
    rgb[i * 3 + 2] = entry[0];
  }
  image.width = width;
  image.height = height;
  image.rgb = std::move(rgb);
  image.alpha.clear();
  return true;
}

}  // namespace tesk
