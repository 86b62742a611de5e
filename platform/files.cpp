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
  // Size the buffer once when the file can tell its length; the loop below
  // still reads to the real end, so a file that changes meanwhile is fine.
  if (std::fseek(file.get(), 0, SEEK_END) == 0) {
    const long length = std::ftell(file.get());
    if (length > 0) bytes.reserve(static_cast<size_t>(static_cast<uint64_t>(length) < limit ? length : limit));
    std::rewind(file.get());
  }
  while (bytes.size() < limit) {
    const size_t before = bytes.size();
    uint64_t want = limit - before;
    const uint64_t room = bytes.capacity() > before ? bytes.capacity() - before : 65536;
    if (want > room) want = room;
    bytes.resize(before + static_cast<size_t>(want));
    const size_t got = std::fread(bytes.data() + before, 1, static_cast<size_t>(want), file.get());
    bytes.resize(before + got);
    if (got < want) {
      if (std::ferror(file.get())) return std::nullopt;
      break;
    }
  }
  return bytes;
}

bool writeFileReplacing(const std::string& path, const std::vector<ByteSpan>& parts) {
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
