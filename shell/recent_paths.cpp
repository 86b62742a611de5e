// The recent working directories: menu labels and the move to the front of the list.
#include "shell/recent_paths.h"

#include <utility>
#include <vector>

namespace tesk {
namespace {

constexpr size_t kWholePathMax = 69;
constexpr size_t kCutLength = 50;

bool isSeparator(char c) { return c == '\\' || c == '/'; }

}  // namespace

std::string recentLabelText(int number, std::string_view path) {
  const std::string head = "&" + std::to_string(number) + " ";
  const size_t length = path.size();
  if (length <= kWholePathMax) return head + std::string(path);

  std::vector<size_t> seps;
  for (size_t i = 0; i < length; ++i)
    if (isSeparator(path[i])) seps.push_back(i);
  const std::string start(path.substr(0, kCutLength));
  if (seps.empty()) return head + start + "...";

  const size_t n = seps.size();
  const size_t t = length - seps[n - 1];  // last component with its separator
  if (t > kCutLength) return head + "...\\" + start + "...";
  // One separator and a short last component: there is no second separator
  // to cut at, so the start of the path with dots is all that is shown.
  if (n == 1) return head + start + "...";

  if (t + seps[1] + 1 > 49) {
    // The first component alone may be as long as the path allows; cut it so
    // the label keeps to its 127 characters.
    const size_t room = kRecentLabelMax - head.size() - 4 - t;
    const size_t first = seps[0] < room ? seps[0] : room;
    return head + std::string(path.substr(0, first)) + "\\..." + std::string(path.substr(seps[n - 1]));
  }

  // n >= 3 here: with two separators t + s1 + 1 is the whole length plus one.
  size_t k = n - 1;
  for (size_t j = 2; j < n - 1; ++j) {
    if (length - seps[j] + seps[1] <= kCutLength) {
      k = j;
      break;
    }
  }
  return head + std::string(path.substr(0, seps[1])) + "\\...\\" + std::string(path.substr(seps[k] + 1));
}

void makeRecentLabel(RecentPaths& recent, int i) {
  RecentPath& entry = recent.entries[static_cast<size_t>(i)];
  entry.label = recentLabelText(i + 1, entry.path);
}

RecentPromotion promoteRecentPaths(RecentPaths& recent, std::string_view workDir) {
  RecentPromotion result;
  int index = -1;
  for (int i = 0; i < recent.recentCount; ++i) {
    if (equalNoCase(recent.entries[static_cast<size_t>(i)].path, workDir)) {
      index = i;
      break;
    }
  }
  if (index == 0) return result;
  if (index < 0) {
    if (recent.recentCount < kRecentMax) {
      index = recent.recentCount++;
      recent.entries[static_cast<size_t>(index)] = RecentPath{nullptr, std::string(workDir), {}};
      result.added = true;
    } else {
      index = kRecentMax - 1;
      recent.entries[static_cast<size_t>(index)].path = std::string(workDir);
    }
  }
  for (int p = index; p > 0; --p)
    std::swap(recent.entries[static_cast<size_t>(p)], recent.entries[static_cast<size_t>(p - 1)]);
  for (int p = 0; p <= index; ++p) makeRecentLabel(recent, p);
  result.index = index;
  return result;
}

}  // namespace tesk
