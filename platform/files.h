// Whole-file reading and safe replacement of files, shared by every reader and
// writer of the core.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "platform/paths.h"

namespace tesk {

// Why a file could not be read or written, so a message can name the cause.
struct FileError {
  enum Kind {
    None,
    Missing,     // no such file (or a part of its path is missing)
    Folder,      // a folder, not a file
    NotRegular,  // a device, pipe or socket: no file with a length
    Denied,      // the system refused access
    TooLarge,    // larger than the reader's limit
    Empty,       // holds no bytes (for readers that need some)
    ReadFailed,  // opened, but the bytes could not be read
    WriteFailed, // the file or its temporary could not be written or moved
  };
  Kind kind = None;
  std::string detail;  // the system's own text where it gave one ("Permission denied")
  uint64_t size = 0;   // TooLarge: the file's size
  uint64_t limit = 0;  // TooLarge: the reader's limit
};

// The cause in a few words for a message: "no such file", "it is a folder",
// "Permission denied", "the file is empty", "the file is 3.2 GB; the most
// tesk reads is 1 GB" ...
std::string describeFileError(const FileError& error);

// Sizes in messages: "512 bytes", "64 KB", "3.2 GB".
std::string describeByteSize(uint64_t bytes);

// Reads a whole regular file. Folders, devices, pipes and files larger than
// `maxSize` are refused before anything is allocated, so a reader can't be
// made to read forever or to ask for more memory than its format can need.
// An empty file gives an empty vector (callers decide whether that is an
// error). On failure `error`, when given, says why.
std::optional<std::vector<uint8_t>> readWholeFile(const std::string& path, uint64_t maxSize,
                                                  FileError* error = nullptr);

// Reads at most `limit` bytes from the start of a regular file. Returns
// nothing when the file is not a regular file or cannot be opened or read.
std::optional<std::vector<uint8_t>> readFileBytes(const std::string& path, uint64_t limit = UINT64_MAX,
                                                  FileError* error = nullptr);

// Reads exactly `size` bytes at `offset` into `dst`. Returns false when the
// file can't be opened or holds fewer bytes there. Offsets are 64-bit on
// every platform.
bool readFileRange(const std::string& path, uint64_t offset, uint8_t* dst, size_t size);

// The length of a regular file, or nothing (with the reason in `error`).
std::optional<uint64_t> fileLength(const std::string& path, FileError* error = nullptr);

// Writes the parts, in order, to a new temporary file beside `path` and moves
// it over `path`, so a failure never leaves a half-written file. The
// temporary file has a short name of its own (".tesk-" and six characters),
// created only if no file has that name, so writers of one path at the same
// time never share it: the last one to finish wins with its whole text. The
// file keeps its permissions; a symbolic link is followed and the file it
// names is replaced (a dangling link: the file it names is made). A folder
// or device at `path` is refused. Returns false when anything fails, with the
// system's reason in `error`; `path` is then unchanged and the temporary file
// gone.
struct ByteSpan {
  const uint8_t* data;
  size_t size;
};
bool writeFileReplacing(const std::string& path, const std::vector<ByteSpan>& parts, FileError* error = nullptr);
inline bool writeFileReplacing(const std::string& path, std::initializer_list<ByteSpan> parts,
                               FileError* error = nullptr) {
  return writeFileReplacing(path, std::vector<ByteSpan>(parts), error);
}

}  // namespace tesk
