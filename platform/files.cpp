// Whole-file reading and write-beside-then-rename replacement through a
// temporary file of its own.
#include "platform/files.h"

#include <sys/stat.h>
#include <sys/types.h>

#ifdef _WIN32
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <thread>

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

#ifdef _WIN32
using FileStatus = struct _stat64;
bool statusOf(const std::string& path, FileStatus& info) { return _stat64(path.c_str(), &info) == 0; }
bool isFolder(const FileStatus& info) { return (info.st_mode & _S_IFMT) == _S_IFDIR; }
bool isRegular(const FileStatus& info) { return (info.st_mode & _S_IFMT) == _S_IFREG; }
#else
using FileStatus = struct stat;
bool statusOf(const std::string& path, FileStatus& info) { return stat(path.c_str(), &info) == 0; }
bool isFolder(const FileStatus& info) { return S_ISDIR(info.st_mode); }
bool isRegular(const FileStatus& info) { return S_ISREG(info.st_mode); }
#endif

// What the system says of `path`: a regular file and its length, or why not.
std::optional<uint64_t> regularFileSize(const std::string& path, FileError* error) {
  FileStatus info;
  if (!statusOf(path, info)) {
    const int code = errno;
    if (code == ENOENT || code == ENOTDIR)
      fail(error, FileError::Missing);
    else if (code == EACCES || code == EPERM)
      fail(error, FileError::Denied, std::strerror(code));
    else
      fail(error, FileError::ReadFailed, std::strerror(code));
    return std::nullopt;
  }
  const bool folder = isFolder(info);
  const bool regular = isRegular(info);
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

namespace {

#ifndef _WIN32
// The file a path stands for once its symbolic links are followed; a
// relative link is read from the link's own folder. A dangling link gives the
// name it points at, which the write then makes.
bool followLinks(std::string& path, std::string& why) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
    std::string target(4096, '\0');
    ssize_t length;
    while ((length = readlink(path.c_str(), target.data(), target.size())) >= 0 &&
           static_cast<size_t>(length) == target.size())
      target.resize(target.size() * 2);
    if (length <= 0) {
      why = length < 0 ? std::strerror(errno) : "the symbolic link is empty";
      return false;
    }
    target.resize(static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    path = target[0] == '/' || slash == std::string::npos ? target : path.substr(0, slash + 1) + target;
  }
  why = std::strerror(ELOOP);
  return false;
}
#endif

// The folder part of a path with its separator, empty for a bare name: the
// temporary file goes there, so the rename never crosses file systems.
std::string folderPrefix(const std::string& path) {
#ifdef _WIN32
  const size_t cut = path.find_last_of("/\\:");
#else
  const size_t cut = path.rfind('/');
#endif
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// Six letters and digits that differ between the writers of one moment, in
// one process or several. Only a hint: the name is taken only if it is free.
std::string uniqueSuffix() {
  static std::atomic<uint64_t> counter{0};
  uint64_t x = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  x ^= (counter.fetch_add(1) + 1) * 0x9E3779B97F4A7C15ull;
  x ^= static_cast<uint64_t>(getpid()) << 40;
  x ^= static_cast<uint64_t>(std::hash<std::thread::id>()(std::this_thread::get_id())) << 20;
  // splitmix64's finaliser spreads every input bit over the output.
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  x ^= x >> 31;
  // Lower case only: Windows names ignore letter case.
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix(6, '0');
  for (char& c : suffix) {
    c = kChars[x % 36];
    x /= 36;
  }
  return suffix;
}

}  // namespace

bool writeFileReplacing(const std::string& path, const std::vector<ByteSpan>& parts, FileError* error) {
  std::string target = path;
  std::string why;
#ifndef _WIN32
  if (!followLinks(target, why)) {
    fail(error, FileError::WriteFailed, why);
    return false;
  }
#endif
  // What stands there now: a file keeps its mode; a folder or a device is
  // nothing a file may replace. Only a missing name is fine otherwise.
  FileStatus info;
  const bool exists = statusOf(target, info);
  if (!exists && errno != ENOENT) {
    fail(error, FileError::WriteFailed, std::strerror(errno));
    return false;
  }
  if (exists) {
    const bool folder = isFolder(info);
    if (folder || !isRegular(info)) {
      fail(error, folder ? FileError::Folder : FileError::NotRegular);
      return false;
    }
  }

  // A new name of its own for each write: ".tesk-" and six characters stay
  // short beside a name of any length the system allows.
  const std::string prefix = folderPrefix(target);
  std::string temp;
  FilePtr file;
  for (int attempt = 0; attempt < 100 && !file; ++attempt) {
    temp = prefix + ".tesk-" + uniqueSuffix();
    bool taken = false;
    // An existing file's mode is given below; until then only its owner may read.
    file.reset(createNewFile(temp, exists ? 0600 : 0666, taken, why));
    if (!file && !taken) {
      fail(error, FileError::WriteFailed, why);
      return false;
    }
  }
  if (!file) {
    fail(error, FileError::WriteFailed, "no free name for a temporary file beside it");
    return false;
  }

  bool ok = true;
  int code = 0;
  for (const ByteSpan& part : parts)
    if (ok && part.size && std::fwrite(part.data, 1, part.size, file.get()) != part.size) {
      ok = false;
      code = errno;
    }
  if (ok && std::fflush(file.get()) != 0) {
    ok = false;
    code = errno;
  }
#ifndef _WIN32
  if (ok && exists) {
    const int fd = fileno(file.get());
    // Owner first: a change of owner clears the set-id bits the mode restores.
    if (info.st_uid != geteuid() || info.st_gid != getegid()) (void)fchown(fd, info.st_uid, info.st_gid);
    if (fchmod(fd, info.st_mode & 07777) != 0) {
      ok = false;
      code = errno;
    }
  }
#endif
  if (std::fclose(file.release()) != 0 && ok) {
    ok = false;
    code = errno;
  }
  if (!ok) {
    fail(error, FileError::WriteFailed, code ? std::strerror(code) : "the file could not be written");
    std::remove(temp.c_str());
    return false;
  }
  if (!replaceFile(temp, target, &why)) {
    fail(error, FileError::WriteFailed, why);
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace tesk
