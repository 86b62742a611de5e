// convertBmp, addAlphaVTF and the halving that builds their mip chains.
#include "codec/convert.h"

#include <cmath>

#include "codec/dxt_encode.h"
#include "codec/dxt_encode_high.h"
#include "codec/mip_filter.h"
#include "codec/resample.h"
#include "codec/vtf_file.h"
#include "codec/vtf_format.h"
#include "imagefiles/row_feed.h"
#include "imagefiles/read_image.h"
#include "platform/byte_order.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace tesk {
namespace {

std::vector<uint8_t> halvePlane(const std::vector<uint8_t>& plane, int32_t w, int32_t h, int channels) {
  // The box filter averages each 2x2 block. Only addAlphaVTFMemory uses it, so its alpha levels
  // ignore the convert options.
  return nextMipLevel(plane, w, h, channels, MipFilter::Box);
}

// The level index of the low-resolution image: the first, largest first,
// with both sides at most 16.
int lowResLevel(const MipTable& mips) {
  // For example, 256x64 halves through 128x32, 64x16 and 32x8 to 16x4, and k = 4 is the first
  // level with both sides at most 16. When no level qualifies, the last one is used.
  for (int k = 0; k < mips.count; ++k)
    if (mips.levels[k].width <= 16 && mips.levels[k].height <= 16) return k;
  return mips.count - 1;
}

void refuseAlpha(const std::string& path, const std::string& why) {
  // The path comes first, on its own line, so FileReporter strips it when it reports under the
  // same name.
  showMessage(nullptr, path + "\ncan't add alpha: " + why, kVtfCaption, kMsgOk | kIconWarning);
}

}  // namespace

// A power of two has a single bit set, so side & (side - 1) is zero: 64 & 63 = 0 passes, while 48
// & 47 = 32 fails.
bool isAcceptedTextureSide(int32_t side) { return side >= 4 && side <= 2048 && (side & (side - 1)) == 0; }

std::string textureNameForImage(const std::string& imagePath) {
  std::string name = fileNameOfPath(imagePath);
  // A dot that starts the name (".hidden") begins no extension.
  const size_t dot = name.rfind('.');
  // rfind cuts only the last extension, so "a.b.png" gives "a.b.vtf", while ".hidden" keeps its
  // whole name and gives ".hidden.vtf".
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name + ".vtf";
}

namespace {

// Stored format numbers of the uncompressed formats tesk writes.
constexpr uint32_t kFormatBGR888 = 3;
constexpr uint32_t kFormatI8 = 5;
constexpr uint32_t kFormatIA88 = 6;
constexpr uint32_t kFormatBGRA8888 = 12;

uint32_t storedFormat(TextureFormat format) {
  // DXT1 and any value not listed fall through to DXT1's number.
  switch (format) {
    case TextureFormat::DXT5: return kVtfFormatDXT5;
    case TextureFormat::BGR888: return kFormatBGR888;
    case TextureFormat::BGRA8888: return kFormatBGRA8888;
    case TextureFormat::I8: return kFormatI8;
    case TextureFormat::IA88: return kFormatIA88;
    default: return kVtfFormatDXT1;
  }
}

bool formatHasAlpha(TextureFormat format) {
  // encodeVTF uses this to decide whether the image's alpha plane is kept and whether level 0 can
  // be streamed.
  return format == TextureFormat::DXT5 || format == TextureFormat::BGRA8888 || format == TextureFormat::IA88;
}

// Each vector of a normal map's level set back to unit length: the bytes
// read as -1..1, scaled, and written back rounded. A zero vector faces out.
void renormalise(std::vector<uint8_t>& rgb) {
  // The loop stops when fewer than three bytes remain, so a partial pixel is left untouched.
  for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
    double v[3];
    // Byte 0 reads as -1 and byte 255 as +1.
    for (int c = 0; c < 3; ++c) v[c] = rgb[i + c] / 127.5 - 1.0;
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length == 0.0) {
      v[0] = v[1] = 0.0;
      v[2] = 1.0;
    } else {
      for (double& x : v) x /= length;
    }
    for (int c = 0; c < 3; ++c) {
      // Adding 0.5 and truncating rounds to the nearest byte, and the clamp keeps 0..255. For
      // example, (255,255,128) reads as (1, 1, 0.0039) with length 1.4142, becomes the unit vector
      // (0.7071, 0.7071, 0.0028), and is written back as (218, 218, 128).
      const double b = (v[c] + 1.0) * 127.5 + 0.5;
      rgb[i + c] = static_cast<uint8_t>(b < 0 ? 0 : b > 255 ? 255 : static_cast<int>(b));
    }
  }
}

