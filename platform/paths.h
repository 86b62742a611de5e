// Paths: the one place that knows the separators. Names are cut at backslash,
// slash and colon on every platform; folders and names are joined with the
// running platform's own separator.
#pragma once

#include <string>
#include <string_view>

namespace tesk {

#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

// Backslash, slash and colon separate path components on every platform.
bool isPathSeparator(char c);

// The folder and the name with the platform's separator between them; none
// is added when the folder already ends with a separator (a drive root).
std::string joinPath(std::string_view dir, std::string_view name);

// The part of a path after its last slash, backslash or colon: the same on
// every platform, so "C:wall.bmp" and "a/b\\wall.bmp" both name wall.bmp.
std::string fileNameOfPath(const std::string& path);

// True when `text` ends with `ending`, byte for byte (".vtf" is not ".VTF").
bool endsWith(std::string_view text, std::string_view ending);

}  // namespace tesk
