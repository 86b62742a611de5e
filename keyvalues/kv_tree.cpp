// Release of KvNode lists and the case-folding key comparison.
#include "keyvalues/kv_tree.h"

#include <vector>

namespace tesk {

KvNode::~KvNode() {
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

bool equalNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + ('a' - 'A'));
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + ('a' - 'A'));
    if (x != y) return false;
  }
  return true;
}

bool equalNoCase(const char* a, const char* b) {
  if (!a || !b) return false;
  return equalNoCase(std::string_view(a), std::string_view(b));
}

bool endsWithNoCase(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() && equalNoCase(text.substr(text.size() - ending.size()), ending);
}

}  // namespace tesk