// One level's stored bytes in an uncompressed format, from the colour plane
// and the alpha plane (empty: opaque).
std::vector<uint8_t> packLevel(TextureFormat format, const std::vector<uint8_t>& rgb,
                               const std::vector<uint8_t>& alpha, int32_t w, int32_t h) {
  // rgb holds three bytes per pixel in R, G, B order, and alpha holds one byte per pixel.
  const size_t count = static_cast<size_t>(w) * h;
  std::vector<uint8_t> out;
  const auto alphaAt = [&](size_t p) -> uint8_t { return alpha.empty() ? 255 : alpha[p]; };
  switch (format) {
    case TextureFormat::BGR888:
      out.resize(count * 3);
      for (size_t p = 0; p < count; ++p) {
        // The byte order is reversed: pixel (10,20,30) is stored as 30, 20, 10.
        out[p * 3] = rgb[p * 3 + 2];
        out[p * 3 + 1] = rgb[p * 3 + 1];
        out[p * 3 + 2] = rgb[p * 3];
      }
      break;
    case TextureFormat::BGRA8888:
      out.resize(count * 4);
      for (size_t p = 0; p < count; ++p) {
        out[p * 4] = rgb[p * 3 + 2];
        out[p * 4 + 1] = rgb[p * 3 + 1];
        out[p * 4 + 2] = rgb[p * 3];
        out[p * 4 + 3] = alphaAt(p);
      }
      break;
    case TextureFormat::I8:
    case TextureFormat::IA88: {
      // I8 stores this luminance alone; IA88 pairs it with alpha.
      const std::vector<uint8_t> grey = luminancePlane(rgb.data(), w, h);
      if (format == TextureFormat::I8) return grey;
      out.resize(count * 2);
      for (size_t p = 0; p < count; ++p) {
        out[p * 2] = grey[p];
        out[p * 2 + 1] = alphaAt(p);
      }
      break;
    }
    // DXT formats get an empty vector; encodeVTF calls this only for uncompressed formats.
    default:
      break;
  }
  return out;
}

}  // namespace

TextureFormat chosenFormat(const ConvertOptions& options, bool hasAlpha, bool normal) {
  // An explicit --format wins even for a normal map and whatever the alpha; encodeVTF then drops
  // any alpha the format can't hold.
  if (options.format != TextureFormat::Auto) return options.format;
  if (normal) {
    // A normal map with alpha keeps it, in the format's form that holds it.
    const TextureFormat f = options.normalFormat == TextureFormat::Auto ? TextureFormat::DXT1 : options.normalFormat;
    // DXT5 and BGRA8888 are already able to hold alpha and are returned as chosen.
    if (hasAlpha && f == TextureFormat::DXT1) return TextureFormat::DXT5;
    if (hasAlpha && f == TextureFormat::BGR888) return TextureFormat::BGRA8888;
    return f;
  }
  return hasAlpha ? TextureFormat::DXT5 : TextureFormat::DXT1;
}

std::vector<uint8_t> encodeVTF(std::vector<uint8_t> rgb, std::vector<uint8_t> alpha, int32_t width,
                               int32_t height, bool normal) {
  return encodeVTF(std::move(rgb), std::move(alpha), width, height, normal, ConvertOptions{});
}

std::vector<uint8_t> encodeVTF(std::vector<uint8_t> rgb, std::vector<uint8_t> alpha, int32_t width,
                               int32_t height, bool normal, const ConvertOptions& options) {
  // With no rowsReady callback, the planes are taken as complete from the start.
  return encodeVTFAsRowsArrive(std::move(rgb), std::move(alpha), width, height, normal, options, nullptr);
}

