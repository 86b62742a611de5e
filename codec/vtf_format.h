// The one VTF layout tesk writes and reads: version 7.1, a 64-byte header, a
// DXT1 low-resolution image, then the mip levels from 1x1 up to the full
// image, as DXT1 blocks or DXT5 blocks (alpha block, then colour block).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tesk {

constexpr uint32_t kVtfFormatDXT1 = 13;
constexpr uint32_t kVtfFormatDXT3 = 14;  // read like DXT5: bit 1 says every block carries alpha
constexpr uint32_t kVtfFormatDXT5 = 15;

constexpr uint32_t kVtfFlagNormal = 0x80;
constexpr uint32_t kVtfFlagEightBitAlpha = 0x2000;

constexpr size_t kVtfHeaderSize = 64;
// The largest side the readers accept; 2048 is the largest tesk writes.
constexpr int32_t kVtfMaxSide = 8192;
constexpr int kMaxMipLevels = 16;

// The 64-byte header, decoded. All multi-byte fields are little-endian in the
// file; the low-resolution format sits unaligned at offset 57.
struct VtfHeader {
  std::array<uint8_t, 4> signature{};
  uint32_t versionMajor = 0;
  uint32_t versionMinor = 0;
  uint32_t headerSize = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint32_t flags = 0;
  uint16_t frames = 0;
  uint16_t firstFrame = 0;
  float reflectivity[3] = {0, 0, 0};
  float bumpScale = 0;
  uint32_t imageFormat = 0;
  uint8_t mipCount = 0;
  uint32_t lowResFormat = 0;
  uint8_t lowResWidth = 0;
  uint8_t lowResHeight = 0;
};

VtfHeader parseVtfHeader(const uint8_t* bytes);
void writeVtfHeader(const VtfHeader& header, uint8_t* bytes);

// Why a header is refused, for the command-line tool's reports; the desktop
// shows one message for all of them. Frames and partial mip chains lay their
// blocks out otherwise than the one layout the readers decode, so they are
// refused with the header rather than read as garbage.
enum class VtfHeaderProblem { None, Short, Signature, Version, HeaderSize, Format, Size, Frames, MipChain };
VtfHeaderProblem checkVtfHeader(const VtfHeader& header);
std::string describeVtfHeaderProblem(VtfHeaderProblem problem, const VtfHeader& header);

// The name of an image format number ("DXT1", "BGRA8888"), or its number.
std::string vtfFormatName(uint32_t format);

// A side the readers can lay out: a power of two from 4 to kVtfMaxSide.
bool isAcceptedVtfSide(int32_t side);

// Bit 1 of the image format: every block carries an alpha block.
inline bool vtfHasAlpha(const VtfHeader& header) { return (header.imageFormat & 2) != 0; }

// Bytes of the low-resolution image; a size of 0 x 0 means there is none.
uint32_t vtfLowResBytes(const VtfHeader& header);

struct MipLevel {
  int32_t width;
  int32_t height;
  int32_t size;  // colour bytes; a DXT5 level occupies twice this
};

// The mip chain derived from width and height alone (never from the count
// byte): level 0 is the full image, level count - 1 is 1x1.
struct MipTable {
  int count = 0;
  MipLevel levels[kMaxMipLevels] = {};
};
MipTable buildMipTable(int32_t width, int32_t height);

// The names of flag bits 0 to 24, as the VTF flags dialog labels its boxes.
extern const char* const kVtfFlagNames[25];

}  // namespace tesk
