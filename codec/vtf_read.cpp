// loadVTF and loadVTFpreview.
#include "codec/vtf_read.h"

#include <cstring>
#include <new>

#include "codec/dxt_decode.h"
#include "codec/vtf_file.h"
#include "codec/vtf_texture.h"
#include "codec/vtf_thumbnail.h"
#include "imagefiles/rgb_image.h"
#include "platform/byte_order.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace tesk {
namespace {

// Places one level's blocks, starting at the level's first byte. A level
// narrower or shorter than 4 pixels places only its own pixels.
void placeLevel(const VtfFile& file, int k, const DecodeTarget& target, int32_t left, int32_t top,
                int32_t alphaTop) {
  const MipLevel& level = file.mips.levels[k];
  const int32_t blocksX = (level.width < 4 ? 4 : level.width) / 4;
  const int32_t blocksY = (level.height < 4 ? 4 : level.height) / 4;
  const bool whole = level.width >= 4 && level.height >= 4;
  uint64_t offset = file.levelStart[k];
  for (int32_t by = 0; by < blocksY; ++by) {
    for (int32_t bx = 0; bx < blocksX; ++bx) {
      const int32_t x = left + bx * 4;
      const int32_t y = top + by * 4;
      const uint8_t* alphaBlock = nullptr;
      if (file.alpha) {
        alphaBlock = file.block(offset);
        offset += 8;
      }
      const uint8_t* colourBlock = file.block(offset);
      offset += 8;
      if (whole) {
        if (alphaBlock) decodeAlphaBlock(alphaBlock, target, x, alphaTop + by * 4);
        decodeColorBlock(colourBlock, target, x, y);
        continue;
      }
      const int32_t w = level.width - bx * 4 < 4 ? level.width - bx * 4 : 4;
      const int32_t h = level.height - by * 4 < 4 ? level.height - by * 4 : 4;
      uint8_t rgb[48];
      decodeColorPixels(colourBlock, rgb);
      uint8_t alpha[16];
      if (alphaBlock) decodeAlphaPixels(alphaBlock, alpha);
      for (int32_t r = 0; r < h; ++r) {
        uint8_t* out = target.pixels + (static_cast<int64_t>(y + r) * target.stride + x) * 3;
        std::memcpy(out, rgb + r * 12, static_cast<size_t>(w) * 3);
        if (!alphaBlock) continue;
        uint8_t* grey = target.pixels + (static_cast<int64_t>(alphaTop + by * 4 + r) * target.stride + x) * 3;
        for (int32_t c = 0; c < w; ++c) grey[c * 3] = grey[c * 3 + 1] = grey[c * 3 + 2] = alpha[r * 4 + c];
      }
    }
  }
}

}  // namespace

int32_t mipAtlasRows(int32_t width, int32_t height) {
  int32_t rows = height;
  if (width > height) {
    // One row per level that the column gains once the height has reached 1.
    int32_t t = height, e = width;
    while (t > 1) {
      t /= 2;
      e /= 2;
    }
    for (; e; e >>= 1) ++rows;
  }
  return rows;
}

int loadVTFMemory(const uint8_t* data, size_t size, MipAtlas& atlas, VtfError* error) {
  VtfFile file;
  if (!parseVtfFile(data, size, size, file, error)) return -1;

  MipAtlas result;
  result.width = file.header.width;
  result.height = file.header.height;
  result.stride = result.width * 3 / 2;
  result.rows = mipAtlasRows(result.width, result.height);
  result.alpha = file.alpha;
  for (int i = 0; i < 16; ++i) result.header[i] = readLE32(data + 4 * i);
  const size_t bytes = static_cast<size_t>(result.stride) * result.rows * (1 + result.alpha) * 3;
  try {
    result.pixels.resize(bytes);
  } catch (const std::bad_alloc&) {
    if (error) {
      error->kind = VtfError::OutOfMemory;
      error->header = file.header;
    }
    return -1;
  }
  // Level 0 covers its W x H corner of each part whole; everything else
  // starts black: the column right of it and the rows below it.
  const size_t rowBytes = static_cast<size_t>(result.stride) * 3;
  const size_t level0Bytes = static_cast<size_t>(result.width) * 3;
  for (int part = 0; part <= result.alpha; ++part)
    for (int32_t y = 0; y < result.rows; ++y) {
      uint8_t* row = result.pixels.data() + (static_cast<size_t>(part) * result.rows + y) * rowBytes;
      if (y < result.height)
        std::memset(row + level0Bytes, 0, rowBytes - level0Bytes);
      else
        std::memset(row, 0, rowBytes);
    }

  const DecodeTarget target{result.pixels.data(), result.stride};
  int32_t top = 1;  // row 0 of the column stays black
  for (int k = file.mips.count - 1; k >= 1; --k) {
    placeLevel(file, k, target, result.width, top, top + result.rows);
    top += file.mips.levels[k].height;
  }
  placeLevel(file, 0, target, 0, 0, result.rows);
  atlas = std::move(result);
  return 0;
}

