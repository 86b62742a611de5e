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
  // colour and alpha alike, keeping the aspect. Only the strips of rows
  // (of blocks, for the block formats) that the average samples are
  // decoded, a few kept at a time, so the picture never exists whole.
  const auto range = vtfImageRange(*texture, VtfImageIndex{mip, 0, 0, 0});
  if (!range || range->size != vtfSurfaceBytes(texture->format, width, height) ||
      !vtfPixelFormatDecodable(texture->format)) {
    if (why) *why = "the texture has no image to show";
    return std::nullopt;
  }
  const uint8_t* level = data + range->offset;
  const bool blocks = vtfSurfaceBytes(texture->format, 4, 4) == vtfSurfaceBytes(texture->format, 1, 1);
  const uint32_t stripRows = blocks ? 4 : 1;
  const uint64_t stripBytes = vtfSurfaceBytes(texture->format, width, stripRows);
  struct Strip {
    uint64_t index = UINT64_MAX;
    std::vector<uint8_t> rgba;
  };
  std::vector<Strip> strips;  // as many as one thumbnail row samples
  size_t nextStrip = 0;
  const auto row = [&](uint64_t y) -> const uint8_t* {
    const uint64_t index = y / stripRows;
    for (const Strip& strip : strips)
      if (strip.index == index) return strip.rgba.data() + (y % stripRows) * width * 4;
    Strip& strip = strips[nextStrip];
    nextStrip = (nextStrip + 1) % strips.size();
    const uint32_t rows = std::min<uint32_t>(stripRows, height - static_cast<uint32_t>(index * stripRows));
    strip.index = index;
    strip.rgba.resize(size_t{width} * stripRows * 4);
    decodeVtfSurface(texture->format, texture->flags, level + index * stripBytes, width, rows, strip.rgba.data());
    return strip.rgba.data() + (y % stripRows) * width * 4;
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
  strips.resize(static_cast<size_t>(down));
  std::vector<const uint8_t*> sampled(static_cast<size_t>(down));
  uint8_t* pixel = out.rgba.data();
  for (int64_t i = 0; i < th; ++i) {
    for (int64_t y = 0; y < down; ++y)
      sampled[static_cast<size_t>(y)] = row(static_cast<uint64_t>(rows[static_cast<size_t>(i * down + y)]));
    for (int64_t j = 0; j < tw; ++j, pixel += 4) {
      uint32_t sums[4] = {0, 0, 0, 0};
      const int64_t* columnAt = columns.data() + j * across;
      for (const uint8_t* source : sampled)
        for (int64_t x = 0; x < across; ++x) {
          const uint8_t* p = source + columnAt[x] * 4;
          for (int c = 0; c < 4; ++c) sums[c] += p[c];
        }
      // Cut toward zero, as the resampler does.
      for (int c = 0; c < 4; ++c) pixel[c] = static_cast<uint8_t>(sums[c] / samples);
    }
  }
  return out;
}

}  // namespace tesk
