// Whole-file reading and write-beside-then-rename replacement.
#include "platform/files.h"

#include <climits>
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
  // Read what the file says it holds in one go, into a buffer of exactly
  // that size; the loop below picks up anything past it (a file that grew,
  // or one that can't tell its length) without doubling the big buffer.
  if (std::fseek(file.get(), 0, SEEK_END) == 0) {
    const long length = std::ftell(file.get());
    std::rewind(file.get());
    if (length > 0) {
      const uint64_t want = static_cast<uint64_t>(length) < limit ? static_cast<uint64_t>(length) : limit;
      bytes.resize(static_cast<size_t>(want));
      const size_t got = std::fread(bytes.data(), 1, bytes.size(), file.get());
      if (got < bytes.size()) {
        if (std::ferror(file.get())) return std::nullopt;
        bytes.resize(got);
        return bytes;
      }
    }
  }
  uint8_t chunk[65536];
  while (bytes.size() < limit) {
    uint64_t want = limit - bytes.size();
    if (want > sizeof chunk) want = sizeof chunk;
    const size_t got = std::fread(chunk, 1, static_cast<size_t>(want), file.get());
    bytes.insert(bytes.end(), chunk, chunk + got);
    if (got < want) {
      if (std::ferror(file.get())) return std::nullopt;
      break;
    }
  }
  return bytes;
}

bool readFileRange(const std::string& path, uint64_t offset, uint8_t* dst, size_t size) {
  FilePtr file(std::fopen(path.c_str(), "rb"));
  if (!file) return false;
  if (offset > static_cast<uint64_t>(LONG_MAX) || std::fseek(file.get(), static_cast<long>(offset), SEEK_SET) != 0)
    return false;
  return std::fread(dst, 1, size, file.get()) == size;
}

std::optional<uint64_t> fileLength(const std::string& path) {
  FilePtr file(std::fopen(path.c_str(), "rb"));
  if (!file || std::fseek(file.get(), 0, SEEK_END) != 0) return std::nullopt;
  const long length = std::ftell(file.get());
  if (length < 0) return std::nullopt;
  return static_cast<uint64_t>(length);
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

std::string fileNameOfPath(const std::string& path) {
  const size_t cut = path.find_last_of("/\\:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

}  // namespace tesk