std::vector<uint8_t> encodeVTFAsRowsArrive(std::vector<uint8_t> rgb, std::vector<uint8_t> alpha, int32_t width,
                                           int32_t height, bool normal, const ConvertOptions& options,
                                           const std::function<bool(int32_t)>& rowsReady) {
  const bool imageAlpha = !alpha.empty();
  const TextureFormat format = chosenFormat(options, imageAlpha, normal);
  const bool compressed = format == TextureFormat::DXT1 || format == TextureFormat::DXT5;
  const bool dxt5 = format == TextureFormat::DXT5;
  const bool high = options.quality == EncoderQuality::High;
  const MipTable mips = buildMipTable(width, height);
  // Only the exact encoder's level 0 goes along with arriving rows, and only
  // where the planes stay as they are; everything else waits for them all.
  const bool streamed = rowsReady && compressed && !high && formatHasAlpha(format) == imageAlpha &&
                        !(normal && options.normalSource == NormalSource::Normal);
  // When rows are still arriving but streaming isn't possible, all of them are awaited here, so
  // every encoder below reads a complete image.
  if (rowsReady && !streamed && !rowsReady(height)) return {};
  // The image's alpha goes along only where the format holds it; a DXT5
  // normal map without one gets an opaque spare channel.
  if (!formatHasAlpha(format)) alpha.clear();
  const bool hasAlpha = !alpha.empty();
  // The plane is filled after hasAlpha is taken, so the opaque spare channel does not set the
  // eight-bit alpha flag. This happens, for example, with --format dxt5 on an image without alpha.
  if (format == TextureFormat::DXT5 && !hasAlpha) alpha.assign(static_cast<size_t>(width) * height, 255);

  VtfHeader header;
  header.signature = {'V', 'T', 'F', 0};
  header.versionMajor = 7;
  header.versionMinor = 1;
  header.headerSize = kVtfHeaderSize;
  // Sides of at most 2048 fit in 16 bits.
  header.width = static_cast<uint16_t>(width);
  header.height = static_cast<uint16_t>(height);
  header.flags = (hasAlpha ? kVtfFlagEightBitAlpha : 0) | (normal ? kVtfFlagNormal : 0);
  header.frames = 1;
  header.bumpScale = 1.0f;
  header.imageFormat = storedFormat(format);
  header.mipCount = static_cast<uint8_t>(mips.count);
  // The low-resolution image is DXT1 for every stored format and is built in the loop below.
  header.lowResFormat = kVtfFormatDXT1;

  const int low = lowResLevel(mips);
  // A normal map taken as it is keeps level 0; the levels below are set back
  // to unit vectors, as halving shortens them. Normals are never treated as light.
  const bool unitVectors = normal && options.normalSource == NormalSource::Normal;
  const bool linear = options.linearMips && !normal;
  std::vector<std::vector<uint8_t>> levels(static_cast<size_t>(mips.count));
  std::vector<uint8_t> lowBlocks;
  int32_t w = width, h = height;
  for (int k = 0; k < mips.count; ++k) {
    // Level 0 is never renormalised; each smaller level is set back to unit length before it is
    // encoded.
    if (k > 0 && unitVectors) renormalise(rgb);
    // DXT1 ignores alpha, so the plane is handed only to the DXT5 encoders.
    const uint8_t* a = dxt5 ? alpha.data() : nullptr;
    if (compressed && k == 0 && streamed)
      levels[k] = compressDXTAsRowsArrive(rgb.data(), a, w, h, rowsReady, options.threads);
    else if (compressed)
      levels[k] = high ? compressDXTHigh(rgb.data(), a, w, h, options.threads)
                       : compressDXT(rgb.data(), a, w, h, options.threads);
    else
      levels[k] = packLevel(format, rgb, alpha, w, h);
    // An empty level 0 from the streaming encoder means the rows turned out broken, and the caller
    // reads the file again.
    if (k == 0 && streamed && levels[0].empty()) return {};
    // Reflectivity is each channel's mean over level 0, divided by 255: an image that is all (255,
    // 0, 0) gives (1, 0, 0). For a normal map this is the mean of the normal colours.
    if (k == 0) {
      // Channel sums, a row at a time in 32 bits (a row of 2048 pixels sums
      // to well below 2^32) and the rows in 64.
      uint64_t sums[3] = {0, 0, 0};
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
      const double pixels = static_cast<double>(static_cast<size_t>(width) * height);
      for (int c = 0; c < 3; ++c)
        header.reflectivity[c] = static_cast<float>(static_cast<double>(sums[c]) / pixels / 255.0);
    }
    // Uncompressed textures have no DXT1 blocks to take the low-resolution image from, so that
    // level is encoded here from colour alone.
    if (k == low && !compressed)
      lowBlocks = high ? compressDXTHigh(rgb.data(), nullptr, w, h) : compressDXT(rgb.data(), nullptr, w, h);
    // The last level needs no further halving.
    if (k + 1 == mips.count) break;
    // Linear light applies only to colour; alpha is always filtered as stored.
    rgb = nextMipLevel(rgb, w, h, 3, options.mipFilter, linear);
    if (!alpha.empty()) alpha = nextMipLevel(alpha, w, h, 1, options.mipFilter);
    // Halving clamps at 1, so a non-square chain continues after its shorter side reaches 1.
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
  }

  header.lowResWidth = static_cast<uint8_t>(mips.levels[low].width);
  header.lowResHeight = static_cast<uint8_t>(mips.levels[low].height);

  size_t total = kVtfHeaderSize + static_cast<size_t>(mips.levels[low].size);
  for (const auto& level : levels) total += level.size();
  // The file starts as zeroed header bytes that writeVtfHeader fills; reserve only avoids
  // regrowth.
  std::vector<uint8_t> file(kVtfHeaderSize);
  file.reserve(total);
  writeVtfHeader(header, file.data());
  // The low-resolution image is always DXT1: with alpha, only the colour
  // half of each block.
  if (compressed) {
    const std::vector<uint8_t>& blocks = levels[low];
    // A DXT5 block is 8 alpha bytes followed by 8 colour bytes, so starting at 8 and stepping 16
    // takes every colour half. For example, a 16x16 DXT5 level of 256 bytes gives 128 bytes of
    // DXT1.
    for (size_t offset = dxt5 ? 8 : 0; offset < blocks.size(); offset += dxt5 ? 16 : 8)
      file.insert(file.end(), blocks.begin() + static_cast<ptrdiff_t>(offset),
                  blocks.begin() + static_cast<ptrdiff_t>(offset + 8));
  } else {
    file.insert(file.end(), lowBlocks.begin(), lowBlocks.end());
  }
  // Levels follow the low-resolution image smallest first; swapping each one out frees its memory
  // as soon as it is copied.
  for (int k = mips.count - 1; k >= 0; --k) {
    file.insert(file.end(), levels[k].begin(), levels[k].end());
    std::vector<uint8_t>().swap(levels[k]);
  }
  return file;
}

