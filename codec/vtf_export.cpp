// The three exports of a VTF texture to BMP and TGA files.
#include "codec/vtf_export.h"

#include <algorithm>
#include <new>
#include <optional>
#include <vector>

#include "codec/dxt_decode.h"
#include "codec/vtf_read.h"
#include "imagefiles/bmp.h"
#include "imagefiles/png.h"
#include "imagefiles/tga.h"
#include "platform/platform.h"

namespace tesk {
namespace {

// Used by the three save functions when an image writer fails. It shows an OK warning box,
// attached to no window, that names the image path.
void reportWriteFailure(const std::string& imagePath) {
  showMessage(nullptr, "can't write image file\n" + imagePath, kVtfCaption, kMsgOk | kIconWarning);
}

// Reads and decodes level 0 of the texture at vtfPath; shows the message for
// a refused texture.
bool readLevel0(const std::string& vtfPath, bool withAlpha, VtfLevel0& level, VtfError* error) {
  std::vector<uint8_t> bytes;
  VtfFile file;
  VtfError found;
  // The decode runs only if the open succeeded. An open failure leaves its error in `found` and
  // shows no message here; a decode failure is shown.
  if (openVtfFile(vtfPath, bytes, file, &found) &&
      !decodeVTFlevel0(bytes.data(), bytes.size(), withAlpha, level, &found))
    showVtfError(found);
  if (error) *error = found;
  // Success is judged from `found` alone, which relies on a default VtfError having kind None.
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
  // A failed plane allocation is reported as OutOfMemory, with the header attached, instead of
  // being thrown to the caller.
  try {
    result.rgb.resize(static_cast<size_t>(w) * h * 3);
    // The alpha plane exists only when it is asked for and the texture has alpha. Otherwise
    // result.alpha stays empty, and callers test that to pass no alpha.
    if (withAlpha && file.alpha) result.alpha.resize(static_cast<size_t>(w) * h);
  } catch (const std::bad_alloc&) {
    if (error) {
      error->kind = VtfError::OutOfMemory;
      error->header = file.header;
    }
    return false;
  }
  const DecodeTarget target{result.rgb.data(), w};
  // Blocks are read in order from the start of level 0: block columns left to right within each
  // block row, block rows top to bottom.
  uint64_t offset = file.levelStart[0];
  for (int32_t y = 0; y < h; y += 4)
    for (int32_t x = 0; x < w; x += 4) {
      // With alpha, each block is 16 bytes: the 8-byte alpha block, then the colour block. The
      // alpha bytes are stepped over even when no alpha plane was asked for, so the colour blocks
      // stay aligned. For example, the second block's colour starts at offset 24.
      if (file.alpha) {
        if (!result.alpha.empty()) decodeAlphaBlock(file.block(offset), result.alpha.data(), w, x, y);
        offset += 8;
      }
      decodeColorBlock(file.block(offset), target, x, y);
      offset += 8;
    }
  // The result is moved out only after every block has decoded, so the caller's level changes only
  // on success.
  level = std::move(result);
  return true;
}

int saveVTFasBmp(const std::string& vtfPath, const std::string& imagePath, VtfError* error) {
  VtfLevel0 level;
  // BMP holds no alpha, so none is decoded. A read failure returns -1 after readLevel0 has
  // reported it; a write failure shows its own message.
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
  // Alpha is decoded when the texture has it. An empty plane is passed as nullptr.
  if (!writeTga(imagePath, level.width, level.height, level.rgb.data(),
                level.alpha.empty() ? nullptr : level.alpha.data())) {
    reportWriteFailure(imagePath);
    return -1;
  }
  return 0;
}

int saveVTFmipsAsBmp(const std::string& vtfPath, const std::string& imagePath, VtfError* error) {
  MipAtlas atlas;
  // Every mip level comes from loadVTF in one atlas; any non-zero result is a failure.
  if (loadVTF(vtfPath, atlas, error) != 0) return -1;
  // The image is atlas.stride wide and atlas.rows high. The height is doubled when atlas.alpha is
  // 1, so the alpha copy below the colour fits.
  if (!writeBmp(imagePath, atlas.stride, atlas.rows * (1 + atlas.alpha), atlas.pixels.data())) {
    reportWriteFailure(imagePath);
    return -1;
  }
  return 0;
}

}  // namespace tesk

namespace tesk {
namespace {

// Example: a count of 1 with "level" and "levels" gives "1 level", and 3 gives "3 levels".
std::string countLabel(uint32_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Example: --level 5 on a texture with 3 levels gives "--level 5: the texture has 3 levels (0 to
// 2)". `where`, such as " at level 1", goes after the count.
std::string rangeMessage(const char* option, uint32_t asked, uint32_t count, const char* one, const char* many,
                         const std::string& where = "") {
  return std::string(option) + " " + std::to_string(asked) + ": the texture has " + countLabel(count, one, many) +
         where + " (0 to " + std::to_string(count - 1) + ")";
}

// Level 0's RGBA pixels as the colour plane and, when `withAlpha`, the alpha
// plane the BMP and TGA writers take.
void splitPlanes(const VtfRgbaImage& image, bool withAlpha, std::vector<uint8_t>& rgb, std::vector<uint8_t>& alpha) {
  // The source is four bytes per pixel. Colour is written three bytes per pixel in the same order,
  // and alpha one byte per pixel. `alpha` is resized and filled only when withAlpha is set.
  const size_t pixels = static_cast<size_t>(image.width) * image.height;
  rgb.resize(pixels * 3);
  if (withAlpha) alpha.resize(pixels);
  for (size_t i = 0; i < pixels; ++i) {
    rgb[i * 3] = image.rgba[i * 4];
    rgb[i * 3 + 1] = image.rgba[i * 4 + 1];
    rgb[i * 3 + 2] = image.rgba[i * 4 + 2];
    if (withAlpha) alpha[i] = image.rgba[i * 4 + 3];
  }
}

// Every level of one frame, face and slice in the MipAtlas layout: level 0
// at the top left, the smaller levels in the column to its right from row 1,
// and, for a texture with alpha, the alpha values as grey below.
bool mipAtlasOf(const VtfTexture& t, const uint8_t* data, size_t size, const VtfExportRequest& request,
                int32_t& stride, int32_t& rows, std::vector<uint8_t>& pixels, std::string& why) {
  const uint32_t w = t.width, h = t.height;
  // Width of the side column: level 1's width, or 0 with a single level, in which case the atlas
  // is level 0 alone.
  const uint32_t column = t.mipCount > 1 ? vtfMipSide(w, 1) : 0;
  uint64_t columnRows = 1;
  // Row 0 of the column stays empty and levels 1 .. mipCount - 1 stack from row 1, so the column
  // needs 1 plus the sum of their heights.
  for (uint32_t k = 1; k < t.mipCount; ++k) columnRows += vtfMipSide(h, k);
  stride = static_cast<int32_t>(w + column);
  // At least as many rows as the 7.1 reader's atlas of the same size.
  rows = static_cast<int32_t>(std::max<uint64_t>(mipAtlasRows(static_cast<int32_t>(w), static_cast<int32_t>(h)),
                                                 t.mipCount > 1 ? columnRows : 0));
  // With alpha, the atlas has two stacked parts of equal size: colour on top and alpha below.
  const int parts = t.hasAlpha ? 2 : 1;
  // Zero-filled, so any space the levels don't cover stays black.
  pixels.assign(static_cast<size_t>(stride) * rows * parts * 3, 0);
  std::vector<uint8_t> rgba;
  uint32_t top = 1;
  for (uint32_t k = 0; k < t.mipCount; ++k) {
    const uint32_t lw = vtfMipSide(w, k), lh = vtfMipSide(h, k);
    const uint32_t slices = vtfMipSide(t.depth, k);
    // The slice halves with each level and is held to the level's last slice; for example, slice 5
    // at level 2 becomes 5 >> 2 = 1. The shift is capped at 31 because shifting a 32-bit value by
    // 32 or more is undefined.
    const VtfImageIndex index{k, request.frame, request.face, std::min(request.slice >> std::min(k, 31u), slices - 1)};
    rgba.resize(static_cast<size_t>(lw) * lh * 4);
    if (!decodeVtfImageInto(t, data, size, index, rgba.data(), &why)) return false;
    // Level 0 sits at the top left. Every other level starts at column w and at the running row
    // `top`.
    const uint32_t left = k == 0 ? 0 : w, first = k == 0 ? 0 : top;
    for (int part = 0; part < parts; ++part)
      for (uint32_t y = 0; y < lh; ++y) {
        // Part 1 begins `rows` rows below part 0, so the alpha copy keeps the same layout as the
        // colour.
        uint8_t* row = pixels.data() + ((static_cast<size_t>(part) * rows + first + y) * stride + left) * 3;
        const uint8_t* src = rgba.data() + static_cast<size_t>(y) * lw * 4;
        for (uint32_t x = 0; x < lw; ++x)
          for (int c = 0; c < 3; ++c) row[x * 3 + c] = part == 0 ? src[x * 4 + c] : src[x * 4 + 3];
      }
    // Only levels 1 and up advance `top`, because level 0 sits beside the column, not in it.
    if (k > 0) top += lh;
  }
  return true;
}

// Today's exports of a texture the 7.1 reader takes, byte for byte. False
// when the request or the texture is not one of those.
bool exportAs71(const uint8_t* data, size_t size, const VtfExportRequest& request, VtfExportResult& result,
                VtfError& error) {
  VtfFile file;
  if (!parseVtfFile(data, size, size, file, &error)) return false;
  if (file.header.imageFormat == kVtfFormatDXT3) return false;  // the 7.1 reader takes DXT3 blocks for DXT5's
  // The 7.1 reader gives every DXT1 block four colours; a block whose first
  // endpoint isn't the larger has three and black, which differ from those
  // where a pixel uses code 3, or code 2 between different endpoints.
  if (file.header.imageFormat == kVtfFormatDXT1)
    for (uint64_t at = file.levelStart[file.mips.count - 1]; at + 8 <= file.end; at += 8) {
      // Each DXT1 block starts with two little-endian 16-bit endpoints.
      const unsigned color0 = data[at] | (data[at + 1] << 8), color1 = data[at + 2] | (data[at + 3] << 8);
      // When color0 is larger, the block uses the four-colour mode the 7.1 reader assumes, so it
      // is kept.
      if (color0 > color1) continue;
      // Bytes 4 .. 7 hold sixteen 2-bit codes. Code 3 always differs between the modes. Code 2
      // differs unless the endpoints are equal: with color0 == color1, both the midpoint and the
      // two-thirds mix are that same colour.
      for (int i = 4; i < 8; ++i)
        for (int shift = 0; shift < 8; shift += 2) {
          const unsigned code = (data[at + i] >> shift) & 3;
          if (code == 3 || (code == 2 && color0 != color1)) return false;
        }
    }
  // Only a BMP or TGA export of level 0, frame 0, face 0 and slice 0 is handled here; anything
  // else goes to the newer reader.
  if (request.kind == VtfExportKind::Png || request.level || request.frame || request.face || request.slice)
    return false;
  std::optional<std::vector<uint8_t>> encoded;
  if (request.mips) {
    MipAtlas atlas;
    // A failure here returns false and leaves `error` for the caller's message.
    if (loadVTFMemory(data, size, atlas, &error) != 0) return false;
    encoded = encodeBmp(atlas.stride, atlas.rows * (1 + atlas.alpha), atlas.pixels.data());
  } else {
    VtfLevel0 level;
    const bool tga = request.kind == VtfExportKind::Tga;
    if (!decodeVTFlevel0(data, size, tga, level, &error)) return false;
    encoded = tga ? encodeTga(level.width, level.height, level.rgb.data(),
                              level.alpha.empty() ? nullptr : level.alpha.data())
                  : encodeBmp(level.width, level.height, level.rgb.data());
  }
  // An encoder that returns no value means the size does not fit the file format. The request
  // still counts as handled: true is returned with status TooLarge.
  if (!encoded) {
    result.status = VtfExportResult::TooLarge;
    result.message = "the picture is too large for the image file";
  } else {
    result.file = std::move(*encoded);
  }
  return true;
}

}  // namespace

// Checks level, frame, face and slice in that order and returns the first complaint. An empty
// string means every index is in range.
std::string checkVtfExportRange(const VtfTexture& t, const VtfExportRequest& request) {
  if (request.level >= t.mipCount) return rangeMessage("--level", request.level, t.mipCount, "level", "levels");
  if (request.frame >= t.frames) return rangeMessage("--frame", request.frame, t.frames, "frame", "frames");
  if (request.face >= t.faces) return rangeMessage("--face", request.face, t.faces, "face", "faces");
  // The slice count is taken at the requested level, since depth shrinks with each level.
  const uint32_t slices = vtfMipSide(t.depth, request.level);
  if (request.slice >= slices)
    return rangeMessage("--slice", request.slice, slices, "slice", "slices",
                        t.mipCount > 1 ? " at level " + std::to_string(request.level) : "");
  return "";
}

VtfExportResult exportVtfImage(const uint8_t* data, size_t size, const VtfExportRequest& request) {
  VtfExportResult result;
  VtfError oldError;
  try {
    // A texture the 7.1 reader takes is exported by that reader. Otherwise oldError keeps what
    // that reader reported, for the refusal message below.
    if (exportAs71(data, size, request, result, oldError)) return result;
    std::string why;
    const auto texture = parseVtfTexture(data, size, &why);
    if (!texture) {
      result.status = VtfExportResult::Refused;
      // A file that ends early keeps today's words, which say how early.
      result.message = oldError.kind == VtfError::Truncated
                           ? std::string(vtfErrorMessage(oldError)) + ": " + std::to_string(oldError.size) + " of " +
                                 std::to_string(oldError.needed) + " bytes"
                           : "can't read VTF file: " + why;
      return result;
    }
    result.message = checkVtfExportRange(*texture, request);
    if (!result.message.empty()) {
      result.status = VtfExportResult::OutOfRange;
      return result;
    }
    std::optional<std::vector<uint8_t>> encoded;
    if (request.mips) {
      int32_t stride = 0, rows = 0;
      std::vector<uint8_t> pixels;
      if (!mipAtlasOf(*texture, data, size, request, stride, rows, pixels, why)) {
        result.status = VtfExportResult::Refused;
        result.message = "can't read VTF file: " + why;
        return result;
      }
      // The height doubles when the texture has alpha, matching the two parts mipAtlasOf wrote.
      encoded = encodeBmp(stride, rows * (texture->hasAlpha ? 2 : 1), pixels.data());
    } else {
      const auto image = decodeVtfImage(*texture, data, size, {request.level, request.frame, request.face, request.slice},
                                        &why);
      if (!image) {
        result.status = VtfExportResult::Refused;
        result.message = "can't read VTF file: " + why;
        return result;
      }
      const int32_t w = static_cast<int32_t>(image->width), h = static_cast<int32_t>(image->height);
      if (request.kind == VtfExportKind::Png) {
        // PNG takes the RGBA pixels directly, with hasAlpha passed along.
        encoded = encodePngRgba(w, h, image->rgba.data(), image->hasAlpha);
      } else {
        // Only TGA carries alpha; BMP gets colour alone.
        const bool alpha = request.kind == VtfExportKind::Tga && image->hasAlpha;
        std::vector<uint8_t> rgb, a;
        splitPlanes(*image, alpha, rgb, a);
        encoded = request.kind == VtfExportKind::Tga ? encodeTga(w, h, rgb.data(), alpha ? a.data() : nullptr)
                                                     : encodeBmp(w, h, rgb.data());
      }
    }
    if (!encoded) {
      result.status = VtfExportResult::TooLarge;
      result.message = "the picture is too large for the image file";
    } else {
      result.file = std::move(*encoded);
    }
  } catch (const std::bad_alloc&) {
    // Any partial file or earlier message is dropped before the memory failure is reported.
    result = {};
    result.status = VtfExportResult::TooLarge;
    result.message = "not enough memory for the picture";
  }
  return result;
}

}  // namespace tesk
