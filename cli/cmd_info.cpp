// tesk-cli info: what a texture's header says and how its levels lie.
#include <cstdio>
#include <string>

#include "cli/cli.h"
#include "codec/vtf_file.h"
#include "codec/vtf_pixel_formats.h"
#include "codec/vtf_texture.h"
#include "platform/files.h"

namespace tesk::cli {
namespace {

// Knows only the three DXT constants. Any other format prints "unknown". Only the short-file
// fallback view uses this.
const char* formatName(uint32_t format) {
  switch (format) {
    case kVtfFormatDXT1: return "DXT1";
    case kVtfFormatDXT3: return "DXT3 (read as DXT5)";
    case kVtfFormatDXT5: return "DXT5";
  }
  return "unknown";
}


// Bits 0 to 24 are named from kVtfFlagNames. Any set bit above them is shown as one hex mask:
// flags 0x02000001 gives bit 0's name, then "bits 0x02000000".
std::string flagNames(uint32_t flags) {
  std::string names;
  for (int bit = 0; bit < 25; ++bit)
    if (flags & (1u << bit)) {
      if (!names.empty()) names += ", ";
      names += kVtfFlagNames[bit];
    }
  // ~0x1FFFFFF keeps only bits 25 to 31 in the mask that is printed.
  if (flags >> 25) {
    char extra[32];
    std::snprintf(extra, sizeof extra, "bits 0x%08X", flags & ~0x1FFFFFFu);
    if (!names.empty()) names += ", ";
    names += extra;
  }
  return names.empty() ? "none" : names;
}

// Shows what the basic VtfFile parse found. runInfo uses it only when the full reader failed and
// the file is merely short.
void printInfo(const std::string& path, const VtfFile& file) {
  const VtfHeader& h = file.header;
  std::printf("%s\n", path.c_str());
  std::printf("  version       %u.%u\n", h.versionMajor, h.versionMinor);
  std::printf("  size          %ux%u\n", h.width, h.height);
  std::printf("  format        %s\n", formatName(h.imageFormat));
  std::printf("  flags         0x%08X  %s\n", h.flags, flagNames(h.flags).c_str());
  std::printf("  reflectivity  %.4f %.4f %.4f\n", h.reflectivity[0], h.reflectivity[1], h.reflectivity[2]);
  if (h.lowResWidth == 0 && h.lowResHeight == 0)
    std::printf("  low-res       none\n");
  else
    std::printf("  low-res       %ux%u (%u bytes)\n", h.lowResWidth, h.lowResHeight, vtfLowResBytes(h));
  // The count of levels actually found can differ from the header's mipCount, so both are printed.
  std::printf("  mip levels    %d (header says %u)\n", file.mips.count, h.mipCount);
  std::printf("  level   width  height     bytes    offset\n");
  for (int k = 0; k < file.mips.count; ++k) {
    const MipLevel& level = file.mips.levels[k];
    // Scales each level's size by 1 + file.alpha. For example, with alpha 1 a 1024-byte level
    // shows 2048 bytes.
    const uint64_t bytes = static_cast<uint64_t>(level.size) * (1 + file.alpha);
    std::printf("  %5d  %6d  %6d  %8llu  %8llu\n", k, level.width, level.height,
                static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(file.levelStart[k]));
  }
}

// kVtfNoFormat prints "none". A number the table doesn't name prints as "unknown (N)".
std::string pixelFormatName(uint32_t format) {
  if (format == kVtfNoFormat) return "none";
  const char* name = vtfPixelFormatName(format);
  return name ? name : "unknown (" + std::to_string(format) + ")";
}

// What a resource holds, as far as tesk knows it: its value, or where its
// chunk lies (and for the key values, their length and first line).
std::string resourceValue(const VtfTexture& t, const VtfResource& r) {
  char text[96];
  const bool inlineValue = (r.flags & kVtfResourceNoData) != 0;
  if (r.tag == kVtfResourceCrc && t.crc) {
    std::snprintf(text, sizeof text, "CRC 0x%08X", *t.crc);
  } else if (r.tag == kVtfResourceLod && t.lodClamp) {
    // The U clamp is the low byte and the V clamp is the next byte up: 0x0302 prints "U 2, V 3".
    std::snprintf(text, sizeof text, "LOD clamp U %u, V %u", *t.lodClamp & 0xFF, (*t.lodClamp >> 8) & 0xFF);
  } else if ((r.tag == kVtfResourceTextureSettings || r.tag == vtfResourceTag('T', 'S', '0')) && t.textureSettings) {
    std::snprintf(text, sizeof text, "texture settings 0x%08X", *t.textureSettings);
  } else if (r.tag == kVtfResourceKeyValues && t.keyValues && !inlineValue) {
    const std::string& kv = *t.keyValues;
    // Shows only the first line. Control characters become spaces and the text is cut to 40
    // characters plus "...", so each resource stays on one output line.
    std::string line = kv.substr(0, kv.find_first_of("\r\n"));
    for (char& c : line)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    if (line.size() > 40) line = line.substr(0, 40) + "...";
    return "offset " + std::to_string(r.value) + ", " + std::to_string(kv.size()) +
           " bytes of key values, first line: " + line;
  } else if (inlineValue) {
    std::snprintf(text, sizeof text, "value 0x%08X", r.value);
  } else {
    std::snprintf(text, sizeof text, "offset %u", r.value);
  }
  // snprintf truncates anything past the 96-byte buffer rather than overflowing it.
  return text;
}

// Today's lines for a texture, then what the full reader knows besides: the
// header size, frames, faces, depth, bump scale, the low-resolution image's
// format and the resources by tag. The level table gives each level's bytes
// for every frame, face and slice.
void printTexture(const std::string& path, const VtfTexture& t) {
  std::printf("%s\n", path.c_str());
  std::printf("  version       %u.%u\n", t.versionMajor, t.versionMinor);
  if (t.depth > 1)
    std::printf("  size          %ux%ux%u\n", t.width, t.height, t.depth);
  else
    std::printf("  size          %ux%u\n", t.width, t.height);
  std::printf("  format        %s\n", pixelFormatName(t.format).c_str());
  std::printf("  flags         0x%08X  %s\n", t.flags, flagNames(t.flags).c_str());
  std::printf("  reflectivity  %.4f %.4f %.4f\n", t.reflectivity[0], t.reflectivity[1], t.reflectivity[2]);
  if (!t.hasLowRes)
    std::printf("  low-res       none\n");
  else
    std::printf("  low-res       %ux%u (%llu bytes)\n", t.lowResWidth, t.lowResHeight,
                static_cast<unsigned long long>(t.lowResSize));
  // The full reader has a single mipCount, so the same value fills both places in the line the
  // fallback view also prints.
  std::printf("  mip levels    %u (header says %u)\n", t.mipCount, t.mipCount);
  std::printf("  level   width  height     bytes    offset%s\n", t.depth > 1 ? "  slices" : "");
  for (uint32_t k = 0; k < t.mipCount; ++k) {
    const uint32_t w = vtfMipSide(t.width, k), h = vtfMipSide(t.height, k), d = vtfMipSide(t.depth, k);
    // Counts the level across every slice at that level, every face and every frame. For example,
    // a 64×64 DXT1 face at 2048 bytes in 6 faces and 1 frame gives 12288.
    const uint64_t bytes = vtfSurfaceBytes(t.format, w, h) * d * t.faces * t.frames;
    // This is the offset of the level's first frame, face and slice. 0 is printed when
    // vtfImageRange gives no range.
    const auto range = vtfImageRange(t, {k, 0, 0, 0});
    std::printf("  %5u  %6u  %6u  %8llu  %8llu", k, w, h, static_cast<unsigned long long>(bytes),
                static_cast<unsigned long long>(range ? range->offset : 0));
    if (t.depth > 1) std::printf("  %6u", d);
    std::printf("\n");
  }
  std::printf("  header size   %u\n", t.headerSize);
  std::printf("  frames        %u (first frame %u)\n", t.frames, t.firstFrame);
  std::printf("  faces         %u%s\n", t.faces,
              t.faces == 7 ? " (cube map with sphere map)" : t.faces == 6 ? " (cube map)" : "");
  std::printf("  depth         %u\n", t.depth);
  std::printf("  bump scale    %.4f\n", t.bumpScale);
  // When there is no low-resolution image but the header still names a format, that format is
  // shown as what the header says rather than as the real one.
  if (t.hasLowRes || t.lowResFormat == kVtfNoFormat)
    std::printf("  low-res fmt   %s\n", pixelFormatName(t.lowResFormat).c_str());
  else
    std::printf("  low-res fmt   none (header says %s)\n", pixelFormatName(t.lowResFormat).c_str());
  // The resource list is printed only for minor version 3 and later.
  if (t.versionMinor >= 3) {
    std::printf("  resources     %zu\n", t.resources.size());
    for (const VtfResource& r : t.resources)
      std::printf("    %-20s  flags 0x%02X  %s\n", describeVtfResourceTag(r.tag).c_str(), r.flags,
                  resourceValue(t, r).c_str());
  }
}

}  // namespace

// For a truncated file this gives only the counts, such as "100 of 512 bytes", because the
// caller's own text already says the file ends early.
std::string vtfErrorDetail(const VtfError& error) {
  // The message of a short file already says that it ends early.
  if (error.kind == VtfError::Truncated)
    return std::to_string(error.size) + " of " + std::to_string(error.needed) + " bytes";
  return describeVtfError(error);
}

// Every file is tried, even after a failure. The exit status is kExitFailed if any file failed.
int runInfo(const std::vector<std::string>& args) {
  if (args.empty()) {
    usageError("info needs at least one VTF file");
    return kExitUsage;
  }
  int status = kExitOk;
  bool first = true;
  for (const std::string& path : args) {
    FileError fileError;
    const auto bytes = readWholeFile(path, kVtfTextureMaxFileSize, &fileError);
    if (!bytes) {
      // Flushing standard output before writing to standard error keeps the two streams in order
      // when both go to one terminal.
      std::fflush(stdout);
      std::fprintf(stderr, "tesk-cli: %s: can't open VTF file: %s\n", path.c_str(),
                   describeFileError(fileError).c_str());
      status = kExitFailed;
      continue;
    }
    std::string why;
    const auto texture = parseVtfTexture(bytes->data(), bytes->size(), &why);
    // The fallback parse runs only when parseVtfTexture failed, because `!texture` is checked
    // first. It is kept only when that failure is a truncation.
    VtfFile file;
    VtfError error;
    // A short 7.1 file's header is still worth showing as today; the
    // warning follows it.
    const bool shortFile = !texture && !parseVtfFile(bytes->data(), bytes->size(), bytes->size(), file, &error) &&
                           error.kind == VtfError::Truncated;
    // Blank lines separate reports, so nothing is printed before the first one.
    if (texture || shortFile) {
      if (!first) std::printf("\n");
      first = false;
      if (texture)
        printTexture(path, *texture);
      else
        printInfo(path, file);
    }
    std::fflush(stdout);
    // A short file gets its fallback header view and still gets this warning and a failed status.
    if (!texture) {
      std::fprintf(stderr, "tesk-cli: %s: %s\n", path.c_str(),
                   shortFile ? ("VTF file ends early: " + vtfErrorDetail(error)).c_str()
                             : ("can't read VTF file: " + why).c_str());
      status = kExitFailed;
    }
  }
  return status;
}

}  // namespace tesk::cli
