// Tree edits and lookups by key. Only the first entry of a key whose
// condition holds on a Windows PC is touched; later duplicates and entries
// for other platforms stay as they are.
#include "keyvalues/kv_edit.h"

#include <memory>
#include <utility>

#include "platform/platform.h"

namespace tesk {
namespace {

// New entries go to the front, which the rewriter writes right after the
// block's opening brace.
KvNode& addFront(KvNode& block, std::string_view key) {
  auto node = std::make_unique<KvNode>();
  node->key.assign(key);
  node->state = 1;
  node->next = std::move(block.children);
  block.children = std::move(node);
  return *block.children;
}

}  // namespace

const KvNode* findKey(const KvNode* first, std::string_view key) {
  for (const KvNode* n = first; n; n = n->next.get())
    if (equalNoCase(n->key, key) && entryApplies(*n)) return n;
  return nullptr;
}

KvNode* findKey(KvNode* first, std::string_view key) {
  return const_cast<KvNode*>(findKey(static_cast<const KvNode*>(first), key));
}

bool setKeyString(KvNode& block, std::string_view key, std::string_view text) {
  const std::string k(key), t(text);
  trace("update string %s %s", k.c_str(), t.c_str());
  if (KvNode* n = findKey(block.children.get(), key)) {
    trace("entry found");
    if (n->isBlock) return false;
    n->value = t;
    n->valueBare = 0;  // an edited value is written quoted
    return true;
  }
  trace("generate new one");
  addFront(block, key).value = t;
  return true;
}

bool setKeyNumber(KvNode& block, std::string_view key, double number) {
  const std::string k(key);
  trace("update float %s %f", k.c_str(), number);
  if (KvNode* n = findKey(block.children.get(), key)) {
    // The rewriter writes a block's entries, never a number in its place.
    if (n->isBlock) return false;
    n->value.reset();
    n->number = number;
    n->numberSet = 1;
    return true;
  }
  addFront(block, key).number = number;
  return true;
}

void removeKey(KvNode& block, std::string_view key) {
  const std::string k(key);
  trace("remove %s", k.c_str());
  KvNode* n = findKey(block.children.get(), key);
  if (!n) {
    trace("not in there");
    return;
  }
  if (n->state != 1) {
    n->state = -1;
    return;
  }
  // An entry an edit added has no text to leave out: it goes from the list.
  for (std::unique_ptr<KvNode>* link = &block.children; *link; link = &(*link)->next)
    if (link->get() == n) {
      std::unique_ptr<KvNode> gone = std::move(*link);
      *link = std::move(gone->next);
      return;
    }
}

bool hasKey(const KvNode* first, std::string_view key) { return findKey(first, key) != nullptr; }

bool getKeyNumber(const KvNode* first, std::string_view key, double& out) {
  const KvNode* n = findKey(first, key);
  out = n ? n->number : 0;
  return n != nullptr;
}

bool getKeyString(const KvNode* first, std::string_view key, std::string& out) {
  const KvNode* n = findKey(first, key);
  if (!n) return false;
  out = n->value ? *n->value : std::string();
  return true;
}

}  // namespace tesk
