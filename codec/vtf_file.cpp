// Opening a VTF file: header check, mip table, level offsets.
#include "codec/vtf_file.h"

#include "platform/files.h"
#include "platform/platform.h"

namespace tesk {

const char* const kVtfCaption = kCaptionFailure;

const uint8_t* VtfFile::block(uint64_t offset) const {
  static const uint8_t kMissing[8] = {};
  if (offset > bytes.size() || bytes.size() - offset < 8) return kMissing;
  return bytes.data() + offset;
}

bool openVtfFile(const std::string& path, VtfFile& file, VtfHeaderProblem* problem) {
  // Read the header first: the rest is read only up to where the levels end,
  // so a huge file that is no VTF is not pulled into memory.
  const auto head = readFileBytes(path, kVtfHeaderSize);
  if (!head) {
    showMessage(nullptr, "can't open VTF file", kVtfCaption, kMsgOk | kIconWarning);
    return false;
  }
  VtfHeader header;
  VtfHeaderProblem found = VtfHeaderProblem::Short;
  if (head->size() == kVtfHeaderSize) {
    header = parseVtfHeader(head->data());
    found = checkVtfHeader(header);
  }
  if (problem) *problem = found;
  if (found != VtfHeaderProblem::None) {
    file.header = header;  // for reports of what was refused
    showMessage(nullptr, "error in VTF file header", kVtfCaption, kMsgOk | kIconWarning);
    return false;
  }

  VtfFile result;
  result.header = header;
  result.alpha = vtfHasAlpha(header) ? 1 : 0;
  result.mips = buildMipTable(header.width, header.height);
  uint64_t offset = kVtfHeaderSize + vtfLowResBytes(header);
  for (int k = result.mips.count - 1; k >= 0; --k) {
    result.levelStart[k] = offset;
    offset += static_cast<uint64_t>(result.mips.levels[k].size) * (1 + result.alpha);
  }
  auto all = readFileBytes(path, offset);
  if (!all) {
    showMessage(nullptr, "can't open VTF file", kVtfCaption, kMsgOk | kIconWarning);
    return false;
  }
  result.bytes = std::move(*all);
  file = std::move(result);
  return true;
}

}  // namespace tesk
