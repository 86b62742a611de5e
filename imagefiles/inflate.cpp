/*
 * Inflates a zlib stream into a fixed buffer, one call of run at a time. run checks the two-byte
 * zlib header once, then loops over blocks. A stored block is copied straight from the input. A
 * coded block first gets its lengths_ and distances_ tables, built from fixed or transmitted code
 * lengths, and is then decoded by inflateCodes. Position, reader and block state live in the
 * object between calls, so a later run carries on where the last one stopped. The first failure
 * reason is kept, and every later run returns Failed.
 */
#include "imagefiles/inflate.h"

#include <cstring>

namespace tesk {
namespace {

// Codes of up to 10 bits are found with one lookup in a 1024-entry root. Longer codes (deflate's
// go up to 15) take a second lookup in a sub-table.
constexpr unsigned kRootBits = 10;
// Sits in bit 15, above the 4-bit length field. In a link entry the symbol field holds the
// sub-table's offset in entries.
constexpr uint32_t kLink = 0x8000;  // a root entry naming a second-level table

// Table entries: symbol << 16 | flags | bits the code takes (0: no code).
inline uint32_t entry(unsigned symbol, unsigned length) { return symbol << 16 | length; }

// Indexed by length symbol minus 257. For example, symbol 265 is index 8: base 11 plus one extra
// bit, so length 11 or 12.
const uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Indexed by distance symbol. For example, symbol 4 is base 5 plus one extra bit, so distance 5 or
// 6.
const uint16_t kDistanceBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
                                    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const uint8_t kDistanceExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Deflate packs Huffman codes from their top bit, but the reader hands out the lowest bit first.
// Reversing the code lets the table be indexed by the buffer's low bits; for example, 110 of
// length 3 becomes 011.
inline unsigned reverseBits(unsigned code, unsigned length) {
  unsigned out = 0;
  for (unsigned i = 0; i < length; ++i, code >>= 1) out = out << 1 | (code & 1);
  return out;
}

// Builds the decoding table of a canonical code from its lengths (0: the
// symbol has no code). An over-full code is refused; an incomplete one
// leaves entries of 0, which the decoder refuses when it meets them.
bool buildTable(const uint8_t* lengths, unsigned count, Inflater::Table& table) {
  unsigned perLength[16] = {};
  unsigned longest = 0;
  for (unsigned s = 0; s < count; ++s) {
    ++perLength[lengths[s]];
    if (lengths[s] > longest) longest = lengths[s];
  }
  // Symbols with no code must not count toward the fullness check or the first codes.
  perLength[0] = 0;
  unsigned next[16] = {};
  // Each length doubles the codes still free and spends the ones used. Three codes of length 1
  // leave 2 - 3 = -1, so that code is refused.
  int left = 1;
  for (unsigned len = 1; len < 16; ++len) {
    left = left * 2 - static_cast<int>(perLength[len]);
    if (left < 0) return false;
  }
  // Canonical first code of each length. For lengths {2,1,3,3}: next[1]=0, next[2]=2, next[3]=6,
  // so the symbols get 10, 0, 110 and 111.
  for (unsigned len = 1, code = 0; len < 16; ++len) {
    code = (code + perLength[len - 1]) << 1;
    next[len] = code;
  }
  // Every sub-table is sized for the longest code: at most 15 - 10 = 5 bits, which is 32 entries.
  table.subBits = longest > kRootBits ? longest - kRootBits : 0;
  // Only the root is cleared here; each sub-table is cleared as it is handed out.
  std::memset(table.entries, 0, sizeof(uint32_t) << kRootBits);
  // Second-level tables are handed out in the order their prefixes first
  // appear; each holds every continuation of the longest code.
  unsigned nextSub = 1u << kRootBits;
  const unsigned subSize = 1u << table.subBits;
  for (unsigned s = 0; s < count; ++s) {
    const unsigned len = lengths[s];
    if (len == 0) continue;
    // Codes of one length go out in rising symbol order.
    const unsigned code = reverseBits(next[len]++, len);
    if (len <= kRootBits) {
      // A short code fills every root index whose low `len` bits match it. A 3-bit code fills 128
      // entries, one every 8.
      for (unsigned i = code; i < (1u << kRootBits); i += 1u << len) table.entries[i] = entry(s, len);
      continue;
    }
    // The first 10 bits read pick the root entry shared by every code with that prefix.
    const unsigned root = code & ((1u << kRootBits) - 1);
    if (!(table.entries[root] & kLink)) {
      if (nextSub + subSize > sizeof(table.entries) / sizeof(table.entries[0])) return false;
      table.entries[root] = entry(nextSub, kLink);
      std::memset(table.entries + nextSub, 0, sizeof(uint32_t) * subSize);
      nextSub += subSize;
    }
    uint32_t* sub = table.entries + (table.entries[root] >> 16);
    // The bits past the root index the sub-table. A code shorter than the longest fills one entry
    // every 2^(len-10).
    for (unsigned i = code >> kRootBits; i < subSize; i += 1u << (len - kRootBits)) sub[i] = entry(s, len);
  }
  return true;
}

}  // namespace

Inflater::Inflater(const uint8_t* in, size_t size, uint8_t* out, size_t capacity)
    : out_base_(out), capacity_(capacity) {
  bits_.in = in;
  bits_.end = in + size;
}

// Returns false so callers can write `return fail(...)`. A later reason never replaces the first.
bool Inflater::fail(const char* why) {
  if (!error_) error_ = why;
  return false;
}

bool Inflater::readBlockHeader() {
  bits_.refill();
  last_ = bits_.take(1) != 0;
  type_ = static_cast<int>(bits_.take(2));
  if (type_ == 0) {
    // To the byte boundary, then the bytes still in the buffer go back.
    const unsigned drop = bits_.count & 7;
    bits_.drop(drop);
    const uint32_t length = bits_.take(16), check = bits_.take(16);
    if ((length ^ 0xFFFF) != check) return fail("a stored block's length and its check differ");
    // Whole bytes in the buffer were read ahead of `in`. Those that are zero padding were never in
    // the input, so only the rest go back. If there are more padding bytes than buffered bytes,
    // the header itself used bytes past the end.
    const size_t buffered = bits_.count / 8;
    if (bits_.padding > buffered) return fail("the data ends early");
    bits_.in -= buffered - bits_.padding;
    bits_.padding = 0;
    bits_.buf = 0;
    bits_.count = 0;
    storedLeft_ = length;
    return true;
  }
  if (type_ == 1) {
    // Deflate's fixed code lengths: literals 0-143 get 8 bits, 144-255 get 9, 256-279 get 7 and
    // 280-287 get 8; all 32 distances get 5. These codes are never over-full. Symbols 286-287 and
    // distances 30-31 are refused when they are decoded.
    uint8_t lengths[288 + 32];
    std::memset(lengths, 8, 144);
    std::memset(lengths + 144, 9, 112);
    std::memset(lengths + 256, 7, 24);
    std::memset(lengths + 280, 8, 8);
    std::memset(lengths + 288, 5, 32);
    buildTable(lengths, 288, lengths_);
    buildTable(lengths + 288, 32, distances_);
    return true;
  }
  if (type_ == 2) return readDynamicTables();
  return fail("a block of the reserved type 3");
}

bool Inflater::readDynamicTables() {
  bits_.refill();
  // HLIT, HDIST and HCLEN: 14 bits, well inside the 56 that refill leaves.
  const unsigned literals = bits_.take(5) + 257, distances = bits_.take(5) + 1, codeLengths = bits_.take(4) + 4;
  if (literals > 286 || distances > 30) return fail("more codes than deflate has");
  static const uint8_t kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  uint8_t lengthsOfLengths[19] = {};
  bits_.refill();
  for (unsigned i = 0; i < codeLengths; ++i) lengthsOfLengths[kOrder[i]] = static_cast<uint8_t>(bits_.take(3));
  // The code-length code has at most 7-bit codes, so it needs only the root, and the one lookup
  // below finds every code.
  Table& meta = distances_;  // free until the distance codes are read
  if (!buildTable(lengthsOfLengths, 19, meta)) return fail("an over-full code-length code");
  uint8_t lengths[286 + 30];
  unsigned n = 0;
  const unsigned total = literals + distances;
  while (n < total) {
    bits_.refill();
    const uint32_t e = meta.entries[bits_.buf & ((1u << kRootBits) - 1)];
    const unsigned len = e & 15;
    if (len == 0) return fail("a code that the code-length code does not have");
    bits_.drop(len);
    const unsigned symbol = e >> 16;
    if (symbol < 16) {
      lengths[n++] = static_cast<uint8_t>(symbol);
      continue;
    }
    unsigned repeat = 0;
    uint8_t value = 0;
    // 16 repeats the previous length 3-6 times, 17 writes 3-10 zeros and 18 writes 11-138 zeros. A
    // run may cross from literal lengths into distance lengths, because both sit in one array.
    if (symbol == 16) {
      if (n == 0) return fail("a repeat with nothing before it");
      value = lengths[n - 1];
      repeat = 3 + bits_.take(2);
    } else if (symbol == 17) {
      repeat = 3 + bits_.take(3);
    } else {
      repeat = 11 + bits_.take(7);
    }
    if (repeat > total - n) return fail("code lengths past their count");
    std::memset(lengths + n, value, repeat);
    n += repeat;
  }
  // A block with no code for symbol 256 could never end.
  if (lengths[256] == 0) return fail("no end-of-block code");
  if (!buildTable(lengths, literals, lengths_) || !buildTable(lengths + literals, distances, distances_))
    return fail("an over-full code");
  return true;
}

namespace {

// The root entry comes from the low 10 bits. For a link, the next subBits bits are added to the
// sub-table offset.
inline uint32_t lookup(const Inflater::Table& table, uint64_t buf, unsigned subMask) {
  const uint32_t e = table.entries[buf & ((1u << kRootBits) - 1)];
  return e & kLink ? table.entries[(e >> 16) + ((buf >> kRootBits) & subMask)] : e;
}

}  // namespace

// Stops at the target, at end of block or on a broken code. A match is copied whole, so output may
// pass the target, but never the capacity.
bool Inflater::inflateCodes(size_t target) {
  const unsigned lengthSub = (1u << lengths_.subBits) - 1, distanceSub = (1u << distances_.subBits) - 1;
  uint8_t* const out = out_base_;
  size_t pos = out_;
  // The reader as a local: kept apart from the object, the compiler can
  // hold it in registers across the byte stores.
  BitReader b = bits_;
  const char* why = nullptr;
  while (pos < target) {
    b.refill();
    uint32_t e = lookup(lengths_, b.buf, lengthSub);
    // Up to three literals to a refill: each takes at most 15 of its 56 bits.
    if ((e >> 16) < 256 && (e & 15)) {
      b.drop(e & 15);
      out[pos++] = static_cast<uint8_t>(e >> 16);
      if (pos >= target) break;
      e = lookup(lengths_, b.buf, lengthSub);
      if ((e >> 16) < 256 && (e & 15)) {
        b.drop(e & 15);
        out[pos++] = static_cast<uint8_t>(e >> 16);
        if (pos >= target) break;
        e = lookup(lengths_, b.buf, lengthSub);
        if ((e >> 16) < 256 && (e & 15)) {
          b.drop(e & 15);
          out[pos++] = static_cast<uint8_t>(e >> 16);
          continue;
        }
      }
      // A length code follows: its code and the distance's need up to 48 bits.
      b.refill();
    }
    unsigned len = e & 15;
    // An incomplete code leaves entries of 0.
    if (len == 0) {
      why = "a code the block's code does not have";
      break;
    }
    b.drop(len);
    const unsigned symbol = e >> 16;
    // run reads the next block header on its next pass.
    if (symbol == 256) {
      inBlock_ = false;
      break;
    }
    if (symbol > 285) {
      why = "a length code deflate does not have";
      break;
    }
    const unsigned li = symbol - 257;
    const unsigned le = kLengthExtra[li];
    // For example, symbol 265 with extra bit 1 gives length 12.
    const size_t length = kLengthBase[li] + (static_cast<uint32_t>(b.buf) & ((1u << le) - 1));
    b.drop(le);
    e = lookup(distances_, b.buf, distanceSub);
    len = e & 15;
    if (len == 0) {
      why = "a distance code the block's code does not have";
      break;
    }
    b.drop(len);
    const unsigned di = e >> 16;
    if (di > 29) {
      why = "a distance code deflate does not have";
      break;
    }
    // A distance takes up to 13 extra bits.
    if (b.count < 13) b.refill();
    const unsigned de = kDistanceExtra[di];
    const size_t distance = kDistanceBase[di] + (static_cast<uint32_t>(b.buf) & ((1u << de) - 1));
    b.drop(de);
    // The window is the whole output so far, so a distance can reach back at most `pos` bytes.
    if (distance > pos) {
      why = "a distance back past the start";
      break;
    }
    if (length > capacity_ - pos) {
      why = "more data than the picture holds";
      break;
    }
    uint8_t* to = out + pos;
    const uint8_t* from = to - distance;
    // With a distance of 8 or more, each 8-byte chunk reads only bytes already written. Shorter
    // distances go a byte at a time, so repeated bytes spread: distance 1 with length 5 writes one
    // byte five times.
    if (distance >= 8 && capacity_ - pos >= length + 8) {
      // Eight bytes at a time; the last copy may run up to 7 bytes past the
      // match, inside the buffer, and is overwritten by what follows.
      for (size_t i = 0; i < length; i += 8) std::memcpy(to + i, from + i, 8);
    } else {
      for (size_t i = 0; i < length; ++i) to[i] = from[i];
    }
    pos += length;
  }
  // Written back on every path, so the next call resumes from here.
  bits_ = b;
  out_ = pos;
  return why ? fail(why) : true;
}

Inflater::Status Inflater::run(size_t target) {
  if (error_) return Status::Failed;
  if (target > capacity_) target = capacity_;
  if (!header_) {
    if (bits_.end - bits_.in < 2) return fail("the data ends early"), Status::Failed;
    const unsigned cmf = bits_.in[0], flg = bits_.in[1];
    // CM must be 8 (deflate), CINFO at most 7, and CMF*256+FLG a multiple of 31, as in 0x78 0x9C.
    // Streams that need a preset dictionary (FDICT) are refused.
    if ((cmf & 15) != 8 || (cmf >> 4) > 7 || (cmf * 256 + flg) % 31 != 0 || (flg & 32))
      return fail("not a zlib stream of deflate data"), Status::Failed;
    bits_.in += 2;
    header_ = true;
  }
  while (!done_ && out_ < target) {
    if (!inBlock_) {
      if (!readBlockHeader()) return Status::Failed;
      inBlock_ = true;
    }
    if (type_ == 0) {
      const size_t available = static_cast<size_t>(bits_.end - bits_.in);
      // A stored block may be copied over several calls; storedLeft_ holds what is still to come.
      size_t count = storedLeft_ < target - out_ ? storedLeft_ : target - out_;
      if (count > available) return fail("the data ends early"), Status::Failed;
      if (count > capacity_ - out_) return fail("more data than the picture holds"), Status::Failed;
      std::memcpy(out_base_ + out_, bits_.in, count);
      bits_.in += count;
      out_ += count;
      storedLeft_ -= count;
      if (storedLeft_ == 0) inBlock_ = false;
    } else if (!inflateCodes(target)) {
      return Status::Failed;
    }
    // Padding bytes read as zero bits. With 2 padding bytes (16 bits) and only 10 bits left in the
    // buffer, 6 zero bits were used, so the data ended early.
    if (bits_.padding * 8 > bits_.count) return fail("the data ends early"), Status::Failed;
    // The stream ends only when the block marked last has ended.
    if (!inBlock_ && last_) done_ = true;
  }
  return done_ ? Status::Done : Status::More;
}

}  // namespace tesk
