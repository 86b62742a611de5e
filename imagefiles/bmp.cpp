// BMP reading (8-bit palette and 24-bit, 40-byte information header, no
// compression) and 24-bit writing. The palette or the pixels are taken to
// start right after the 54 header bytes; the offset field is not consulted.
#include "imagefiles/bmp.h"

#include <cstdio>
#include <cstring>

#include "imagefiles/pixel_rows.h"
#include "imagefiles/rgb_image.h"
#include "platform/files.h"

namespace tesk {
namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;
constexpr size_t kHeadersSize = kFileHeaderSize + kInfoHeaderSize;

struct BmpHeader {
  int32_t width;
  int32_t height;
  uint16_t bitCount;
  uint32_t compression;
  uint32_t pixelBlockSize;
  uint32_t coloursUsed;
};

BmpHeader parseHeader(const uint8_t* p) {
  BmpHeader h;
  h.width = static_cast<int32_t>(readLE32(p + 18));
  h.height = static_cast<int32_t>(readLE32(p + 22));
  h.bitCount = readLE16(p + 28);
  h.compression = readLE32(p + 30);
  h.pixelBlockSize = readLE32(p + 34);
  h.coloursUsed = readLE32(p + 46);
  return h;
}

uint64_t paddedRowSize(uint64_t rowBytes) { return (rowBytes + 3) & ~uint64_t{3}; }

// The pixel block must lie in the `available` bytes and hold every row; a
// block that claims less (0 included) is broken.
bool pixelBlockFits(const BmpHeader& h, uint64_t available, uint64_t rowStride) {
  return h.pixelBlockSize != 0 && h.pixelBlockSize <= available &&
         h.pixelBlockSize / rowStride >= static_cast<uint64_t>(h.height);
}

}  // namespace

std::optional<std::vector<uint8_t>> readBmpMemory(const uint8_t* data, size_t size, const std::string& name,
                                                  int32_t& width, int32_t& height, std::vector<uint8_t>* palette,
                                                  std::vector<uint8_t>* indices) {
  if (size < kHeadersSize || data[0] != 'B' || data[1] != 'M') return std::nullopt;
  const BmpHeader h = parseHeader(data);
  if (h.compression != 0) return std::nullopt;
  if (h.bitCount != 8 && h.bitCount != 24) {
    std::printf("%s: %dx%d\n", name.c_str(), h.width, h.height);
    std::printf("colors used: %d\n", static_cast<int>(h.coloursUsed));
    std::printf("bitcount: %d\n", h.bitCount);
    return std::nullopt;
  }
  // Top-down files (negative height) and empty pictures are refused.
  if (h.width <= 0 || h.height <= 0) return std::nullopt;

  const uint64_t w = static_cast<uint64_t>(h.width);
  const uint64_t rows = static_cast<uint64_t>(h.height);
  const uint64_t available = size - kHeadersSize;

  if (h.bitCount == 8) {
    const uint64_t entries = h.coloursUsed == 0 ? 256 : h.coloursUsed;
    const uint64_t paletteBytes = entries * 4;
    if (paletteBytes > available) return std::nullopt;
    const uint64_t rowStride = paddedRowSize(w);
    if (!pixelBlockFits(h, available - paletteBytes, rowStride)) return std::nullopt;
    const uint8_t* pal = data + kHeadersSize;
    const uint8_t* block = pal + paletteBytes;
    std::vector<uint8_t> plane(static_cast<size_t>(w * rows * 3));
    for (uint64_t r = 0; r < rows; ++r) {
      const uint8_t* src = block + (rows - r - 1) * rowStride;
      uint8_t* dst = plane.data() + r * w * 3;
      for (uint64_t i = 0; i < w; ++i) {
        const uint64_t index = src[i];
        if (index >= entries) return std::nullopt;
        const uint8_t* entry = pal + index * 4;
        dst[0] = entry[2];
        dst[1] = entry[1];
        dst[2] = entry[0];
        dst += 3;
      }
    }
    width = h.width;
    height = h.height;
    if (palette) palette->assign(pal, pal + paletteBytes);
    if (indices) indices->assign(block, block + h.pixelBlockSize);
    return plane;
  }

  const uint64_t rowStride = paddedRowSize(w * 3);
  if (!pixelBlockFits(h, available, rowStride)) return std::nullopt;
  const uint8_t* block = data + kHeadersSize;
  std::vector<uint8_t> plane(static_cast<size_t>(w * rows * 3));
  for (uint64_t r = 0; r < rows; ++r) {
    const uint8_t* src = block + (rows - r - 1) * rowStride;
    uint8_t* dst = plane.data() + r * w * 3;
    for (uint64_t i = 0; i < w; ++i) {
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
      src += 3;
      dst += 3;
    }
  }
  width = h.width;
  height = h.height;
  return plane;
}

