// A zlib stream's deflate data (RFC 1950 and 1951) inflated into a buffer of
// known size, a piece at a time: a PNG's pixel rows are unfiltered as soon as
// they are out. Every code table, length and distance is checked before it
// is used; nothing is written past the buffer.
#pragma once

#include <cstddef>
#include <cstdint>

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

 private:
  bool fail(const char* why);
  void refill();
  uint32_t bits(unsigned n);
  bool readBlockHeader();
  bool readDynamicTables();
  bool inflateCodes(size_t target);

  const uint8_t* in_;
  const uint8_t* end_;
  uint8_t* out_base_;
  size_t capacity_;
  size_t out_ = 0;
  uint64_t bitbuf_ = 0;
  unsigned bitcount_ = 0;
  size_t padding_ = 0;  // zero bytes read past the end of the input
  bool header_ = false, inBlock_ = false, last_ = false, done_ = false;
  int type_ = 0;
  size_t storedLeft_ = 0;
  const char* error_ = nullptr;
  Table lengths_, distances_;
};

}  // namespace tesk
