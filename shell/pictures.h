// The built-in pictures (about picture, material badge, folder) as the
// palette-indexed data tesk carries, and their expansion into 32-bit pixels.
#pragma once

#include <cstdint>
#include <vector>

namespace tesk {

constexpr int kNoTransparentIndex = -1;

// One picture as stored: one palette index per pixel, rows of exactly width
// bytes, bottom row first; palette entries are 4 bytes: blue, green, red, 0.
struct PictureData {
  int32_t width;
  int32_t height;
  const uint8_t* pixels;   // width * height indices
  const uint8_t* palette;  // paletteSize * 4 bytes
  int paletteSize;
  int transparentIndex;  // kNoTransparentIndex when every index is drawn
};

extern const PictureData kAboutPictureData;     // 100 x 135, 256 entries, index 178 transparent
extern const PictureData kMaterialBadgeData;    // 32 x 32, 64 entries, index 36 transparent
extern const PictureData kFolderPictureData;    // 64 x 64, 256 entries, none transparent

// A picture as 32-bit pixels 0x00RRGGBB, top row first, ready for a bitmap.
struct PictureBits {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> colour;  // palette colour; black for the transparent index
  std::vector<uint32_t> mask;    // white for the transparent index, black elsewhere; empty without one
};

// Expands the data. Drawing the mask with AND and then the colour with XOR
// leaves the target unchanged where the picture is transparent. An index
// beyond the palette is drawn black.
PictureBits expandPicture(const PictureData& data);

}  // namespace tesk
