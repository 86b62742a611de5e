// Where the recent working directories sit in the File menu: positions and
// command ids of the entries, and the menu edits that mirror a promotion.
#pragma once

#include "shell/recent_paths.h"

namespace tesk {

// Items above the entries: New Materials File, Save Content List, Set
// Working Directory Path and a separator. (Pack List for Map and Exit follow
// the entries.)
constexpr int kRecentMenuFirstPosition = 4;
constexpr int kRecentMenuFirstId = 1003;

constexpr int recentMenuPosition(int entry) { return kRecentMenuFirstPosition + entry; }
constexpr int recentMenuId(int entry) { return kRecentMenuFirstId + entry; }

// The entry a File-menu command chooses, or -1 when the id is no recent item
// or names an entry the list doesn't have.
int recentEntryForCommand(int id, int recentCount);

// The File-menu edits after promoteRecentPaths, in this order: the separator
// before Exit (the list was empty), a new item at insertPosition, then items
// at positions recentMenuPosition(0 .. relabelThrough) get their id and label
// again. relabelThrough -1: the menu stays as it is.
struct RecentMenuEdit {
  bool insertSeparator = false;
  int insertPosition = -1;
  int relabelThrough = -1;
  bool operator==(const RecentMenuEdit&) const = default;
};
RecentMenuEdit recentMenuEdit(const RecentPromotion& promotion, int countBefore);

}  // namespace tesk
