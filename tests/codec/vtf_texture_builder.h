// A small writer of VTF textures of every version for the tests and the fuzz
// seeds: any size, format, mip count, frames, faces and depth, a low-resolution
// image, and extra 7.3+ resources. Image bytes follow a pattern that differs
// for every image, so a reader that takes the wrong image is caught.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "codec/vtf_pixel_formats.h"
#include "codec/vtf_texture.h"

namespace tesk::test {

struct VtfExtraResource {
  uint32_t tag = 0;
  uint8_t flags = 0;
  uint32_t value = 0;  // for entries with kVtfResourceNoData
  std::string chunk;   // for the others: stored after the images, length first
};

struct VtfRecipe {
  uint32_t minor = 5;
  uint16_t width = 8, height = 8, depth = 1, frames = 1, firstFrame = 0;
  uint32_t flags = 0;
  uint32_t format = static_cast<uint32_t>(VtfPixelFormat::RGBA8888);
  uint8_t mips = 1;
  uint32_t lowFormat = kVtfNoFormat;
  uint8_t lowWidth = 0, lowHeight = 0;
  uint32_t faces = 1;  // faces actually stored (6 or 7 for a cube map)
  std::vector<VtfExtraResource> extras;
  bool highResFirst = false;  // 7.3+: list and store the image data first, after a gap
};

struct BuiltVtf {
  std::vector<uint8_t> bytes;
  // The stored bytes of every image in file order, with its index.
  std::vector<std::pair<VtfImageIndex, std::vector<uint8_t>>> images;
  std::vector<uint8_t> lowRes;
};

inline void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

inline std::vector<uint8_t> patternBytes(uint64_t size, uint32_t serial) {
  std::vector<uint8_t> bytes(size);
  for (uint64_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(serial * 29 + i * 7 + 3);
  return bytes;
}

inline BuiltVtf buildVtf(const VtfRecipe& s) {
  BuiltVtf out;
  const bool hasLow = s.lowFormat != kVtfNoFormat && s.lowWidth && s.lowHeight;
  if (hasLow) out.lowRes = patternBytes(vtfSurfaceBytes(s.lowFormat, s.lowWidth, s.lowHeight), 200);
  std::vector<uint8_t> high;
  uint32_t serial = 0;
  for (int m = s.mips - 1; m >= 0; --m)
    for (uint32_t f = 0; f < s.frames; ++f)
      for (uint32_t c = 0; c < s.faces; ++c)
        for (uint32_t sl = 0; sl < vtfMipSide(s.depth ? s.depth : 1, m); ++sl) {
          auto image = patternBytes(vtfSurfaceBytes(s.format, vtfMipSide(s.width, m), vtfMipSide(s.height, m)), ++serial);
          high.insert(high.end(), image.begin(), image.end());
          out.images.push_back({VtfImageIndex{static_cast<uint32_t>(m), f, c, sl}, std::move(image)});
        }

  const uint32_t entries = s.minor >= 3 ? (hasLow ? 2 : 1) + static_cast<uint32_t>(s.extras.size()) : 0;
  const uint32_t headerSize = s.minor < 2 ? 64 : 80 + 8 * entries;
  std::vector<uint8_t>& b = out.bytes;
  b.assign(headerSize, 0);
  std::memcpy(b.data(), "VTF", 4);
  put32(b, 4, 7);
  put32(b, 8, s.minor);
  put32(b, 12, headerSize);
  put16(b, 16, s.width);
  put16(b, 18, s.height);
  put32(b, 20, s.flags);
  put16(b, 24, s.frames);
  put16(b, 26, s.firstFrame);
  put32(b, 48, 0x3F800000);  // bump scale 1.0
  put32(b, 52, s.format);
  b[56] = s.mips;
  put32(b, 57, s.lowFormat);
  b[61] = s.lowWidth;
  b[62] = s.lowHeight;
  if (s.minor >= 2) put16(b, 63, s.depth);
  if (s.minor < 3) {
    b.insert(b.end(), out.lowRes.begin(), out.lowRes.end());
    b.insert(b.end(), high.begin(), high.end());
    return out;
  }
  put32(b, 68, entries);
  size_t entry = 80;
  auto addEntry = [&](uint32_t tag, uint8_t flags, uint32_t value) {
    put32(b, entry, tag);
    b[entry + 3] = flags;
    put32(b, entry + 4, value);
    entry += 8;
  };
  auto place = [&](const std::vector<uint8_t>& data) {
    const uint32_t at = static_cast<uint32_t>(b.size());
    b.insert(b.end(), data.begin(), data.end());
    return at;
  };
  if (s.highResFirst) {
    b.resize(b.size() + 16, 0xEE);
    addEntry(kVtfResourceHighRes, 0, place(high));
    if (hasLow) addEntry(kVtfResourceLowRes, 0, place(out.lowRes));
  } else {
    if (hasLow) addEntry(kVtfResourceLowRes, 0, place(out.lowRes));
    addEntry(kVtfResourceHighRes, 0, place(high));
  }
  for (const VtfExtraResource& r : s.extras) {
    if (r.flags & kVtfResourceNoData) {
      addEntry(r.tag, r.flags, r.value);
      continue;
    }
    std::vector<uint8_t> chunk(4 + r.chunk.size());
    put32(chunk, 0, static_cast<uint32_t>(r.chunk.size()));
    std::memcpy(chunk.data() + 4, r.chunk.data(), r.chunk.size());
    addEntry(r.tag, r.flags, place(chunk));
  }
  return out;
}

}  // namespace tesk::test
