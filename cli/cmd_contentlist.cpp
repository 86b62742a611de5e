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
#include "platform/platform.h"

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
  // A material that doesn't parse shows the parser's message; it is printed
  // at once and the file is named again when it is left out.
  std::vector<std::string> messages;
  const MessageHook previous = setMessageHook([&messages](const Message& message) {
    messages.push_back(message.text);
    return (message.style & 0x0F) == kMsgYesNo ? kAnswerNo : kAnswerOk;
  });
  bool allListed = true;
  const auto files = listContentFiles(workDir, [&](const std::string& name) {
    allListed = false;
    std::string why = "can't read texture";
    if (!messages.empty()) {
      why = messages.back();
      const size_t lineBreak = why.rfind('\n');  // after "<path>:"
      if (lineBreak != std::string::npos) why = why.substr(lineBreak + 1);
    }
    messages.clear();
    std::fprintf(stderr, "tesk-cli: %s: %s; left out of the content list\n", joinPath(workDir, name).c_str(),
                 why.c_str());
  });
  setMessageHook(previous);
  if (!files) {
    std::fprintf(stderr, "tesk-cli: %s: can't list the folder\n", dir.c_str());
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
  } else if (!writeContentList(output, *files, workDir, localPath)) {
    std::fprintf(stderr, "tesk-cli: %s: can't write the content list\n", output.c_str());
    return kExitFailed;
  }
  return allListed ? kExitOk : kExitFailed;
}

}  // namespace tesk::cli