std::optional<std::vector<uint8_t>> readBmp(const std::string& path, int32_t& width, int32_t& height,
                                            std::vector<uint8_t>* palette, std::vector<uint8_t>* indices) {
  // 24-bit files, the common case, go straight from the file into the plane
  // and are turned around in place: no second copy of a large image. They
  // pass exactly the checks of readBmpMemory, which reads every other file.
  const auto head = readFileBytes(path, kHeadersSize);
  if (!head) return std::nullopt;
  if (head->size() == kHeadersSize && (*head)[0] == 'B' && (*head)[1] == 'M') {
    const BmpHeader h = parseHeader(head->data());
    const auto length = fileLength(path);
    if (h.compression == 0 && h.bitCount == 24 && h.width > 0 && h.height > 0 && length &&
        *length >= kHeadersSize) {
      const uint64_t w = static_cast<uint64_t>(h.width);
      const uint64_t rows = static_cast<uint64_t>(h.height);
      const uint64_t rowStride = paddedRowSize(w * 3);
      if (!pixelBlockFits(h, *length - kHeadersSize, rowStride)) return std::nullopt;
      std::vector<uint8_t> plane(static_cast<size_t>(rowStride * rows));
      if (!readFileRange(path, kHeadersSize, plane.data(), plane.size())) return std::nullopt;
      for (uint64_t k = 1; k < rows && rowStride != w * 3; ++k)
        std::memmove(plane.data() + k * w * 3, plane.data() + k * rowStride, static_cast<size_t>(w * 3));
      plane.resize(static_cast<size_t>(w * rows * 3));
      flipRowsSwapRedBlue(plane.data(), w, rows);
      width = h.width;
      height = h.height;
      return plane;
    }
  }
  const auto bytes = readFileBytes(path);
  if (!bytes) return std::nullopt;
  return readBmpMemory(bytes->data(), bytes->size(), path, width, height, palette, indices);
}

std::optional<std::vector<uint8_t>> encodeBmp(int32_t width, int32_t height, const uint8_t* rgb) {
  if (width <= 0 || height <= 0) return std::nullopt;
  const uint64_t w = static_cast<uint64_t>(width);
  const uint64_t rows = static_cast<uint64_t>(height);
  const uint64_t rowStride = paddedRowSize(w * 3);
  const uint64_t blockSize = rowStride * rows;
  if (blockSize > UINT32_MAX - kHeadersSize) return std::nullopt;

  std::vector<uint8_t> file(static_cast<size_t>(kHeadersSize + blockSize), 0);
  uint8_t* p = file.data();
  p[0] = 'B';
  p[1] = 'M';
  writeLE32(p + 2, static_cast<uint32_t>(kHeadersSize + blockSize));
  writeLE32(p + 10, kHeadersSize);
  writeLE32(p + 14, kInfoHeaderSize);
  writeLE32(p + 18, static_cast<uint32_t>(width));
  writeLE32(p + 22, static_cast<uint32_t>(height));
  writeLE16(p + 26, 1);
  writeLE16(p + 28, 24);
  writeLE32(p + 34, static_cast<uint32_t>(blockSize));

  uint8_t* block = p + kHeadersSize;
  for (uint64_t k = 0; k < rows; ++k) {
    const uint8_t* src = rgb + (rows - 1 - k) * w * 3;
    uint8_t* dst = block + k * rowStride;
    for (uint64_t i = 0; i < w; ++i) {
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
      src += 3;
      dst += 3;
    }
  }
  return file;
}

bool writeBmp(const std::string& path, int32_t width, int32_t height, const uint8_t* rgb) {
  const auto file = encodeBmp(width, height, rgb);
  if (!file) return false;
  return writeFileReplacing(path, {{file->data(), file->size()}});
}

}  // namespace tesk
