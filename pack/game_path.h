// Names of game files as the pack list compares them: lower case, forward
// slashes, no doubled or leading slashes. The game's file system ignores case
// and takes either slash, so two spellings of one file must meet.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_set>

namespace tesk {

// The longest name any pack reader takes from a file: the game opens nothing
// longer. The cap also bounds what many records aimed at one long text can
// make a reader copy.
constexpr size_t kMaxGamePathLength = 260;

// "Materials\\Brick//Wall01.VMT" -> "materials/brick/wall01.vmt"; a leading
// "./" or slash goes too.
std::string normalizeGamePath(std::string_view path);

// A set of game file names that answers case- and slash-blind: filled from
// a VPK directory (50,000 names and more) and asked once per dependency.
class GameFileIndex {
 public:
  void reserve(size_t count) { names_.reserve(count); }
  void add(std::string_view path) { names_.insert(normalizeGamePath(path)); }
  bool contains(std::string_view path) const { return names_.count(normalizeGamePath(path)) != 0; }
  size_t size() const { return names_.size(); }

 private:
  std::unordered_set<std::string> names_;
};

}  // namespace tesk
