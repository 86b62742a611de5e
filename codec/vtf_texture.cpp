// Reading the layout of VTF 7.0 to 7.5 textures from memory, and decoding
// single images out of it. The header is checked field by field in file
// order, so a reason names the first thing that is wrong; nothing is
// allocated before every length it depends on has been checked.
#include "codec/vtf_texture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "codec/vtf_pixel_formats.h"
#include "platform/byte_order.h"
#include "platform/files.h"

namespace tesk {
namespace {

// Thin wrappers over the little-endian readers from byte_order, so every header field is read the
// same way whatever the host's byte order.
uint32_t read32(const uint8_t* p) { return readLE32(p); }
uint32_t read16(const uint8_t* p) { return readLE16(p); }
// Copies the four little-endian bytes' bit pattern into a float with memcpy, so the value is the
// IEEE bits exactly as stored and no pointer is punned.
float readFloat(const uint8_t* p) {
  const uint32_t bits = read32(p);
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

std::string num(uint64_t value) { return std::to_string(value); }

// A format with no name prints as a signed number, so kVtfNoFormat (0xFFFFFFFF) reads as -1 rather
// than 4294967295.
std::string formatLabel(uint32_t format) {
  if (const char* name = vtfPixelFormatName(format)) return name;
  return std::to_string(static_cast<int32_t>(format));
}

// The bit length of the longest side: the levels a full chain has.
uint32_t fullChain(uint32_t width, uint32_t height, uint32_t depth) {
  // Depth joins the maximum, so a volume deeper than it is wide chains by depth. Example: 256 x
  // 128 x 1 gives longest 256, whose bit length is 9, matching levels 256, 128, ..., 1.
  uint32_t longest = std::max({width, height, depth});
  uint32_t levels = 0;
  while (longest) {
    ++levels;
    longest >>= 1;
  }
  return levels;
}

// Bytes of mip level `mip` with every frame, face and slice. With sides and
// depth up to 16384, at most 2^26 pixels an image, 8 bytes a pixel and 65535
// frames of 7 faces, no sum of levels reaches 2^63.
uint64_t levelBytes(const VtfTexture& t, uint32_t mip) {
  // Depth halves with each level like the sides, so the slice count is a factor here. Example:
  // DXT1 at mip 0 of 64 x 64 with 2 frames, 1 face and 1 slice gives 2048 x 2 = 4096 bytes.
  return vtfSurfaceBytes(t.format, vtfMipSide(t.width, mip), vtfMipSide(t.height, mip)) * t.frames * t.faces *
         vtfMipSide(t.depth, mip);
}

// Sums every level in the chain. Addition order doesn't matter here, only the total, which is
// compared with the file size.
uint64_t highResBytes(const VtfTexture& t) {
  uint64_t total = 0;
  for (uint32_t mip = 0; mip < t.mipCount; ++mip) total += levelBytes(t, mip);
  return total;
}

std::string versionLabel(const VtfTexture& t) { return num(t.versionMajor) + "." + num(t.versionMinor); }

// A resource chunk: a 4-byte length, then that many bytes, all inside the file.
bool chunkInFile(uint64_t offset, size_t size, const uint8_t* data, uint64_t* length) {
  // The offset is tested first so that size - offset can't wrap. Example: with size 100 and offset
  // 90, ten bytes remain, so the length may be at most 6.
  if (offset > size || size - offset < 4) return false;
  *length = read32(data + offset);
  return *length <= size - offset - 4;
}

// Stores the reason only when the caller asked for one, and always yields nullopt, so each check
// can return its result directly.
std::optional<VtfTexture> refuse(std::string* why, std::string text) {
  if (why) *why = std::move(text);
  return std::nullopt;
}

}  // namespace

// The two image tags get words. Any other tag is shown as its three bytes, low byte first, when
// all are printable ASCII, and otherwise as hex pairs; "xx xx xx" plus its terminator fills hex[9]
// exactly.
std::string describeVtfResourceTag(uint32_t tag) {
  if (tag == kVtfResourceLowRes) return "low-resolution image";
  if (tag == kVtfResourceHighRes) return "image data";
  const char bytes[3] = {static_cast<char>(tag), static_cast<char>(tag >> 8), static_cast<char>(tag >> 16)};
  if (std::all_of(bytes, bytes + 3, [](char c) { return c >= 0x20 && c < 0x7F; })) return std::string(bytes, 3);
  char hex[9];
  std::snprintf(hex, sizeof hex, "%02x %02x %02x", tag & 0xFF, (tag >> 8) & 0xFF, (tag >> 16) & 0xFF);
  return hex;
}

std::optional<VtfTexture> parseVtfTexture(const uint8_t* data, size_t size, std::string* why) {
  // Four bytes are compared, including the literal's terminating zero, so the file must start with
  // "VTF" followed by a zero byte.
  if (!data || size < 4 || std::memcmp(data, "VTF", 4) != 0)
    return refuse(why, "not a VTF file (it doesn't start with \"VTF\")");
  if (size < 16) return refuse(why, "the file has " + num(size) + " bytes; a VTF header needs at least 64");

  VtfTexture t;
  t.fileSize = size;
  t.versionMajor = read32(data + 4);
  t.versionMinor = read32(data + 8);
  t.headerSize = read32(data + 12);
  // 7.6 is caught before the general test so its refusal can say why it is different.
  if (t.versionMajor == 7 && t.versionMinor == 6) return refuse(why, "VTF 7.6 (compressed) is not supported");
  // Only major version 7 with minor 0 to 5 passes. The minor is unsigned, so no value slips below
  // 0.
  if (t.versionMajor != 7 || t.versionMinor > 5)
    return refuse(why, "VTF version " + versionLabel(t) + " is not supported");

  // 7.0 and 7.1 have a 64-byte fixed part, later versions 80. That puts the depth at byte 63 and
  // the resource count at 68 inside bytes already known to exist.
  const uint32_t fixedPart = t.versionMinor < 2 ? 64 : 80;
  if (size < fixedPart)
    return refuse(why, "the file has " + num(size) + " bytes; a VTF " + versionLabel(t) + " header needs " +
                           num(fixedPart));
  uint64_t headerNeeds = fixedPart;
  uint32_t resourceCount = 0;
  // From 7.3, an 8-byte directory entry per resource follows the 80 bytes. Example: 2 resources
  // need a 96-byte header.
  if (t.versionMinor >= 3) {
    resourceCount = read32(data + 68);
    // Writers reserve room for 32 entries at most.
    if (resourceCount > 32)
      return refuse(why, "the resource directory has " + num(resourceCount) + " entries; a texture has at most 32");
    headerNeeds = 80 + uint64_t{8} * resourceCount;
  }
  if (t.headerSize < headerNeeds)
    return refuse(why, "the header size is " + num(t.headerSize) + " but a VTF " + versionLabel(t) + " header" +
                           (t.versionMinor >= 3 ? " with " + num(resourceCount) + " resources" : std::string()) +
                           " needs " + num(headerNeeds));
  // Together with the check above, this keeps every directory entry read below inside the data.
  if (t.headerSize > size)
    return refuse(why, "the header ends at byte " + num(t.headerSize) + " but the file has " + num(size) + " bytes");

  t.width = read16(data + 16);
  t.height = read16(data + 18);
  t.flags = read32(data + 20);
  // A stored frame count of 0 counts as 1 (depth likewise below), so levelBytes never multiplies a
  // real level down to nothing.
  t.frames = std::max<uint32_t>(1, read16(data + 24));
  t.firstFrame = read16(data + 26);
  for (int i = 0; i < 3; ++i) t.reflectivity[i] = readFloat(data + 32 + 4 * i);
  t.bumpScale = readFloat(data + 48);
  t.format = read32(data + 52);
  // The mip count and the low-resolution sides are single bytes, so each is at most 255.
  t.mipCount = data[56];
  t.lowResFormat = read32(data + 57);
  t.lowResWidth = data[61];
  t.lowResHeight = data[62];
  if (t.versionMinor >= 2) t.depth = std::max<uint32_t>(1, read16(data + 63));

  const std::string sizeLabel = num(t.width) + "x" + num(t.height);
  if (t.width == 0 || t.height == 0) return refuse(why, "the texture is " + sizeLabel);
  if (t.width > kVtfTextureMaxSide || t.height > kVtfTextureMaxSide || t.depth > kVtfTextureMaxSide)
    return refuse(why, "the texture is " + sizeLabel + (t.depth > 1 ? "x" + num(t.depth) : std::string()) +
                           "; the largest side tesk reads is " + num(kVtfTextureMaxSide));
  if (uint64_t{t.width} * t.height > kVtfTextureMaxPixels)
    return refuse(why, "the texture is " + sizeLabel + "; the most pixels tesk decodes in one image is " +
                           num(kVtfTextureMaxPixels));
  if (!vtfPixelFormatDecodable(t.format))
    return refuse(why, "image format " + formatLabel(t.format) + " is not supported");
  if (t.mipCount == 0) return refuse(why, "the mip count is 0");
  // Example: 256 x 128 allows at most 9 levels. A count of 10 is refused here, before any level
  // size is computed from it.
  const uint32_t chain = fullChain(t.width, t.height, t.depth);
  if (t.mipCount > chain)
    return refuse(why, "the mip count is " + num(t.mipCount) + "; a texture of " + sizeLabel + " has at most " +
                           num(chain) + " levels");
  t.hasAlpha = vtfPixelFormatHasAlpha(t.format, t.flags);

  // Cube maps: writers before 7.5 add a sphere map as a seventh face unless
  // the first-frame field is 0xFFFF.
  const bool cube = (t.flags & kVtfFlagEnvMap) != 0;
  // Only flagged cube maps change the face count; other textures keep the faces value VtfTexture
  // starts with.
  if (cube) t.faces = (t.versionMinor < 5 && t.firstFrame != 0xFFFF) ? 7 : 6;

  // A low-resolution image needs a real format and two nonzero sides. Otherwise lowResSize stays
  // as it was and adds nothing to the offsets.
  t.hasLowRes = t.lowResFormat != kVtfNoFormat && t.lowResWidth > 0 && t.lowResHeight > 0;
  if (t.hasLowRes) {
    if (!vtfPixelFormatDecodable(t.lowResFormat))
      return refuse(why, "low-resolution image format " + formatLabel(t.lowResFormat) + " is not supported");
    t.lowResSize = vtfSurfaceBytes(t.lowResFormat, t.lowResWidth, t.lowResHeight);
  }

  // Without a directory, the low-resolution image sits right after the header and the image data
  // right after it.
  if (t.versionMinor < 3) {
    t.lowResOffset = t.headerSize;
    t.highResOffset = t.headerSize + t.lowResSize;
  } else {
    bool haveHighRes = false, haveLowRes = false;
    t.resources.reserve(resourceCount);
    for (uint32_t i = 0; i < resourceCount; ++i) {
      const uint8_t* entry = data + 80 + 8 * i;
      VtfResource r;
      // The first three entry bytes form the tag, low byte first; the fourth holds the entry's
      // flags.
      r.tag = entry[0] | (entry[1] << 8) | (entry[2] << 16);
      r.flags = entry[3];
      r.value = read32(entry + 4);
      t.resources.push_back(r);
      // With kVtfResourceNoData, the entry's value is the data itself rather than an offset into
      // the file.
      const bool inline_ = (r.flags & kVtfResourceNoData) != 0;
      const std::string where = " at byte " + num(r.value);
      // The image data must appear exactly once and must have an offset; a second listing or an
      // inline entry is refused.
      if (r.tag == kVtfResourceHighRes) {
        if (haveHighRes) return refuse(why, "the resource directory lists the image data twice");
        if (inline_) return refuse(why, "the resource directory gives the image data no offset");
        haveHighRes = true;
        t.highResOffset = r.value;
      } else if (r.tag == kVtfResourceLowRes) {
        // The first low-resolution entry with an offset places the image; inline entries and later
        // duplicates are ignored.
        if (!haveLowRes && !inline_) t.lowResOffset = r.value;
        haveLowRes = haveLowRes || !inline_;
      } else if (r.tag == kVtfResourceCrc || r.tag == kVtfResourceLod || r.tag == kVtfResourceTextureSettings ||
                 r.tag == vtfResourceTag('T', 'S', '0') || r.tag == kVtfResourceKeyValues) {
        // Small values are kept in the entry; anything else is a chunk.
        uint64_t length = 0;
        // Only entries with an offset are bounds-checked, since inline values point nowhere.
        if (!inline_ && !chunkInFile(r.value, size, data, &length))
          return refuse(why, "the resource " + describeVtfResourceTag(r.tag) + where +
                                 " runs past the end of the file (" + num(size) + " bytes)");
        // The key-value text is the chunk's bytes after its length, kept as they are; an inline
        // key-values entry keeps nothing.
        if (r.tag == kVtfResourceKeyValues) {
          if (!inline_)
            t.keyValues = std::string(reinterpret_cast<const char*>(data + r.value + 4), static_cast<size_t>(length));
          continue;
        }
        // The value stays empty when a chunk is shorter than 4 bytes.
        std::optional<uint32_t> value;
        if (inline_)
          value = r.value;
        else if (length >= 4)
          value = read32(data + r.value + 4);
        // Every tag not named in this chain, 'TS0' as well as the texture-settings tag, lands in
        // textureSettings, and a later entry overwrites an earlier one.
        if (r.tag == kVtfResourceCrc)
          t.crc = value;
        else if (r.tag == kVtfResourceLod)
          t.lodClamp = value;
        else
          t.textureSettings = value;
      }
    }
    if (!haveHighRes) return refuse(why, "the resource directory has no image data");
    // Only the start is checked here; the end is checked against the file once highResSize is
    // known.
    if (t.highResOffset < t.headerSize)
      return refuse(why, "the image data starts at byte " + num(t.highResOffset) + ", inside the header (" +
                             num(t.headerSize) + " bytes)");
    // A low-resolution image the directory doesn't place is no image.
    if (!haveLowRes) {
      t.hasLowRes = false;
      t.lowResSize = 0;
    }
  }

  if (t.hasLowRes) {
    if (t.lowResOffset < t.headerSize)
      return refuse(why, "the low-resolution image starts at byte " + num(t.lowResOffset) + ", inside the header (" +
                             num(t.headerSize) + " bytes)");
    // Offsets are 32-bit and sizes small, so this sum can't overflow 64 bits.
    if (t.lowResOffset + t.lowResSize > size)
      return refuse(why, "the low-resolution image ends at byte " + num(t.lowResOffset + t.lowResSize) +
                             " but the file has " + num(size) + " bytes");
  } else {
    // With no low-resolution image, the offset is 0 whatever the header or directory said.
    t.lowResOffset = 0;
  }

  t.highResSize = highResBytes(t);
  if (t.highResOffset + t.highResSize > size)
    return refuse(why, "the image data ends at byte " + num(t.highResOffset + t.highResSize) + " but the file has " +
                           num(size) + " bytes");
  return t;
}

// Levels are stored smallest first, so mip k starts after every level numbered above k. Inside a
// level the order is frame, then face, then slice. Example: with 6 faces and 1 slice, frame 1 face
// 2 starts (1 * 6 + 2) = 8 surfaces in.
std::optional<VtfByteRange> vtfImageRange(const VtfTexture& t, const VtfImageIndex& index) {
  if (index.mip >= t.mipCount || index.frame >= t.frames || index.face >= t.faces ||
      index.slice >= vtfMipSide(t.depth, index.mip))
    return std::nullopt;
  uint64_t offset = t.highResOffset;
  for (uint32_t mip = t.mipCount - 1; mip > index.mip; --mip) offset += levelBytes(t, mip);
  const uint64_t surface =
      vtfSurfaceBytes(t.format, vtfMipSide(t.width, index.mip), vtfMipSide(t.height, index.mip));
  const uint64_t slices = vtfMipSide(t.depth, index.mip);
  offset += ((uint64_t{index.frame} * t.faces + index.face) * slices + index.slice) * surface;
  return VtfByteRange{offset, surface};
}

namespace {

// The checks every decode makes, so that a texture and bytes that don't
// belong together can't read outside the bytes.
bool checkBytes(const VtfTexture& t, const uint8_t* data, size_t size, const VtfByteRange& range, uint32_t format,
                std::string* why) {
  // The bytes must be exactly as long as those parsed, so the ranges proven by parseVtfTexture
  // still hold for them.
  if (!data || size != t.fileSize) {
    if (why) *why = "the texture was read from " + num(t.fileSize) + " bytes, not " + num(size);
    return false;
  }
  // The offset is tested first so that size - range.offset can't wrap.
  if (!vtfPixelFormatDecodable(format) || range.offset > size || range.size > size - range.offset) {
    if (why) *why = "the image lies outside the file";
    return false;
  }
  return true;
}

std::string indexLabel(const VtfImageIndex& i) {
  return "mip " + num(i.mip) + ", frame " + num(i.frame) + ", face " + num(i.face) + ", slice " + num(i.slice);
}

}  // namespace

bool decodeVtfImageInto(const VtfTexture& t, const uint8_t* data, size_t size, const VtfImageIndex& index,
                        uint8_t* rgba, std::string* why) {
  const auto range = vtfImageRange(t, index);
  if (!range) {
    if (why) *why = "the texture has no image " + indexLabel(index);
    return false;
  }
  if (!checkBytes(t, data, size, *range, t.format, why)) return false;
  const uint32_t width = vtfMipSide(t.width, index.mip), height = vtfMipSide(t.height, index.mip);
  // The range must cover exactly one surface of this level's size, so decodeVtfSurface reads
  // neither too little nor too much.
  if (range->size != vtfSurfaceBytes(t.format, width, height)) {
    if (why) *why = "the image lies outside the file";
    return false;
  }
  decodeVtfSurface(t.format, t.flags, data + range->offset, width, height, rgba);
  return true;
}

std::optional<VtfRgbaImage> decodeVtfImage(const VtfTexture& t, const uint8_t* data, size_t size,
                                           const VtfImageIndex& index, std::string* why) {
  const uint32_t width = vtfMipSide(t.width, index.mip), height = vtfMipSide(t.height, index.mip);
  // The pixel cap and the index are checked before the buffer is allocated, so a bad index costs
  // no memory.
  if (uint64_t{width} * height > kVtfTextureMaxPixels || !vtfImageRange(t, index)) {
    if (why) *why = "the texture has no image " + indexLabel(index);
    return std::nullopt;
  }
  VtfRgbaImage image;
  image.width = width;
  image.height = height;
  image.hasAlpha = t.hasAlpha;
  // Four bytes a pixel, matching what decodeVtfSurface writes for width * height pixels.
  image.rgba.resize(size_t{width} * height * 4);
  if (!decodeVtfImageInto(t, data, size, index, image.rgba.data(), why)) return std::nullopt;
  return image;
}

std::optional<VtfRgbaImage> decodeVtfLowRes(const VtfTexture& t, const uint8_t* data, size_t size,
                                            std::string* why) {
  if (!t.hasLowRes) {
    if (why) *why = "the texture has no low-resolution image";
    return std::nullopt;
  }
  const VtfByteRange range{t.lowResOffset, vtfSurfaceBytes(t.lowResFormat, t.lowResWidth, t.lowResHeight)};
  // Sides above 255 can't come from a header's single bytes, so such a VtfTexture is refused
  // before anything is allocated.
  if (t.lowResWidth > 255 || t.lowResHeight > 255) {
    if (why) *why = "the low-resolution image is larger than a header can say";
    return std::nullopt;
  }
  if (!checkBytes(t, data, size, range, t.lowResFormat, why)) return std::nullopt;
  VtfRgbaImage image;
  image.width = t.lowResWidth;
  image.height = t.lowResHeight;
  // Whether it has alpha follows the low-resolution format, with the texture's flags, not the main
  // image's format.
  image.hasAlpha = vtfPixelFormatHasAlpha(t.lowResFormat, t.flags);
  image.rgba.resize(size_t{image.width} * image.height * 4);
  decodeVtfSurface(t.lowResFormat, t.flags, data + range.offset, image.width, image.height, image.rgba.data());
  return image;
}

// The file's bytes are returned together with the texture parsed from them, so later decodes pass
// exactly the size checkBytes expects.
std::optional<VtfTextureFile> readVtfTextureFile(const std::string& path, std::string* why) {
  FileError error;
  auto bytes = readWholeFile(path, kVtfTextureMaxFileSize, &error);
  if (!bytes) {
    if (why) *why = describeFileError(error);
    return std::nullopt;
  }
  auto texture = parseVtfTexture(bytes->data(), bytes->size(), why);
  if (!texture) return std::nullopt;
  return VtfTextureFile{std::move(*bytes), std::move(*texture)};
}

}  // namespace tesk
