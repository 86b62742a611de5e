// The recent working directories: the list of at most four, most recent first,
// the File-menu label of an entry, and the move of the working directory to the front.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "keyvalues/kv_tree.h"

namespace tesk {

constexpr int kRecentMax = 4;
// Longest menu label; makeRecentLabel never makes a longer one.
constexpr size_t kRecentLabelMax = 127;

struct RecentPath {
  KvNode* node = nullptr;  // the "WorkingDirectory" node of the configuration tree, or none
  std::string path;        // as workDir held it
  std::string label;       // File-menu text, "&N ..."
};

// Entry 0 is the most recent; entries from recentCount on are unused.
struct RecentPaths {
  std::array<RecentPath, kRecentMax> entries;
  int recentCount = 0;
};

// The label for the menu item numbered `number` (1 to 4) showing `path`:
// short paths whole, long ones cut in the middle at separators (backslash or
// slash) so the number, the start and the end stay visible.
std::string recentLabelText(int number, std::string_view path);

// Rebuilds the label of entry i from its path.
void makeRecentLabel(RecentPaths& recent, int i);

// What the list half of promoteWorkDir did, for the menu half to mirror.
struct RecentPromotion {
  int index = -1;      // entry that moved to the front; -1: workDir was entry 0 already, nothing changed
  bool added = false;  // a new entry was appended (recentCount grew) before the move
};

// Makes workDir entry 0: an entry with the same path (equalNoCase) moves to
// the front; otherwise it is appended while there is room, or replaces the
// oldest entry's path (3). Entries 0 to index then move whole (node, path,
// label), the one at index to the front, and their labels are rebuilt.
RecentPromotion promoteRecentPaths(RecentPaths& recent, std::string_view workDir);

}  // namespace tesk