int convertBmp(const std::string& imagePath, const std::string& outputDir, int32_t& width, int32_t& height,
               int allowScale, int normalMap, std::string* why) {
  return convertBmp(imagePath, outputDir, width, height, allowScale, normalMap, ConvertOptions{}, why);
}

namespace {

// The outcome of converting one read image; FeedBroken: the rows being read
// turned out broken, and the file must be read again the usual way.
constexpr int kConvertFeedBroken = -100;

int convertRead(RgbImage& image, RowFeed* feed, const std::string& imagePath, const std::string& outputDir,
                int32_t& width, int32_t& height, int allowScale, int normalMap, const ConvertOptions& options,
                std::string* why) {
  const bool accepted = isAcceptedTextureSide(image.width) && isAcceptedTextureSide(image.height);
  // Refused when the image's sides aren't accepted and either scaling is off or the requested
  // target sides aren't accepted. On entry, width and height hold the target; on refusal they
  // return the image's own size.
  if (!accepted && (!allowScale || !isAcceptedTextureSide(width) || !isAcceptedTextureSide(height))) {
    // A broken file is refused as broken, as when it is read at once.
    if (feed && !feed->waitFor(image.height)) return kConvertFeedBroken;
    width = image.width;
    height = image.height;
    return kConvertSizeRefused;
  }
  // Work on the whole picture waits for all of it.
  if (feed && (normalMap || !accepted) && !feed->waitFor(image.height)) return kConvertFeedBroken;
  if (normalMap) {
    // Normals made from a height image are computed at the image's own size, before any scaling.
    if (options.normalSource == NormalSource::Height) makeNormalMap(image.rgb.data(), image.width, image.height);
    if (options.flipGreen)
      for (size_t i = 1; i < image.rgb.size(); i += 3) image.rgb[i] = static_cast<uint8_t>(255 - image.rgb[i]);
  }
  if (!accepted) {
    image.rgb = scaleImage(image.rgb.data(), image.width, image.height, width, height, 4);
    if (image.hasAlpha()) image.alpha = scalePlane(image.alpha.data(), image.width, image.height, width, height, 4);
    image.width = width;
    image.height = height;
  }
  // Only an accepted image that is not a normal map goes to the row-taking encoder, which may
  // still decide to wait for every row.
  const bool arriving = feed && !normalMap && accepted;
  const std::vector<uint8_t> file =
      arriving ? encodeVTFAsRowsArrive(std::move(image.rgb), std::move(image.alpha), image.width, image.height, false,
                                       options, [feed](int32_t rows) { return feed->waitFor(rows); })
               : encodeVTF(std::move(image.rgb), std::move(image.alpha), image.width, image.height, normalMap != 0,
                           options);
  // Only the arriving path reads an empty result as broken rows.
  if (arriving && file.empty()) return kConvertFeedBroken;
  // An empty folder means the current one.
  const std::string name = textureNameForImage(imagePath);
  const std::string path = outputDir.empty() ? name : joinPath(outputDir, name);
  FileError error;
  // why is set only here and when the image can't be read; a size refusal leaves it as it was.
  if (!writeFileReplacing(path, {{file.data(), file.size()}}, &error)) {
    if (why) *why = describeFileError(error);
    return kConvertWriteFailed;
  }
  return kConvertWritten;
}

}  // namespace

