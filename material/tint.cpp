// The envmap tint's text form and the reader of that text.
#include "material/tint.h"

#include <cmath>
#include <cstdio>

#include "keyvalues/kv_parser.h"
#include "platform/platform.h"

namespace tesk {

namespace {

// The low 8 bits of the number times 255 truncated toward zero, as a
// two's-complement integer would hold them. Taken with fmod, which is exact,
// so a huge or endless number (thousands of digits) cannot overflow an
// integer conversion; a value past every integer gives 0.
uint32_t channelOf(double number) {
  const double scaled = std::trunc(number * 255.0);
  if (!std::isfinite(scaled)) return 0;
  double low = std::fmod(scaled, 256.0);  // -255..255, sign of scaled
  if (low < 0) low += 256.0;
  return static_cast<uint32_t>(low);
}

}  // namespace

std::string tintText(uint32_t colour) {
  char text[96];
  std::snprintf(text, sizeof text, "[ %.4f %.4f %.4f ]", (colour & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                ((colour >> 16) & 0xFF) / 255.0);
  return text;
}

bool parseTint(std::optional<std::string_view> text, uint32_t& envmapTint) {
  if (!text) return false;
  KvScanner s;
  pointScanner(s, text->data(), text->size());
  skipBlanks(s);
  if (s.current != '[') {
    trace("error 1 in tint");
    return false;
  }
  nextChar(s);
  uint32_t channels[3] = {};
  for (uint32_t& channel : channels) {
    skipBlanks(s);
    double number = 0;
    parseVal(s, number);
    channel = channelOf(number);
  }
  envmapTint = channels[0] | channels[1] << 8 | channels[2] << 16;
  return true;
}

}  // namespace tesk
