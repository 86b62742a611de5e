// BMP reading (8-bit palette and 24-bit, no compression, a 40-, 108- or
// 124-byte information header) and 24-bit writing.
#include "imagefiles/bmp.h"

#include <cstring>
#include <new>

#include "imagefiles/pixel_rows.h"
#include "imagefiles/read_reasons.h"
#include "imagefiles/rgb_image.h"
#include "platform/byte_order.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace tesk {
namespace {

// The file header is "BM", the file size and the pixel data offset (at byte 10); the information
// header's size field follows it at byte 14.
constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;
// 54 bytes: the least a file needs before checkBmp reads the fields from byte 18 up to the
// colours-used count at 46..49.
constexpr size_t kHeadersSize = kFileHeaderSize + kInfoHeaderSize;

// What the headers say, once they have been checked against the file.
struct BmpLayout {
  int32_t width = 0;
  int32_t height = 0;
  uint16_t bitCount = 0;
  uint64_t pixelOffset = 0;   // where the pixel block starts
  uint64_t blockSize = 0;     // the pixel block size field
  // Derived by checkBmp from the width and bit count, never read from the file.
  uint64_t rowStride = 0;     // bytes of a stored row, padding included
  uint64_t paletteStart = 0;  // 8-bit: right after the information header
  // The colours-used field, or 256 when it is 0; it may be larger than 256, but an 8-bit index
  // never reaches past 255.
  uint64_t paletteEntries = 0;
};

// Stored rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits take 15 bytes, stored as
// 16; 5 pixels at 8 bits take 5, stored as 8.
uint64_t paddedRowSize(uint64_t rowBytes) { return (rowBytes + 3) & ~uint64_t{3}; }

// The kind of a compressed file, for its refusal.
std::string compressedKind(uint32_t compression, uint16_t bitCount) {
  // Only called for a non-zero compression field, so 0 has no case here.
  switch (compression) {
    case 1:
    case 2:
      return "RLE-compressed BMP";
    case 3:
    case 6:  // bit fields only say where the channels lie in 16- and 32-bit pixels
      return std::to_string(bitCount) + "-bit BMP";
    case 4:
      return "JPEG-compressed BMP";
    case 5:
      return "PNG-compressed BMP";
  }
  return "BMP with compression " + std::to_string(compression);
}

// Checks the headers and where the palette and the pixels lie against a file
// of `size` bytes; on failure says why.
bool checkBmp(const uint8_t* data, uint64_t size, const std::string& name, BmpLayout& out, std::string* why) {
  // The checks run in file order, so each refusal names the first thing wrong and says how many
  // bytes would have been needed.
  if (size == 0) return refuse(why, fileIsEmpty());
  if (size < 2 || data[0] != 'B' || data[1] != 'M')
    return refuse(why, "not a BMP file (it does not start with \"BM\")");
  // The information header's size field at 14..17 must be there before anything else can be
  // judged; an early end is reported against the 54 bytes of the smallest headers.
  if (size < kFileHeaderSize + 4) return refuse(why, fileEndsEarly(size, kHeadersSize));
  const uint32_t infoSize = readLE32(data + 14);
  // The old OS/2 header holds 16-bit sizes where every other one holds 32-bit ones.
  if (infoSize == 12) return refuse(why, notSupported("OS/2 BMP (12-byte header)"));
  const bool knownInfoSize = infoSize == 40 || infoSize == 108 || infoSize == 124;
  if (size < kHeadersSize)
    return refuse(why, fileEndsEarly(size, kFileHeaderSize + (knownInfoSize ? infoSize : kInfoHeaderSize)));

  BmpLayout h;
  h.width = static_cast<int32_t>(readLE32(data + 18));
  h.height = static_cast<int32_t>(readLE32(data + 22));
  h.bitCount = readLE16(data + 28);
  const uint32_t compression = readLE32(data + 30);
  h.blockSize = readLE32(data + 34);
  const uint32_t coloursUsed = readLE32(data + 46);
  // Compression is checked before the bit count, so a compressed file is refused for its
  // compression whatever its depth.
  if (compression != 0) return refuse(why, notSupported(compressedKind(compression, h.bitCount)));
  if (h.bitCount != 8 && h.bitCount != 24) {
    trace("%s: %dx%d\n", name.c_str(), h.width, h.height);
    trace("colors used: %d\n", static_cast<int>(coloursUsed));
    trace("bitcount: %d\n", h.bitCount);
    return refuse(why, notSupported(std::to_string(h.bitCount) + "-bit BMP"));
  }
  // 40, 108 and 124 share the first 40 bytes, which is all this reader uses; the rest of a longer
  // header is only skipped.
  if (!knownInfoSize)
    return refuse(why, notSupported("BMP with a " + std::to_string(infoSize) + "-byte information header"));
  // 54, 122 or 138.
  const uint64_t headersEnd = kFileHeaderSize + uint64_t{infoSize};
  if (size < headersEnd) return refuse(why, fileEndsEarly(size, headersEnd));
  if (h.height < 0) return refuse(why, notSupported("top-down BMP (negative height)"));
  if (h.width <= 0 || h.height == 0)
    return refuse(why, "BMP size " + std::to_string(h.width) + "x" + std::to_string(h.height) + " holds no picture");

  uint64_t dataStart = headersEnd;
  // The palette starts right after the information header, 4 bytes an entry: with a 40-byte header
  // and 256 colours it fills bytes 54..1077 and the pixels may start at 1078 at the earliest.
  if (h.bitCount == 8) {
    h.paletteStart = headersEnd;
    h.paletteEntries = coloursUsed == 0 ? 256 : coloursUsed;
    dataStart = headersEnd + h.paletteEntries * 4;
    if (dataStart > size) return refuse(why, fileEndsEarly(size, dataStart));
  }
  h.pixelOffset = readLE32(data + 10);
  if (h.pixelOffset < dataStart)
    return refuse(why, "the BMP's pixel data offset " + std::to_string(h.pixelOffset) + " points inside its " +
                           (dataStart == headersEnd ? "headers" : "palette") + ", which end at " +
                           std::to_string(dataStart));
  if (h.pixelOffset > size)
    return refuse(why, "the BMP's pixel data offset " + std::to_string(h.pixelOffset) +
                           " lies past the end of the file (" + std::to_string(size) + " bytes)");

  const uint64_t w = static_cast<uint64_t>(h.width);
  const uint64_t rows = static_cast<uint64_t>(h.height);
  h.rowStride = paddedRowSize(h.bitCount == 8 ? w : w * 3);
  if (h.blockSize == 0) return refuse(why, "the BMP's pixel data size field is 0");
  // Dividing avoids multiplying the stride by the row count: width 10 at 24 bits gives a stride of
  // 32, so 4 rows need 128 bytes, and a size field of 127 gives 127/32 = 3 < 4 and is refused.
  if (h.blockSize / h.rowStride < rows)
    return refuse(why, "the BMP's pixel data size field (" + std::to_string(h.blockSize) + " bytes) is less than its " +
                           std::to_string(h.width) + "x" + std::to_string(h.height) + " pixels need");
  // Cannot wrap, since the offset was checked to lie at or before the end of the file.
  if (h.blockSize > size - h.pixelOffset) return refuse(why, fileEndsEarly(size, h.pixelOffset + h.blockSize));
  // `out` is written only when every check has passed.
  out = h;
  return true;
}

std::string noMemory(const BmpLayout& h) {
  return "not enough memory for a " + std::to_string(h.width) + "x" + std::to_string(h.height) + " image";
}

}  // namespace

