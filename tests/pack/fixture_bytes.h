// Little-endian writing for the pack readers' fixtures. The fixtures spell
// their numbers out themselves rather than through the readers' helpers, so
// a fault there cannot hide in both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tesk::test {

using Bytes = std::vector<uint8_t>;
using Names = std::vector<std::string>;

inline void put16(Bytes& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void put32(Bytes& b, size_t at, uint32_t v) {
  put16(b, at, v & 0xFFFF);
  put16(b, at + 2, v >> 16);
}
inline uint32_t get32(const Bytes& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
inline void add16(Bytes& b, uint32_t v) {
  b.resize(b.size() + 2);
  put16(b, b.size() - 2, v);
}
inline void add32(Bytes& b, uint32_t v) {
  b.resize(b.size() + 4);
  put32(b, b.size() - 4, v);
}
// The text's bytes, without a terminator.
inline void addText(Bytes& b, const std::string& text) { b.insert(b.end(), text.begin(), text.end()); }
// The text and the zero that ends it.
inline void addCString(Bytes& b, const std::string& text) {
  addText(b, text);
  b.push_back(0);
}

}  // namespace tesk::test
