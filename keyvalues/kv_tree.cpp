// Release of KvNode lists and the case-folding key comparison.
#include "keyvalues/kv_tree.h"

#include <vector>

namespace tesk {

// Takes the node's own links into an explicit stack instead of letting each unique_ptr free its
// successor, so releasing a long sibling list or deep nesting uses no recursion. Each node popped
// from the stack has both links moved out before it is freed.
KvNode::~KvNode() {
  // A leaf node, or one the loop below has already unlinked, ends here. This early return is what
  // keeps every free inside the loop from recursing.
  if (!children && !next) return;
  std::vector<std::unique_ptr<KvNode>> pending;
  if (children) pending.push_back(std::move(children));
  if (next) pending.push_back(std::move(next));
  while (!pending.empty()) {
    std::unique_ptr<KvNode> node = std::move(pending.back());
    pending.pop_back();
    if (node->children) pending.push_back(std::move(node->children));
    if (node->next) pending.push_back(std::move(node->next));
    // `node` goes here with nothing linked, so its destructor returns at once.
  }
}

// Different lengths fail before any byte is read. Otherwise bytes are compared pairwise after
// folding only A-Z, so "Vtf" equals "vTF" while bytes above 127 must match exactly.
bool equalNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The cast to unsigned char keeps bytes above 127 as 128..255, so they never fall into the A-Z
    // range test. Folding adds 32, turning 'Q' (81) into 'q' (113).
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + ('a' - 'A'));
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + ('a' - 'A'));
    if (x != y) return false;
  }
  return true;
}

bool equalNoCase(const char* a, const char* b) {
  // A null pointer on either side gives false, even when both sides are null.
  if (!a || !b) return false;
  return equalNoCase(std::string_view(a), std::string_view(b));
}

namespace {

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// One term: "!" any number of times, then a symbol. False (and `valid`
// cleared) when it is no symbol.
bool termHolds(std::string_view term, bool& valid) {
  // Blanks are trimmed again after each "!", so "! !$WIN32" is read like "!!$WIN32". Each "!"
  // toggles the negation, so that term holds.
  term = trimmed(term);
  bool negate = false;
  while (!term.empty() && term.front() == '!') {
    negate = !negate;
    term = trimmed(term.substr(1));
  }
  // A symbol needs "$" and at least one more character, so a bare "$", "WIN32" or an empty term
  // clears `valid`.
  if (term.size() < 2 || term.front() != '$') {
    valid = false;
    return false;
  }
  for (const char c : term.substr(1))
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) {
      valid = false;
      return false;
    }
  const bool set = equalNoCase(term, "$WIN32") || equalNoCase(term, "$WINDOWS");
  // With set=false and negate=true, "!$X360" holds, and "$X360" does not.
  return set != negate;
}

}  // namespace

// The condition is split on "||" into alternatives and each alternative on "&&" into terms. Every
// term is checked, with no short-circuit, so one malformed term anywhere makes the whole condition
// false. Example "$X360||$WIN32&&!$OSX": the first alternative fails, the second has both terms
// true, so the result is true. "$WIN32||" leaves an empty last alternative, whose term is invalid,
// so the result is false.
bool kvConditionHolds(std::string_view condition) {
  if (trimmed(condition).empty()) return true;
  bool valid = true;
  bool any = false;
  size_t start = 0;
  for (;;) {
    const size_t orAt = condition.find("||", start);
    // When no "||" remains, a length of npos takes the rest of the text.
    const std::string_view alternative = condition.substr(start, orAt == std::string_view::npos ? orAt : orAt - start);
    bool all = true;
    size_t termStart = 0;
    for (;;) {
      const size_t andAt = alternative.find("&&", termStart);
      const std::string_view term =
          alternative.substr(termStart, andAt == std::string_view::npos ? andAt : andAt - termStart);
      // termHolds runs even after `all` is already false, so `valid` sees every term.
      if (!termHolds(term, valid)) all = false;
      if (andAt == std::string_view::npos) break;
      termStart = andAt + 2;
    }
    if (all) any = true;
    if (orAt == std::string_view::npos) break;
    start = orAt + 2;
  }
  return valid && any;
}

bool endsWithNoCase(std::string_view text, std::string_view ending) {
  // The size test comes first, so the substring start can't wrap below zero.
  return text.size() >= ending.size() && equalNoCase(text.substr(text.size() - ending.size()), ending);
}

}  // namespace tesk
