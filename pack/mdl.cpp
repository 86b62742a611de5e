// Model header reader. The fields used lie at the same places in versions 44
// to 49; name offsets of texture and include records count from the record,
// those of the folder table from the start of the file.
#include "pack/mdl.h"

#include "pack/byte_view.h"
#include "pack/game_path.h"
#include "platform/files.h"

namespace tesk {
namespace {

constexpr uint64_t kNameField = 12, kNameSize = 64;
constexpr uint64_t kTextureCount = 204, kTextureIndex = 208;
constexpr uint64_t kFolderCount = 212, kFolderIndex = 216;
constexpr uint64_t kIncludeCount = 336, kIncludeIndex = 340;
constexpr uint64_t kHeaderNeeded = kIncludeIndex + 4;
constexpr uint64_t kTextureRecord = 64;  // name offset, flags, used, unused, two pointers, ten unused
constexpr uint64_t kIncludeRecord = 8;   // label offset, name offset
constexpr uint64_t kMaxFileSize = uint64_t{256} << 20;

bool fail(std::string* why, std::string text) {
  if (why) *why = std::move(text);
  return false;
}

// Where a table of `count` records of `recordSize` lies; false when it
// doesn't fit in the file.
bool table(ByteView file, uint64_t countField, uint64_t indexField, uint64_t recordSize, uint64_t& count,
           uint64_t& start) {
  const int32_t n = file.i32(countField), at = file.i32(indexField);
  if (n < 0) return false;
  count = static_cast<uint64_t>(n);
  start = 0;
  // An empty table's offset is never used, so it may hold anything.
  if (count == 0) return true;
  if (at < 0) return false;
  start = static_cast<uint64_t>(at);
  return count <= file.size / recordSize && file.holds(start, count * recordSize);
}

bool nameAt(ByteView file, int64_t offset, const char* what, std::vector<std::string>& out, std::string* why) {
  const auto name = offset < 0 ? std::nullopt : file.cString(static_cast<uint64_t>(offset), kMaxGamePathLength);
  if (!name) return fail(why, std::string("a ") + what + " name lies outside the model or has no end");
  out.emplace_back(*name);
  return true;
}

}  // namespace

std::optional<MdlInfo> readMdlHeaderMemory(const uint8_t* data, size_t size, std::string* why) {
  const ByteView file{data, size};
  if (!file.holds(0, 8) || file.u32(0) != 0x54534449) {  // "IDST"
    fail(why, "not a model");
    return std::nullopt;
  }
  MdlInfo info;
  info.version = file.i32(4);
  if (info.version < 44 || info.version > 49) {
    fail(why, "model version " + std::to_string(info.version) + " is not read (44 to 49 are)");
    return std::nullopt;
  }
  if (!file.holds(0, kHeaderNeeded)) {
    fail(why, "the file ends inside the model header");
    return std::nullopt;
  }
  const std::string_view nameField(reinterpret_cast<const char*>(data + kNameField), kNameSize);
  info.name = nameField.substr(0, nameField.find('\0'));

  uint64_t count = 0, start = 0;
  if (!table(file, kTextureCount, kTextureIndex, kTextureRecord, count, start)) {
    fail(why, "the texture table lies outside the model");
    return std::nullopt;
  }
  info.textures.reserve(static_cast<size_t>(count));
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t record = start + i * kTextureRecord;
    if (!nameAt(file, static_cast<int64_t>(record) + file.i32(record), "texture", info.textures, why))
      return std::nullopt;
  }
  if (!table(file, kFolderCount, kFolderIndex, 4, count, start)) {
    fail(why, "the material folder table lies outside the model");
    return std::nullopt;
  }
  info.materialFolders.reserve(static_cast<size_t>(count));
  for (uint64_t i = 0; i < count; ++i)
    if (!nameAt(file, file.i32(start + i * 4), "material folder", info.materialFolders, why)) return std::nullopt;
  if (!table(file, kIncludeCount, kIncludeIndex, kIncludeRecord, count, start)) {
    fail(why, "the include table lies outside the model");
    return std::nullopt;
  }
  info.includeModels.reserve(static_cast<size_t>(count));
  for (uint64_t i = 0; i < count; ++i) {
    const uint64_t record = start + i * kIncludeRecord;
    if (!nameAt(file, static_cast<int64_t>(record) + file.i32(record + 4), "include", info.includeModels, why))
      return std::nullopt;
  }
  return info;
}

std::optional<MdlInfo> readMdlHeader(const std::string& path, std::string* why) {
  FileError error;
  const auto bytes = readWholeFile(path, kMaxFileSize, &error);
  if (!bytes) {
    if (why) *why = describeFileError(error);
    return std::nullopt;
  }
  return readMdlHeaderMemory(bytes->data(), bytes->size(), why);
}

}  // namespace tesk
