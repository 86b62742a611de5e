// Fuzz target for the KeyValues parser and rewriter: any bytes go to
// readVMTMemory, in the strict and in the tolerant reading. A text the
// tolerant reading accepts must come back byte for byte from an unedited
// rewrite (a strict one too, but for a bare root name, which gains quotes);
// after an entry is changed, one removed and one added it must still parse
// with every other entry, nested ones too, as it was. Whatever the strict
// reading accepts, the tolerant one reads alike (but for a minus sign apart
// from its digits and a lone CR in a comment).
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
  if (!n.condition.empty()) line += " [" + n.condition + "]";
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

// Reads the text in one reading, checks the unedited rewrite, edits and
// checks the edited one. False when the reading refuses the text.
bool checkReading(const std::string& text, tesk::KvSyntax syntax, std::vector<std::string>* entries) {
  tesk::KvTree tree;
  if (!tesk::readVMTMemory(text, "fuzz.vmt", tree, syntax)) return false;
  if (!tree.root) std::abort();

  const tesk::KvNode& root = *tree.root;
  std::string expected = text;
  if (syntax == tesk::KvSyntax::Strict && text[root.keyStart] != '"')
    expected.insert(root.keyEnd, "\"").insert(root.keyStart, "\"");
  if (tesk::rewriteVMTText(tree) != expected) std::abort();
  if (entries) *entries = entriesOf(root);

  // The edits and what each must do, worked out before they run: the entry
  // that lookups find for the first entry's key gets a string (unless it is
  // a block; without one a new entry is added in front), the entry found for
  // the second one's key goes, "$fuzz" gets a number or is added in front.
  tesk::KvNode* children = tree.root->children.get();
  const tesk::KvNode* named = children ? tesk::findKey(children, children->key) : nullptr;
  const bool namedAdded = children && !named;
  const tesk::KvNode* removed = children && children->next ? tesk::findKey(children, children->next->key) : nullptr;
  const tesk::KvNode* fuzz = tesk::findKey(children, "$fuzz");
  const bool removesAdded = namedAdded && children->next && tesk::equalNoCase(children->next->key, children->key);
  std::vector<std::string> want;
  if (namedAdded && tesk::equalNoCase(children->key, "$fuzz")) {
    if (!removesAdded) want.push_back(children->key + " = 0.50000");
    else want.push_back("$fuzz = 0.50000");
  } else {
    if (!fuzz) want.push_back("$fuzz = 0.50000");
    if (namedAdded && !removesAdded) want.push_back(children->key + " = \"fuzz\"");
  }
  for (const tesk::KvNode* n = children; n; n = n->next.get()) {
    if (n == removed && !removesAdded) continue;
    const std::string condition = n->condition.empty() ? "" : " [" + n->condition + "]";
    if (n == fuzz && !fuzz->isBlock)
      want.push_back(n->key + " = 0.50000" + condition);
    else if (n == named && !named->isBlock)
      want.push_back(n->key + " = \"fuzz\"" + condition);
    else
      flatten(*n, want);
  }

  if (children) {
    if (tesk::setKeyString(*tree.root, children->key, "fuzz") == (named && named->isBlock)) std::abort();
    if (children->next) tesk::removeKey(*tree.root, children->next->key);
  }
  if (tesk::setKeyNumber(*tree.root, "$fuzz", 0.5) == (fuzz && fuzz->isBlock)) std::abort();
  tesk::KvTree again;
  if (!tesk::readVMTMemory(tesk::stripBlankLinesText(tesk::rewriteVMTText(tree)), "fuzz.vmt", again, syntax))
    std::abort();
  if (entriesOf(*again.root) != want) std::abort();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  silenceMessages();
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> tolerant, strict;
  const bool tolerantRead = checkReading(text, tesk::KvSyntax::Tolerant, &tolerant);
  // The readings differ on a minus sign apart from its digits ("- 3": -3
  // strictly, two tokens tolerantly) and on a lone CR, which ends a comment
  // only in the tolerant reading.
  bool differs = false;
  for (size_t i = 0; i < size && !differs; ++i) {
    const char next = i + 1 < size ? text[i + 1] : '\0';
    differs = (text[i] == '-' && (next == ' ' || next == '\t' || next == '\r' || next == '\n' || next == '/')) ||
              (text[i] == '\r' && next != '\n');
  }
  if (checkReading(text, tesk::KvSyntax::Strict, &strict) && !differs && (!tolerantRead || strict != tolerant))
    std::abort();
  return 0;
}
