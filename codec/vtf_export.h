// Exporting a texture as an ordinary image: the largest level as a 24-bit
// BMP, the largest level with its alpha as a TGA, or the whole MipAtlas as
// one BMP. Failures are shown as message boxes (caption " tesk "); the
// result is 0 on success and -1 on failure, and nothing is written then.
// `error`, when given, receives the reason a texture was refused (it stays
// None when only the image could not be written).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codec/vtf_file.h"

namespace tesk {

int saveVTFasBmp(const std::string& vtfPath, const std::string& imagePath, VtfError* error = nullptr);
int saveVTFasTga(const std::string& vtfPath, const std::string& imagePath, VtfError* error = nullptr);
int saveVTFmipsAsBmp(const std::string& vtfPath, const std::string& imagePath, VtfError* error = nullptr);

// Level 0 of a texture as planes: colour (red, green, blue, top row first)
// and, when asked for and the texture has alpha, alpha (empty otherwise).
struct VtfLevel0 {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> rgb;
  std::vector<uint8_t> alpha;
};

// The memory core of the first two exports: decodes level 0 of the texture
// whose whole file lies at `data`. Returns false, showing no message, when
// the texture is refused.
bool decodeVTFlevel0(const uint8_t* data, size_t size, bool withAlpha, VtfLevel0& level, VtfError* error = nullptr);

}  // namespace tesk
