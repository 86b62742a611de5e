// The three exports of a VTF texture to BMP and TGA files.
#include "codec/vtf_export.h"

#include <new>
#include <vector>

#include "codec/dxt_decode.h"
#include "codec/vtf_read.h"
#include "imagefiles/bmp.h"
#include "imagefiles/tga.h"
#include "platform/platform.h"

namespace tesk {
namespace {

void reportWriteFailure(const std::string& imagePath) {
  showMessage(nullptr, "can't write image file\n" + imagePath, kVtfCaption, kMsgOk | kIconWarning);
}

// Reads and decodes level 0 of the texture at vtfPath; shows the message for
// a refused texture.
bool readLevel0(const std::string& vtfPath, bool withAlpha, VtfLevel0& level, VtfError* error) {
  std::vector<uint8_t> bytes;
  VtfFile file;
  VtfError found;
  if (openVtfFile(vtfPath, bytes, file, &found) &&
      !decodeVTFlevel0(bytes.data(), bytes.size(), withAlpha, level, &found))
    showVtfError(found);
  if (error) *error = found;
  return found.kind == VtfError::None;
}

}  // namespace

bool decodeVTFlevel0(const uint8_t* data, size_t size, bool withAlpha, VtfLevel0& level, VtfError* error) {
  VtfFile file;
  if (!parseVtfFile(data, size, size, file, error)) return false;
  const int32_t w = file.header.width;
  const int32_t h = file.header.height;
  VtfLevel0 result;
  result.width = w;
  result.height = h;
  try {
    result.rgb.resize(static_cast<size_t>(w) * h * 3);
    if (withAlpha && file.alpha) result.alpha.resize(static_cast<size_t>(w) * h);
  } catch (const std::bad_alloc&) {
    if (error) {
      error->kind = VtfError::OutOfMemory;
      error->header = file.header;
    }
    return false;
  }
  const DecodeTarget target{result.rgb.data(), w};
  uint64_t offset = file.levelStart[0];
  for (int32_t y = 0; y < h; y += 4)
    for (int32_t x = 0; x < w; x += 4) {
      if (file.alpha) {
        if (!result.alpha.empty()) decodeAlphaBlock(file.block(offset), result.alpha.data(), w, x, y);
        offset += 8;
      }
      decodeColorBlock(file.block(offset), target, x, y);
      offset += 8;
    }
  level = std::move(result);
  return true;
}

int saveVTFasBmp(const std::string& vtfPath, const std::string& imagePath, VtfError* error) {
  VtfLevel0 level;
  if (!readLevel0(vtfPath, false, level, error)) return -1;
  if (!writeBmp(imagePath, level.width, level.height, level.rgb.data())) {
    reportWriteFailure(imagePath);
    return -1;
  }
  return 0;
}

int saveVTFasTga(const std::string& vtfPath, const std::string& imagePath, VtfError* error) {
  VtfLevel0 level;
  if (!readLevel0(vtfPath, true, level, error)) return -1;
  if (!writeTga(imagePath, level.width, level.height, level.rgb.data(),
                level.alpha.empty() ? nullptr : level.alpha.data())) {
    reportWriteFailure(imagePath);
    return -1;
  }
  return 0;
}

int saveVTFmipsAsBmp(const std::string& vtfPath, const std::string& imagePath, VtfError* error) {
  MipAtlas atlas;
  if (loadVTF(vtfPath, atlas, error) != 0) return -1;
  if (!writeBmp(imagePath, atlas.stride, atlas.rows * (1 + atlas.alpha), atlas.pixels.data())) {
    reportWriteFailure(imagePath);
    return -1;
  }
  return 0;
}

}  // namespace tesk
