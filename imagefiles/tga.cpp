// TGA reading and writing: uncompressed true-colour (type 2), rows bottom-up,
// 24-bit with descriptor 0 or 32-bit with descriptor 8 (eight alpha bits).
#include "imagefiles/tga.h"

#include "imagefiles/pixel_rows.h"
#include "imagefiles/rgb_image.h"
#include "platform/files.h"

namespace tesk {
namespace {

constexpr size_t kHeaderSize = 18;

// The header checks: no image ID, no colour map, uncompressed true-colour,
// 24-bit with descriptor 0 or 32-bit with descriptor 8, sides above 0, and a
// pixel block that fits in a file of `size` bytes.
bool checkTgaHeader(const uint8_t* data, uint64_t size, int32_t& width, int32_t& height, size_t& bytesPerPixel) {
  if (size < kHeaderSize) return false;
  static const uint8_t kExpected[8] = {0, 0, 2, 0, 0, 0, 0, 0};
  for (int i = 0; i < 8; ++i)
    if (data[i] != kExpected[i]) return false;
  const uint32_t w = readLE16(data + 12);
  const uint32_t h = readLE16(data + 14);
  const uint8_t depth = data[16];
  const uint8_t descriptor = data[17];
  if (depth == 24 && descriptor == 0)
    bytesPerPixel = 3;
  else if (depth == 32 && descriptor == 8)
    bytesPerPixel = 4;
  else
    return false;
  if (w == 0 || h == 0) return false;
  if (uint64_t{w} * h * bytesPerPixel > size - kHeaderSize) return false;
  width = static_cast<int32_t>(w);
  height = static_cast<int32_t>(h);
  return true;
}

}  // namespace

std::optional<std::vector<uint8_t>> readTgaMemory(const uint8_t* data, size_t size, int32_t& width,
                                                  int32_t& height, std::vector<uint8_t>& alpha) {
  int32_t tw = 0, th = 0;
  size_t bytesPerPixel = 0;
  if (!checkTgaHeader(data, size, tw, th, bytesPerPixel)) return std::nullopt;
  const uint64_t w = static_cast<uint64_t>(tw), h = static_cast<uint64_t>(th);
  const uint64_t pixels = w * h;

  const uint8_t* raw = data + kHeaderSize;
  std::vector<uint8_t> plane(static_cast<size_t>(pixels * 3));
  std::vector<uint8_t> alphaPlane(bytesPerPixel == 4 ? static_cast<size_t>(pixels) : 0);
  for (uint64_t r = 0; r < h; ++r) {
    const uint8_t* src = raw + (h - r - 1) * w * bytesPerPixel;
    uint8_t* dst = plane.data() + r * w * 3;
    uint8_t* dstAlpha = bytesPerPixel == 4 ? alphaPlane.data() + r * w : nullptr;
    for (uint64_t i = 0; i < w; ++i) {
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
      if (dstAlpha) dstAlpha[i] = src[3];
      src += bytesPerPixel;
      dst += 3;
    }
  }
  width = static_cast<int32_t>(w);
  height = static_cast<int32_t>(h);
  alpha = std::move(alphaPlane);
  return plane;
}

std::optional<std::vector<uint8_t>> readTga(const std::string& path, int32_t& width, int32_t& height,
                                            std::vector<uint8_t>& alpha) {
  // The pixel block goes straight from the file into the plane and is turned
  // around in place: no second copy of a large image. The header passes the
  // same checks as in readTgaMemory.
  const auto head = readFileBytes(path, kHeaderSize);
  const auto length = fileLength(path);
  if (!head || !length || head->size() < kHeaderSize) return std::nullopt;
  int32_t w = 0, h = 0;
  size_t bytesPerPixel = 0;
  if (!checkTgaHeader(head->data(), *length, w, h, bytesPerPixel)) return std::nullopt;
  const uint64_t pixels = uint64_t(w) * uint64_t(h);
  std::vector<uint8_t> plane(static_cast<size_t>(pixels * bytesPerPixel));
  if (!readFileRange(path, kHeaderSize, plane.data(), plane.size())) return std::nullopt;
  std::vector<uint8_t> alphaPlane;
  if (bytesPerPixel == 4) {
    // Split off the alpha bytes, packing the colour to 3 bytes a pixel; the
    // write position never passes the read position.
    alphaPlane.resize(static_cast<size_t>(pixels));
    uint8_t* src = plane.data();
    uint8_t* dst = plane.data();
    for (uint64_t i = 0; i < pixels; ++i, src += 4, dst += 3) {
      alphaPlane[i] = src[3];
      const uint8_t b = src[0], g = src[1], r = src[2];
      dst[0] = b;
      dst[1] = g;
      dst[2] = r;
    }
    plane.resize(static_cast<size_t>(pixels * 3));
    flipRows(alphaPlane.data(), uint64_t(w), uint64_t(h));
  }
  flipRowsSwapRedBlue(plane.data(), uint64_t(w), uint64_t(h));
  width = w;
  height = h;
  alpha = std::move(alphaPlane);
  return plane;
}

std::optional<std::vector<uint8_t>> encodeTga(int32_t width, int32_t height, const uint8_t* rgb,
                                              const uint8_t* alpha) {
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
