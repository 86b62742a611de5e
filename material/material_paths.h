// Where the working directory lies below the material root folder (localPath).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/paths.h"

namespace tesk {

// localPath: the path of workDir after its rightmost component equal to
// rootDir (letter case ignored) and the separator after that; absent when no
// component is the root folder, empty when the root folder ends workDir. The
// text before the first separator (a drive letter, a relative first name) is
// no component. Whoever shows a working directory keeps its localPath.
std::optional<std::string> findLocalPath(std::string_view workDir, std::string_view rootDir);

}  // namespace tesk
