// The few words the image readers give when they refuse a file, shared so
// that every reader says the same thing the same way.
#pragma once

#include <cstdint>
#include <string>

#include "platform/files.h"

namespace tesk {

// "the file ends early (100 of 24630 bytes)": the file holds `size` bytes
// where its header announces `needed`.
inline std::string fileEndsEarly(uint64_t size, uint64_t needed) {
  return "the file ends early (" + std::to_string(size) + " of " + std::to_string(needed) + " bytes)";
}

// "the file is empty", as a failed read of a file would say it.
inline std::string fileIsEmpty() {
  FileError error;
  error.kind = FileError::Empty;
  return describeFileError(error);
}

// "RLE-compressed TGA is not supported"
inline std::string notSupported(const std::string& kind) { return kind + " is not supported"; }

// The kind a notSupported reason names ("RLE-compressed TGA"), or an empty
// string for a reason of another sort: a reader refused the file for its
// kind, not for damage, and the decoder may still take it.
inline std::string unsupportedKind(const std::string& reason) {
  static const std::string kTail = " is not supported";
  if (reason.size() <= kTail.size() || reason.compare(reason.size() - kTail.size(), kTail.size(), kTail) != 0)
    return {};
  return reason.substr(0, reason.size() - kTail.size());
}

inline void setReason(std::string* why, std::string text) {
  if (why) *why = std::move(text);
}

// For the checks of a reader: sets the reason and returns false.
inline bool refuse(std::string* why, std::string text) {
  setReason(why, std::move(text));
  return false;
}

}  // namespace tesk
