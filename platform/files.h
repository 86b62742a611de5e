// Whole-file reading and safe replacement of files, shared by every reader and
// writer of the core.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace tesk {

// The part of a path after its last slash, backslash or colon: the same on
// every platform, so "C:wall.bmp" and "a/b\\wall.bmp" both name wall.bmp.
std::string fileNameOfPath(const std::string& path);

// Reads at most `limit` bytes from the start of the file. Returns nothing when
// the file cannot be opened or read.
std::optional<std::vector<uint8_t>> readFileBytes(const std::string& path, uint64_t limit = UINT64_MAX);

// Reads exactly `size` bytes at `offset` into `dst`. Returns false when the
// file can't be opened or holds fewer bytes there.
bool readFileRange(const std::string& path, uint64_t offset, uint8_t* dst, size_t size);

// The file's length, or nothing when it can't be opened.
std::optional<uint64_t> fileLength(const std::string& path);

// Writes the parts, in order, to a temporary file beside `path` and moves it
// over `path`, so a failure never leaves a half-written file. Returns false
// when anything fails; `path` is then unchanged and the temporary file gone.
struct ByteSpan {
  const uint8_t* data;
  size_t size;
};
bool writeFileReplacing(const std::string& path, const std::vector<ByteSpan>& parts);
inline bool writeFileReplacing(const std::string& path, std::initializer_list<ByteSpan> parts) {
  return writeFileReplacing(path, std::vector<ByteSpan>(parts));
}

}  // namespace tesk
