// tesk-cli info: what a texture's header says and how its levels lie.
#include <cstdio>
#include <string>

#include "cli/cli.h"
#include "codec/vtf_file.h"

namespace tesk::cli {
namespace {

const char* formatName(uint32_t format) {
  switch (format) {
    case kVtfFormatDXT1: return "DXT1";
    case kVtfFormatDXT3: return "DXT3 (read as DXT5)";
    case kVtfFormatDXT5: return "DXT5";
  }
  return "unknown";
}


std::string flagNames(uint32_t flags) {
  std::string names;
  for (int bit = 0; bit < 25; ++bit)
    if (flags & (1u << bit)) {
      if (!names.empty()) names += ", ";
      names += kVtfFlagNames[bit];
    }
  if (flags >> 25) {
    char extra[32];
    std::snprintf(extra, sizeof extra, "bits 0x%08X", flags & ~0x1FFFFFFu);
    if (!names.empty()) names += ", ";
    names += extra;
  }
  return names.empty() ? "none" : names;
}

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
  std::printf("  mip levels    %d (header says %u)\n", file.mips.count, h.mipCount);
  std::printf("  level   width  height     bytes    offset\n");
  for (int k = 0; k < file.mips.count; ++k) {
    const MipLevel& level = file.mips.levels[k];
    const uint64_t bytes = static_cast<uint64_t>(level.size) * (1 + file.alpha);
    std::printf("  %5d  %6d  %6d  %8llu  %8llu\n", k, level.width, level.height,
                static_cast<unsigned long long>(bytes), static_cast<unsigned long long>(file.levelStart[k]));
  }
}

}  // namespace

std::string vtfErrorDetail(const VtfError& error) {
  // The message of a short file already says that it ends early.
  if (error.kind == VtfError::Truncated)
    return std::to_string(error.size) + " of " + std::to_string(error.needed) + " bytes";
  return describeVtfError(error);
}

int runInfo(const std::vector<std::string>& args) {
  if (args.empty()) {
    usageError("info needs at least one VTF file");
    return kExitUsage;
  }
  FileReporter reporter;
  int status = kExitOk;
  bool first = true;
  for (const std::string& path : args) {
    reporter.begin(path);
    std::vector<uint8_t> bytes;
    VtfFile file;
    VtfError error;
    const bool read = openVtfFile(path, bytes, file, &error);
    // A short file's header is still worth showing; the warning follows it.
    if (read || error.kind == VtfError::Truncated) {
      if (!first) std::printf("\n");
      first = false;
      printInfo(path, file);
      std::fflush(stdout);
    }
    if (!read) {
      reporter.flush(vtfErrorDetail(error));
      status = kExitFailed;
    }
  }
  return status;
}

}  // namespace tesk::cli
