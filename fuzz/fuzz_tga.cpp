// Fuzz target for the TGA reader: any bytes go to readTgaMemory (the core the
// program's readTga runs on a file's bytes). A picture it accepts must have
// the size it says, and an alpha plane of the same size or none; a file it
// refuses must come with a reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "imagefiles/tga.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> alpha;
  std::string why;
  const auto rgb = tesk::readTgaMemory(data, size, width, height, alpha, &why);
  if (!rgb) {
    if (why.empty()) std::abort();
    return 0;
  }
  const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
  if (width <= 0 || height <= 0 || rgb->size() != pixels * 3 || (!alpha.empty() && alpha.size() != pixels))
    std::abort();
  return 0;
}
