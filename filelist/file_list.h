// Reading the working directory into the file list: folders or drives,
// materials with their summaries and thumbnails, textures with their previews.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "filelist/file_list_model.h"

namespace tesk {

// What the listing needs from the platform and the view windows. Both may be
// left empty: no drives, nothing locked.
struct FileListPlatform {
  // The drive letters, lower case, in the platform's order.
  std::function<std::vector<char>()> listDrives;
  // The texture at this path (joinPath of the folder and the file name) is
  // shown in a view.
  std::function<bool(const std::string& path)> isLocked;
};

// The file list's order of names: A-Z folded to a-z, byte by byte.
bool listedBefore(const std::string& a, const std::string& b);

// The texture file a material's texture value names in the working
// directory: the part after its last slash or backslash, plus ".vtf"
// ("mymap\\brick" names brick.vtf).
std::string textureFileOfValue(const std::string& value);

// Where the files are read: `workDir`, or the current directory when it is
// empty (the drive level).
std::string fileListReadDir(const std::string& workDir);

// Re-reads the working directory into the three tables. At a drive root
// (three characters, c:\) "[..]" comes first; at the drive level (at most two
// characters) the drives are listed, otherwise the sub-folders with "[..]",
// sorted ignoring case. Then the files whose names end exactly in ".vmt" or
// ".vtf", in the same order, at most kMaxFileListEntries of each kind; a
// material that doesn't parse shows the parser's message and a texture that
// can't be read "oops, can't read image", and neither is listed. A folder
// that can't be listed gives no entries.
void refreshFileList(FileList& list, const std::string& workDir, const FileListPlatform& platform = {});

// Recomputes the summary of materials[index] from its tree: shader name,
// "$surfaceprop", "$envmaptint" and the thumbnail from the preview of the
// "$basetexture" file's name (after its last slash or backslash) plus ".vtf"
// in `workDir`. Later keys replace earlier ones; non-string values count as
// absent.
void fillMaterialEntry(FileList& list, int index, const std::string& workDir);

// Loads the preview of the texture `name` in `workDir` into images[index], or
// into a new entry when index is -1 (nothing when 200 are listed). A texture
// that can't be read shows "oops, can't read image" and changes nothing.
// A refreshed entry keeps its selected flag. Returns false when nothing was
// added or changed.
bool addImageEntry(FileList& list, const std::string& name, int index, const std::string& workDir,
                   const FileListPlatform& platform = {});

// Clears the locked flag of every texture whose directory joined with its
// file name (joinPath, as the view was given it) equals `path`, letter case
// ignored.
void unlockVTF(FileList& list, const std::string& path);

}  // namespace tesk
