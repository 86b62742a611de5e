// Large scratch blocks for the image decoders (stb's output and planes,
// the PNG reader's inflated rows), kept from one picture to the next: a
// folder of images converted one after another reuses the same memory
// instead of having the system map and clear fresh pages for every file.
// Blocks of 1 MB and more are kept, at most 64 MB in all, shared by every
// thread. Every block is aligned for any type.
#pragma once

#include <cstddef>

namespace tesk {

void* scratchAllocate(size_t size);
// As realloc: the block keeps its bytes up to the smaller size; null when
// there is no memory (the old block is then untouched).
void* scratchReallocate(void* block, size_t size);
void scratchRelease(void* block);

}  // namespace tesk