int convertBmp(const std::string& imagePath, const std::string& outputDir, int32_t& width, int32_t& height,
               int allowScale, int normalMap, const ConvertOptions& options, std::string* why) {
  // A large PNG is read on a second thread while the encoder takes its rows
  // as they come. The feed is let go (its thread joined) before the image.
  {
    RgbImage image;
    // Declared after image, so it is destroyed first when the scope closes.
    std::unique_ptr<RowFeed> feed;
    if (!readImageAhead(imagePath, image, feed, why)) return kConvertUnreadable;
    const int result =
        convertRead(image, feed.get(), imagePath, outputDir, width, height, allowScale, normalMap, options, why);
    // Any other outcome is final; only broken rows lead to the second read.
    if (result != kConvertFeedBroken) return result;
  }
  RgbImage image;
  // This read has no feed, so convertRead can't return kConvertFeedBroken. width and height still
  // hold the target, because each broken return comes before they are written.
  if (!readImage(imagePath, image, why)) return kConvertUnreadable;
  return convertRead(image, nullptr, imagePath, outputDir, width, height, allowScale, normalMap, options, why);
}

std::optional<std::vector<uint8_t>> addAlphaVTFMemory(const uint8_t* old, size_t size, int32_t width,
                                                      int32_t height, const uint8_t* alpha, std::string* why,
                                                      EncoderQuality quality) {
  // Stores the reason for the caller and gives nullopt.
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
  // Each table size counts 8 bytes per 4x4 block, the DXT1 size, so a DXT5 file holds twice that
  // per level. For example, a level of 4 blocks counts 32 bytes, or 64 in DXT5.
  for (int k = 0; k < mips.count; ++k) expected += static_cast<uint64_t>(mips.levels[k].size) * (1 + oldAlpha);
  if (size != expected)
    return refuse(size > expected ? "the file is longer than one frame with a full mip chain (" +
                                        std::to_string(expected) + " bytes)"
                                  : "the file ends early: " + std::to_string(size) + " of " +
                                        std::to_string(expected) + " bytes");

  // New alpha blocks for every level, from the caller's plane halved down.
  std::vector<std::vector<uint8_t>> alphaLevels(static_cast<size_t>(mips.count));
  // The caller's pointer must hold width*height bytes, one per pixel.
  std::vector<uint8_t> plane(alpha, alpha + static_cast<size_t>(width) * height);
  for (int k = 0; k < mips.count; ++k) {
    const MipLevel& level = mips.levels[k];
    alphaLevels[k] = quality == EncoderQuality::High ? compressAlphaHigh(plane.data(), level.width, level.height)
                                                     : compressAlpha(plane.data(), level.width, level.height);
    // The plane is halved with the box filter between levels, and not after the last one.
    if (k + 1 < mips.count) plane = halvePlane(plane, level.width, level.height, 1);
  }

  const size_t lowBytes = kVtfHeaderSize + static_cast<size_t>(mips.levels[low].size);
  size_t total = lowBytes;
  // The output is always the DXT5 size: an 8-byte alpha half and an 8-byte colour half per block.
  for (int k = 0; k < mips.count; ++k) total += static_cast<size_t>(mips.levels[k].size) * 2;
  std::vector<uint8_t> file;
  file.reserve(total);
  // The header and the low-resolution image are copied unchanged, since the low-resolution image
  // is DXT1 either way.
  file.assign(old, old + lowBytes);
  VtfHeader updated = header;
  updated.imageFormat |= 2;
  updated.flags |= kVtfFlagEightBitAlpha;
  // Only the format and the flags change; every other header byte stays.
  writeLE32(file.data() + 20, updated.flags);
  writeLE32(file.data() + 52, updated.imageFormat);
  size_t offset = file.size();
  // Smallest level first, matching the order encodeVTF writes, so offset walks the old levels in
  // step.
  for (int k = mips.count - 1; k >= 0; --k) {
    const size_t blocks = static_cast<size_t>(mips.levels[k].size) / 8;
    for (size_t b = 0; b < blocks; ++b) {
      const uint8_t* newAlpha = alphaLevels[k].data() + b * 8;
      file.insert(file.end(), newAlpha, newAlpha + 8);
      // Old DXT5 alpha is skipped. For example, an old block at offset o has its alpha at o..o+7
      // dropped and its colour at o+8..o+15 copied, which leaves offset at o+16.
      if (oldAlpha) offset += 8;
      file.insert(file.end(), old + offset, old + offset + 8);
      offset += 8;
    }
  }
  return file;
}

