// Every real VTF texture, versions 7.0 to 7.5, read from memory: the header,
// the 7.3+ resource directory, and any one image (mip level, frame, face,
// depth slice) or the low-resolution image decoded to 8-bit RGBA. Formats and
// their decoding rules are in vtf_pixel_formats.h. Version 7.6 (whose bodies
// may be deflated), P8 and the float and depth formats are refused by name.
//
// Layout: the header (as long as it says), then, before 7.3, the
// low-resolution image and the high-resolution data; from 7.3 on, a resource
// directory says where each lies. The high-resolution data runs from the
// smallest mip level to the largest; within a level, frames, then faces, then
// depth slices. Cube maps have 6 faces, or 7 (the sphere map last) before
// 7.5 unless the first-frame field is 0xFFFF.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tesk {

// The largest side and the most pixels of one image this reader accepts, so
// a decoded image stays within 256 MB.
constexpr uint32_t kVtfTextureMaxSide = 16384;
constexpr uint64_t kVtfTextureMaxPixels = uint64_t{1} << 26;

constexpr uint32_t kVtfFlagEnvMap = 0x4000;

// Resource tags: the three tag bytes, the first in the low byte.
constexpr uint32_t vtfResourceTag(char a, char b, char c) {
  return static_cast<uint8_t>(a) | (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
         (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16);
}
constexpr uint32_t kVtfResourceLowRes = 0x01;
constexpr uint32_t kVtfResourceHighRes = 0x30;
constexpr uint32_t kVtfResourceCrc = vtfResourceTag('C', 'R', 'C');
constexpr uint32_t kVtfResourceLod = vtfResourceTag('L', 'O', 'D');
constexpr uint32_t kVtfResourceTextureSettings = vtfResourceTag('T', 'S', 'O');
constexpr uint32_t kVtfResourceKeyValues = vtfResourceTag('K', 'V', 'D');
// Flag of a directory entry whose 4-byte value is the data itself.
constexpr uint8_t kVtfResourceNoData = 0x02;

// A tag as people read it: "CRC", "KVD", "low-resolution image", or its three
// bytes in hex when they aren't all printable ("2b 00 00").
std::string describeVtfResourceTag(uint32_t tag);

// One entry of the resource directory, as stored.
struct VtfResource {
  uint32_t tag = 0;
  uint8_t flags = 0;
  uint32_t value = 0;  // the data itself, or the offset of its chunk
};

struct VtfTexture {
  uint32_t versionMajor = 7;
  uint32_t versionMinor = 0;
  uint32_t headerSize = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t depth = 1;        // 1 before 7.2, and where the field says 0
  uint32_t flags = 0;
  uint32_t frames = 1;       // a field of 0 is read as 1
  uint32_t firstFrame = 0;
  uint32_t faces = 1;        // 1, or 6 or 7 for a cube map
  uint32_t mipCount = 1;
  float reflectivity[3] = {0, 0, 0};
  float bumpScale = 0;
  uint32_t format = 0;       // a VtfPixelFormat value
  bool hasAlpha = false;     // whether decoded alpha means anything

  bool hasLowRes = false;
  uint32_t lowResFormat = 0xFFFFFFFFu;  // as the header says, even when there is none
  uint32_t lowResWidth = 0;
  uint32_t lowResHeight = 0;
  uint64_t lowResOffset = 0;  // where its bytes start, when there is one
  uint64_t lowResSize = 0;

  uint64_t highResOffset = 0;  // where the smallest mip level starts
  uint64_t highResSize = 0;    // every level, frame, face and slice

  uint64_t fileSize = 0;       // the bytes parsed; decoding wants the same bytes again

  // 7.3+: the directory as stored, and the values of the resources tesk
  // knows (the LOD clamp is the stored word: U in the low byte, V next).
  std::vector<VtfResource> resources;
  std::optional<uint32_t> crc;
  std::optional<uint32_t> lodClamp;
  std::optional<uint32_t> textureSettings;
  std::optional<std::string> keyValues;
};

// Reads a texture's layout from the whole file in memory. Every size, count,
// offset and length is checked against the file (in 64-bit arithmetic)
// before anything is allocated. Returns nothing for a file that is refused,
// with the reason in `why` when given ("the image data ends at byte 5000 but
// the file has 4000 bytes", "image format P8 is not supported").
std::optional<VtfTexture> parseVtfTexture(const uint8_t* data, size_t size, std::string* why = nullptr);

struct VtfImageIndex {
  uint32_t mip = 0;    // 0 is the full size
  uint32_t frame = 0;
  uint32_t face = 0;
  uint32_t slice = 0;
};

struct VtfRgbaImage {
  uint32_t width = 0;
  uint32_t height = 0;
  bool hasAlpha = false;
  std::vector<uint8_t> rgba;  // width * height pixels, rows from the top
};

// The size of mip level `mip` of a side (never below 1).
inline uint32_t vtfMipSide(uint32_t side, uint32_t mip) {
  return mip >= 32 ? 1 : std::max<uint32_t>(1, side >> mip);
}

// Where one image's stored bytes lie in the file, or nothing for an index
// outside the texture.
struct VtfByteRange {
  uint64_t offset = 0;
  uint64_t size = 0;
};
std::optional<VtfByteRange> vtfImageRange(const VtfTexture& texture, const VtfImageIndex& index);

// Decodes one image. `data` and `size` must be the bytes the texture was
// parsed from. Returns nothing, with the reason in `why`, for an index
// outside the texture or other bytes.
std::optional<VtfRgbaImage> decodeVtfImage(const VtfTexture& texture, const uint8_t* data, size_t size,
                                           const VtfImageIndex& index, std::string* why = nullptr);

// The same into a caller's buffer of width * height * 4 bytes of that mip
// level (for callers that decode many images into one picture).
bool decodeVtfImageInto(const VtfTexture& texture, const uint8_t* data, size_t size, const VtfImageIndex& index,
                        uint8_t* rgba, std::string* why = nullptr);

// Decodes the low-resolution image; nothing when the texture has none.
std::optional<VtfRgbaImage> decodeVtfLowRes(const VtfTexture& texture, const uint8_t* data, size_t size,
                                            std::string* why = nullptr);

// A texture file read whole, its bytes kept with the layout read from them,
// so the decoders can be handed the two together.
struct VtfTextureFile {
  std::vector<uint8_t> bytes;
  VtfTexture texture;
};

// The largest texture file read: a 16384 x 4096 RGBA16161616F level with its
// mips, and room to spare.
constexpr uint64_t kVtfTextureMaxFileSize = uint64_t{1} << 30;

// Reads the file at `path` and its layout, or says why not: the file's own
// trouble ("no such file", "it is a folder") or the reader's reason.
std::optional<VtfTextureFile> readVtfTextureFile(const std::string& path, std::string* why = nullptr);

}  // namespace tesk
