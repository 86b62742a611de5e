// The File menu's recent items: command ids to entries, and the menu edits
// that follow a promotion of the working directory.
#include "shell/recent_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tesk {
namespace {

TEST(RecentMenu, CommandsChooseListedEntriesOnly) {
  struct Case {
    int id;
    int count;
    int entry;
  };
  // Command ids start at 1003 for entry 0, so an id picks entry id minus 1003, and only while that
  // entry is below the count: 1006 with four entries gives 3, but 1005 with two gives -1, as does
  // 1003 with none listed. 1002 lies before the first id and 1007 past the fourth slot.
  const std::vector<Case> cases = {{1003, 1, 0},  {1006, 4, 3},  {1005, 2, -1}, {1003, 0, -1},
                                   {1002, 4, -1}, {1007, 4, -1}, {1152, 4, -1}};
  for (const Case& c : cases) EXPECT_EQ(recentEntryForCommand(c.id, c.count), c.entry) << c.id << " of " << c.count;
  // Entry 2 sits at menu position 6 with id 1005, so positions start at 4 for entry 0 and ids at
  // 1003.
  EXPECT_EQ(recentMenuPosition(2), 6);
  EXPECT_EQ(recentMenuId(2), 1005);
}

// Runs the list half and the menu half together, as promoteWorkDir does.
TEST(RecentMenu, EditsFollowThePromotion) {
  struct Case {
    const char* name;
    std::vector<std::string> before;
    std::string workDir;
    RecentMenuEdit edit;
    std::vector<std::string> after;
  };
  // Each expected edit reads: whether a separator goes in (true only when the list was empty), the
  // menu position of a new item or -1, and the index of the entry that moved up or -1.
  const std::vector<Case> cases = {
      {"first directory: item and separator", {}, "C:\\a", {true, 4, 0}, {"C:\\a"}},
      {"already first: nothing", {"C:\\a", "C:\\b"}, "c:\\A", {false, -1, -1}, {"C:\\a", "C:\\b"}},
      {"new one appended, moved up", {"C:\\a", "C:\\b"}, "C:\\c", {false, 6, 2}, {"C:\\c", "C:\\a", "C:\\b"}},
      {"listed third moves up", {"C:\\a", "C:\\b", "C:\\c"}, "C:\\c", {false, -1, 2}, {"C:\\c", "C:\\a", "C:\\b"}},
      {"full list drops the oldest",
       {"C:\\a", "C:\\b", "C:\\c", "C:\\d"},
       "C:\\e",
       {false, -1, 3},
       {"C:\\e", "C:\\a", "C:\\b", "C:\\c"}},
      {"trailing backslash is another directory", {"C:\\a"}, "C:\\a\\", {false, 5, 1}, {"C:\\a\\", "C:\\a"}},
  };
  for (const Case& c : cases) {
    RecentPaths recent;
    for (const std::string& path : c.before) recent.entries[static_cast<size_t>(recent.recentCount++)].path = path;
    // Taken before the promotion, which can raise the count, so the edit can tell an appended item
    // (position 6 after two entries) from a full list that keeps four.
    const int countBefore = recent.recentCount;
    EXPECT_EQ(recentMenuEdit(promoteRecentPaths(recent, c.workDir), countBefore), c.edit) << c.name;
    std::vector<std::string> after;
    for (int i = 0; i < recent.recentCount; ++i) after.push_back(recent.entries[static_cast<size_t>(i)].path);
    EXPECT_EQ(after, c.after) << c.name;
  }
}

}  // namespace
}  // namespace tesk
