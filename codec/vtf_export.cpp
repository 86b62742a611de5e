// The three exports of a VTF texture to BMP and TGA files.
#include "codec/vtf_export.h"

#include <new>
#include <vector>

#include "codec/dxt_decode.h"
#include "codec/vtf_file.h"
#include "codec/vtf_read.h"
#include "imagefiles/bmp.h"
#include "imagefiles/tga.h"
#include "platform/platform.h"

namespace tesk {
namespace {

void reportWriteFailure(const std::string& imagePath) {
  showMessage(nullptr, "can't write image file\n" + imagePath, kVtfCaption, kMsgOk | kIconWarning);
}

// Decodes level 0 into a colour plane and, when `alphaPlane` is given and the
// texture has alpha, an alpha plane.
bool decodeLevel0(const VtfFile& file, std::vector<uint8_t>& rgb, std::vector<uint8_t>* alphaPlane) {
  const int32_t w = file.header.width;
  const int32_t h = file.header.height;
  try {
    rgb.assign(static_cast<size_t>(w) * h * 3, 0);
    if (alphaPlane && file.alpha) alphaPlane->assign(static_cast<size_t>(w) * h, 0);
  } catch (const std::bad_alloc&) {
    showMessage(nullptr, "not enough memory for VTF file", kVtfCaption, kMsgOk | kIconWarning);
    return false;
  }
  const DecodeTarget target{rgb.data(), w};
  uint64_t offset = file.levelStart[0];
  for (int32_t y = 0; y < h; y += 4)
    for (int32_t x = 0; x < w; x += 4) {
      if (file.alpha) {
        if (alphaPlane) decodeAlphaBlock(file.block(offset), alphaPlane->data(), w, x, y);
        offset += 8;
      }
      decodeColorBlock(file.block(offset), target, x, y);
      offset += 8;
    }
  return true;
}

}  // namespace

int saveVTFasBmp(const std::string& vtfPath, const std::string& imagePath) {
  VtfFile file;
  if (!openVtfFile(vtfPath, file)) return -1;
  std::vector<uint8_t> rgb;
  if (!decodeLevel0(file, rgb, nullptr)) return -1;
  if (!writeBmp(imagePath, file.header.width, file.header.height, rgb.data())) {
    reportWriteFailure(imagePath);
    return -1;
  }
  return 0;
}

int saveVTFasTga(const std::string& vtfPath, const std::string& imagePath) {
  VtfFile file;
  if (!openVtfFile(vtfPath, file)) return -1;
  std::vector<uint8_t> rgb, alpha;
  if (!decodeLevel0(file, rgb, &alpha)) return -1;
  if (!writeTga(imagePath, file.header.width, file.header.height, rgb.data(),
                file.alpha ? alpha.data() : nullptr)) {
    reportWriteFailure(imagePath);
    return -1;
  }
  return 0;
}

int saveVTFmipsAsBmp(const std::string& vtfPath, const std::string& imagePath) {
  MipAtlas atlas;
  if (loadVTF(vtfPath, atlas) != 0) return -1;
  if (!writeBmp(imagePath, atlas.stride, atlas.rows * (1 + atlas.alpha), atlas.pixels.data())) {
    reportWriteFailure(imagePath);
    return -1;
  }
  return 0;
}

}  // namespace tesk
