// TGA reading and writing: uncompressed true-colour (type 2), rows bottom-up,
// 24-bit with descriptor 0 or 32-bit with descriptor 8 (eight alpha bits).
#include "imagefiles/tga.h"

#include <cstring>
#include <new>

#include "imagefiles/pixel_rows.h"
#include "imagefiles/read_reasons.h"
#include "imagefiles/rgb_image.h"
#include "platform/byte_order.h"
#include "platform/files.h"

namespace tesk {
namespace {

constexpr size_t kHeaderSize = 18;

// The image types TGA defines: none, colour-mapped, true-colour and grey,
// each plain (1 to 3) or run-length compressed (9 to 11), and the two
// Huffman-compressed colour-mapped ones.
bool isTgaImageType(uint8_t type) { return type <= 3 || (type >= 9 && type <= 11) || type == 32 || type == 33; }

// The header checks, in the order a reason is given: uncompressed
// true-colour, no image ID, no colour map, 24-bit with descriptor 0 or 32-bit
// with descriptor 8, sides above 0, and a pixel block that fits in a file of
// `size` bytes.
bool checkTgaHeader(const uint8_t* data, uint64_t size, int32_t& width, int32_t& height, size_t& bytesPerPixel,
                    std::string* why) {
  if (size == 0) return refuse(why, fileIsEmpty());
  if (!looksLikeTga(data, static_cast<size_t>(size))) return refuse(why, "not a TGA file");
  if (size < kHeaderSize) return refuse(why, fileEndsEarly(size, kHeaderSize));
  switch (data[2]) {
    case 2:
      break;
    case 0:
      return refuse(why, notSupported("TGA without image data"));
    case 1:
      return refuse(why, notSupported("colour-mapped TGA"));
    case 3:
      return refuse(why, notSupported("greyscale TGA"));
    case 9:
    case 10:
    case 11:
      return refuse(why, notSupported("RLE-compressed TGA"));
    default:
      return refuse(why, notSupported("Huffman-compressed TGA"));
  }
  if (data[0] != 0) return refuse(why, notSupported("TGA with an image ID"));
  for (int i = 1; i < 8; ++i)
    if (i != 2 && data[i] != 0) return refuse(why, notSupported("TGA with a colour map"));
  const uint8_t depth = data[16];
  const uint8_t descriptor = data[17];
  if (depth != 24 && depth != 32) return refuse(why, notSupported(std::to_string(depth) + "-bit TGA"));
  if (descriptor & 0x20) return refuse(why, notSupported("TGA with a top-left origin"));
  if (descriptor & 0x10) return refuse(why, notSupported("TGA with a right-to-left origin"));
  if (descriptor & 0xC0) return refuse(why, notSupported("interleaved TGA"));
  const int alphaBits = descriptor & 0x0F;
  if (alphaBits != (depth == 32 ? 8 : 0))
    return refuse(why,
                  notSupported(std::to_string(depth) + "-bit TGA with " + std::to_string(alphaBits) + " alpha bits"));
  bytesPerPixel = depth / 8;
  const uint32_t w = readLE16(data + 12);
  const uint32_t h = readLE16(data + 14);
  if (w == 0 || h == 0)
    return refuse(why, "TGA size " + std::to_string(w) + "x" + std::to_string(h) + " holds no picture");
  const uint64_t needed = kHeaderSize + uint64_t{w} * h * bytesPerPixel;
  if (needed > size) return refuse(why, fileEndsEarly(size, needed));
  width = static_cast<int32_t>(w);
  height = static_cast<int32_t>(h);
  return true;
}

}  // namespace

bool looksLikeTga(const uint8_t* data, size_t size) {
  return (size < 2 || data[1] <= 1) && (size < 3 || isTgaImageType(data[2]));
}

bool tgaReaderTakes(const uint8_t* data, size_t size, std::string* why) {
  int32_t w = 0, h = 0;
  size_t bytesPerPixel = 0;
  return checkTgaHeader(data, size, w, h, bytesPerPixel, why);
}

std::optional<std::vector<uint8_t>> readTgaBytes(std::vector<uint8_t> bytes, int32_t& width, int32_t& height,
                                                 std::vector<uint8_t>& alpha, std::string* why) {
  int32_t w = 0, h = 0;
  size_t bytesPerPixel = 0;
  if (!checkTgaHeader(bytes.data(), bytes.size(), w, h, bytesPerPixel, why)) return std::nullopt;
  const uint64_t pixels = uint64_t(w) * uint64_t(h);
  // The plane is made where the file's bytes lie: each pixel's three colour
  // bytes move to the front (never past where they are read from), then the
  // rows are turned around and red and blue exchanged.
  std::vector<uint8_t> alphaPlane;
  uint8_t* base = bytes.data();
  if (bytesPerPixel == 4) {
    try {
      alphaPlane.resize(static_cast<size_t>(pixels));
    } catch (const std::bad_alloc&) {
      setReason(why, "not enough memory for a " + std::to_string(w) + "x" + std::to_string(h) + " image");
      return std::nullopt;
    }
    const uint8_t* src = base + kHeaderSize;
    uint8_t* dst = base;
    for (uint64_t i = 0; i < pixels; ++i, src += 4, dst += 3) {
      alphaPlane[i] = src[3];
      const uint8_t b = src[0], g = src[1], r = src[2];
      dst[0] = b;
      dst[1] = g;
      dst[2] = r;
    }
    flipRows(alphaPlane.data(), uint64_t(w), uint64_t(h));
  } else {
    std::memmove(base, base + kHeaderSize, static_cast<size_t>(pixels * 3));
  }
  bytes.resize(static_cast<size_t>(pixels * 3));
  flipRowsSwapRedBlue(bytes.data(), uint64_t(w), uint64_t(h));
  width = w;
  height = h;
  alpha = std::move(alphaPlane);
  return bytes;
}

std::optional<std::vector<uint8_t>> readTgaMemory(const uint8_t* data, size_t size, int32_t& width, int32_t& height,
                                                  std::vector<uint8_t>& alpha, std::string* why) {
  return readTgaBytes(std::vector<uint8_t>(data, data + size), width, height, alpha, why);
}

std::optional<std::vector<uint8_t>> readTga(const std::string& path, int32_t& width, int32_t& height,
                                            std::vector<uint8_t>& alpha, std::string* why) {
  FileError error;
  std::optional<std::vector<uint8_t>> bytes = readWholeFile(path, kTgaMaxFileSize, &error);
  if (!bytes) {
    setReason(why, describeFileError(error));
    return std::nullopt;
  }
  return readTgaBytes(std::move(*bytes), width, height, alpha, why);
}

std::optional<std::vector<uint8_t>> encodeTga(int32_t width, int32_t height, const uint8_t* rgb, const uint8_t* alpha) {
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535) return std::nullopt;
  const uint64_t w = static_cast<uint64_t>(width);
  const uint64_t h = static_cast<uint64_t>(height);
  const uint64_t bytesPerPixel = alpha ? 4 : 3;
  std::vector<uint8_t> file(static_cast<size_t>(kHeaderSize + w * h * bytesPerPixel), 0);
  file[2] = 2;
  writeLE16(&file[12], static_cast<uint32_t>(width));
  writeLE16(&file[14], static_cast<uint32_t>(height));
  file[16] = alpha ? 32 : 24;
  file[17] = alpha ? 8 : 0;
  uint8_t* dst = file.data() + kHeaderSize;
  for (uint64_t k = 0; k < h; ++k) {
    const uint64_t r = h - 1 - k;  // the file's first row is the picture's bottom row
    const uint8_t* src = rgb + r * w * 3;
    const uint8_t* srcAlpha = alpha ? alpha + r * w : nullptr;
    for (uint64_t i = 0; i < w; ++i) {
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
      if (srcAlpha) dst[3] = srcAlpha[i];
      src += 3;
      dst += bytesPerPixel;
    }
  }
  return file;
}

bool writeTga(const std::string& path, int32_t width, int32_t height, const uint8_t* rgb, const uint8_t* alpha) {
  const auto file = encodeTga(width, height, rgb, alpha);
  if (!file) return false;
  return writeFileReplacing(path, {{file->data(), file->size()}});
}

}  // namespace tesk
