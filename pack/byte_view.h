// Bounded little-endian reads over outside bytes, shared by the pack readers.
// Every offset is 64-bit, so a count times a record size can't wrap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/byte_order.h"

namespace tesk {

struct ByteView {
  const uint8_t* data = nullptr;
  size_t size = 0;

  // True when `count` bytes from `offset` lie inside the view.
  bool holds(uint64_t offset, uint64_t count) const { return offset <= size && count <= size - offset; }
  // The part at `offset`; callers check holds() first.
  ByteView part(uint64_t offset, uint64_t count) const {
    return ByteView{data + offset, static_cast<size_t>(count)};
  }
  uint16_t u16(uint64_t at) const { return readLE16(data + at); }
  uint32_t u32(uint64_t at) const { return readLE32(data + at); }
  int32_t i32(uint64_t at) const { return static_cast<int32_t>(u32(at)); }

  // The zero-terminated text at `offset`, or nothing when the offset lies
  // outside the view, no zero ends it inside the view, or it is longer than
  // `maxLength` (which also caps what many records aimed at one long text
  // can make a reader copy).
  std::optional<std::string_view> cString(uint64_t offset, size_t maxLength) const {
    if (offset >= size) return std::nullopt;
    const size_t room = size - static_cast<size_t>(offset);
    const size_t limit = room < maxLength + 1 ? room : maxLength + 1;
    const char* start = reinterpret_cast<const char*>(data + offset);
    const std::string_view window(start, limit);
    const size_t end = window.find('\0');
    if (end == std::string_view::npos) return std::nullopt;
    return window.substr(0, end);
  }
};

}  // namespace tesk
