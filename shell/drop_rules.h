// What a drop onto the main window does: the texture name a dropped image
// path becomes, the listed texture it would replace, and when a drop adds an
// alpha channel to the selected texture instead of converting.
#pragma once

#include <string>
#include <string_view>

#include "filelist/file_list_model.h"

namespace tesk {

// The texture a dropped image becomes: the name convertBmp writes
// (textureNameForImage): D:\pics\wall.bmp gives wall.vtf, D:\pics\brick
// brick.vtf.
std::string droppedTextureName(std::string_view path);

// The first texture of the list whose file name equals `name` (letter case
// ignored), as an index into images, or -1.
int findImageEntry(const FileList& list, std::string_view name);

// The image number of the texture the drop adds alpha to, or -1 when the drop
// converts: `index` is the running index under the drop point, and only a
// single file dropped onto the selected texture counts.
int alphaDropTarget(const FileList& list, int index, int droppedCount);

}  // namespace tesk
