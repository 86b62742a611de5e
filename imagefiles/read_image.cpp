// readImage: picks the BMP or TGA reader for a source image.
#include "imagefiles/read_image.h"

#include <algorithm>
#include <cstring>

#include "imagefiles/bmp.h"
#include "imagefiles/read_reasons.h"
#include "imagefiles/tga.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace tesk {
namespace {

bool endsWithLowerBmp(const std::string& path) { return endsWith(path, ".bmp"); }

// Files people drop that are no BMP or TGA, told by their signatures. None
// of these can start a TGA file (their second byte is no colour map type), so
// naming them never hides a TGA.
const char* foreignKind(const std::vector<uint8_t>& bytes) {
  struct Signature {
    const char* bytes;
    size_t size;
    const char* kind;
  };
  static const Signature kSignatures[] = {
      {"\x89PNG\r\n\x1a\n", 8, "PNG image"},
      {"\xFF\xD8\xFF", 3, "JPEG image"},
      {"GIF87a", 6, "GIF image"},
      {"GIF89a", 6, "GIF image"},
      {"II*\0", 4, "TIFF image"},
      {"MM\0*", 4, "TIFF image"},
      {"8BPS", 4, "Photoshop image"},
      {"DDS ", 4, "DDS texture"},
      {"VTF\0", 4, "VTF texture"},
  };
  for (const Signature& s : kSignatures)
    if (bytes.size() >= s.size && std::memcmp(bytes.data(), s.bytes, s.size) == 0) return s.kind;
  if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 && std::memcmp(bytes.data() + 8, "WEBP", 4) == 0)
    return "WebP image";
  return nullptr;
}

}  // namespace

int readImageBytes(std::vector<uint8_t> bytes, const std::string& name, RgbImage& image, std::string* why) {
  if (bytes.empty()) {
    setReason(why, fileIsEmpty());
    return 0;
  }
  int32_t width = 0, height = 0;
  std::vector<uint8_t> alpha;
  std::optional<std::vector<uint8_t>> rgb;
  // The signature decides before the name: a BMP called WALL.BMP is still a BMP.
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
    rgb = readBmpBytes(std::move(bytes), name, width, height, nullptr, nullptr, why);
  } else if (const char* kind = foreignKind(bytes)) {
    setReason(why, std::string(kind) + " is not supported (only BMP and TGA images are read)");
    return 0;
  } else if (endsWithLowerBmp(name)) {
    setReason(why, "not a BMP file (it does not start with \"BM\")");
    return 0;
  } else if (!looksLikeTga(bytes.data(), bytes.size())) {
    setReason(why, "not a BMP or TGA image");
    return 0;
  } else {
    rgb = readTgaBytes(std::move(bytes), width, height, alpha, why);
  }
  if (!rgb) return 0;
  image.width = width;
  image.height = height;
  image.rgb = std::move(*rgb);
  image.alpha = std::move(alpha);
  return 1;
}

int readImage(const std::string& path, RgbImage& image, std::string* why) {
  FileError error;
  std::optional<std::vector<uint8_t>> bytes = readWholeFile(path, std::max(kBmpMaxFileSize, kTgaMaxFileSize), &error);
  if (!bytes) {
    setReason(why, describeFileError(error));
    return 0;
  }
  return readImageBytes(std::move(*bytes), path, image, why);
}

}  // namespace tesk
