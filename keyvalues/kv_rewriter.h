// Writing an edited KvTree back over its own text, so comments, blanks and
// unknown entries survive, and removing the blank lines removed entries leave.
#pragma once

#include <string>
#include <string_view>

#include "keyvalues/kv_tree.h"
#include "platform/files.h"

namespace tesk {

// "%d" when the number is a 32-bit integer, else "%.5f" (0.5 gives 0.50000).
std::string formatKvNumber(double number);

// Output of one rewrite: the source text, how far it has been dealt with
// (copied or skipped), and the new text.
struct KvRewrite {
  std::string_view text;
  size_t cursor = 0;
  size_t copiedEnd = 0;  // where the last copy from `text` ended
  std::string out;
};

// Writes a sibling list and its blocks: unedited nodes as their source text
// (quoted keys quoted, bare keys and unedited bare values as they stood; an
// edited value is always written quoted), new string values and numbers in place of the old ones,
// added nodes (state 1) on a line of their own where they stand in the list,
// removed nodes (state -1) as the blanks around them only (a condition of
// theirs goes with them).
void writeNodes(KvRewrite& w, const KvNode* first);

// The whole new text of the tree: an unedited tree gives its text back byte
// for byte, except that a bare root name read strictly comes out quoted (one
// read tolerantly stays as it stood). Everything after
// the root block, stray NUL bytes included, is copied to the end. The tree's
// positions must come from tree.text.
std::string rewriteVMTText(const KvTree& tree);

// Writes rewriteVMTText to `path` through a temporary file beside it, so a
// failed write leaves the old file as it was. Returns false on failure, with
// the reason in `error`.
bool rewriteVMT(const std::string& path, const KvTree& tree, FileError* error = nullptr);

// Drops every line that holds only spaces, tabs and carriage returns (with its
// line feed); other lines are kept whole, a last line without a line feed too.
std::string stripBlankLinesText(std::string_view text);

// stripBlankLinesText on a file, replaced through a temporary file. A file
// that can't be read (or is larger than a VMT file may be) is left alone.
// Returns false when anything fails, with the reason in `error`.
bool stripBlankLines(const std::string& path, FileError* error = nullptr);

}  // namespace tesk