// Takes the bytes by value so that a 24-bit picture can be unpacked in the same buffer and handed
// back without a second allocation.
std::optional<std::vector<uint8_t>> readBmpBytes(std::vector<uint8_t> bytes, const std::string& name, int32_t& width,
                                                 int32_t& height, std::vector<uint8_t>* palette,
                                                 std::vector<uint8_t>* indices, std::string* why) {
  BmpLayout h;
  if (!checkBmp(bytes.data(), bytes.size(), name, h, why)) return std::nullopt;
  const uint64_t w = static_cast<uint64_t>(h.width);
  const uint64_t rows = static_cast<uint64_t>(h.height);

  if (h.bitCount == 8) {
    const uint8_t* pal = bytes.data() + h.paletteStart;
    const uint8_t* block = bytes.data() + h.pixelOffset;
    std::vector<uint8_t> plane;
    // The size comes from the file and may be far beyond memory; the failure is turned into a
    // reason instead of leaving the function.
    try {
      plane.resize(static_cast<size_t>(w * rows * 3));
    } catch (const std::bad_alloc&) {
      setReason(why, noMemory(h));
      return std::nullopt;
    }
    for (uint64_t r = 0; r < rows; ++r) {
      // Rows are stored bottom-up, so the plane's top row r = 0 comes from the last stored row.
      const uint8_t* src = block + (rows - r - 1) * h.rowStride;
      uint8_t* dst = plane.data() + r * w * 3;
      for (uint64_t i = 0; i < w; ++i) {
        const uint64_t index = src[i];
        // Only reachable when the colours-used field is below 256.
        if (index >= h.paletteEntries) {
          setReason(why, "a pixel of the BMP uses colour " + std::to_string(index) + " of a " +
                             std::to_string(h.paletteEntries) + "-colour palette");
          return std::nullopt;
        }
        // Palette entries are blue, green, red and an unused byte; the plane is red, green, blue.
        const uint8_t* entry = pal + index * 4;
        dst[0] = entry[2];
        dst[1] = entry[1];
        dst[2] = entry[0];
        dst += 3;
      }
    }
    width = h.width;
    height = h.height;
    // Handed out as stored: 4 bytes an entry, and the whole pixel block with its row padding,
    // still bottom-up.
    if (palette) palette->assign(pal, pal + h.paletteEntries * 4);
    if (indices) indices->assign(block, block + h.blockSize);
    return plane;
  }

  // 24-bit: the plane is made where the file's bytes lie. The stored rows
  // move down to the start without their padding (each row's new place lies
  // at or before its old one, so going upwards overwrites nothing still
  // needed), then the rows are turned around and red and blue exchanged.
  const uint64_t rowBytes = w * 3;
  uint8_t* base = bytes.data();
  for (uint64_t k = 0; k < rows; ++k)
    std::memmove(base + k * rowBytes, base + h.pixelOffset + k * h.rowStride, static_cast<size_t>(rowBytes));
  // Drops the headers' room and the padding now left at the end: 5 pixels by 2 rows keeps 30
  // bytes.
  bytes.resize(static_cast<size_t>(rowBytes * rows));
  flipRowsSwapRedBlue(bytes.data(), w, rows);
  width = h.width;
  height = h.height;
  return bytes;
}

