// Checking a VTF file: the header, the mip table, the level offsets and the
// length the levels need.
#include "codec/vtf_file.h"

#include "platform/platform.h"

namespace tesk {

// The caption every VTF warning box carries; showVtfError passes it to showMessage with the
// message chosen by vtfErrorMessage.
const char* const kVtfCaption = kCaptionFailure;

// Each kind gets one sentence. File and Header hand over to their own describers, the latter with
// the refused header it needs for numbers. Truncated and OutOfMemory build the sentence from the
// fields parseVtfFile fills in, e.g. size 500 and needed 1000 give "the file holds 500 of the 1000
// bytes its header announces".
std::string describeVtfError(const VtfError& error) {
  switch (error.kind) {
    case VtfError::None:
      return "no error";
    case VtfError::File:
      return describeFileError(error.file);
    case VtfError::Header:
      return describeVtfHeaderProblem(error.problem, error.header);
    case VtfError::Truncated:
      return "the file holds " + std::to_string(error.size) + " of the " + std::to_string(error.needed) +
             " bytes its header announces";
    case VtfError::OutOfMemory:
      return "not enough memory for its " + std::to_string(error.header.width) + "x" +
             std::to_string(error.header.height) + " picture";
  }
  // Reached only for a kind value outside the enum, since every named kind returns above.
  return "unknown error";
}

// None shares the File message, so passing an error that holds no failure still yields "can't open
// VTF file".
const char* vtfErrorMessage(const VtfError& error) {
  switch (error.kind) {
    case VtfError::None:
    case VtfError::File:
      return "can't open VTF file";
    case VtfError::Header:
      return "error in VTF file header";
    case VtfError::Truncated:
      return "VTF file ends early";
    case VtfError::OutOfMemory:
      return "not enough memory for VTF file";
  }
  return "can't open VTF file";
}

void showVtfError(const VtfError& error) {
  showMessage(nullptr, vtfErrorMessage(error), kVtfCaption, kMsgOk | kIconWarning);
}

// Works on the local `found` and `result` so that `file` is assigned only after the header passes.
// Levels are laid out from the smallest up, starting after the header and the low-resolution
// image. Example: an 8x8 DXT1 texture without a low-resolution image has four levels of 8 bytes,
// 8, 8 and 32. Level 3 starts at 64, level 2 at 72, level 1 at 80 and level 0 at 88, so end is
// 120. A DXT5 texture doubles each step.
bool parseVtfFile(const uint8_t* data, size_t size, uint64_t fileSize, VtfFile& file, VtfError* error) {
  VtfError found;
  VtfFile result;
  if (size < kVtfHeaderSize) {
    found.kind = VtfError::Header;
    found.problem = VtfHeaderProblem::Short;
  } else {
    result.header = parseVtfHeader(data);
    found.problem = checkVtfHeader(result.header);
    if (found.problem != VtfHeaderProblem::None) {
      found.kind = VtfError::Header;
      found.header = result.header;
    }
  }
  if (found.kind == VtfError::None) {
    result.bytes = data;
    // With alpha at 1, every level's colour size counts twice, for the alpha block ahead of each
    // colour block.
    result.alpha = vtfHasAlpha(result.header) ? 1 : 0;
    result.mips = buildMipTable(result.header.width, result.header.height);
    uint64_t offset = kVtfHeaderSize + vtfLowResBytes(result.header);
    // The file stores the 1x1 level first, so offsets grow from the last table entry down to level
    // 0.
    for (int k = result.mips.count - 1; k >= 0; --k) {
      result.levelStart[k] = offset;
      offset += static_cast<uint64_t>(result.mips.levels[k].size) * (1 + result.alpha);
    }
    result.end = offset;
    // Checked before anything is allocated for the levels: a header alone
    // must not make a reader decode, or an export write, a picture the file
    // doesn't hold.
    if (fileSize < result.end) {
      found.kind = VtfError::Truncated;
      found.header = result.header;
      found.size = fileSize;
      found.needed = result.end;
    }
    // Assigned even when the file is too short, so reports can still show the header and the
    // layout.
    file = result;
  }
  // The error is written whether or not it is None, so a caller's earlier value is always
  // replaced.
  if (error) *error = found;
  return found.kind == VtfError::None;
}

// The whole file's length serves as both `size` and `fileSize`. `file.bytes` then points into
// `bytes`, so the vector must outlive `file` and must not be resized while `file` is used.
bool openVtfFile(const std::string& path, std::vector<uint8_t>& bytes, VtfFile& file, VtfError* error) {
  VtfError found;
  std::optional<std::vector<uint8_t>> read = readWholeFile(path, kVtfMaxFileSize, &found.file);
  if (read) {
    bytes = std::move(*read);
    parseVtfFile(bytes.data(), bytes.size(), bytes.size(), file, &found);
  } else {
    found.kind = VtfError::File;
  }
  if (error) *error = found;
  if (found.kind == VtfError::None) return true;
  // A message is shown only on failure; success returns silently.
  showVtfError(found);
  return false;
}

}  // namespace tesk