int loadVTF(const std::string& path, MipAtlas& atlas, VtfError* error) {
  std::vector<uint8_t> bytes;
  VtfFile file;
  VtfError found;
  if (openVtfFile(path, bytes, file, &found) && loadVTFMemory(bytes.data(), bytes.size(), atlas, &found) != 0)
    showVtfError(found);
  if (error) *error = found;
  return found.kind == VtfError::None ? 0 : -1;
}

std::optional<VtfPreview> loadVTFpreviewMemory(const uint8_t* data, size_t size, uint64_t fileSize, VtfError* error) {
  VtfFile file;
  if (!parseVtfFile(data, size, fileSize, file, error)) return std::nullopt;
  const MipTable& mips = file.mips;
  int k = mips.count - 1;
  while (k != 0 && mips.levels[k].width <= 63 && mips.levels[k].height <= 63) --k;
  const MipLevel& level = mips.levels[k];
  const int32_t blocksX = (level.width < 4 ? 4 : level.width) / 4;
  const int32_t blocksY = (level.height < 4 ? 4 : level.height) / 4;
  // Sides are powers of two, so the level chosen is at most 64 on its longer side.
  if (blocksX > 16 || blocksY > 16) return std::nullopt;
  uint64_t offset = file.levelStart[k];
  const uint64_t levelEnd = offset + static_cast<uint64_t>(blocksX) * blocksY * file.blockBytes();
  if (levelEnd > size) {
    // Only when the caller handed over less than the start of the file it promised.
    if (error) {
      error->kind = VtfError::Truncated;
      error->header = file.header;
      error->size = size;
      error->needed = levelEnd;
    }
    return std::nullopt;
  }

  VtfPreview preview;
  preview.width = file.header.width;
  preview.height = file.header.height;
  preview.alpha = static_cast<uint8_t>(file.alpha);
  preview.pixels.assign(64 * 64 * 4, 128);
  for (int32_t by = 0; by < blocksY; ++by)
    for (int32_t bx = 0; bx < blocksX; ++bx) {
      if (file.alpha) offset += 8;
      decodeColorBlock(file.block(offset), preview.pixels.data(), 64, bx * 4, by * 4);
      offset += 8;
    }
  return preview;
}

std::optional<VtfPreview> previewOfAnyTexture(const uint8_t* data, size_t size, std::string* why) {
  const std::optional<VtfTexture> texture = parseVtfTexture(data, size, why);
  if (!texture) return std::nullopt;
  const std::optional<VtfRgbaImage> image = vtfThumbnail(data, size, 64, why);
  if (!image) return std::nullopt;
  VtfPreview preview;
  preview.width = static_cast<int32_t>(texture->width);
  preview.height = static_cast<int32_t>(texture->height);
  preview.alpha = texture->hasAlpha ? 1 : 0;
  preview.pixels.assign(64 * 64 * 4, 128);
  for (uint32_t y = 0; y < image->height; ++y)
    for (uint32_t x = 0; x < image->width; ++x) {
      const uint8_t* in = &image->rgba[(static_cast<size_t>(y) * image->width + x) * 4];
      uint8_t* out = &preview.pixels[(static_cast<size_t>(y) * 64 + x) * 4];
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
    }
  return preview;
}

std::optional<VtfPreview> loadVTFpreview(const std::string& path, VtfError* error) {
  // The list previews every texture of a folder: only the start of each file
  // is read, and its length tells whether it holds all its levels.
  VtfError found;
  found.kind = VtfError::File;
  const std::optional<uint64_t> length = fileLength(path, &found.file);
  std::optional<std::vector<uint8_t>> start;
  if (length) start = readFileBytes(path, kVtfPreviewBytes, &found.file);
  if (!start) {
    if (error) *error = found;
    return std::nullopt;
  }
  VtfError refused;
  if (std::optional<VtfPreview> preview = loadVTFpreviewMemory(start->data(), start->size(), *length, &refused))
    return preview;
  // Textures of other versions, formats, frame counts and chains: the reader
  // of every texture shows them as they are, or the refusal stands.
  if (refused.kind == VtfError::Header) {
    if (const auto whole = readWholeFile(path, kVtfTextureMaxFileSize)) {
      if (std::optional<VtfPreview> preview = previewOfAnyTexture(whole->data(), whole->size(), nullptr))
        return preview;
    }
  }
  if (error) *error = refused;
  return std::nullopt;
}

}  // namespace tesk