// Runs the header checks alone, without decoding; an 8-bit file with a pixel past its palette
// passes here yet is refused by readBmpBytes.
bool bmpReaderTakes(const uint8_t* data, size_t size, const std::string& name, std::string* why) {
  BmpLayout h;
  return checkBmp(data, size, name, h, why);
}

std::optional<std::vector<uint8_t>> readBmpMemory(const uint8_t* data, size_t size, const std::string& name,
                                                  int32_t& width, int32_t& height, std::vector<uint8_t>* palette,
                                                  std::vector<uint8_t>* indices, std::string* why) {
  // Copies the bytes, as readBmpBytes consumes its own buffer.
  return readBmpBytes(std::vector<uint8_t>(data, data + size), name, width, height, palette, indices, why);
}

std::optional<std::vector<uint8_t>> readBmp(const std::string& path, int32_t& width, int32_t& height,
                                            std::vector<uint8_t>* palette, std::vector<uint8_t>* indices,
                                            std::string* why) {
  FileError error;
  // Files over kBmpMaxFileSize are refused while reading, with their reason from
  // describeFileError.
  std::optional<std::vector<uint8_t>> bytes = readWholeFile(path, kBmpMaxFileSize, &error);
  if (!bytes) {
    setReason(why, describeFileError(error));
    return std::nullopt;
  }
  // The path stands as the name, which checkBmp uses only in its trace of an unsupported bit
  // count.
  return readBmpBytes(std::move(*bytes), path, width, height, palette, indices, why);
}

// Writes a 24-bit, uncompressed, bottom-up file with a 40-byte information header and no palette,
// from top-down RGB rows.
std::optional<std::vector<uint8_t>> encodeBmp(int32_t width, int32_t height, const uint8_t* rgb) {
  if (width <= 0 || height <= 0) return std::nullopt;
  const uint64_t w = static_cast<uint64_t>(width);
  const uint64_t rows = static_cast<uint64_t>(height);
  const uint64_t rowStride = paddedRowSize(w * 3);
  const uint64_t blockSize = rowStride * rows;
  // The file size field holds 32 bits: 3x2 pixels give a stride of 12, a block of 24 and a file of
  // 78 bytes.
  if (blockSize > UINT32_MAX - kHeadersSize) return std::nullopt;

  // Zero-filled, so the row padding and the reserved, compression and colour fields stay 0.
  std::vector<uint8_t> file(static_cast<size_t>(kHeadersSize + blockSize), 0);
  uint8_t* p = file.data();
  p[0] = 'B';
  p[1] = 'M';
  writeLE32(p + 2, static_cast<uint32_t>(kHeadersSize + blockSize));
  // The pixels follow the headers at once, at byte 54.
  writeLE32(p + 10, kHeadersSize);
  writeLE32(p + 14, kInfoHeaderSize);
  writeLE32(p + 18, static_cast<uint32_t>(width));
  writeLE32(p + 22, static_cast<uint32_t>(height));
  writeLE16(p + 26, 1);
  writeLE16(p + 28, 24);
  writeLE32(p + 34, static_cast<uint32_t>(blockSize));

  uint8_t* block = p + kHeadersSize;
  for (uint64_t k = 0; k < rows; ++k) {
    // The first stored row is the picture's bottom row.
    const uint8_t* src = rgb + (rows - 1 - k) * w * 3;
    uint8_t* dst = block + k * rowStride;
    for (uint64_t i = 0; i < w; ++i) {
      // RGB in, blue, green, red out.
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
  // Hands the encoded file over as one piece; false when encoding or writing fails.
  return writeFileReplacing(path, {{file->data(), file->size()}});
}

}  // namespace tesk
