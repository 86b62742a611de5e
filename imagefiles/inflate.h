// A zlib stream's deflate data (RFC 1950 and 1951) inflated into a buffer of
// known size, a piece at a time: a PNG's pixel rows are unfiltered as soon as
// they are out. Every code table, length and distance is checked before it
// is used; nothing is written past the buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tesk {

class Inflater {
 public:
  // `out` holds `capacity` bytes; the stream may not inflate to more.
  Inflater(const uint8_t* in, size_t size, uint8_t* out, size_t capacity);

  enum class Status { More, Done, Failed };

  // Inflates until at least `target` bytes are out, the stream ends (Done)
  // or it is found broken (Failed, and it stays so).
  Status run(size_t target);

  size_t produced() const { return out_; }
  // Why the stream was refused, for Failed.
  const char* error() const { return error_; }

  // A code table: a 10-bit root, with second-level tables for longer codes.
  struct Table {
    uint32_t entries[1024 + 288 * 32];
    unsigned subBits = 0;
  };

  // The input read a bit at a time, lowest bit first, through a 64-bit
  // buffer. Bytes past the end of the input read as zeros and are counted
  // in `padding`; a stream that uses them is cut off.
  struct BitReader {
    uint64_t buf = 0;
    unsigned count = 0;
    const uint8_t* in;
    const uint8_t* end;
    size_t padding = 0;

    // Tops the buffer up to at least 56 bits.
    void refill() {
      if (count >= 56) return;
      if (end - in >= 8) {
        uint64_t word;
        std::memcpy(&word, in, 8);
        buf |= word << count;
        in += (63 - count) >> 3;
        count |= 56;
        return;
      }
      while (count <= 56) {
        if (in < end)
          buf |= uint64_t{*in++} << count;
        else
          ++padding;
        count += 8;
      }
    }
    void drop(unsigned n) {
      buf >>= n;
      count -= n;
    }
    uint32_t take(unsigned n) {
      if (count < n) refill();
      const uint32_t v = static_cast<uint32_t>(buf & ((uint64_t{1} << n) - 1));
      drop(n);
      return v;
    }
  };

 private:
  bool fail(const char* why);
  bool readBlockHeader();
  bool readDynamicTables();
  bool inflateCodes(size_t target);

  BitReader bits_;
  uint8_t* out_base_;
  size_t capacity_;
  size_t out_ = 0;
  bool header_ = false, inBlock_ = false, last_ = false, done_ = false;
  int type_ = 0;
  size_t storedLeft_ = 0;
  const char* error_ = nullptr;
  Table lengths_, distances_;
};

}  // namespace tesk
