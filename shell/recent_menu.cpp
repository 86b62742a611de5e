// The File menu's side of the recent working directories.
#include "shell/recent_menu.h"

namespace tesk {

// The id minus kRecentMenuFirstId is the entry, and it must lie below both kRecentMax and
// recentCount: id 1005 with two entries gives entry 2, which is not below 2, so -1.
int recentEntryForCommand(int id, int recentCount) {
  const int entry = id - kRecentMenuFirstId;
  return entry >= 0 && entry < kRecentMax && entry < recentCount ? entry : -1;
}

RecentMenuEdit recentMenuEdit(const RecentPromotion& promotion, int countBefore) {
  RecentMenuEdit edit;
  if (promotion.index < 0) return edit;
  // The separator goes in only when the menu had no entries, and an added entry takes the position
  // just past the old last one.
  edit.insertSeparator = countBefore == 0;
  if (promotion.added) edit.insertPosition = recentMenuPosition(countBefore);
  edit.relabelThrough = promotion.index;
  return edit;
}

}  // namespace tesk
