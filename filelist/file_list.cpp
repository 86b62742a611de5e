// The listing of the working directory into the file list, and the summary and
// thumbnails of its entries.
#include "filelist/file_list.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <system_error>
#include <vector>

#include "codec/vtf_pixel_formats.h"
#include "codec/vtf_read.h"
#include "codec/vtf_texture.h"
#include "keyvalues/kv_parser.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/platform.h"

namespace tesk {
namespace {

constexpr size_t kMaxEntries = static_cast<size_t>(kMaxFileListEntries);

char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Sub-folder and file names of `dir`; false when it can't be listed.
bool listDirectory(const std::string& dir, std::vector<std::string>& folders, std::vector<std::string>& files) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::directory_iterator it(fs::path(dir), error);
  if (error) return false;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) return false;
    std::error_code kind;
    const std::string name = it->path().filename().string();
    if (it->is_directory(kind))
      folders.push_back(name);
    else if (it->is_regular_file(kind))
      files.push_back(name);
  }
  return !error;
}

// A listed texture's preview and, for textures of other versions and
// formats, what the hover box says of them.
struct ListedTexture {
  VtfPreview preview;
  std::string formatName;
  uint32_t frames = 1, faces = 1, slices = 1;
};

// Reads what the list shows of a texture as loadVTFpreview does (the start of
// the file, and the whole file only for a texture of another layout), keeping
// the layout the reader of every version found, so no file is read twice.
std::optional<ListedTexture> readListedTexture(const std::string& path) {
  const std::optional<uint64_t> length = fileLength(path);
  std::optional<std::vector<uint8_t>> start;
  if (length) start = readFileBytes(path, kVtfPreviewBytes);
  if (!start) return std::nullopt;
  VtfError refused;
  ListedTexture listed;
  if (std::optional<VtfPreview> preview = loadVTFpreviewMemory(start->data(), start->size(), *length, &refused)) {
    listed.preview = std::move(*preview);
    return listed;
  }
  if (refused.kind != VtfError::Header) return std::nullopt;
  // A file that fits in the start read is whole already. Larger ones are
  // read into one buffer kept from file to file, so a folder of them costs
  // no fresh memory per file; it only grows, and a very large one is let go.
  thread_local std::vector<uint8_t> buffer;
  constexpr size_t kKeptBuffer = size_t{64} << 20;
  const uint8_t* whole = start->data();
  const size_t size = static_cast<size_t>(*length);
  if (start->size() != *length) {
    if (*length > kVtfTextureMaxFileSize) return std::nullopt;
    try {
      if (buffer.size() < size) buffer.resize(size);
    } catch (const std::bad_alloc&) {
      return std::nullopt;
    }
    const bool read = readFileRange(path, 0, buffer.data(), size);
    whole = buffer.data();
    if (!read) return std::nullopt;
  }
  struct Release {
    ~Release() {
      if (buffer.size() > kKeptBuffer) std::vector<uint8_t>().swap(buffer);
    }
  } release;
  const std::optional<VtfTexture> texture = parseVtfTexture(whole, size);
  if (!texture) return std::nullopt;
  std::optional<VtfPreview> preview = previewOfAnyTexture(whole, size);
  if (!preview) return std::nullopt;
  listed.preview = std::move(*preview);
  const char* name = vtfPixelFormatName(texture->format);
  listed.formatName = name ? name : "?";
  listed.frames = texture->frames;
  listed.faces = texture->faces;
  listed.slices = texture->depth;
  return listed;
}

}  // namespace

