// The decoders' scratch blocks: realloc's contract (bytes kept, the old
// block untouched on failure is not reachable here), and a block let go is
// handed out again for a picture of the same size where blocks are kept.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "imagefiles/scratch.h"

namespace tesk {
namespace {

TEST(Scratch, GrowingKeepsTheBytesAndReleasedBlocksServeTheNextPicture) {
  const size_t large = size_t{3} << 20;
  auto* block = static_cast<uint8_t*>(scratchAllocate(large));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
  for (size_t i = 0; i < large; ++i) block[i] = static_cast<uint8_t>(i * 7);
  auto* grown = static_cast<uint8_t*>(scratchReallocate(block, large * 2));
  ASSERT_NE(grown, nullptr);
  for (size_t i = 0; i < large; i += 4099) ASSERT_EQ(grown[i], static_cast<uint8_t>(i * 7)) << i;
  // Shrinking, and growing within what the block holds, keep the block.
  EXPECT_EQ(scratchReallocate(grown, large), grown);
  EXPECT_EQ(scratchReallocate(grown, large * 2), grown);
  scratchRelease(grown);
  // A small request and a null block behave as malloc and free do.
  void* small = scratchReallocate(nullptr, 100);
  ASSERT_NE(small, nullptr);
  std::memset(small, 1, 100);
  scratchRelease(small);
  scratchRelease(nullptr);
  // The next picture of about that size gets the kept block (unless this
  // build keeps none, as under AddressSanitizer).
  void* next = scratchAllocate(large * 2 - 100);
  ASSERT_NE(next, nullptr);
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_EQ(next, static_cast<void*>(grown));
#endif
  scratchRelease(next);
}

}  // namespace
}  // namespace tesk
