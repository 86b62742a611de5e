// Fuzz target for the KeyValues parser and rewriter: any bytes go to
// readVMTMemory. A text it accepts must come back unchanged from an unedited
// rewrite (but for a bare root name, which gains quotes), and after an entry
// is changed, one removed and one added it must still parse with every other
// entry, nested ones too, as it was.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "keyvalues/kv_edit.h"
#include "keyvalues/kv_parser.h"
#include "keyvalues/kv_rewriter.h"
#include "platform/platform.h"

namespace {

void silenceMessages() {
  // Syntax errors are reported as messages; a fuzzer wants none of them.
  static const bool installed = [] {
    tesk::setMessageHook([](const tesk::Message&) { return tesk::kAnswerOk; });
    return true;
  }();
  (void)installed;
}

// An entry and, for a block, its entries, as lines of text to compare.
void flatten(const tesk::KvNode& n, std::vector<std::string>& out) {
  std::string line = n.key + " = ";
  if (n.value)
    line += '"' + *n.value + '"';
  else if (n.isBlock)
    line += "{";
  else
    line += tesk::formatKvNumber(n.number);
  out.push_back(line);
  if (!n.isBlock) return;
  for (const tesk::KvNode* c = n.children.get(); c; c = c->next.get()) flatten(*c, out);
  out.push_back("}");
}

std::vector<std::string> entriesOf(const tesk::KvNode& root) {
  std::vector<std::string> out;
  for (const tesk::KvNode* n = root.children.get(); n; n = n->next.get()) flatten(*n, out);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  silenceMessages();
  const std::string text(reinterpret_cast<const char*>(data), size);
  tesk::KvTree tree;
  if (!tesk::readVMTMemory(text, "fuzz.vmt", tree)) return 0;
  if (!tree.root) std::abort();

  const tesk::KvNode& root = *tree.root;
  const bool bare = text[root.keyStart] != '"';
  std::string expected = text;
  if (bare) expected.insert(root.keyEnd, "\"").insert(root.keyStart, "\"");
  if (tesk::rewriteVMTText(tree) != expected) std::abort();

  // The edits and what each must do, worked out before they run: the first
  // entry gets a string (unless it is a block), the first entry with the
  // second one's key goes, "$fuzz" gets a number or is added in front.
  tesk::KvNode* children = tree.root->children.get();
  const tesk::KvNode* named = children && !children->isBlock ? children : nullptr;
  const tesk::KvNode* removed = children && children->next ? tesk::findKey(children, children->next->key) : nullptr;
  const tesk::KvNode* fuzz = tesk::findKey(children, "$fuzz");
  std::vector<std::string> want;
  if (!fuzz) want.push_back("$fuzz = 0.50000");
  for (const tesk::KvNode* n = children; n; n = n->next.get()) {
    if (n == removed) continue;
    if (n == fuzz && !fuzz->isBlock)
      want.push_back(n->key + " = 0.50000");
    else if (n == named)
      want.push_back(n->key + " = \"fuzz\"");
    else
      flatten(*n, want);
  }

  if (children) {
    if (tesk::setKeyString(*tree.root, children->key, "fuzz") == children->isBlock) std::abort();
    if (children->next) tesk::removeKey(*tree.root, children->next->key);
  }
  if (tesk::setKeyNumber(*tree.root, "$fuzz", 0.5) == (fuzz && fuzz->isBlock)) std::abort();
  tesk::KvTree again;
  if (!tesk::readVMTMemory(tesk::stripBlankLinesText(tesk::rewriteVMTText(tree)), "fuzz.vmt", again)) std::abort();
  if (entriesOf(*again.root) != want) std::abort();
  return 0;
}
