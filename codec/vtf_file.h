// A VTF file checked for decoding: the header, the mip table and where each
// level lies, over the file's bytes, which the caller keeps. A file is taken
// only when its header passes the check and it holds every level the header
// announces, so the decoders never look past its end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codec/vtf_format.h"
#include "platform/files.h"

namespace tesk {

// The largest VTF file read: an 8192 x 8192 DXT5 texture with its mip chain,
// the largest the readers lay out, takes 89.5 MB.
constexpr uint64_t kVtfMaxFileSize = uint64_t{128} << 20;

// Why a texture can't be read, for messages and the command-line tool.
struct VtfError {
  enum Kind {
    None,
    File,         // the file can't be read (missing, a folder, too large ...)
    Header,       // the header is refused
    Truncated,    // the file ends before the levels its header announces
    OutOfMemory,  // the decoded picture doesn't fit in memory
  };
  Kind kind = None;
  FileError file;                                     // File
  VtfHeaderProblem problem = VtfHeaderProblem::None;  // Header
  VtfHeader header;                                   // Header: the refused header
  uint64_t size = 0;                                  // Truncated: bytes in the file
  uint64_t needed = 0;                                // Truncated: bytes the header announces
};

// The cause in a few words: "no such file", "VTF version 7.2 is not
// supported (only 7.1)", "the file holds 100 of the 2936 bytes its header
// announces" ...
std::string describeVtfError(const VtfError& error);

// The desktop's message for it (caption " tesk "): "can't open VTF file",
// "error in VTF file header", "VTF file ends early" or "not enough memory for
// VTF file".
const char* vtfErrorMessage(const VtfError& error);

// Shows vtfErrorMessage as a warning without an owner window.
void showVtfError(const VtfError& error);

struct VtfFile {
  VtfHeader header;
  MipTable mips;
  int alpha = 0;                            // 1 when every block carries an alpha block
  uint64_t levelStart[kMaxMipLevels] = {};  // file offset of each level's first block
  uint64_t end = 0;                         // where the largest level ends
  const uint8_t* bytes = nullptr;           // the file's bytes, kept by the caller

  const uint8_t* block(uint64_t offset) const { return bytes + offset; }
  // Bytes one block occupies in the file: 8 for DXT1, 16 for DXT5.
  uint64_t blockBytes() const { return alpha ? 16 : 8; }
};

// The header check of every reader: checks the header of the file whose
// first `size` bytes lie at `data` and whose whole length is `fileSize`, and
// lays out its levels. Returns false with the reason (and no message) for a
// refused header or a file shorter than its levels; after a header that
// passed, `file` holds the header and the layout even then, for reports.
// Only the first `size` bytes may be read through `file`.
bool parseVtfFile(const uint8_t* data, size_t size, uint64_t fileSize, VtfFile& file, VtfError* error = nullptr);

// Reads the whole file at `path` into `bytes` (at most kVtfMaxFileSize) and
// checks it as above. On failure it shows the message for the reason (a
// warning with the caption " tesk ") and returns false.
bool openVtfFile(const std::string& path, std::vector<uint8_t>& bytes, VtfFile& file, VtfError* error = nullptr);

extern const char* const kVtfCaption;

}  // namespace tesk
