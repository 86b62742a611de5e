// Where the working directory lies below the material root folder (localPath).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/paths.h"

namespace tesk {

// The working directory's path below the material root folder, as
// updateLocalPath last found it: absent when no component of the working
// directory is the root folder, empty when the root folder ends it.
extern std::optional<std::string> localPath;

// The path of workDir after its rightmost component equal to rootDir (letter
// case ignored) and the separator after that. The text before the first
// separator (a drive letter, a relative first name) is no component.
std::optional<std::string> findLocalPath(std::string_view workDir, std::string_view rootDir);

// Sets localPath for the working directory and the configured root name.
void updateLocalPath(std::string_view workDir, std::string_view rootDir);

}  // namespace tesk
