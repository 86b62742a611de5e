// Fuzz target for the zip directory reader: any bytes go to
// readZipDirectoryMemory. An accepted directory can't list more entries than
// its fixed headers leave room for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "pack/zip_directory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto entries = tesk::readZipDirectoryMemory(data, size);
  if (!entries) return 0;
  size_t names = 0;
  for (const auto& entry : *entries) names += entry.name.size();
  if (entries->size() * 46 + names > size) std::abort();
  return 0;
}
