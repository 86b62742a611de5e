// readImage: picks the BMP or TGA reader for a source image.
#include "imagefiles/read_image.h"

#include "imagefiles/bmp.h"
#include "imagefiles/tga.h"
#include "platform/files.h"

namespace tesk {
namespace {

bool endsWithLowerBmp(const std::string& path) {
  return path.size() >= 4 && path.compare(path.size() - 4, 4, ".bmp") == 0;
}

}  // namespace

int readImage(const std::string& path, RgbImage& image, std::string* why) {
  const auto start = readFileBytes(path, 2);
  if (!start) return 0;
  int32_t width = 0, height = 0;
  std::vector<uint8_t> alpha;
  std::optional<std::vector<uint8_t>> rgb;
  // The signature decides before the name: a BMP called WALL.BMP is still a BMP.
  if (start->size() == 2 && (*start)[0] == 'B' && (*start)[1] == 'M') {
    rgb = readBmp(path, width, height);
  } else if (endsWithLowerBmp(path)) {
    return 0;  // named as a BMP but without its signature
  } else {
    rgb = readTga(path, width, height, alpha);
  }
  if (!rgb) return 0;
  image.width = width;
  image.height = height;
  image.rgb = std::move(*rgb);
  image.alpha = std::move(alpha);
  return 1;
}

}  // namespace tesk
