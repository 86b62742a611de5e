// Decisions of a drop onto the main window; the window procedure asks and
// converts.
#include "shell/drop_rules.h"

#include "codec/convert.h"
#include "keyvalues/kv_tree.h"

namespace tesk {

std::string droppedTextureName(std::string_view path) {
  // The converter's own rule, so the texture asked about before overwriting
  // is the file the conversion writes.
  return textureNameForImage(std::string(path));
}

int findImageEntry(const FileList& list, std::string_view name) {
  for (int k = 0; k < list.imageCount(); ++k)
    if (equalNoCase(list.images[k].fileName, name)) return k;
  return -1;
}

int alphaDropTarget(const FileList& list, int index, int droppedCount) {
  const int k = index - list.folderCount() - list.materialCount();
  if (droppedCount != 1 || index < 0 || k < 0 || k >= list.imageCount()) return -1;
  return list.images[k].selected ? k : -1;
}

}  // namespace tesk
