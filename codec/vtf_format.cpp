// VTF header encoding, the header check and the mip table.
#include "codec/vtf_format.h"

#include <cstring>

#include "imagefiles/rgb_image.h"
#include "platform/byte_order.h"

namespace tesk {
namespace {

// memcpy moves the little-endian bit pattern into the float without breaking strict aliasing.
float readFloat(const uint8_t* p) {
  const uint32_t bits = readLE32(p);
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// The inverse of readFloat: the float's bits are written as a little-endian 32-bit word.
void writeFloat(uint8_t* p, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  writeLE32(p, bits);
}

// The count of significant bits, e.g. 8 gives 4 and 0 gives 0. For a side of 2^n this is n + 1,
// the number of mip levels.
int bitLength(uint32_t v) {
  int n = 0;
  for (; v; v >>= 1) ++n;
  return n;
}

}  // namespace

// Entry i labels flag bit 1 << i, e.g. entry 7 "Normal" matches kVtfFlagNormal (0x80) and entry 13
// "Eight Bit Alpha" matches kVtfFlagEightBitAlpha (0x2000).
const char* const kVtfFlagNames[25] = {
    "Point Sample",      "Tri Linear",         "Clamp S",
    "Clamp T",           "Anisotropic",        "Hint DXT 5",
    "No Compress",       "Normal",             "No MIP",
    "No LOD",            "Min MIP",            "Procedural",
    "One Bit Alpha",     "Eight Bit Alpha",    "Env Map",
    "Render Target",     "Depth Render Target", "No Debug Over Ride",
    "Single Copy",       "One Over MIP Level In Alpha", "Premult Color By One Over MIP Level",
    "Normal To DUDV",    "Alpha Test MIP Generation",   "No Depth Buffer",
    "Nice Filtered",
};

// Reads fixed offsets, so `p` must hold at least kVtfHeaderSize bytes; parseVtfFile checks that
// before calling. Bytes 28 to 31 and byte 63 are not read.
VtfHeader parseVtfHeader(const uint8_t* p) {
  VtfHeader h;
  std::memcpy(h.signature.data(), p, 4);
  h.versionMajor = readLE32(p + 4);
  h.versionMinor = readLE32(p + 8);
  h.headerSize = readLE32(p + 12);
  h.width = readLE16(p + 16);
  h.height = readLE16(p + 18);
  h.flags = readLE32(p + 20);
  h.frames = readLE16(p + 24);
  h.firstFrame = readLE16(p + 26);
  for (int i = 0; i < 3; ++i) h.reflectivity[i] = readFloat(p + 32 + 4 * i);
  h.bumpScale = readFloat(p + 48);
  h.imageFormat = readLE32(p + 52);
  h.mipCount = p[56];
  h.lowResFormat = readLE32(p + 57);
  h.lowResWidth = p[61];
  h.lowResHeight = p[62];
  return h;
}

// Zeroing all 64 bytes first fills the bytes parseVtfHeader skips, so a written header holds no
// leftover memory.
void writeVtfHeader(const VtfHeader& h, uint8_t* p) {
  std::memset(p, 0, kVtfHeaderSize);
  std::memcpy(p, h.signature.data(), 4);
  writeLE32(p + 4, h.versionMajor);
  writeLE32(p + 8, h.versionMinor);
  writeLE32(p + 12, h.headerSize);
  writeLE16(p + 16, h.width);
  writeLE16(p + 18, h.height);
  writeLE32(p + 20, h.flags);
  writeLE16(p + 24, h.frames);
  writeLE16(p + 26, h.firstFrame);
  for (int i = 0; i < 3; ++i) writeFloat(p + 32 + 4 * i, h.reflectivity[i]);
  writeFloat(p + 48, h.bumpScale);
  writeLE32(p + 52, h.imageFormat);
  p[56] = h.mipCount;
  writeLE32(p + 57, h.lowResFormat);
  p[61] = h.lowResWidth;
  p[62] = h.lowResHeight;
}

// The table's position is the format number (13 is DXT1, matching kVtfFormatDXT1). A number past
// its 27 entries comes back as decimal text, e.g. 99 gives "99".
std::string vtfFormatName(uint32_t format) {
  static const char* const kNames[] = {
      "RGBA8888", "ABGR8888", "RGB888",   "BGR888",   "RGB565",           "I8",       "IA88",
      "P8",       "A8",       "RGB888_BLUESCREEN", "BGR888_BLUESCREEN", "ARGB8888", "BGRA8888",
      "DXT1",     "DXT3",     "DXT5",     "BGRX8888", "BGR565",           "BGRX5551", "BGRA4444",
      "DXT1_ONEBITALPHA",     "BGRA5551", "UV88",     "UVWQ8888",         "RGBA16161616F",
      "RGBA16161616",         "UVLX8888",
  };
  if (format < sizeof kNames / sizeof kNames[0]) return kNames[format];
  return std::to_string(format);
}

// side & (side - 1) clears the lowest set bit and is zero only for powers of two. For example 16 &
// 15 is 0, so 16 is accepted, while 12 & 11 is 8, so 12 is refused.
bool isAcceptedVtfSide(int32_t side) { return side >= 4 && side <= kVtfMaxSide && (side & (side - 1)) == 0; }

// The checks run in a fixed order and the first failure is returned, so a file with several
// problems reports only the earliest, e.g. a bad signature hides a wrong version.
VtfHeaderProblem checkVtfHeader(const VtfHeader& h) {
  static const uint8_t kSignature[4] = {'V', 'T', 'F', 0};
  if (std::memcmp(h.signature.data(), kSignature, 4) != 0) return VtfHeaderProblem::Signature;
  if (h.versionMajor != 7 || h.versionMinor != 1) return VtfHeaderProblem::Version;
  if (h.headerSize != kVtfHeaderSize) return VtfHeaderProblem::HeaderSize;
  // Only DXT bodies have the block layout the readers decode.
  if (h.imageFormat != kVtfFormatDXT1 && h.imageFormat != kVtfFormatDXT3 && h.imageFormat != kVtfFormatDXT5)
    return VtfHeaderProblem::Format;
  if (!isAcceptedVtfSide(h.width) || !isAcceptedVtfSide(h.height)) return VtfHeaderProblem::Size;
  // A frame count of 0 still leaves one picture's levels in the file.
  if (h.frames > 1) return VtfHeaderProblem::Frames;
  // Only a count below the full chain is refused; a larger mipCount passes. For example 256x64
  // needs 9 levels, so a count of 8 fails and 12 passes.
  if (h.mipCount < buildMipTable(h.width, h.height).count) return VtfHeaderProblem::MipChain;
  return VtfHeaderProblem::None;
}

std::string describeVtfHeaderProblem(VtfHeaderProblem problem, const VtfHeader& h) {
  switch (problem) {
    case VtfHeaderProblem::None:
      return "header accepted";
    case VtfHeaderProblem::Short:
      return "file is shorter than the 64-byte VTF header";
    case VtfHeaderProblem::Signature:
      return "not a VTF file (no \"VTF\" signature)";
    case VtfHeaderProblem::Version:
      return "VTF version " + std::to_string(h.versionMajor) + "." + std::to_string(h.versionMinor) +
             " is not supported (only 7.1)";
    case VtfHeaderProblem::HeaderSize:
      return "header size " + std::to_string(h.headerSize) + " is not supported (only 64)";
    case VtfHeaderProblem::Format:
      return "VTF files in format " + vtfFormatName(h.imageFormat) + " are not supported yet (only DXT1 and DXT5)";
    case VtfHeaderProblem::Size:
      return "size " + std::to_string(h.width) + "x" + std::to_string(h.height) +
             " is not a power of two from 4 to " + std::to_string(kVtfMaxSide);
    case VtfHeaderProblem::Frames:
      return "VTF files with " + std::to_string(h.frames) + " frames are not supported yet";
    case VtfHeaderProblem::MipChain:
      return "VTF files with a partial mip chain (" + std::to_string(h.mipCount) + " of " +
             std::to_string(buildMipTable(h.width, h.height).count) + " levels) are not supported yet";
  }
  return "unknown header problem";
}

// Sides below 4 are raised to 4, then half a byte is counted per pixel, the DXT1 rate of 8 bytes
// per 16 pixels. For example 16x16 gives 128 bytes and 2x1 becomes 4x4, giving 8. Only when both
// sides are 0 is the result 0.
uint32_t vtfLowResBytes(const VtfHeader& h) {
  if (h.lowResWidth == 0 && h.lowResHeight == 0) return 0;
  const uint32_t w = h.lowResWidth < 4 ? 4 : h.lowResWidth;
  const uint32_t lh = h.lowResHeight < 4 ? 4 : h.lowResHeight;
  return w * lh / 2;
}

// The count is the bit length of the longer side, capped at kMaxMipLevels. Each level halves both
// sides, never below 1, and its size is 8 bytes per 4x4 block with sides padded to 4. For example
// 16x4 gives 5 levels; level 0 is 4 blocks, or 32 bytes; level 2 is 4x1, padded to one block of 8
// bytes.
MipTable buildMipTable(int32_t width, int32_t height) {
  MipTable table;
  // A zero or negative side gives an empty table with count 0.
  if (width <= 0 || height <= 0) return table;
  const int32_t longer = width > height ? width : height;
  table.count = bitLength(static_cast<uint32_t>(longer));
  if (table.count > kMaxMipLevels) table.count = kMaxMipLevels;
  for (int k = 0; k < table.count; ++k) {
    const int32_t w = (width >> k) > 1 ? (width >> k) : 1;
    const int32_t h = (height >> k) > 1 ? (height >> k) : 1;
    const int64_t blocks = int64_t{w < 4 ? 4 : w} * (h < 4 ? 4 : h) / 16;
    table.levels[k] = {w, h, static_cast<int32_t>(blocks * 8)};
  }
  return table;
}

}  // namespace tesk
