// convertBmp, addAlphaVTF and the halving that builds their mip chains.
#include "codec/convert.h"

#include "codec/dxt_encode.h"
#include "codec/resample.h"
#include "codec/vtf_file.h"
#include "codec/vtf_format.h"
#include "imagefiles/read_image.h"
#include "platform/byte_order.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace tesk {
namespace {

// The next level of a plane with `channels` bytes per pixel: integer
// averages of the 2x2 (or, along a side of 1, the 2) pixels each new pixel
// covers, cut toward zero.
template <int channels>
std::vector<uint8_t> halve(const std::vector<uint8_t>& plane, int32_t w, int32_t h) {
  const int32_t nw = w > 1 ? w / 2 : 1, nh = h > 1 ? h / 2 : 1;
  std::vector<uint8_t> out(static_cast<size_t>(nw) * nh * channels);
  const size_t stride = static_cast<size_t>(w) * channels;
  uint8_t* dst = out.data();
  for (int32_t y = 0; y < nh; ++y) {
    if (w > 1 && h > 1) {
      const uint8_t* top = plane.data() + 2 * y * stride;
      const uint8_t* bottom = top + stride;
      for (int32_t x = 0; x < nw; ++x, top += 2 * channels, bottom += 2 * channels)
        for (int c = 0; c < channels; ++c)
          *dst++ = static_cast<uint8_t>((top[c] + top[c + channels] + bottom[c] + bottom[c + channels]) / 4);
    } else if (w > 1) {
      const uint8_t* row = plane.data();
      for (int32_t x = 0; x < nw; ++x, row += 2 * channels)
        for (int c = 0; c < channels; ++c) *dst++ = static_cast<uint8_t>((row[c] + row[c + channels]) / 2);
    } else {
      const uint8_t* top = plane.data() + 2 * y * stride;
      for (int c = 0; c < channels; ++c) *dst++ = static_cast<uint8_t>((top[c] + top[c + stride]) / 2);
    }
  }
  return out;
}

std::vector<uint8_t> halvePlane(const std::vector<uint8_t>& plane, int32_t w, int32_t h, int channels) {
  return channels == 3 ? halve<3>(plane, w, h) : halve<1>(plane, w, h);
}

// The level index of the low-resolution image: the first, largest first,
// with both sides at most 16.
int lowResLevel(const MipTable& mips) {
  for (int k = 0; k < mips.count; ++k)
    if (mips.levels[k].width <= 16 && mips.levels[k].height <= 16) return k;
  return mips.count - 1;
}

void refuseAlpha(const std::string& path, const std::string& why) {
  showMessage(nullptr, path + "\ncan't add alpha: " + why, kVtfCaption, kMsgOk | kIconWarning);
}

}  // namespace

bool isAcceptedTextureSide(int32_t side) { return side >= 4 && side <= 2048 && (side & (side - 1)) == 0; }

std::string textureNameForImage(const std::string& imagePath) {
  std::string name = fileNameOfPath(imagePath);
  // A dot that starts the name (".hidden") begins no extension.
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name + ".vtf";
}

