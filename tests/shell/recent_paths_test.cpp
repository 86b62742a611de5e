// The recent working directories: menu labels of long and short paths, and the
// move of the working directory to the front of the list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/recent_paths.h"

namespace tesk {
namespace {

// Lengths in the case names are those of the paths. A path of up to 69 characters stays whole. A
// longer one drops folders after the drive and first folder, one at a time, behind "\...", until
// it fits: the 73-character case loses materials, some, deeper and folder, ending at 48. Failing
// that, only the drive and last folder stay. A path with no such cut keeps its first 50 characters
// followed by "...".
TEST(RecentLabel, ShortensLongPathsAtSeparators) {
  const std::string folder43(43, 'f');
  const std::string folder70(70, 'g');
  struct Case {
    const char* name;
    int number;
    std::string path;
    std::string label;
  };
  const std::vector<Case> cases = {
      {"whole (43)", 1, "C:\\work\\maps\\textures\\materials\\walls\\brick",
       "&1 C:\\work\\maps\\textures\\materials\\walls\\brick"},
      {"cut after the first folder (78)", 1,
       "C:\\Documents and Settings\\someone\\My Documents\\mapping\\materialsrc\\walls\\brick",
       "&1 C:\\Documents and Settings\\...\\materialsrc\\walls\\brick"},
      {"first cut that fits wins (73)", 1,
       "C:\\short\\materials\\some\\deeper\\folder\\structure\\here\\and\\there\\again\\more",
       "&1 C:\\short\\...\\structure\\here\\and\\there\\again\\more"},
      {"drive and last folder (92)", 1, "E:\\projects\\levels\\materials\\nature\\rocks\\cliffs\\" + folder43,
       "&1 E:\\...\\" + folder43},
      {"last folder longer than 50 (75)", 1, "C:\\a\\" + folder70,
       "&1 ...\\" + ("C:\\a\\" + folder70).substr(0, 50) + "..."},
      {"69 characters whole", 2, "C:\\" + std::string(66, 'x'), "&2 C:\\" + std::string(66, 'x')},
      {"70 characters cut", 3, "C:\\" + std::string(67, 'x'), "&3 ...\\C:\\" + std::string(47, 'x') + "..."},
      {"no separator", 4, std::string(80, 'n'), "&4 " + std::string(50, 'n') + "..."},
      {"one separator, short last part", 1, std::string(60, 'd') + "/" + std::string(20, 'e'),
       "&1 " + std::string(50, 'd') + "..."},
      {"slash separates too", 1, "C:/" + std::string(50, 'a') + "/" + std::string(20, 'b') + "/end",
       "&1 C:\\.../end"},
  };
  for (const Case& c : cases) EXPECT_EQ(recentLabelText(c.number, c.path), c.label) << c.name;
}

// A long first component used to be copied whole before the last one.
TEST(RecentLabel, NeverLongerThan127) {
  // With a 50-character last part, a 200-character first part is cut to 70, so the label comes to
  // exactly 127: 3 for "&1 ", then 70, then 4 for "\...", then 50.
  const std::string last = "\\" + std::string(49, 'z');  // 50, the longest kept whole
  EXPECT_EQ(recentLabelText(1, std::string(200, 'h') + "\\x" + last),
            "&1 " + std::string(70, 'h') + "\\..." + last);
  // Here the 100-character first part stays whole, because the label is only 109 long.
  EXPECT_EQ(recentLabelText(1, std::string(100, 'h') + "\\x\\y"), "&1 " + std::string(100, 'h') + "\\...\\y");

  // Extreme shapes: one huge component, long parts on both sides of a separator, runs of
  // separators, and a huge middle folder.
  const std::vector<std::string> paths = {
      std::string(1000, 'p'),
      std::string(500, 'p') + "\\" + std::string(500, 'q'),
      std::string(500, 'p') + "\\a\\" + std::string(40, 'q'),
      "C:" + std::string(300, '\\'),
      std::string(300, '\\') + "x",
      "C:\\" + std::string(40, 'a') + "\\" + std::string(400, 'b') + "\\c\\d",
  };
  // Only the length bound is checked here, not the text of the label.
  for (const std::string& p : paths) EXPECT_LE(recentLabelText(4, p).size(), kRecentLabelMax) << p.substr(0, 60);
}

// Fills the slots in order and gives each entry the label for its position, so the promotion test
// can see the labels renumbered.
RecentPaths listOf(const std::vector<std::string>& paths) {
  RecentPaths recent;
  for (const std::string& p : paths) {
    recent.entries[static_cast<size_t>(recent.recentCount)].path = p;
    makeRecentLabel(recent, recent.recentCount++);
  }
  return recent;
}

// Only the first recentCount slots belong to the list, so later slots are ignored.
std::vector<std::string> pathsOf(const RecentPaths& recent) {
  std::vector<std::string> paths;
  for (int i = 0; i < recent.recentCount; ++i) paths.push_back(recent.entries[static_cast<size_t>(i)].path);
  return paths;
}

TEST(RecentPromotion, MovesWorkDirToTheFront) {
  struct Case {
    const char* name;
    std::vector<std::string> before;
    std::string workDir;
    std::vector<std::string> after;
    int index;
    bool added;
  };
  // The index is the slot the directory was promoted from: its old place, or the slot it was
  // written into when new, which on a full list is slot 3, the oldest's. Added is true only when
  // the count grew, so replacing the oldest reports false. A directory already in slot 0 reports
  // -1 and nothing moves. Matching ignores letter case but not a trailing backslash.
  const std::vector<Case> cases = {
      {"first of an empty list", {}, "C:\\a", {"C:\\a"}, 0, true},
      {"entry 0 changes nothing", {"C:\\a", "C:\\b"}, "c:\\A", {"C:\\a", "C:\\b"}, -1, false},
      {"entry 2 to the top", {"C:\\a", "C:\\b", "C:\\c"}, "C:\\c", {"C:\\c", "C:\\a", "C:\\b"}, 2, false},
      {"letter case matches, keeps the list's text", {"C:\\a", "C:\\Maps"}, "c:\\MAPS", {"C:\\Maps", "C:\\a"}, 1,
       false},
      {"trailing backslash is another entry", {"C:\\a", "C:\\b"}, "C:\\b\\", {"C:\\b\\", "C:\\a", "C:\\b"}, 2, true},
      {"full list drops the oldest", {"C:\\a", "C:\\b", "C:\\c", "C:\\d"}, "C:\\e",
       {"C:\\e", "C:\\a", "C:\\b", "C:\\c"}, 3, false},
      {"full list, entry 3 to the top", {"C:\\a", "C:\\b", "C:\\c", "C:\\d"}, "C:\\d",
       {"C:\\d", "C:\\a", "C:\\b", "C:\\c"}, 3, false},
  };
  for (const Case& c : cases) {
    RecentPaths recent = listOf(c.before);
    const RecentPromotion done = promoteRecentPaths(recent, c.workDir);
    EXPECT_EQ(pathsOf(recent), c.after) << c.name;
    EXPECT_EQ(done.index, c.index) << c.name;
    EXPECT_EQ(done.added, c.added) << c.name;
    // Every label is checked, because moving an entry changes the number in front of it.
    for (int i = 0; i < recent.recentCount; ++i)
      EXPECT_EQ(recent.entries[static_cast<size_t>(i)].label, recentLabelText(i + 1, c.after[static_cast<size_t>(i)]))
          << c.name << " label " << i;
  }
}

TEST(RecentPromotion, EntriesMoveWithTheirNodes) {
  KvNode a, b, c;
  RecentPaths recent = listOf({"A", "B", "C"});
  recent.entries[0].node = &a;
  recent.entries[1].node = &b;
  recent.entries[2].node = &c;
  // Promoting C rotates slots 0 to 2, and each node pointer stays with its path.
  promoteRecentPaths(recent, "C");
  EXPECT_EQ(recent.entries[0].node, &c);
  EXPECT_EQ(recent.entries[1].node, &a);
  EXPECT_EQ(recent.entries[2].node, &b);
  // D is new and the list has room, so it is appended and moved to the front; B ends in slot 3 as
  // "&4 B".
  promoteRecentPaths(recent, "D");
  EXPECT_EQ(pathsOf(recent), (std::vector<std::string>{"D", "C", "A", "B"}));
  // A new entry comes with no node of its own.
  EXPECT_EQ(recent.entries[0].node, nullptr);
  EXPECT_EQ(recent.entries[0].label, "&1 D");
  EXPECT_EQ(recent.entries[3].label, "&4 B");
}

}  // namespace
}  // namespace tesk
