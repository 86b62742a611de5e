// localPath: the walk over the working directory's components for the
// material root folder, right to left.
#include "material/material_paths.h"

#include "keyvalues/kv_tree.h"
#include "platform/platform.h"

namespace tesk {

std::optional<std::string> findLocalPath(std::string_view workDir, std::string_view rootDir) {
  // The component after the separator at i ends at `end`, the next separator
  // to its right (or the end of the path). Walking from the right makes the
  // innermost root folder decide when the name occurs more than once.
  size_t end = workDir.size();
  for (size_t i = workDir.size(); i-- > 0;) {
    if (!isPathSeparator(workDir[i])) continue;
    const std::string_view component = workDir.substr(i + 1, end - i - 1);
    const std::string shown(component), root(rootDir);
    trace("directory = '%s' (%s)(%d/%d/%d)", shown.c_str(), root.c_str(), static_cast<int>(i),
          static_cast<int>(component.size()), static_cast<int>(rootDir.size()));
    if (equalNoCase(component, rootDir)) {
      const std::string below(end < workDir.size() ? workDir.substr(end + 1) : std::string_view());
      trace("local path = '%s'", below.c_str());
      return below;
    }
    end = i;
  }
  return std::nullopt;
}

}  // namespace tesk
