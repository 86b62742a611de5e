// Whole-file reading and write-beside-then-rename replacement.
#include "platform/files.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "platform/platform.h"

namespace tesk {
namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

std::string describeByteSize(uint64_t bytes) {
  static const char* const kUnits[] = {"KB", "MB", "GB", "TB", "PB", "EB"};
  if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  double value = static_cast<double>(bytes) / 1024;
  int unit = 0;
  while (value >= 1024 && unit + 1 < 6) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  // Whole numbers read better without a point: "64 KB", not "64.0 KB".
  if (value >= 100 || value == static_cast<double>(static_cast<uint64_t>(value)))
    std::snprintf(text, sizeof text, "%.0f %s", value, kUnits[unit]);
  else
    std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  return text;
}

std::string describeFileError(const FileError& error) {
  switch (error.kind) {
    case FileError::None:
      return "no error";
    case FileError::Missing:
      return "no such file";
    case FileError::Folder:
      return "it is a folder, not a file";
    case FileError::NotRegular:
      return "not a regular file (a device or a pipe)";
    case FileError::Denied:
      return error.detail.empty() ? "permission denied" : error.detail;
    case FileError::TooLarge:
      return "the file is " + describeByteSize(error.size) + "; the most tesk reads of this kind is " +
             describeByteSize(error.limit);
    case FileError::Empty:
      return "the file is empty";
    case FileError::ReadFailed:
      return error.detail.empty() ? "the file could not be read" : "the file could not be read: " + error.detail;
    case FileError::WriteFailed:
      return error.detail.empty() ? "the file could not be written" : error.detail;
  }
  return "unknown file error";
}

namespace {

void fail(FileError* error, FileError::Kind kind, std::string detail = {}) {
  if (error) {
    error->kind = kind;
    error->detail = std::move(detail);
  }
}

// What the system says of `path`: a regular file and its length, or why not.
std::optional<uint64_t> regularFileSize(const std::string& path, FileError* error) {
#ifdef _WIN32
  struct _stat64 info;
  if (_stat64(path.c_str(), &info) != 0) {
#else
  struct stat info;
  if (stat(path.c_str(), &info) != 0) {
#endif
    const int code = errno;
    if (code == ENOENT || code == ENOTDIR)
      fail(error, FileError::Missing);
    else if (code == EACCES || code == EPERM)
      fail(error, FileError::Denied, std::strerror(code));
    else
      fail(error, FileError::ReadFailed, std::strerror(code));
    return std::nullopt;
  }
#ifdef _WIN32
  const bool folder = (info.st_mode & _S_IFMT) == _S_IFDIR;
  const bool regular = (info.st_mode & _S_IFMT) == _S_IFREG;
#else
  const bool folder = S_ISDIR(info.st_mode);
  const bool regular = S_ISREG(info.st_mode);
#endif
  if (folder) {
    fail(error, FileError::Folder);
    return std::nullopt;
  }
  if (!regular || info.st_size < 0) {
    fail(error, FileError::NotRegular);
    return std::nullopt;
  }
  return static_cast<uint64_t>(info.st_size);
}

FilePtr openForReading(const std::string& path, FileError* error) {
  FilePtr file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    const int code = errno;
    if (code == ENOENT)
      fail(error, FileError::Missing);
    else if (code == EACCES || code == EPERM)
      fail(error, FileError::Denied, std::strerror(code));
    else
      fail(error, FileError::ReadFailed, std::strerror(code));
  }
  return file;
}

bool seekTo(std::FILE* file, uint64_t offset) {
#ifdef _WIN32
  return offset <= static_cast<uint64_t>(INT64_MAX) && _fseeki64(file, static_cast<__int64>(offset), SEEK_SET) == 0;
#else
  return offset <= static_cast<uint64_t>(std::numeric_limits<off_t>::max()) &&
         fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

// Reads up to `want` bytes of an open file into a buffer of that size.
std::optional<std::vector<uint8_t>> readOpen(std::FILE* file, uint64_t want, FileError* error) {
  if (want > static_cast<uint64_t>(std::numeric_limits<size_t>::max())) {
    fail(error, FileError::TooLarge);
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  try {
    bytes.resize(static_cast<size_t>(want));
  } catch (const std::bad_alloc&) {
    fail(error, FileError::ReadFailed, "not enough memory");
    return std::nullopt;
  }
  const size_t got = bytes.empty() ? 0 : std::fread(bytes.data(), 1, bytes.size(), file);
  if (got < bytes.size()) {
    if (std::ferror(file)) {
      fail(error, FileError::ReadFailed, std::strerror(errno));
      return std::nullopt;
    }
    bytes.resize(got);  // the file shrank while it was read
  }
  return bytes;
}

}  // namespace

std::optional<std::vector<uint8_t>> readWholeFile(const std::string& path, uint64_t maxSize, FileError* error) {
  const std::optional<uint64_t> size = regularFileSize(path, error);
  if (!size) return std::nullopt;
  if (*size > maxSize) {
    if (error) {
      error->kind = FileError::TooLarge;
      error->detail.clear();
      error->size = *size;
      error->limit = maxSize;
    }
    return std::nullopt;
  }
  FilePtr file = openForReading(path, error);
  if (!file) return std::nullopt;
  return readOpen(file.get(), *size, error);
}

std::optional<std::vector<uint8_t>> readFileBytes(const std::string& path, uint64_t limit, FileError* error) {
  const std::optional<uint64_t> size = regularFileSize(path, error);
  if (!size) return std::nullopt;
  FilePtr file = openForReading(path, error);
  if (!file) return std::nullopt;
  return readOpen(file.get(), *size < limit ? *size : limit, error);
}

bool readFileRange(const std::string& path, uint64_t offset, uint8_t* dst, size_t size) {
  if (!regularFileSize(path, nullptr)) return false;
  FilePtr file(std::fopen(path.c_str(), "rb"));
  if (!file || !seekTo(file.get(), offset)) return false;
  return std::fread(dst, 1, size, file.get()) == size;
}

std::optional<uint64_t> fileLength(const std::string& path, FileError* error) {
  return regularFileSize(path, error);
}

bool writeFileReplacing(const std::string& path, const std::vector<ByteSpan>& parts, FileError* error) {
  const std::string temp = path + ".tesk~";
  {
    FilePtr file(std::fopen(temp.c_str(), "wb"));
    if (!file) {
      fail(error, FileError::WriteFailed, std::strerror(errno));
      return false;
    }
    bool ok = true;
    for (const ByteSpan& part : parts)
      if (part.size && std::fwrite(part.data, 1, part.size, file.get()) != part.size) ok = false;
    if (std::fflush(file.get()) != 0) ok = false;
    if (std::fclose(file.release()) != 0) ok = false;
    if (!ok) {
      fail(error, FileError::WriteFailed, std::strerror(errno));
      std::remove(temp.c_str());
      return false;
    }
  }
  if (!replaceFile(temp, path)) {
    fail(error, FileError::WriteFailed, std::strerror(errno));
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace tesk
