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
#include "codec/vtf_texture.h"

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

// Exporting any texture the full reader takes (vtf_texture.h): one image of
// it, or all its levels, encoded as an image file in memory.
enum class VtfExportKind { Bmp, Tga, Png };

struct VtfExportRequest {
  VtfExportKind kind = VtfExportKind::Bmp;
  bool mips = false;  // every level in one BMP (the MipAtlas layout); Bmp only
  uint32_t level = 0;
  uint32_t frame = 0;
  uint32_t face = 0;
  uint32_t slice = 0;  // of level `level`; with `mips`, of level 0
};

struct VtfExportResult {
  enum Status {
    Ok,
    Refused,     // the texture can't be read; `message` says why
    OutOfRange,  // the request names an image the texture lacks; `message` says which
    TooLarge,    // the picture is too large for the image file kind
  };
  Status status = Ok;
  std::string message;
  std::vector<uint8_t> file;  // the image file's bytes, when Ok
};

// The image file for `request` from the texture whose whole file lies at
// `data`. A texture the 7.1 reader takes, asked for level 0 as BMP or TGA (or
// for --mips), gives exactly the bytes saveVTFasBmp, saveVTFasTga and
// saveVTFmipsAsBmp write; every other texture is decoded by the full reader
// (TGA and PNG keep alpha when the texture has it).
VtfExportResult exportVtfImage(const uint8_t* data, size_t size, const VtfExportRequest& request);

// The message for an index the texture lacks ("--frame 9: the texture has 8
// frames (0 to 7)"), or "" when the request fits the texture.
std::string checkVtfExportRange(const VtfTexture& texture, const VtfExportRequest& request);

}  // namespace tesk
