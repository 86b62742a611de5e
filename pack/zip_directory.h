// The central directory of a zip archive: the stored names and sizes of its
// members, read from the end-of-central-directory record. Nothing is
// decompressed. Single-disk archives only; zip64 is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tesk {

struct ZipEntry {
  std::string name;  // as stored, folders end with '/'
  uint16_t method = 0;  // 0 stored, 8 deflate, 14 LZMA ...
  uint32_t compressedSize = 0;
  uint32_t size = 0;
  uint64_t localHeader = 0;  // where the member's local header lies in the bytes read
};

// Reads the central directory of the zip archive in `data`. Returns nothing
// for bytes that hold no sound single-disk directory; `why`, when given,
// then says what is wrong. The archive may have bytes before it (a file it is
// embedded in): a directory offset that misses is tried once more as counted
// back from the end record.
std::optional<std::vector<ZipEntry>> readZipDirectoryMemory(const uint8_t* data, size_t size,
                                                            std::string* why = nullptr);

// The bytes of a stored (uncompressed) member of the archive in `data`, as
// `entry` (from readZipDirectoryMemory over the same bytes) places them, or
// nothing when the member is compressed or its local header or bytes don't
// lie inside the data.
std::optional<std::vector<uint8_t>> storedZipMemberMemory(const uint8_t* data, size_t size, const ZipEntry& entry);

}  // namespace tesk
