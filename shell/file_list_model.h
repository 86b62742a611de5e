// The file list's portable records: the materials and textures of the working
// directory as the material writer and the dialogs read them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "keyvalues/kv_tree.h"

namespace tesk {

// Each table of the list holds at most this many entries.
constexpr int kMaxFileListEntries = 200;

// One listed VMT file: its parsed tree with the text it came from (kept for
// rewriting) and its file name, e.g. wall.vmt.
struct MaterialEntry {
  std::string fileName;
  KvTree tree;
};

// One listed texture: its file name, e.g. wall.vtf.
struct ImageEntry {
  std::string fileName;
  uint8_t selected = 0;  // the entry was the last one clicked
};

// The material and texture tables, in list order; their sizes are the counts.
struct FileList {
  std::vector<MaterialEntry> materials;
  std::vector<ImageEntry> images;
};

}  // namespace tesk
