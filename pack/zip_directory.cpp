// Zip central directory: end record found by scanning back over at most the
// longest comment, then each 46-byte central header checked against the
// directory's own extent before its name is copied.
#include "pack/zip_directory.h"

#include "pack/byte_view.h"

namespace tesk {
namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
// The fixed sizes of the end record and of a central header, without their variable name, extra
// and comment fields.
constexpr uint64_t kEndSize = 22;
constexpr uint64_t kCentralSize = 46;

bool fail(std::string* why, const char* text) {
  if (why) *why = text;
  return false;
}

// The last end record whose comment fits the bytes after it.
std::optional<uint64_t> findEndRecord(ByteView zip) {
  // Bytes shorter than one end record can hold none.
  if (zip.size < kEndSize) return std::nullopt;
  const uint64_t last = zip.size - kEndSize;
  // A comment is at most 0xFFFF bytes, so the record starts no earlier than that before its last
  // possible place. With size 70000, last is 69978 and first is 4443; with size 100, first is 0.
  const uint64_t first = last > 0xFFFF ? last - 0xFFFF : 0;
  // Scans from `last` down to `first` inclusive; `at-- > first` avoids wrapping when first is 0. A
  // candidate counts only if its comment length (+20) fits the bytes after its 22 bytes: a record
  // at size − 30 allows at most 8.
  for (uint64_t at = last + 1; at-- > first;) {
    if (zip.u32(at) != kEndSignature) continue;
    if (zip.u16(at + 20) <= zip.size - at - kEndSize) return at;
  }
  return std::nullopt;
}

bool isCentralHeader(ByteView zip, uint64_t at) {
  // Checks the bounds before reading, since a directory offset taken from the file may point
  // anywhere.
  return zip.holds(at, 4) && zip.u32(at) == kCentralSignature;
}

// `shift` is how far the archive's own offsets lie from the bytes read (the
// bytes before an embedded archive).
bool readEntries(ByteView dir, uint64_t count, int64_t shift, std::vector<ZipEntry>& entries, std::string* why) {
  // Every entry takes at least its fixed header, so the count is checked
  // against the directory's size before anything is reserved.
  if (count > dir.size / kCentralSize) return fail(why, "the zip directory holds fewer entries than it says");
  // Safe to reserve once the count is bounded by the check above.
  entries.reserve(static_cast<size_t>(count));
  uint64_t at = 0;
  for (uint64_t i = 0; i < count; ++i) {
    if (!dir.holds(at, kCentralSize)) return fail(why, "a zip directory entry runs past the directory");
    if (dir.u32(at) != kCentralSignature) return fail(why, "a zip directory entry has no signature");
    // The central header places name, extra and comment lengths at +28, +30 and +32. Method is at
    // +10, the sizes at +20 and +24, and the local header offset at +42.
    const uint64_t nameLength = dir.u16(at + 28);
    const uint64_t extraLength = dir.u16(at + 30);
    const uint64_t commentLength = dir.u16(at + 32);
    const uint64_t total = kCentralSize + nameLength + extraLength + commentLength;
    // Checked again with the variable parts included, so the name copy below stays inside the
    // directory.
    if (!dir.holds(at, total)) return fail(why, "a zip directory entry runs past the directory");
    ZipEntry entry;
    entry.method = dir.u16(at + 10);
    entry.compressedSize = dir.u32(at + 20);
    entry.size = dir.u32(at + 24);
    // With 1000 bytes before the archive, a stored offset of 0 becomes 1000.
    entry.localHeader = static_cast<uint64_t>(static_cast<int64_t>(dir.u32(at + 42)) + shift);
    entry.name.assign(reinterpret_cast<const char*>(dir.data + at + kCentralSize), static_cast<size_t>(nameLength));
    entries.push_back(std::move(entry));
    // Entries are packed back to back; the extra field and comment are skipped, not kept.
    at += total;
  }
  return true;
}

}  // namespace

std::optional<std::vector<ZipEntry>> readZipDirectoryMemory(const uint8_t* data, size_t size, std::string* why) {
  const ByteView zip{data, size};
  const auto end = findEndRecord(zip);
  if (!end) {
    fail(why, "no zip end record");
    return std::nullopt;
  }
  // End record fields: this disk +4, directory's disk +6, entries on this disk +8, total entries
  // +10, directory size +12, directory offset +16.
  const uint64_t disk = zip.u16(*end + 4), directoryDisk = zip.u16(*end + 6);
  const uint64_t onDisk = zip.u16(*end + 8), count = zip.u16(*end + 10);
  const uint64_t directorySize = zip.u32(*end + 12), directoryOffset = zip.u32(*end + 16);
  if (count == 0xFFFF || directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF) {
    fail(why, "zip64 archives are not read");
    return std::nullopt;
  }
  if (disk != 0 || directoryDisk != 0 || onDisk != count) {
    fail(why, "multi-disk zip archives are not read");
    return std::nullopt;
  }
  // The directory must lie before the end record. Besides rejecting a false size, this keeps `*end
  // - directorySize` below from wrapping.
  if (directorySize > *end) {
    fail(why, "the zip directory is larger than the archive");
    return std::nullopt;
  }
  std::vector<ZipEntry> entries;
  if (count == 0) return entries;
  uint64_t start = directoryOffset;
  // The stored offset is used when the directory fits between it and the end record and a header
  // is there. Otherwise the directory is taken to end where the end record begins. Example: end
  // 6100, size 100, stored 5000 but no header there, so start becomes 6000.
  if (start > *end - directorySize || !isCentralHeader(zip, start)) {
    start = *end - directorySize;
    if (!isCentralHeader(zip, start)) {
      fail(why, "the zip directory offset points to no directory");
      return std::nullopt;
    }
  }
  // Start 6000 against stored 5000 gives shift 1000.
  const int64_t shift = static_cast<int64_t>(start) - static_cast<int64_t>(directoryOffset);
  // readEntries sees only the directory's bytes, so its bounds are the directory's own extent.
  if (!readEntries(zip.part(start, directorySize), count, shift, entries, why)) return std::nullopt;
  return entries;
}

std::optional<std::vector<uint8_t>> storedZipMemberMemory(const uint8_t* data, size_t size, const ZipEntry& entry) {
  constexpr uint32_t kLocalSignature = 0x04034b50;
  constexpr uint64_t kLocalSize = 30;
  const ByteView zip{data, size};
  // Only stored members with equal sizes are copied out; compressed ones give nothing.
  if (entry.method != 0 || entry.size != entry.compressedSize) return std::nullopt;
  if (!zip.holds(entry.localHeader, kLocalSize) || zip.u32(entry.localHeader) != kLocalSignature)
    return std::nullopt;
  // Data follows the 30-byte local header plus its own name and extra lengths (+26, +28), which
  // may differ from the central header's.
  const uint64_t start = entry.localHeader + kLocalSize + zip.u16(entry.localHeader + 26) +
                         zip.u16(entry.localHeader + 28);
  if (!zip.holds(start, entry.size)) return std::nullopt;
  return std::vector<uint8_t>(data + start, data + start + entry.size);
}

}  // namespace tesk
