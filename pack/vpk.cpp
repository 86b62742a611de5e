// VPK directory reader: the header, then the tree of extension -> path ->
// name, each level ended by an empty text and " " standing for none.
#include "pack/vpk.h"

#include "pack/byte_view.h"
#include "platform/files.h"

namespace tesk {
namespace {

constexpr uint32_t kSignature = 0x55aa1234;
// The version 1 header is three 32-bit fields (signature, version, tree size), 3 × 4 = 12 bytes.
// Version 2 adds 16 more bytes, giving 28. The tree starts right after the header.
constexpr uint64_t kHeaderV1 = 12, kHeaderV2 = 28;
// The fixed part adds up as 4 + 2 + 2 + 4 + 4 + 2 = 18. The preload count therefore sits at +4 and
// the terminator at +16.
constexpr uint64_t kEntrySize = 18;  // crc, preload count, archive, offset, length, terminator
// Stock directories are a few MB; what lies past the tree (embedded file
// data, checksums) is never read.
constexpr uint64_t kMaxTreeSize = uint64_t{1} << 30;

// Fills `why` only when the caller passed one, and always returns false, so a check can end with
// `return fail(...)`.
bool fail(std::string* why, const char* text) {
  if (why) *why = text;
  return false;
}

struct Header {
  uint32_t version = 0;
  uint64_t size = 0;
  uint64_t treeSize = 0;
};

// The signature and version are checked on the first 8 bytes before the header length for that
// version is asked for. The tree size at offset 8 lies inside the header of either version.
bool readHeader(ByteView file, Header& header, std::string* why) {
  if (!file.holds(0, 8) || file.u32(0) != kSignature) return fail(why, "not a VPK directory");
  header.version = file.u32(4);
  if (header.version != 1 && header.version != 2) return fail(why, "VPK version is not 1 or 2");
  header.size = header.version == 1 ? kHeaderV1 : kHeaderV2;
  if (!file.holds(0, header.size)) return fail(why, "the file ends inside the VPK header");
  header.treeSize = file.u32(8);
  if (header.treeSize > kMaxTreeSize) return fail(why, "the VPK tree is implausibly large");
  return true;
}

// A forward-only cursor over the tree: each text and entry moves `at_` past itself. A failed read
// leaves `at_` where it was, and the caller then stops.
class TreeReader {
 public:
  explicit TreeReader(ByteView tree) : tree_(tree) {}

  // For a NUL-ended text the cursor steps over its bytes and the NUL, so "vmt" moves it by 4.
  // Nothing comes back when cString finds no such end, and readTree reports that as a name past
  // the tree or too long.
  std::optional<std::string_view> text() {
    const auto value = tree_.cString(at_, kMaxGamePathLength);
    if (value) at_ += value->size() + 1;
    return value;
  }
  bool entry(std::string* why) {
    if (!tree_.holds(at_, kEntrySize)) return fail(why, "a VPK entry runs past the tree");
    // The preload count is read before the cursor moves, since its offset is relative to the
    // entry's start.
    const uint64_t preload = tree_.u16(at_ + 4);
    if (tree_.u16(at_ + 16) != 0xFFFF) return fail(why, "a VPK entry lacks its terminator");
    at_ += kEntrySize;
    if (!tree_.holds(at_, preload)) return fail(why, "a VPK entry's preload bytes run past the tree");
    // Preload bytes are stepped over, never kept; only the file names matter here.
    at_ += preload;
    return true;
  }

 private:
  ByteView tree_;
  uint64_t at_ = 0;
};

// The three nested loops follow the three levels. An empty extension ends the whole tree
// (success), an empty path ends that extension's paths, and an empty name ends that path's names.
// Each name is followed at once by its entry.
bool readTree(ByteView tree, std::vector<std::string>& files, std::string* why) {
  TreeReader reader(tree);
  const char* const unended = "a VPK name runs past the tree, or is too long";
  for (;;) {
    const auto extension = reader.text();
    if (!extension) return fail(why, unended);
    if (extension->empty()) return true;
    for (;;) {
      const auto path = reader.text();
      if (!path) return fail(why, unended);
      if (path->empty()) break;
      for (;;) {
        const auto name = reader.text();
        if (!name) return fail(why, unended);
        if (name->empty()) break;
        if (!reader.entry(why)) return false;
        std::string full;
        // " " means no folder or no extension. Path "materials/brick", name "wall01", extension
        // "vmt" gives "materials/brick/wall01.vmt". Path " ", name "readme", extension "txt" gives
        // "readme.txt".
        if (*path != " ") full.append(*path).push_back('/');
        full.append(*name);
        if (*extension != " ") full.append(".").append(*extension);
        // Each part alone is bounded by text(), but the joined name can still exceed the limit, so
        // it is checked again.
        if (full.size() > kMaxGamePathLength) return fail(why, "a VPK file name is longer than the game takes");
        files.push_back(normalizeGamePath(full));
      }
    }
  }
}

}  // namespace

std::optional<VpkDirectory> readVpkDirectoryMemory(const uint8_t* data, size_t size, std::string* why) {
  const ByteView file{data, size};
  Header header;
  if (!readHeader(file, header, why)) return std::nullopt;
  // The tree must fit whole after the header. Only that slice goes to readTree, so no read can
  // stray into what follows it.
  if (!file.holds(header.size, header.treeSize)) {
    fail(why, "the VPK tree runs past the end of the file");
    return std::nullopt;
  }
  VpkDirectory directory;
  directory.version = header.version;
  if (!readTree(file.part(header.size, header.treeSize), directory.files, why)) return std::nullopt;
  return directory;
}

std::optional<VpkDirectory> readVpkDirectory(const std::string& path, std::string* why) {
  FileError error;
  // The first read takes at most 28 bytes, enough for either header, to learn the tree size. The
  // second read then takes only header plus tree.
  const auto head = readFileBytes(path, kHeaderV2, &error);
  if (!head) {
    if (why) *why = describeFileError(error);
    return std::nullopt;
  }
  Header header;
  if (!readHeader(ByteView{head->data(), head->size()}, header, why)) return std::nullopt;
  const auto bytes = readFileBytes(path, header.size + header.treeSize, &error);
  if (!bytes) {
    if (why) *why = describeFileError(error);
    return std::nullopt;
  }
  // The in-memory reader checks the header again and checks the tree against the bytes the second
  // read actually got, which may be fewer if the file shrank.
  return readVpkDirectoryMemory(bytes->data(), bytes->size(), why);
}

GameFileIndex indexOfVpk(const VpkDirectory& directory) {
  GameFileIndex index;
  // One name per file, so the count is known in advance.
  index.reserve(directory.files.size());
  for (const auto& name : directory.files) index.add(name);
  return index;
}

}  // namespace tesk