int addAlphaVTF(const std::string& vtfPath, int32_t width, int32_t height, const uint8_t* alpha,
                EncoderQuality quality) {
  // Bad sides fail silently, before the file is read; every later failure shows a warning.
  if (!isAcceptedTextureSide(width) || !isAcceptedTextureSide(height)) return -1;
  // The read is bounded by kVtfMaxFileSize.
  const std::optional<std::vector<uint8_t>> old = readWholeFile(vtfPath, kVtfMaxFileSize);
  if (!old) {
    showMessage(nullptr, "can't open VTF file\n" + vtfPath, kVtfCaption, kMsgOk | kIconWarning);
    return -1;
  }
  std::string why;
  const std::optional<std::vector<uint8_t>> file =
      addAlphaVTFMemory(old->data(), old->size(), width, height, alpha, &why, quality);
  if (!file) {
    refuseAlpha(vtfPath, why);
    return -1;
  }
  if (!writeFileReplacing(vtfPath, {{file->data(), file->size()}})) {
    showMessage(nullptr, "can't write VTF file\n" + vtfPath, kVtfCaption, kMsgOk | kIconWarning);
    return -1;
  }
  // Returns 0 when the texture is rewritten and -1 on any failure.
  return 0;
}

std::optional<std::vector<uint8_t>> alphaFromImage(const std::string& imagePath, int32_t width, int32_t height,
                                                   std::string* why) {
  RgbImage image;
  if (!readImage(imagePath, image, why)) return std::nullopt;
  // The image is scaled only when its size differs. Its own alpha is ignored; only the brightness
  // of its colour is used.
  if (image.width != width || image.height != height)
    image.rgb = scaleImage(image.rgb.data(), image.width, image.height, width, height, 4);
  // Returns width*height bytes, the plane that addAlphaVTF and addAlphaVTFMemory take.
  return luminancePlane(image.rgb.data(), width, height);
}

}  // namespace tesk
