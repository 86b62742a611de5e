// The content list for bspzip: archive name and file on disk of every listed
// material and texture, and the listing of a folder in the file list's order.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "filelist/file_list_model.h"
#include "platform/files.h"

namespace tesk {

// The file list holds at most this many materials and as many textures.
constexpr size_t kMaxListedFiles = static_cast<size_t>(kMaxFileListEntries);

// File names as the file list shows them: materials, then textures, each in
// list order.
struct ContentFiles {
  std::vector<std::string> materials;
  std::vector<std::string> textures;
};

// The text of the content list: for each material, then each texture, the
// line "materials\<localPath>\<name>" (without "<localPath>\" when localPath
// is absent or empty) and the line "<workDir><separator><name>". Every line
// ends with CR LF; no files give an empty text.
std::string contentListText(const ContentFiles& files, std::string_view workDir,
                            const std::optional<std::string>& localPath);

// Writes contentListText to `path` through a temporary file beside it.
// Returns false when it can't be written, with the reason in `error`;
// `path` is then unchanged.
bool writeContentList(const std::string& path, const ContentFiles& files, std::string_view workDir,
                      const std::optional<std::string>& localPath, FileError* error = nullptr);

// Orders and splits a folder's file names as the file list does: sorted with
// A-Z folded to a-z, names ending exactly in ".vmt" as materials and exactly
// in ".vtf" as textures; other names (".VTF" too) are passed over.
ContentFiles sortContentNames(std::vector<std::string> names);

// Lists the materials and textures of a folder as the file list shows them:
// sortContentNames over its files, keeping the materials that parse and the
// textures whose preview can be read, at most kMaxListedFiles of each.
// `leftOut` hears the name of each file passed over as unreadable, and why.
// Nothing when the folder can't be listed, with the system's reason in `why`.
using LeftOutFile = std::function<void(const std::string& name, const std::string& why)>;
std::optional<ContentFiles> listContentFiles(const std::string& dir, const LeftOutFile& leftOut = {},
                                             std::string* why = nullptr);

}  // namespace tesk
