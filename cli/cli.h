// Shared pieces of tesk-cli's commands: error reporting with the file's name,
// and the exit statuses.
#pragma once

#include <string>
#include <vector>

namespace tesk {
struct VtfError;
}

namespace tesk::cli {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;  // a file could not be processed
constexpr int kExitUsage = 2;   // the command line was wrong

// Messages that the core shows while one file is processed are printed as
// "tesk-cli: FILE: text", with an optional detail after the text.
class FileReporter {
 public:
  FileReporter();
  ~FileReporter();
  void begin(const std::string& file);
  // Prints the messages collected since begin(), the last one with `detail`.
  // Returns true when there were any.
  bool flush(const std::string& detail = "");
  void error(const std::string& text);  // prints at once for the current file

 private:
  std::string file_;
  std::vector<std::string> pending_;
};

void usageError(const std::string& text);

// What follows the core's message for a refused texture on standard error:
// the cause ("no such file", "VTF version 7.2 is not supported (only 7.1)").
std::string vtfErrorDetail(const VtfError& error);

int runInfo(const std::vector<std::string>& args);
int runExport(const std::vector<std::string>& args);
int runConvert(const std::vector<std::string>& args);
int runAlpha(const std::vector<std::string>& args);
int runContentList(const std::vector<std::string>& args);
int runPackList(const std::vector<std::string>& args);
int runVmt(const std::vector<std::string>& args);
int runThumbnail(const std::vector<std::string>& args);

}  // namespace tesk::cli
