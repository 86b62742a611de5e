// Fuzz target for the KeyValues parser and rewriter: any bytes go to
// readVMTMemory. A text it accepts must come back unchanged from an unedited
// rewrite (but for a bare root name, which gains quotes) and must still parse
// after an entry is changed, one removed and one added.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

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

  if (const tesk::KvNode* first = root.children.get()) {
    tesk::setKeyString(*tree.root, first->key, "fuzz");
    if (first->next) tesk::removeKey(*tree.root, first->next->key);
  }
  tesk::setKeyNumber(*tree.root, "$fuzz", 0.5);
  tesk::KvTree again;
  if (!tesk::readVMTMemory(tesk::stripBlankLinesText(tesk::rewriteVMTText(tree)), "fuzz.vmt", again)) std::abort();
  return 0;
}
