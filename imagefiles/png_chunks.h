// The chunks of a PNG file in order: each one's type, length and place, and
// whether it lies whole inside the file (length, type, data and CRC).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tesk {

class PngChunkWalk {
 public:
  // From `from`: 8 is the first chunk, just past the signature.
  PngChunkWalk(const uint8_t* file, size_t size, size_t from = 8) : d_(file), n_(size), next_(from) {}

  // Steps to the next chunk whose length and type are inside the file;
  // false at the file's end and after a chunk that runs past it.
  bool next() {
    if (stopped_ || next_ > n_ || n_ - next_ < 8) {
      stopped_ = true;
      return false;
    }
    at_ = next_;
    const uint8_t* p = d_ + at_;
    length_ = uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
    fits_ = length_ + 12 <= n_ - at_;
    next_ = fits_ ? at_ + static_cast<size_t>(length_) + 12 : n_;
    stopped_ = !fits_;
    return true;
  }

  bool is(const char* type) const { return std::memcmp(d_ + at_ + 4, type, 4) == 0; }
  const uint8_t* type() const { return d_ + at_ + 4; }
  const uint8_t* data() const { return d_ + at_ + 8; }
  uint64_t length() const { return length_; }
  bool fits() const { return fits_; }
  size_t at() const { return at_; }
  // Where the next chunk starts: the file's end after one that runs past it.
  size_t end() const { return next_; }

 private:
  const uint8_t* d_;
  size_t n_;
  size_t next_;
  size_t at_ = 0;
  uint64_t length_ = 0;
  bool fits_ = false, stopped_ = false;
};

}  // namespace tesk
