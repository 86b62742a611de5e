// PSD composite reading: past the header and the three sections tesk does
// not need (colour mode data, image resources, layers and masks) to the
// image data, one plane per channel.
#include "imagefiles/psd.h"

#include <algorithm>
#include <new>
#include <vector>

#include "imagefiles/image_decoder.h"
#include "imagefiles/read_reasons.h"

namespace tesk {
namespace {

// Signature, version, six reserved bytes, channels, height, width, depth and mode: 4 + 2 + 6 + 2 +
// 4 + 4 + 2 + 2 bytes.
constexpr size_t kHeaderSize = 26;
const char* const kCutOff = "the file ends early (cut-off Photoshop image)";

uint32_t be16(const uint8_t* p) { return uint32_t{p[0]} << 8 | p[1]; }
uint32_t be32(const uint8_t* p) { return be16(p) << 16 | be16(p + 2); }

// Unpacks PackBits rows into `out` (one plane of rows of `rowBytes`); `at`
// moves past the bytes read. False when the data runs out.
bool unpackRow(const uint8_t* data, size_t end, size_t& at, size_t rowLength, uint8_t* out, size_t rowBytes) {
  const size_t rowEnd = at + rowLength;
  if (rowEnd > end) return false;
  size_t written = 0;
  while (at < rowEnd && written < rowBytes) {
    // PackBits: a count n from 0 to 127 copies the next n + 1 bytes. n from -127 to -1 repeats one
    // byte 1 - n times, so -3 gives four copies. -128 does nothing. Bytes past `rowBytes` are read
    // but dropped.
    const int8_t n = static_cast<int8_t>(data[at++]);
    if (n >= 0) {  // n + 1 bytes as they are
      const size_t count = static_cast<size_t>(n) + 1;
      if (at + count > rowEnd) return false;
      for (size_t i = 0; i < count && written < rowBytes; ++i) out[written++] = data[at + i];
      at += count;
    } else if (n != -128) {  // one byte 1 - n times
      if (at >= rowEnd) return false;
      const uint8_t value = data[at++];
      for (int i = 0; i < 1 - n && written < rowBytes; ++i) out[written++] = value;
    }
  }
  // The next row starts where the length table puts it, even when this one filled its bytes early.
  at = rowEnd;
  return written == rowBytes;
}

}  // namespace

bool readPsd(const uint8_t* data, size_t size, RgbImage& image, std::string* why) {
  if (size < kHeaderSize) return refuse(why, kCutOff);
  if (be32(data) != 0x38425053) return refuse(why, "not a Photoshop image");
  if (be16(data + 4) != 1) return refuse(why, notSupported("large-document Photoshop image (PSB)"));
  const uint32_t channels = be16(data + 12);
  // Height comes before width in the header. Both are held as int64_t, so width * height below
  // cannot overflow.
  const int64_t height = be32(data + 14);
  const int64_t width = be32(data + 18);
  const uint32_t depth = be16(data + 22);
  const uint32_t mode = be16(data + 24);
  if (mode != 3)
    return refuse(why, notSupported("Photoshop image in colour mode " + std::to_string(mode)) + " (only RGB is read)");
  if (depth != 8 && depth != 16) return refuse(why, notSupported(std::to_string(depth) + "-bit Photoshop image"));
  if (channels < 3 || channels > 56)
    return refuse(why, "broken Photoshop image (" + std::to_string(channels) + " channels in an RGB picture)");
  if (width <= 0 || height <= 0)
    return refuse(why, "Photoshop image size " + std::to_string(width) + "x" + std::to_string(height) + " holds no picture");
  if (width > kDecodedMaxSide || height > kDecodedMaxSide || width * height > kDecodedMaxPixels)
    return refuse(why, imageTooLarge("Photoshop image", width, height));

  // The three sections, each a 32-bit length and its bytes.
  uint64_t at = kHeaderSize;
  // `at` is 64-bit, so adding a 32-bit section length cannot wrap. A length reaching past the file
  // is caught by the next bounds check.
  for (int section = 0; section < 3; ++section) {
    if (at + 4 > size) return refuse(why, kCutOff);
    at += 4 + uint64_t{be32(data + at)};
  }
  if (at + 2 > size) return refuse(why, kCutOff);
  const uint32_t compression = be16(data + at);
  at += 2;
  if (compression > 1)
    return refuse(why, notSupported(std::string(compression == 2 || compression == 3 ? "ZIP" : "unknown") +
                                    "-compressed Photoshop image"));

  const size_t bytesPerSample = depth / 8;
  const size_t rowBytes = static_cast<size_t>(width) * bytesPerSample;
  const size_t planeBytes = rowBytes * static_cast<size_t>(height);
  // Only the first four channels are read, and the fourth becomes alpha. Any further channels are
  // skipped.
  const uint32_t used = channels >= 4 ? 4 : 3;
  std::vector<uint8_t> planes;
  try {
    planes.resize(planeBytes * used);
  } catch (const std::bad_alloc&) {
    return refuse(why, "not enough memory for a " + std::to_string(width) + "x" + std::to_string(height) + " image");
  }
  if (compression == 0) {
    // Compared against size - at rather than at + bytes. `at` is already known to be within the
    // file.
    if (planeBytes * used > size - at) return refuse(why, kCutOff);
    std::copy(data + at, data + at + planeBytes * used, planes.begin());
  } else {
    // The length of every row of every channel first, then the rows.
    const uint64_t tableBytes = uint64_t{channels} * static_cast<uint64_t>(height) * 2;
    if (tableBytes > size - at) return refuse(why, kCutOff);
    const uint8_t* table = data + at;
    size_t rows = static_cast<size_t>(at + tableBytes);
    for (uint32_t c = 0; c < used; ++c)
      for (int64_t y = 0; y < height; ++y) {
        const size_t length = be16(table + (c * static_cast<uint64_t>(height) + static_cast<uint64_t>(y)) * 2);
        if (!unpackRow(data, size, rows, length, planes.data() + c * planeBytes + static_cast<size_t>(y) * rowBytes,
                       rowBytes))
          return refuse(why, kCutOff);
      }
  }

  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  RgbImage out;
  try {
    out.rgb.resize(pixels * 3);
    out.alpha.resize(used == 4 ? pixels : 0);
  } catch (const std::bad_alloc&) {
    return refuse(why, "not enough memory for a " + std::to_string(width) + "x" + std::to_string(height) + " image");
  }
  auto sample = [&](uint32_t c, size_t i) -> uint8_t {
    const uint8_t* p = planes.data() + c * planeBytes + i * bytesPerSample;
    // A 16-bit sample is rounded to eight bits: 32768 gives 8388607 / 65535 = 128, and 65535 gives
    // 255.
    return bytesPerSample == 1 ? p[0] : static_cast<uint8_t>((be16(p) * 255 + 32767) / 65535);
  };
  for (size_t i = 0; i < pixels; ++i) {
    const uint32_t a = used == 4 ? sample(3, i) : 255;
    for (uint32_t c = 0; c < 3; ++c) {
      // With v = 200 and a = 128: (55 * 255 + 64) / 128 = 110, so the channel is 255 - 110 = 145.
      // A fully transparent pixel keeps v, since there is nothing to divide by. The min caps the
      // amount taken at 255.
      const uint32_t v = sample(c, i);
      // The composite is v = c * a + 255 * (1 - a): c = 255 - (255 - v) / a.
      out.rgb[i * 3 + c] =
          a == 0 || a == 255 ? static_cast<uint8_t>(v)
                             : static_cast<uint8_t>(255 - std::min<uint32_t>(255, ((255 - v) * 255 + a / 2) / a));
    }
    if (used == 4) out.alpha[i] = static_cast<uint8_t>(a);
  }
  out.width = static_cast<int32_t>(width);
  out.height = static_cast<int32_t>(height);
  // `image` is written only here, so every refusal above leaves it as it was.
  image = std::move(out);
  return true;
}

}  // namespace tesk
