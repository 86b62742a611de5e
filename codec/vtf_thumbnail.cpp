// Picking and, when needed, shrinking the level a thumbnail shows.
#include "codec/vtf_thumbnail.h"

#include <algorithm>

#include "codec/resample.h"
#include "codec/vtf_pixel_formats.h"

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
  const uint32_t width = vtfMipSide(texture->width, mip), height = vtfMipSide(texture->height, mip);
  const uint32_t longer = std::max(width, height);
  if (longer <= size) return decodeVtfImage(*texture, data, bytes, VtfImageIndex{mip, 0, 0, 0}, why);

  // No stored level is small enough: area-average the smallest one down,
  // colour and alpha alike, keeping the aspect. Only the pixels the average
  // takes are decoded, each from its own block (or its own bytes), so a
  // large single-level texture costs about as much as a small one.
  const auto range = vtfImageRange(*texture, VtfImageIndex{mip, 0, 0, 0});
  if (!range || range->size != vtfSurfaceBytes(texture->format, width, height) ||
      !vtfPixelFormatDecodable(texture->format)) {
    if (why) *why = "the texture has no image to show";
    return std::nullopt;
  }
  const uint8_t* level = data + range->offset;
  const uint64_t unit = vtfSurfaceBytes(texture->format, 1, 1);
  const bool blocks = vtfSurfaceBytes(texture->format, 4, 4) == unit;  // 4x4 blocks
  const uint64_t blocksAcross = (uint64_t{width} + 3) / 4;
  uint64_t cachedBlock = UINT64_MAX;
  uint8_t block[16 * 4];
  const auto fetch = [&](uint64_t x, uint64_t y, uint8_t rgba[4]) {
    if (blocks) {
      const uint64_t index = (y / 4) * blocksAcross + x / 4;
      if (index != cachedBlock) {
        decodeVtfSurface(texture->format, texture->flags, level + index * unit, 4, 4, block);
        cachedBlock = index;
      }
      std::copy_n(block + ((y % 4) * 4 + x % 4) * 4, 4, rgba);
    } else {
      decodeVtfSurface(texture->format, texture->flags, level + (y * width + x) * unit, 1, 1, rgba);
    }
  };
  const auto tw = static_cast<int64_t>(std::max<uint64_t>(1, uint64_t{width} * size / longer));
  const auto th = static_cast<int64_t>(std::max<uint64_t>(1, uint64_t{height} * size / longer));
  int64_t across = 0, down = 0;
  const std::vector<int64_t> columns = scaleSamplePositions(width, tw, 4, across);
  const std::vector<int64_t> rows = scaleSamplePositions(height, th, 4, down);
  const auto samples = static_cast<uint64_t>(across * down);
  VtfRgbaImage out;
  out.width = static_cast<uint32_t>(tw);
  out.height = static_cast<uint32_t>(th);
  out.hasAlpha = texture->hasAlpha;
  out.rgba.resize(static_cast<size_t>(tw * th * 4));
  uint8_t* pixel = out.rgba.data();
  for (int64_t i = 0; i < th; ++i)
    for (int64_t j = 0; j < tw; ++j, pixel += 4) {
      uint64_t sums[4] = {0, 0, 0, 0};
      for (int64_t y = 0; y < down; ++y)
        for (int64_t x = 0; x < across; ++x) {
          uint8_t rgba[4];
          fetch(static_cast<uint64_t>(columns[static_cast<size_t>(j * across + x)]),
                static_cast<uint64_t>(rows[static_cast<size_t>(i * down + y)]), rgba);
          for (int c = 0; c < 4; ++c) sums[c] += rgba[c];
        }
      // Cut toward zero, as the resampler does.
      for (int c = 0; c < 4; ++c) pixel[c] = static_cast<uint8_t>(sums[c] / samples);
    }
  return out;
}

}  // namespace tesk
