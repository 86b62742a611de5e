// The content list's text and file, and the file list's order of a folder's
// materials and textures for writers that have no file list at hand.
#include "material/content_list.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "codec/vtf_read.h"
#include "filelist/file_list.h"
#include "keyvalues/kv_parser.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace tesk {
namespace {

// Appends one file's two CR LF lines: its archive name, then its path on disk. Example: name
// "rock.vtf" with localPath "nature" gives "materials\nature\rock.vtf", then joinPath(workDir,
// "rock.vtf").
void addPair(std::string& text, const std::string& name, std::string_view workDir,
             const std::optional<std::string>& localPath) {
  // The archive name always starts with the engine's own "materials",
  // whatever the root folder is called on disk.
  text += "materials\\";
  // An empty localPath means workDir is the root folder itself, so no second backslash is added.
  if (localPath && !localPath->empty()) text += *localPath + "\\";
  text += name + "\r\n";
  text += joinPath(workDir, name) + "\r\n";
}

}  // namespace

std::string contentListText(const ContentFiles& files, std::string_view workDir,
                            const std::optional<std::string>& localPath) {
  std::string text;
  // All materials come before all textures, each group in the order ContentFiles holds them.
  for (const std::string& name : files.materials) addPair(text, name, workDir, localPath);
  for (const std::string& name : files.textures) addPair(text, name, workDir, localPath);
  return text;
}

bool writeContentList(const std::string& path, const ContentFiles& files, std::string_view workDir,
                      const std::optional<std::string>& localPath, FileError* error) {
  const std::string text = contentListText(files, workDir, localPath);
  // The whole text is handed over as one span of its bytes.
  return writeFileReplacing(path, {{reinterpret_cast<const uint8_t*>(text.data()), text.size()}}, error);
}

ContentFiles sortContentNames(std::vector<std::string> names) {
  // Sorting happens before the split, so materials and textures each keep the file list's order.
  std::sort(names.begin(), names.end(), listedBefore);
  ContentFiles files;
  for (std::string& name : names) {
    // A name with neither ending is dropped here and is never reported.
    if (endsWith(name, ".vtf"))
      files.textures.push_back(std::move(name));
    else if (endsWith(name, ".vmt"))
      files.materials.push_back(std::move(name));
  }
  return files;
}

std::optional<ContentFiles> listContentFiles(const std::string& dir, const LeftOutFile& leftOut, std::string* why) {
  namespace fs = std::filesystem;
  std::error_code error;
  std::vector<std::string> names;
  // The error_code overloads report a folder that can't be opened or advanced instead of throwing.
  fs::directory_iterator it(fs::path(dir), error);
  // An increment error ends the loop, and the names already gathered are discarded by the failure
  // return below.
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    std::error_code kind;
    // An error in `kind` is ignored, so an entry whose type can't be read counts as no regular
    // file and is skipped.
    if (it->is_regular_file(kind)) names.push_back(it->path().filename().string());
  }
  if (error) {
    if (why) *why = error.message();
    return std::nullopt;
  }

  // Candidates are sorted before the readability checks, so the cap keeps the first readable names
  // in list order.
  const ContentFiles candidates = sortContentNames(std::move(names));
  ContentFiles listed;
  for (const std::string& name : candidates.materials) {
    // Only kept names count toward the cap. Files after the cap is reached are neither read nor
    // passed to `leftOut`.
    if (listed.materials.size() == kMaxListedFiles) break;
    KvTree tree;
    VmtReadError unread;
    // The parsed tree is thrown away; only whether the parse succeeded decides.
    if (loadVMT(joinPath(dir, name), tree, &unread, KvSyntax::Tolerant))
      listed.materials.push_back(name);
    else if (leftOut)
      leftOut(name, describeVmtReadError(unread));
  }
  for (const std::string& name : candidates.textures) {
    if (listed.textures.size() == kMaxListedFiles) break;
    if (loadVTFpreview(joinPath(dir, name)))
      listed.textures.push_back(name);
    else if (leftOut)
      leftOut(name, "can't read texture");
  }
  return listed;
}

}  // namespace tesk
