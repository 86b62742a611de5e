// tesk-cli packlist: every file a map needs that the game does not have, as
// bspzip's add list, with a summary and the missing files on standard error.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "cli/cli.h"
#include "pack/pack_list.h"
#include "platform/files.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace tesk::cli {
namespace {

// If making the path absolute fails, the path is used as given. Either way it is normalized and
// uses native separators.
std::string absoluteFolder(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path path = fs::absolute(fs::path(dir), error);
  if (error) path = fs::path(dir);
  return path.lexically_normal().make_preferred().string();
}

// Any error while checking, such as a missing path, counts as not a folder.
bool isFolder(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

// Works on a lowercased copy in ASCII, so "pak01_DIR.VPK" matches. The file's existence isn't
// checked here.
bool endsWithDirVpk(std::string path) {
  for (char& c : path)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return path.size() >= 8 && path.compare(path.size() - 8, 8, "_dir.vpk") == 0;
}

// Writes the whole text through writeFileReplacing and reports failure itself, so callers only
// need to return kExitFailed.
bool writeText(const std::string& path, const std::string& text, const char* what) {
  FileError error;
  if (!writeFileReplacing(path, {{reinterpret_cast<const uint8_t*>(text.data()), text.size()}}, &error)) {
    std::fprintf(stderr, "tesk-cli: %s: can't write the %s: %s\n", path.c_str(), what, describeFileError(error).c_str());
    return false;
  }
  return true;
}

}  // namespace

int runPackList(const std::vector<std::string>& args) {
  std::string mapPath, output, report;
  PackSources sources;
  PackOptions options;
  std::vector<std::string> stock;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Consumes the next argument as the option's value and advances the shared index `i`. It
    // returns false after a usage error when there is no next argument.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        usageError("packlist: " + arg + " needs a value");
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string text;
    if (arg == "-o") {
      if (!value(output)) return kExitUsage;
    } else if (arg == "--report") {
      if (!value(report)) return kExitUsage;
    } else if (arg == "--game" || arg == "--stock" || arg == "--include" || arg == "--exclude") {
      if (!value(text)) return kExitUsage;
      if (arg == "--game") sources.gameDirs.push_back(text);
      if (arg == "--stock") stock.push_back(text);
      if (arg == "--include") options.includes.push_back(text);
      if (arg == "--exclude") options.excludes.push_back(text);
    } else if (arg.size() > 1 && arg[0] == '-') {
      usageError("packlist: unknown option '" + arg + "'");
      return kExitUsage;
    } else if (mapPath.empty()) {
      mapPath = arg;
    } else {
      usageError("packlist takes one map");
      return kExitUsage;
    }
  }
  if (mapPath.empty()) {
    usageError("packlist needs a map (.bsp or .vmf)");
    return kExitUsage;
  }
  if (sources.gameDirs.empty()) {
    usageError("packlist needs at least one --game folder");
    return kExitUsage;
  }
  // Each --game folder must exist, and is then replaced in place by its absolute form.
  for (auto& dir : sources.gameDirs) {
    if (!isFolder(dir)) {
      usageError("packlist: --game " + dir + " is no folder");
      return kExitUsage;
    }
    dir = absoluteFolder(dir);
  }
  for (const auto& path : stock) {
    // A --stock path may be a folder or a name ending in _dir.vpk. A folder is passed on in
    // absolute form, and a VPK path as given. addStockSource reports any failure to read it.
    if (!isFolder(path) && !endsWithDirVpk(path)) {
      usageError("packlist: --stock " + path + " is neither a folder nor a _dir.vpk file");
      return kExitUsage;
    }
    std::string why;
    if (!addStockSource(sources, isFolder(path) ? absoluteFolder(path) : path, &why)) {
      std::fprintf(stderr, "tesk-cli: %s: %s\n", path.c_str(), why.c_str());
      return kExitFailed;
    }
  }

  std::string why;
  const auto map = readPackMap(mapPath, &why);
  if (!map) {
    std::fprintf(stderr, "tesk-cli: %s: can't read the map: %s\n", mapPath.c_str(), why.c_str());
    return kExitFailed;
  }
  // All reading is done before this point. From here on only output remains, so a bad --game or
  // --stock value never leaves a half-written list.
  const PackList list = walkPackList(*map, sources, options);

  for (const auto& file : list.files)
    if (file.caseOnly)
      std::fprintf(stderr, "tesk-cli: warning: %s is found only as %s: the letter case differs, which breaks on "
                   "case-sensitive systems\n", file.name.c_str(), file.diskPath.c_str());
  for (const auto& note : list.notes) std::fprintf(stderr, "tesk-cli: note: %s\n", note.c_str());
  std::fputs(packSummaryText(list).c_str(), stderr);
  for (const auto& file : list.files)
    if (file.state == PackState::Missing) std::fprintf(stderr, "missing: %s\n", packChain(list, file).c_str());

  const std::string text = packListText(list);
  if (output.empty()) {
#ifdef _WIN32
    // Binary mode keeps Windows from turning LF into CRLF on standard output.
    _setmode(_fileno(stdout), _O_BINARY);  // the list's lines end in LF on every system
#endif
    // Checking both fwrite and fflush catches a full disk or a closed pipe.
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
      std::fprintf(stderr, "tesk-cli: can't write the pack list to standard output\n");
      return kExitFailed;
    }
  } else if (!writeText(output, text, "pack list")) {
    return kExitFailed;
  }
  // The JSON report is written only after the pack list itself was written.
  if (!report.empty() && !writeText(report, packReportJson(list), "report")) return kExitFailed;
  // Missing files make the exit status fail even though the list and report were written.
  return countPackFiles(list).missing ? kExitFailed : kExitOk;
}

}  // namespace tesk::cli
