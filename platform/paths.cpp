// Path separators, joining and file names.
#include "platform/paths.h"

namespace tesk {

bool isPathSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

std::string joinPath(std::string_view dir, std::string_view name) {
  std::string path(dir);
  // A separator is added only when the folder is empty or lacks one at its end. "a/" and "b" give
  // "a/b", and an empty folder gives the separator then the name.
  if (path.empty() || !isPathSeparator(path.back())) path += kPathSeparator;
  path += name;
  return path;
}

std::string fileNameOfPath(const std::string& path) {
  // Any slash or colon ends the folder part; with none, the whole path is the name.
  const size_t cut = path.find_last_of("/\\:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool endsWith(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() && text.substr(text.size() - ending.size()) == ending;
}

}  // namespace tesk