// Names that differ only in case (possible off Windows) keep a fixed order by
// their bytes.
bool listedBefore(const std::string& a, const std::string& b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    const unsigned char x = static_cast<unsigned char>(folded(a[i]));
    const unsigned char y = static_cast<unsigned char>(folded(b[i]));
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

std::string textureFileOfValue(const std::string& value) {
  const size_t cut = value.find_last_of("/\\");
  return (cut == std::string::npos ? value : value.substr(cut + 1)) + ".vtf";
}

std::string fileListReadDir(const std::string& workDir) { return workDir.empty() ? std::string(".") : workDir; }

void refreshFileList(FileList& list, const std::string& workDir, const FileListPlatform& platform) {
  list.folders.clear();
  list.materials.clear();
  list.images.clear();

  const std::string dir = fileListReadDir(workDir);
  std::vector<std::string> folders;
  std::vector<std::string> files;
  const bool listed = listDirectory(dir, folders, files);

  if (workDir.size() == 3) list.folders.push_back({"[..]"});
  if (workDir.size() <= 2) {
    if (platform.listDrives) {
      for (const char letter : platform.listDrives()) {
        if (list.folders.size() == kMaxEntries) break;
        list.folders.push_back({std::string("[") + letter + ":\\]"});
      }
    }
  } else if (listed) {
    // Every folder but a drive root has a parent; the platform listing would
    // give it among the others.
    if (workDir.size() != 3) folders.push_back("..");
    std::sort(folders.begin(), folders.end(), listedBefore);
    for (const std::string& name : folders) {
      if (list.folders.size() == kMaxEntries) break;
      list.folders.push_back({"[" + name + "]"});
    }
  }
  if (!listed) return;

  std::sort(files.begin(), files.end(), listedBefore);
  for (const std::string& name : files) {
    if (endsWith(name, ".vtf")) {
      if (list.images.size() < kMaxEntries) addImageEntry(list, name, -1, workDir, platform);
    } else if (endsWith(name, ".vmt")) {
      if (list.materials.size() >= kMaxEntries) continue;
      KvTree tree;
      if (readVMT(joinPath(dir, name), tree, KvSyntax::Tolerant)) {
        MaterialEntry entry;
        entry.fileName = name;
        entry.tree = std::move(tree);
        list.materials.push_back(std::move(entry));
      }
    }
  }
  for (int i = 0; i < list.materialCount(); ++i) fillMaterialEntry(list, i, workDir);
}

void fillMaterialEntry(FileList& list, int index, const std::string& workDir) {
  if (index < 0 || index >= list.materialCount()) return;
  MaterialEntry& entry = list.materials[static_cast<size_t>(index)];
  entry.shaderName.clear();
  entry.surfaceProp.reset();
  entry.tintText.reset();
  entry.thumbnail.clear();
  entry.hasThumbnail = false;
  const KvNode* root = entry.tree.root.get();
  if (!root) return;
  entry.shaderName = root->key;

  const std::string* baseTexture = nullptr;
  for (const KvNode* node = root->children.get(); node; node = node->next.get()) {
    // Only a string value counts; a number or a block leaves the key absent,
    // and so does an entry meant for another platform.
    if (!node->value || !entryApplies(*node)) continue;
    if (node->key == "$surfaceprop")
      entry.surfaceProp = *node->value;
    else if (node->key == "$envmaptint")
      entry.tintText = *node->value;
    else if (node->key == "$basetexture")
      baseTexture = &*node->value;
  }
  if (!baseTexture) return;
  entry.hasThumbnail = true;
  const std::string file = textureFileOfValue(*baseTexture);
  if (std::optional<VtfPreview> preview = loadVTFpreview(joinPath(fileListReadDir(workDir), file)))
    entry.thumbnail = std::move(preview->pixels);
}

bool addImageEntry(FileList& list, const std::string& name, int index, const std::string& workDir,
                   const FileListPlatform& platform) {
  if (index == -1 && list.images.size() >= kMaxEntries) return false;
  if (index != -1 && (index < 0 || index >= list.imageCount())) return false;
  std::optional<ListedTexture> listed = readListedTexture(joinPath(fileListReadDir(workDir), name));
  if (!listed) {
    showMessage(nullptr, "oops, can't read image", kCaptionNotice, kMsgOk);
    return false;
  }
  ImageEntry fresh;
  ImageEntry& entry = index == -1 ? fresh : list.images[static_cast<size_t>(index)];
  VtfPreview& preview = listed->preview;
  entry.thumbnail = std::move(preview.pixels);
  entry.width = preview.width;
  entry.height = preview.height;
  entry.alpha = preview.alpha;
  entry.formatName = std::move(listed->formatName);
  entry.frames = listed->frames;
  entry.faces = listed->faces;
  entry.slices = listed->slices;
  entry.directory = workDir;
  entry.fileName = name;
  entry.locked = platform.isLocked && platform.isLocked(joinPath(workDir, name)) ? 1 : 0;
  if (index == -1) {
    entry.selected = 0;
    list.images.push_back(std::move(fresh));
  }
  return true;
}

void unlockVTF(FileList& list, const std::string& path) {
  for (ImageEntry& entry : list.images)
    if (equalNoCase(joinPath(entry.directory, entry.fileName), path)) entry.locked = 0;
}

}  // namespace tesk
