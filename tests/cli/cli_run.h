// Runs the built tesk-cli as a separate process, as a user runs it, and
// collects its exit status and output.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace tesk::test {

struct CliRun {
  int status = -1;  // exit status, or -1 when the tool did not exit normally
  std::string out;
  std::string err;
};

// Each single quote becomes `'\''`, which closes the quoting, adds an escaped quote and reopens
// it, so `it's` becomes `'it'\''s'` and the shell passes every argument through unchanged.
inline std::string shellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

inline std::string textOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Builds one shell command that sends standard output and standard error to files in a temporary
// folder, then reads both back once `std::system` returns.
inline CliRun runCli(const std::vector<std::string>& args) {
  TempDir streams;
  std::string command = shellQuoted(TESK_CLI);
  for (const std::string& arg : args) command += " " + shellQuoted(arg);
  command += " >" + shellQuoted(streams.path("out")) + " 2>" + shellQuoted(streams.path("err"));
  const int wait = std::system(command.c_str());
  CliRun run;
  // If the tool was ended by a signal, or the shell couldn't be started, `status` stays -1.
  if (wait != -1 && WIFEXITED(wait)) run.status = WEXITSTATUS(wait);
  run.out = textOf(streams.path("out"));
  run.err = textOf(streams.path("err"));
  return run;
}

// Splits on `'\n'`; a trailing newline adds no empty last line, `"a\n\nb"` gives `a`, an empty
// line and `b`, and empty text gives no lines.
inline std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The names come in whatever order the directory iterator yields them.
inline std::vector<std::string> namesIn(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  return names;
}

}  // namespace tesk::test
