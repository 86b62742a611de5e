#include "imagefiles/scratch.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace tesk {
namespace {

// Each block starts with its capacity, in a header that keeps the caller's
// bytes aligned to 16.
constexpr size_t kHeader = 16;
// Under AddressSanitizer nothing is kept: a reused block larger than asked
// for would hide a write past the end of what was asked.
#if defined(__SANITIZE_ADDRESS__)
#define TESK_KEEP_SCRATCH 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESK_KEEP_SCRATCH 0
#endif
#endif
#ifndef TESK_KEEP_SCRATCH
#define TESK_KEEP_SCRATCH 1
#endif
constexpr size_t kKeptSmallest = size_t{1} << 20;
constexpr size_t kKeptTotal = TESK_KEEP_SCRATCH ? size_t{64} << 20 : 0;

size_t& capacityOf(void* block) { return *reinterpret_cast<size_t*>(static_cast<uint8_t*>(block) - kHeader); }

struct Kept {
  std::mutex lock;
  std::vector<void*> blocks;  // the callers' pointers
  size_t total = 0;
  ~Kept() {
    for (void* block : blocks) std::free(static_cast<uint8_t*>(block) - kHeader);
  }
};

// One store for every thread: a picture read on a thread of its own
// releases its blocks there, and the next picture may be read on another.
Kept& kept() {
  static Kept cache;
  return cache;
}

}  // namespace

void* scratchAllocate(size_t size) {
  if (size >= kKeptSmallest) {
    // The smallest kept block that holds the size without wasting more
    // than it asks for.
    Kept& cache = kept();
    std::lock_guard<std::mutex> hold(cache.lock);
    size_t best = cache.blocks.size();
    for (size_t i = 0; i < cache.blocks.size(); ++i) {
      const size_t capacity = capacityOf(cache.blocks[i]);
      if (capacity >= size && capacity / 2 <= size &&
          (best == cache.blocks.size() || capacity < capacityOf(cache.blocks[best])))
        best = i;
    }
    if (best < cache.blocks.size()) {
      void* block = cache.blocks[best];
      cache.total -= capacityOf(block);
      cache.blocks.erase(cache.blocks.begin() + static_cast<std::ptrdiff_t>(best));
      return block;
    }
  }
  if (size > SIZE_MAX - kHeader) return nullptr;
  uint8_t* raw = static_cast<uint8_t*>(std::malloc(size + kHeader));
  if (!raw) return nullptr;
  *reinterpret_cast<size_t*>(raw) = size;
  return raw + kHeader;
}

void* scratchReallocate(void* block, size_t size) {
  if (!block) return scratchAllocate(size);
  const size_t capacity = capacityOf(block);
  if (capacity >= size) return block;
  void* grown = scratchAllocate(size);
  if (!grown) return nullptr;
  std::memcpy(grown, block, capacity);
  scratchRelease(block);
  return grown;
}

void scratchRelease(void* block) {
  if (!block) return;
  const size_t capacity = capacityOf(block);
  if (capacity >= kKeptSmallest && capacity <= kKeptTotal) {
    Kept& cache = kept();
    std::lock_guard<std::mutex> hold(cache.lock);
    // Room is made by letting the oldest kept blocks go.
    while (cache.total + capacity > kKeptTotal && !cache.blocks.empty()) {
      void* oldest = cache.blocks.front();
      cache.total -= capacityOf(oldest);
      std::free(static_cast<uint8_t*>(oldest) - kHeader);
      cache.blocks.erase(cache.blocks.begin());
    }
    try {
      cache.blocks.push_back(block);
      cache.total += capacity;
      return;
    } catch (...) {
    }
  }
  std::free(static_cast<uint8_t*>(block) - kHeader);
}

}  // namespace tesk
