// tesk-cli vmt: check VMT files, and set or remove one entry of a material the
// way the Material dialog's update does: edit the tree, rewrite, drop blank
// lines, read back. Everything else in the file is kept as it was.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "keyvalues/kv_edit.h"
#include "keyvalues/kv_parser.h"
#include "keyvalues/kv_rewriter.h"
#include "platform/files.h"

namespace tesk::cli {
namespace {

int runCheck(const std::vector<std::string>& files) {
  if (files.empty()) {
    usageError("vmt check needs at least one file");
    return kExitUsage;
  }
  FileReporter reporter;
  int status = kExitOk;
  for (const std::string& path : files) {
    reporter.begin(path);
    KvTree tree;
    if (readVMT(path, tree)) {
      std::printf("%s: ok\n", path.c_str());
      continue;
    }
    status = kExitFailed;
    if (!reporter.flush()) reporter.error("can't read the file (missing or empty)");
  }
  return status;
}

// A text a quoted VMT string can hold: no double quote and no line break.
bool quotable(const std::string& text) { return text.find_first_of("\"\r\n") == std::string::npos; }

// Edits one file: `edit` changes the tree and returns an error text or "".
template <typename Edit>
int editFile(const std::string& path, Edit edit) {
  FileReporter reporter;
  reporter.begin(path);
  KvTree tree;
  if (!readVMT(path, tree)) {
    if (!reporter.flush()) reporter.error("can't read the file (missing or empty)");
    return kExitFailed;
  }
  const std::string original = tree.text;
  const std::string problem = edit(*tree.root);
  if (!problem.empty()) {
    reporter.error(problem);
    return kExitFailed;
  }
  if (!rewriteVMT(path, tree) || !stripBlankLines(path)) {
    reporter.error("can't write the file; it is unchanged");
    return kExitFailed;
  }
  KvTree reread;
  if (!readVMT(path, reread)) {
    // The edit made a file that does not parse: put the old text back.
    const bool restored = writeFileReplacing(
        path, {{reinterpret_cast<const uint8_t*>(original.data()), original.size()}});
    reporter.flush();
    reporter.error(restored ? "the edited file did not read back; the old file is restored"
                            : "the edited file did not read back, and the old one could not be restored");
    return kExitFailed;
  }
  return kExitOk;
}

int runSet(const std::vector<std::string>& args) {
  std::vector<std::string> rest;
  bool number = false;
  for (const std::string& arg : args) {
    if (arg == "--number")
      number = true;
    else
      rest.push_back(arg);
  }
  if (rest.size() != 3) {
    usageError("vmt set needs a file, a key and a value");
    return kExitUsage;
  }
  const std::string& key = rest[1];
  const std::string& value = rest[2];
  return editFile(rest[0], [&](KvNode& root) -> std::string {
    if (key.empty() || !quotable(key)) return "a key must not be empty nor hold a double quote or a line break";
    if (number) {
      double parsed = 0;
      char extra = 0;
      if (std::sscanf(value.c_str(), "%lf%c", &parsed, &extra) != 1 || !std::isfinite(parsed))
        return "'" + value + "' is not a number";
      setKeyNumber(root, key, parsed);
    } else {
      if (!quotable(value)) return "a value must not hold a double quote or a line break (a VMT file can't keep it)";
      setKeyString(root, key, value);
    }
    return "";
  });
}

int runRemove(const std::vector<std::string>& args) {
  if (args.size() != 2) {
    usageError("vmt remove needs a file and a key");
    return kExitUsage;
  }
  const std::string& key = args[1];
  return editFile(args[0], [&](KvNode& root) -> std::string {
    if (!hasKey(root.children.get(), key)) return "no entry '" + key + "'";
    removeKey(root, key);
    return "";
  });
}

}  // namespace

int runVmt(const std::vector<std::string>& args) {
  if (args.empty()) {
    usageError("vmt needs check, set or remove");
    return kExitUsage;
  }
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "check") return runCheck(rest);
  if (args[0] == "set") return runSet(rest);
  if (args[0] == "remove") return runRemove(rest);
  usageError("unknown vmt command '" + args[0] + "'");
  return kExitUsage;
}

}  // namespace tesk::cli
