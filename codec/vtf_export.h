// Exporting a texture as an ordinary image: the largest level as a 24-bit
// BMP, the largest level with its alpha as a TGA, or the whole MipAtlas as
// one BMP. Failures are shown as message boxes (caption " tesk "); the
// result is 0 on success and -1 on failure, and nothing is written then.
#pragma once

#include <string>

namespace tesk {

int saveVTFasBmp(const std::string& vtfPath, const std::string& imagePath);
int saveVTFasTga(const std::string& vtfPath, const std::string& imagePath);
int saveVTFmipsAsBmp(const std::string& vtfPath, const std::string& imagePath);

}  // namespace tesk
