// tesk-cli vmt: check VMT files, and set or remove one entry of a material the
// way the Material dialog's update does: edit a fresh parse of the file,
// build the new text in memory, check it reads back, write it once.
// Everything else in the file is kept as it was.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "keyvalues/kv_edit.h"
#include "keyvalues/kv_parser.h"
#include "keyvalues/kv_rewriter.h"
#include "material/vmt_writer.h"

namespace tesk::cli {
namespace {

void fileError(const std::string& path, const std::string& text) {
  std::fprintf(stderr, "tesk-cli: %s: %s\n", path.c_str(), text.c_str());
}

// Checks each file, tolerantly as the game reads materials, or with
// --strict as a fully quoted KeyValues text.
int runCheck(const std::vector<std::string>& args) {
  std::vector<std::string> files;
  KvSyntax syntax = KvSyntax::Tolerant;
  for (const std::string& arg : args) {
    if (arg == "--strict")
      syntax = KvSyntax::Strict;
    else
      files.push_back(arg);
  }
  if (files.empty()) {
    usageError("vmt check needs at least one file");
    return kExitUsage;
  }
  int status = kExitOk;
  for (const std::string& path : files) {
    KvTree tree;
    VmtReadError error;
    if (loadVMT(path, tree, &error, syntax)) {
      std::printf("%s: ok\n", path.c_str());
      continue;
    }
    status = kExitFailed;
    fileError(path, describeVmtReadError(error));
  }
  return status;
}

// A text a quoted VMT string can hold: no double quote and no line break.
bool quotable(const std::string& text) { return text.find_first_of("\"\r\n") == std::string::npos; }

// Takes -q out of the arguments; true when it was there.
bool takeQuiet(std::vector<std::string>& args) {
  bool quiet = false;
  for (auto it = args.begin(); it != args.end();)
    if (*it == "-q") {
      quiet = true;
      it = args.erase(it);
    } else {
      ++it;
    }
  return quiet;
}

// Edits one file: `edit` changes the root and returns an error text or "",
// and fills `done`, the line that says what it did.
template <typename Edit>
int editFile(const std::string& path, bool quiet, Edit edit) {
  KvTree tree;
  VmtReadError unread;
  if (!loadVMT(path, tree, &unread, KvSyntax::Tolerant)) {
    fileError(path, describeVmtReadError(unread));
    return kExitFailed;
  }
  std::string done;
  const std::string problem = edit(*tree.root, done);
  if (!problem.empty()) {
    fileError(path, problem);
    return kExitFailed;
  }
  std::string why;
  if (!writeVMTUpdate(path, tree, &why)) {
    fileError(path, why + "; the file is unchanged");
    return kExitFailed;
  }
  if (!quiet) std::printf("%s: %s\n", path.c_str(), done.c_str());
  return kExitOk;
}

std::string blockRefused(const std::string& key) { return "'" + key + "' is a block, not a value"; }

int runSet(std::vector<std::string> args) {
  // The word after KEY is the value as given ("-q" and "--help" too); "--"
  // ends the options.
  std::vector<std::string> rest;
  bool number = false, quiet = false, options = true;
  for (const std::string& arg : args) {
    if (options && rest.size() != 2 && arg == "--")
      options = false;
    else if (options && rest.size() != 2 && arg == "--number")
      number = true;
    else if (options && rest.size() != 2 && arg == "-q")
      quiet = true;
    else
      rest.push_back(arg);
  }
  if (rest.size() != 3) {
    usageError("vmt set needs a file, a key and a value");
    return kExitUsage;
  }
  const std::string& key = rest[1];
  const std::string& value = rest[2];
  return editFile(rest[0], quiet, [&](KvNode& root, std::string& done) -> std::string {
    if (key.empty() || !quotable(key)) return "a key must not be empty nor hold a double quote or a line break";
    if (number) {
      double parsed = 0;
      char extra = 0;
      if (std::sscanf(value.c_str(), "%lf%c", &parsed, &extra) != 1 || !std::isfinite(parsed))
        return "'" + value + "' is not a number";
      if (!setKeyNumber(root, key, parsed)) return blockRefused(key);
      done = "set " + key + " to " + formatKvNumber(parsed);
    } else {
      if (!quotable(value)) return "a value must not hold a double quote or a line break (a VMT file can't keep it)";
      if (!setKeyString(root, key, value)) return blockRefused(key);
      done = "set " + key + " to " + value;
    }
    return "";
  });
}

int runRemove(std::vector<std::string> args) {
  const bool quiet = takeQuiet(args);
  if (args.size() != 2) {
    usageError("vmt remove needs a file and a key");
    return kExitUsage;
  }
  const std::string& key = args[1];
  return editFile(args[0], quiet, [&](KvNode& root, std::string& done) -> std::string {
    if (!hasKey(root.children.get(), key)) return "no entry '" + key + "'";
    removeKey(root, key);
    done = "removed " + key;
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
