// tesk-cli thumbnail: a texture's picture as a PNG of at most N pixels a side,
// as file managers ask a thumbnailer for one (alpha and aspect kept).
#include <cstdio>
#include <string>

#include "cli/cli.h"
#include "codec/vtf_thumbnail.h"
#include "imagefiles/png.h"
#include "platform/files.h"

namespace tesk::cli {
namespace {

// More than any texture tesk reads can hold.
constexpr uint64_t kMaxTextureFile = uint64_t{1} << 30;

}  // namespace

// Reads the size option and exactly two files. It then decodes, scales with vtfThumbnail, encodes
// a PNG and writes it, stopping at the first failure with kExitFailed.
int runThumbnail(const std::vector<std::string>& args) {
  std::vector<std::string> files;
  uint32_t size = 256;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--size" || arg == "-s") {
      unsigned value = 0;
      char extra = 0;
      // "%u%c" returns 1 only when nothing follows the number, so "12px" returns 2 and is refused.
      // The allowed range is 1 to 4096.
      if (i + 1 >= args.size() || std::sscanf(args[i + 1].c_str(), "%u%c", &value, &extra) != 1 || value == 0 ||
          value > 4096) {
        usageError("thumbnail: --size takes a number of pixels from 1 to 4096");
        return kExitUsage;
      }
      size = value;
      ++i;
    } else if (arg.size() > 1 && arg[0] == '-') {
      usageError("thumbnail: unknown option '" + arg + "'");
      return kExitUsage;
    } else {
      files.push_back(arg);
    }
  }
  if (files.size() != 2) {
    usageError("thumbnail needs a VTF file and an output PNG file");
    return kExitUsage;
  }
  const std::string& in = files[0];
  const std::string& out = files[1];
  FileError error;
  // Files above kMaxTextureFile, 1 GiB, are refused while reading.
  const auto bytes = readWholeFile(in, kMaxTextureFile, &error);
  if (!bytes) {
    std::fprintf(stderr, "tesk-cli: %s: %s\n", in.c_str(), describeFileError(error).c_str());
    return kExitFailed;
  }
  std::string why;
  const auto image = vtfThumbnail(bytes->data(), bytes->size(), size, &why);
  if (!image) {
    std::fprintf(stderr, "tesk-cli: %s: %s\n", in.c_str(), why.c_str());
    return kExitFailed;
  }
  // The image's sizes are cast to int32_t for the encoder. The hasAlpha flag is passed on with the
  // pixels.
  const auto png = encodePngRgba(static_cast<int32_t>(image->width), static_cast<int32_t>(image->height),
                                 image->rgba.data(), image->hasAlpha);
  // One message covers both failures. A null PNG is reported as a picture too large to encode, and
  // otherwise the file error is described.
  if (!png || !writeFileReplacing(out, {{png->data(), png->size()}}, &error)) {
    std::fprintf(stderr, "tesk-cli: %s: can't write the thumbnail: %s\n", out.c_str(),
                 png ? describeFileError(error).c_str() : "the picture is too large");
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace tesk::cli