std::vector<uint8_t> encodeVTF(std::vector<uint8_t> rgb, std::vector<uint8_t> alpha, int32_t width,
                               int32_t height, bool normal) {
  const bool hasAlpha = !alpha.empty();
  const MipTable mips = buildMipTable(width, height);

  // Channel sums, a row at a time in 32 bits (a row of 2048 pixels sums to
  // well below 2^32) and the rows in 64.
  uint64_t sums[3] = {0, 0, 0};
  const size_t pixels = static_cast<size_t>(width) * height;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* p = rgb.data() + static_cast<size_t>(y) * width * 3;
    uint32_t red = 0, green = 0, blue = 0;
    for (int32_t x = 0; x < width; ++x, p += 3) {
      red += p[0];
      green += p[1];
      blue += p[2];
    }
    sums[0] += red;
    sums[1] += green;
    sums[2] += blue;
  }

  VtfHeader header;
  header.signature = {'V', 'T', 'F', 0};
  header.versionMajor = 7;
  header.versionMinor = 1;
  header.headerSize = kVtfHeaderSize;
  header.width = static_cast<uint16_t>(width);
  header.height = static_cast<uint16_t>(height);
  header.flags = (hasAlpha ? kVtfFlagEightBitAlpha : 0) | (normal ? kVtfFlagNormal : 0);
  header.frames = 1;
  for (int c = 0; c < 3; ++c)
    header.reflectivity[c] = static_cast<float>(static_cast<double>(sums[c]) / static_cast<double>(pixels) / 255.0);
  header.bumpScale = 1.0f;
  header.imageFormat = hasAlpha ? kVtfFormatDXT5 : kVtfFormatDXT1;
  header.mipCount = static_cast<uint8_t>(mips.count);
  header.lowResFormat = kVtfFormatDXT1;

  std::vector<std::vector<uint8_t>> levels(static_cast<size_t>(mips.count));
  int32_t w = width, h = height;
  for (int k = 0; k < mips.count; ++k) {
    levels[k] = compressDXT(rgb.data(), hasAlpha ? alpha.data() : nullptr, w, h);
    if (k + 1 == mips.count) break;
    rgb = halvePlane(rgb, w, h, 3);
    if (hasAlpha) alpha = halvePlane(alpha, w, h, 1);
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
  }

  const int low = lowResLevel(mips);
  header.lowResWidth = static_cast<uint8_t>(mips.levels[low].width);
  header.lowResHeight = static_cast<uint8_t>(mips.levels[low].height);

  size_t total = kVtfHeaderSize + static_cast<size_t>(mips.levels[low].size);
  for (const auto& level : levels) total += level.size();
  std::vector<uint8_t> file(kVtfHeaderSize);
  file.reserve(total);
  writeVtfHeader(header, file.data());
  // The low-resolution image is always DXT1: with alpha, only the colour
  // half of each block.
  const std::vector<uint8_t>& lowBlocks = levels[low];
  for (size_t offset = hasAlpha ? 8 : 0; offset < lowBlocks.size(); offset += hasAlpha ? 16 : 8)
    file.insert(file.end(), lowBlocks.begin() + static_cast<ptrdiff_t>(offset),
                lowBlocks.begin() + static_cast<ptrdiff_t>(offset + 8));
  for (int k = mips.count - 1; k >= 0; --k) {
    file.insert(file.end(), levels[k].begin(), levels[k].end());
    std::vector<uint8_t>().swap(levels[k]);
  }
  return file;
}

int convertBmp(const std::string& imagePath, const std::string& outputDir, int32_t& width, int32_t& height,
               int allowScale, int normalMap, std::string* why) {
  RgbImage image;
  if (!readImage(imagePath, image, why)) return kConvertUnreadable;
  const bool accepted = isAcceptedTextureSide(image.width) && isAcceptedTextureSide(image.height);
  if (!accepted && (!allowScale || !isAcceptedTextureSide(width) || !isAcceptedTextureSide(height))) {
    width = image.width;
    height = image.height;
    return kConvertSizeRefused;
  }
  if (normalMap) makeNormalMap(image.rgb.data(), image.width, image.height);
  if (!accepted) {
    image.rgb = scaleImage(image.rgb.data(), image.width, image.height, width, height, 4);
    if (image.hasAlpha()) image.alpha = scalePlane(image.alpha.data(), image.width, image.height, width, height, 4);
    image.width = width;
    image.height = height;
  }
  const std::vector<uint8_t> file =
      encodeVTF(std::move(image.rgb), std::move(image.alpha), image.width, image.height, normalMap != 0);
  // An empty folder means the current one.
  const std::string name = textureNameForImage(imagePath);
  const std::string path = outputDir.empty() ? name : joinPath(outputDir, name);
  FileError error;
  if (!writeFileReplacing(path, {{file.data(), file.size()}}, &error)) {
    if (why) *why = describeFileError(error);
    return kConvertWriteFailed;
  }
  return kConvertWritten;
}

