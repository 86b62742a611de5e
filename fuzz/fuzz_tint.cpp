// Fuzz target for the tint reader: any bytes go to parseTint as the text of
// "$envmaptint". The colour must keep its top byte 0, and a colour it reads
// must come back through the written text with each channel equal or one lower.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "material/tint.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint32_t envmapTint = 0x00123456;
  const bool read = tesk::parseTint(std::string_view(reinterpret_cast<const char*>(data), size), envmapTint);
  const uint32_t colour = envmapTint;
  if (colour >> 24) std::abort();
  if (!read) {
    if (colour != 0x00123456) std::abort();
    return 0;
  }
  if (!tesk::parseTint(tesk::tintText(colour), envmapTint)) std::abort();
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t was = (colour >> shift) & 0xFF, now = (envmapTint >> shift) & 0xFF;
    if (now != was && now + 1 != was) std::abort();
  }
  return 0;
}
