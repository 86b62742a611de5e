// A VTF file opened for decoding: the checked header, the mip table and the
// file's bytes up to the end of the largest level. Blocks that lie past the
// end of a file that ends early read as zero bytes, which decode as black
// (and alpha 0).
#pragma once

#include <string>
#include <vector>

#include "codec/vtf_format.h"

namespace tesk {

struct VtfFile {
  VtfHeader header;
  MipTable mips;
  int alpha = 0;             // 1 when every block carries an alpha block
  uint64_t levelStart[kMaxMipLevels] = {};  // file offset of each level's first block
  std::vector<uint8_t> bytes;

  // The 8 bytes at `offset`, or eight zero bytes when the file ends before them.
  const uint8_t* block(uint64_t offset) const;
  // Bytes one block occupies in the file: 8 for DXT1, 16 for DXT5.
  uint64_t blockBytes() const { return alpha ? 16 : 8; }
};

// The header check of the readers and exports: opens the file, reads and
// checks the header and reads the rest. On failure it shows "can't open VTF
// file" or "error in VTF file header" (warning, caption " tesk ") and returns
// false; `problem`, when given, receives the reason for a refused header,
// and file.header holds the refused header.
bool openVtfFile(const std::string& path, VtfFile& file, VtfHeaderProblem* problem = nullptr);

extern const char* const kVtfCaption;

}  // namespace tesk
