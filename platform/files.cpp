// Whole-file reading and write-beside-then-rename replacement.
#include "platform/files.h"

#include <cstdio>
#include <memory>

#include "platform/platform.h"

namespace tesk {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

std::optional<std::vector<uint8_t>> readFileBytes(const std::string& path, uint64_t limit) {
  FilePtr file(std::fopen(path.c_str(), "rb"));
  if (!file) return std::nullopt;
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  while (bytes.size() < limit) {
    uint64_t want = limit - bytes.size();
    if (want > sizeof chunk) want = sizeof chunk;
    size_t got = std::fread(chunk, 1, static_cast<size_t>(want), file.get());
    bytes.insert(bytes.end(), chunk, chunk + got);
    if (got < want) {
      if (std::ferror(file.get())) return std::nullopt;
      break;
    }
  }
  return bytes;
}

bool writeFileReplacing(const std::string& path, std::initializer_list<ByteSpan> parts) {
  const std::string temp = path + ".tesk~";
  {
    FilePtr file(std::fopen(temp.c_str(), "wb"));
    if (!file) return false;
    bool ok = true;
    for (const ByteSpan& part : parts)
      if (part.size && std::fwrite(part.data, 1, part.size, file.get()) != part.size) ok = false;
    if (std::fflush(file.get()) != 0) ok = false;
    if (std::fclose(file.release()) != 0) ok = false;
    if (!ok) {
      std::remove(temp.c_str());
      return false;
    }
  }
  if (!replaceFile(temp, path)) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace tesk
