// The KeyValues tree: one KvNode per key/value pair with the source positions
// the rewriter needs, the KvTree that keeps a root with its text, equalNoCase.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tesk {

// One pair. A node holds exactly one kind of value: a string (value set), a
// block (isBlock; children, null for an empty block) or a number. Positions
// are byte offsets into the text the node was parsed from; nodes added by an
// edit have none and are written from their key and value alone.
struct KvNode {
  std::string key;                   // without quotes
  std::optional<std::string> value;  // without quotes, for a quoted string value
  size_t keyStart = 0;    // opening quote of the key, or first letter of a bare root name
  size_t keyEnd = 0;      // just after the key token
  size_t valueStart = 0;  // opening quote, "{" or first character of a number; after "{" for the root
  size_t valueEnd = 0;    // just after the closing quote, "}" or last digit
  size_t conditionStart = 0;  // "[" of the entry's condition, when it has one
  size_t conditionEnd = 0;    // just after its "]"
  std::string condition;      // the text between the brackets: "$X360", "!$X360", "$WIN32||$OSX"
  uint8_t keyBare = 0;    // the key stood without quotes; it is written back as it stood
  uint8_t valueBare = 0;  // the string value stood without quotes; written back as it stood until an edit
  uint8_t numberSet = 0;  // 1 once an edit gave the node a new number
  int8_t state = 0;       // 0 read from the text, 1 added by an edit, -1 removed by an edit
  double number = 0;      // the value when it is a number
  bool isBlock = false;   // the value is a braced block, an empty one too
  std::unique_ptr<KvNode> children;  // first entry of a block value, in file order
  std::unique_ptr<KvNode> next;      // next sibling

  KvNode() = default;
  KvNode(const KvNode&) = delete;
  KvNode& operator=(const KvNode&) = delete;
  // Unlinks iteratively: a sibling list of many thousand entries would
  // otherwise be released by one recursion per entry.
  ~KvNode();
};

// One "#include" or "#base" line before the root block. It is kept as text:
// the rewriter copies it unchanged, and the named file is not read.
struct KvInclude {
  std::string directive;  // "#include" or "#base", as written
  std::string file;       // the named file, without quotes
  int line = 0;           // the line the directive stands in
  size_t start = 0;       // the "#" of the directive
  size_t end = 0;         // just after the file name
};

// What a reader keeps of one file: the root block and the text it was parsed
// from, with the include lines before the root. The rewriter copies from
// `text`, so both travel together.
struct KvTree {
  std::string text;
  std::unique_ptr<KvNode> root;
  std::vector<KvInclude> includes;
};

// Whether an entry's condition holds for the game on a Windows PC, where the
// symbols $WIN32 and $WINDOWS are set and every other one ($X360, $OSX,
// $LINUX, $POSIX, $PS3, $GAMECONSOLE ...) is not. A condition is terms joined
// by "||" (any holds) of terms joined by "&&" (all hold); a term is a symbol,
// compared without case, after any number of "!". An empty condition holds;
// one that is not of this form does not.
bool kvConditionHolds(std::string_view condition);

// The node's own condition, by kvConditionHolds.
inline bool entryApplies(const KvNode& node) { return node.condition.empty() || kvConditionHolds(node.condition); }

// True when both strings are present, of equal length and equal after folding
// A-Z to a-z; other bytes compare unchanged. A null pointer never matches.
bool equalNoCase(std::string_view a, std::string_view b);
bool equalNoCase(const char* a, const char* b);

// True when `text` ends with `ending` under equalNoCase (".VTF" ends ".vtf").
bool endsWithNoCase(std::string_view text, std::string_view ending);

}  // namespace tesk
