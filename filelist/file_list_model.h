// The file list's portable records: the folders (or drives), materials and
// textures of the working directory, addressed by one running index.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "keyvalues/kv_tree.h"

namespace tesk {

// Each table of the list holds at most this many entries.
constexpr int kMaxFileListEntries = 200;

// Thumbnails are 64 x 64 pixels of blue, green, red and a fourth byte, the
// layout of a 32-bit device bitmap.
constexpr int kThumbnailSide = 64;
constexpr size_t kThumbnailBytes = size_t{kThumbnailSide} * kThumbnailSide * 4;

// A sub-folder as "[name]", the parent as "[..]", or a drive as "[c:\]".
struct FolderEntry {
  std::string name;
};

// One listed VMT file: its parsed tree with the text it came from (kept for
// rewriting), its file name, e.g. wall.vmt, and the summary fillMaterialEntry
// derives from the tree.
struct MaterialEntry {
  std::string fileName;
  KvTree tree;
  std::string shaderName;                  // the root block's key
  std::optional<std::string> surfaceProp;  // string value of "$surfaceprop"
  std::optional<std::string> tintText;     // string value of "$envmaptint"
  // Preview of the base texture; empty when the material names none or its
  // file can't be read (the bitmap is then made without pixel data).
  std::vector<uint8_t> thumbnail;
  bool hasThumbnail = false;  // a "$basetexture" string was found
};

// One listed texture. Writers and tests make entries from a name and the
// selected flag alone.
struct ImageEntry {
  ImageEntry(std::string name = {}, uint8_t isSelected = 0) : fileName(std::move(name)), selected(isSelected) {}

  std::string fileName;  // e.g. wall.vtf
  uint8_t selected = 0;  // the entry was the last one clicked
  uint8_t alpha = 0;     // the texture has an alpha channel
  std::vector<uint8_t> thumbnail;  // kThumbnailBytes from the texture's preview
  int32_t width = 0;
  int32_t height = 0;
  uint8_t locked = 0;     // the texture is shown in a view window
  std::string directory;  // the working directory when the entry was made
  // For a texture of another version, format, frame count or chain than
  // tesk writes: its format's name ("BGRA8888") and how many frames, faces
  // and depth slices it holds. Empty (and all 1) for the textures tesk's own
  // reader takes.
  std::string formatName;
  uint32_t frames = 1;
  uint32_t faces = 1;
  uint32_t slices = 1;
};

// The three tables, in list order; their sizes are the counts. Running index
// i is folders[i] below F, materials[i - F] below F + M, then images.
struct FileList {
  std::vector<FolderEntry> folders;
  std::vector<MaterialEntry> materials;
  std::vector<ImageEntry> images;

  int folderCount() const { return static_cast<int>(folders.size()); }
  int materialCount() const { return static_cast<int>(materials.size()); }
  int imageCount() const { return static_cast<int>(images.size()); }
  int entryCount() const { return folderCount() + materialCount() + imageCount(); }
};

}  // namespace tesk