std::optional<std::vector<uint8_t>> addAlphaVTFMemory(const uint8_t* old, size_t size, int32_t width,
                                                      int32_t height, const uint8_t* alpha, std::string* why) {
  auto refuse = [why](std::string reason) -> std::optional<std::vector<uint8_t>> {
    if (why) *why = std::move(reason);
    return std::nullopt;
  };
  if (!isAcceptedTextureSide(width) || !isAcceptedTextureSide(height))
    return refuse("size " + std::to_string(width) + "x" + std::to_string(height) +
                  " is not a power of two from 4 to 2048");
  const MipTable mips = buildMipTable(width, height);
  const int low = lowResLevel(mips);

  // The exact layout convertBmp writes, or nothing: anything else would be
  // read past its end or rewritten with data lost.
  if (size < kVtfHeaderSize) return refuse("the file is too short to be a VTF texture");
  const VtfHeader header = parseVtfHeader(old);
  const VtfHeaderProblem problem = checkVtfHeader(header);
  if (problem != VtfHeaderProblem::None) return refuse(describeVtfHeaderProblem(problem, header));
  if (header.imageFormat != kVtfFormatDXT1 && header.imageFormat != kVtfFormatDXT5)
    return refuse("image format " + vtfFormatName(header.imageFormat) + " is not DXT1 or DXT5");
  if (header.width != width || header.height != height)
    return refuse("the texture is " + std::to_string(header.width) + "x" + std::to_string(header.height) + ", not " +
                  std::to_string(width) + "x" + std::to_string(height));
  if (header.lowResWidth != mips.levels[low].width || header.lowResHeight != mips.levels[low].height)
    return refuse("its low-resolution image is not the one tesk writes");
  const int oldAlpha = vtfHasAlpha(header) ? 1 : 0;
  uint64_t expected = kVtfHeaderSize + static_cast<uint64_t>(mips.levels[low].size);
  for (int k = 0; k < mips.count; ++k) expected += static_cast<uint64_t>(mips.levels[k].size) * (1 + oldAlpha);
  if (size != expected)
    return refuse(size > expected ? "the file is longer than one frame with a full mip chain (" +
                                        std::to_string(expected) + " bytes)"
                                  : "the file ends early: " + std::to_string(size) + " of " +
                                        std::to_string(expected) + " bytes");

  // New alpha blocks for every level, from the caller's plane halved down.
  std::vector<std::vector<uint8_t>> alphaLevels(static_cast<size_t>(mips.count));
  std::vector<uint8_t> plane(alpha, alpha + static_cast<size_t>(width) * height);
  for (int k = 0; k < mips.count; ++k) {
    const MipLevel& level = mips.levels[k];
    alphaLevels[k] = compressAlpha(plane.data(), level.width, level.height);
    if (k + 1 < mips.count) plane = halvePlane(plane, level.width, level.height, 1);
  }

  const size_t lowBytes = kVtfHeaderSize + static_cast<size_t>(mips.levels[low].size);
  size_t total = lowBytes;
  for (int k = 0; k < mips.count; ++k) total += static_cast<size_t>(mips.levels[k].size) * 2;
  std::vector<uint8_t> file;
  file.reserve(total);
  file.assign(old, old + lowBytes);
  VtfHeader updated = header;
  updated.imageFormat |= 2;
  updated.flags |= kVtfFlagEightBitAlpha;
  // Only the format and the flags change; every other header byte stays.
  writeLE32(file.data() + 20, updated.flags);
  writeLE32(file.data() + 52, updated.imageFormat);
  size_t offset = file.size();
  for (int k = mips.count - 1; k >= 0; --k) {
    const size_t blocks = static_cast<size_t>(mips.levels[k].size) / 8;
    for (size_t b = 0; b < blocks; ++b) {
      const uint8_t* newAlpha = alphaLevels[k].data() + b * 8;
      file.insert(file.end(), newAlpha, newAlpha + 8);
      if (oldAlpha) offset += 8;
      file.insert(file.end(), old + offset, old + offset + 8);
      offset += 8;
    }
  }
  return file;
}

int addAlphaVTF(const std::string& vtfPath, int32_t width, int32_t height, const uint8_t* alpha) {
  if (!isAcceptedTextureSide(width) || !isAcceptedTextureSide(height)) return -1;
  const std::optional<std::vector<uint8_t>> old = readWholeFile(vtfPath, kVtfMaxFileSize);
  if (!old) {
    showMessage(nullptr, "can't open VTF file\n" + vtfPath, kVtfCaption, kMsgOk | kIconWarning);
    return -1;
  }
  std::string why;
  const std::optional<std::vector<uint8_t>> file =
      addAlphaVTFMemory(old->data(), old->size(), width, height, alpha, &why);
  if (!file) {
    refuseAlpha(vtfPath, why);
    return -1;
  }
  if (!writeFileReplacing(vtfPath, {{file->data(), file->size()}})) {
    showMessage(nullptr, "can't write VTF file\n" + vtfPath, kVtfCaption, kMsgOk | kIconWarning);
    return -1;
  }
  return 0;
}

std::optional<std::vector<uint8_t>> alphaFromImage(const std::string& imagePath, int32_t width, int32_t height,
                                                   std::string* why) {
  RgbImage image;
  if (!readImage(imagePath, image, why)) return std::nullopt;
  if (image.width != width || image.height != height)
    image.rgb = scaleImage(image.rgb.data(), image.width, image.height, width, height, 4);
  return luminancePlane(image.rgb.data(), width, height);
}

}  // namespace tesk
