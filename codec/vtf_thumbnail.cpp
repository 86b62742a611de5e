// Picking and, when needed, shrinking the level a thumbnail shows.
#include "codec/vtf_thumbnail.h"

#include <algorithm>

#include "codec/resample.h"

namespace tesk {

std::optional<VtfRgbaImage> vtfThumbnail(const uint8_t* data, size_t bytes, uint32_t size, std::string* why) {
  const std::optional<VtfTexture> texture = parseVtfTexture(data, bytes, why);
  if (!texture) return std::nullopt;
  if (size == 0) size = 1;
  // The largest level that fits; past the last stored level, the last one.
  uint32_t mip = 0;
  while (mip + 1 < texture->mipCount &&
         std::max(vtfMipSide(texture->width, mip), vtfMipSide(texture->height, mip)) > size)
    ++mip;
  std::optional<VtfRgbaImage> image = decodeVtfImage(*texture, data, bytes, VtfImageIndex{mip, 0, 0, 0}, why);
  if (!image) return std::nullopt;
  const uint32_t longer = std::max(image->width, image->height);
  if (longer <= size) return image;

  // No stored level is small enough: area-average the smallest one down,
  // colour and alpha alike, keeping the aspect.
  const auto sw = static_cast<int32_t>(image->width), sh = static_cast<int32_t>(image->height);
  const auto tw = static_cast<int32_t>(std::max<uint64_t>(1, uint64_t{image->width} * size / longer));
  const auto th = static_cast<int32_t>(std::max<uint64_t>(1, uint64_t{image->height} * size / longer));
  const size_t pixels = static_cast<size_t>(sw) * static_cast<size_t>(sh);
  std::vector<uint8_t> rgb(pixels * 3), alpha(pixels);
  for (size_t i = 0; i < pixels; ++i) {
    std::copy_n(&image->rgba[i * 4], 3, &rgb[i * 3]);
    alpha[i] = image->rgba[i * 4 + 3];
  }
  const std::vector<uint8_t> smallRgb = scaleImage(rgb.data(), sw, sh, tw, th, 4);
  const std::vector<uint8_t> smallAlpha = scalePlane(alpha.data(), sw, sh, tw, th, 4);
  VtfRgbaImage out;
  out.width = static_cast<uint32_t>(tw);
  out.height = static_cast<uint32_t>(th);
  out.hasAlpha = image->hasAlpha;
  out.rgba.resize(static_cast<size_t>(tw) * static_cast<size_t>(th) * 4);
  for (size_t i = 0; i < static_cast<size_t>(tw) * static_cast<size_t>(th); ++i) {
    std::copy_n(&smallRgb[i * 3], 3, &out.rgba[i * 4]);
    out.rgba[i * 4 + 3] = smallAlpha[i];
  }
  return out;
}

}  // namespace tesk
