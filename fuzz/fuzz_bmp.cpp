// Fuzz target for the BMP reader: any bytes go to readBmpMemory (the core the
// program's readBmp runs on a file's bytes), with both optional outputs asked
// for. A picture it accepts must have the size it says; a file it refuses
// must come with a reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "imagefiles/bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> palette, indices;
  std::string why;
  const auto rgb = tesk::readBmpMemory(data, size, "fuzz.bmp", width, height, &palette, &indices, &why);
  if (!rgb) {
    if (why.empty()) std::abort();
    return 0;
  }
  if (width <= 0 || height <= 0 || rgb->size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 3)
    std::abort();
  // An 8-bit file hands out its palette and at least one padded row per line.
  if (!palette.empty() && (palette.size() % 4 != 0 || indices.size() < static_cast<size_t>(height) * 4)) std::abort();
  return 0;
}
