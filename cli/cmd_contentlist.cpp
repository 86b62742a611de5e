// tesk-cli contentlist: the content list for bspzip of a folder's materials
// and textures, as the desktop program writes it for its working directory.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "cli/cli.h"
#include "material/content_list.h"
#include "material/material_paths.h"
#include "platform/files.h"
#include "platform/paths.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace tesk::cli {
namespace {

// The desktop program reads the root folder's name from tesk.cfg; the tool
// has no configuration and uses its default.
const char kRootDir[] = "materials";

// The folder as the desktop program holds its working directory: absolute,
// without "." or ".." parts and without a separator at the end.
std::string workDirOf(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path path = fs::absolute(fs::path(dir), error);
  if (error) path = fs::path(dir);
  path = path.lexically_normal();
  if (!path.has_filename() && path != path.root_path()) path = path.parent_path();
  return path.make_preferred().string();
}

}  // namespace

int runContentList(const std::vector<std::string>& args) {
  std::string dir, output;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-o") {
      if (i + 1 >= args.size()) {
        usageError("contentlist: -o needs a file");
        return kExitUsage;
      }
      output = args[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      usageError("contentlist: unknown option '" + arg + "'");
      return kExitUsage;
    } else if (dir.empty()) {
      dir = arg;
    } else {
      usageError("contentlist takes one folder");
      return kExitUsage;
    }
  }
  if (dir.empty()) {
    usageError("contentlist needs a folder");
    return kExitUsage;
  }

  const std::string workDir = workDirOf(dir);
  bool allListed = true;
  std::string why;
  const auto files = listContentFiles(
      workDir,
      [&](const std::string& name, const std::string& reason) {
        allListed = false;
        std::fprintf(stderr, "tesk-cli: %s: %s; left out of the content list\n", joinPath(workDir, name).c_str(),
                     reason.c_str());
      },
      &why);
  if (!files) {
    std::fprintf(stderr, "tesk-cli: %s: can't list the folder: %s\n", dir.c_str(), why.c_str());
    return kExitFailed;
  }
  if (files->materials.size() == kMaxListedFiles || files->textures.size() == kMaxListedFiles)
    std::fprintf(stderr, "tesk-cli: %s: note: the list holds at most %zu materials and %zu textures, as the "
                 "desktop program's file list does\n", dir.c_str(), kMaxListedFiles, kMaxListedFiles);

  const std::optional<std::string> localPath = findLocalPath(workDir, kRootDir);
  if (output.empty()) {
    const std::string text = contentListText(*files, workDir, localPath);
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);  // the lines already end in CR LF
#endif
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
      std::fprintf(stderr, "tesk-cli: can't write the content list to standard output\n");
      return kExitFailed;
    }
  } else {
    FileError error;
    if (!writeContentList(output, *files, workDir, localPath, &error)) {
      std::fprintf(stderr, "tesk-cli: %s: can't write the content list: %s\n", output.c_str(),
                   describeFileError(error).c_str());
      return kExitFailed;
    }
  }
  return allListed ? kExitOk : kExitFailed;
}

}  // namespace tesk::cli
