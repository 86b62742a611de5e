// KeyValues scanner and parser. Keys must be quoted inside blocks; only the
// root's name may stand bare. No escapes, no exponents, no #include lines.
#include "keyvalues/kv_parser.h"

#include <cstring>
#include <utility>

#include "platform/files.h"
#include "platform/platform.h"

namespace tesk {
namespace {

bool isBareNameChar(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isDigit(int c) { return c >= '0' && c <= '9'; }

bool parseText(std::string text, const std::string& name, KvTree& tree) {
  // An empty file is a failed read, not a syntax error.
  if (text.empty()) return false;
  KvScanner s;
  pointScanner(s, text.data(), text.size());
  s.line = 1;
  std::unique_ptr<KvNode> root = parseVMT(s);
  if (!root) {
    showMessage(nullptr, name + ":\nsyntax error in line " + std::to_string(s.line), " VMT parser",
                kMsgOk | kIconWarning);
    return false;
  }
  tree.text = std::move(text);
  tree.root = std::move(root);
  return true;
}

}  // namespace

void pointScanner(KvScanner& s, const char* text, size_t length) {
  s.text = text;
  s.length = length;
  s.cursor = 0;
  s.depth = 0;
  nextChar(s);
}

int skipBlanks(KvScanner& s) {
  for (;;) {
    const int c = s.current;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
      if (c == '\n') ++s.line;
      nextChar(s);
    } else if (c == '/') {
      nextChar(s);
      if (s.current != '/') continue;  // a lone slash is dropped
      // A comment runs to the line feed; a NUL byte inside it is part of it.
      const void* lf = std::memchr(s.text + s.cursor, '\n', s.length - s.cursor);
      if (!lf) {
        s.cursor = s.length;
        nextChar(s);
        return s.current;
      }
      s.cursor = static_cast<size_t>(static_cast<const char*>(lf) - s.text);
      nextChar(s);
    } else {
      return c;
    }
  }
}

bool parseVal(KvScanner& s, double& out) {
  bool negative = false;
  if (s.current == '-') {
    negative = true;
    nextChar(s);
    skipBlanks(s);
  }
  // Digit by digit and one division per fraction digit, not strtod: the
  // dialogs show these values with "%.2f" and must show what this gives.
  double value = 0;
  while (isDigit(s.current)) {
    value = value * 10 + (s.current - '0');
    nextChar(s);
  }
  if (s.current == '.') {
    nextChar(s);
    size_t fractionDigits = 0;
    while (isDigit(s.current)) {
      value = value * 10 + (s.current - '0');
      ++fractionDigits;
      nextChar(s);
    }
    for (size_t i = 0; i < fractionDigits; ++i) value /= 10;
  }
  out = negative ? -value : value;
  return true;
}

bool parseString(KvScanner& s, std::string& out) {
  if (s.current != '"') {
    trace("parseString error");
    return false;
  }
  const size_t begin = s.cursor;
  size_t end = begin;
  while (end < s.length) {
    const char c = s.text[end];
    if (c == '"' || c == '\0' || c == '\r' || c == '\n') break;
    ++end;
  }
  if (end == s.length || s.text[end] != '"' || end - begin > kKvMaxString) {
    trace("parseString error");
    return false;
  }
  out.assign(s.text + begin, end - begin);
  s.cursor = end + 1;
  nextChar(s);
  return true;
}

bool parsePair(KvScanner& s, std::unique_ptr<KvNode>*& tail) {
  auto node = std::make_unique<KvNode>();
  skipBlanks(s);
  node->keyStart = s.pos;
  if (!parseString(s, node->key)) return false;
  node->keyEnd = s.pos;
  skipBlanks(s);
  node->valueStart = s.pos;
  if (s.current == '"') {
    std::string value;
    if (!parseString(s, value)) return false;
    node->value = std::move(value);
  } else if (s.current == '{') {
    if (s.depth >= kKvMaxDepth) return false;
    ++s.depth;
    nextChar(s);
    skipBlanks(s);
    std::unique_ptr<KvNode>* childTail = &node->children;
    while (s.current == '"')
      if (!parsePair(s, childTail)) return false;
    skipBlanks(s);
    if (s.current != '}') return false;
    nextChar(s);
    --s.depth;
  } else {
    parseVal(s, node->number);
  }
  node->valueEnd = s.pos;
  skipBlanks(s);
  *tail = std::move(node);
  tail = &(*tail)->next;
  return true;
}

std::unique_ptr<KvNode> parseVMT(KvScanner& s) {
  auto root = std::make_unique<KvNode>();
  skipBlanks(s);
  trace("parseVMT");
  root->keyStart = s.pos;
  if (s.current == '"') {
    if (!parseString(s, root->key)) return nullptr;
  } else {
    const size_t begin = s.pos;
    while (isBareNameChar(s.current)) nextChar(s);
    if (s.pos == begin) return nullptr;
    root->key.assign(s.text + begin, s.pos - begin);
  }
  root->keyEnd = s.pos;
  skipBlanks(s);
  if (s.current != '{') return nullptr;
  root->valueStart = s.pos + 1;
  nextChar(s);
  skipBlanks(s);
  std::unique_ptr<KvNode>* tail = &root->children;
  while (s.current == '"')
    if (!parsePair(s, tail)) return nullptr;
  skipBlanks(s);
  if (s.current != '}') return nullptr;
  nextChar(s);
  root->valueEnd = s.pos;
  trace("parseVMT done");
  dumpTree(root.get(), std::string_view(s.text, s.length));
  return root;
}

bool readVMT(const std::string& path, KvTree& tree) {
  trace("materials '%s'", path.c_str());
  const auto bytes = readFileBytes(path);
  if (!bytes) return false;
  return parseText(std::string(bytes->begin(), bytes->end()), path, tree);
}

bool readVMTMemory(std::string text, const std::string& name, KvTree& tree) {
  return parseText(std::move(text), name, tree);
}

void dumpTree(const KvNode* first, std::string_view text, int level) {
  static const char kIndent[] = "                                                                ";
  const int indent = level * 2 < static_cast<int>(sizeof kIndent - 1) ? level * 2 : static_cast<int>(sizeof kIndent - 1);
  for (const KvNode* n = first; n; n = n->next.get()) {
    const bool block = n->children != nullptr;
    if (n->keyEnd <= text.size() && n->valueEnd <= text.size() && n->keyStart <= n->keyEnd &&
        n->valueStart <= n->valueEnd)
      trace("%.*s %.*s %.*s", indent, kIndent, static_cast<int>(n->keyEnd - n->keyStart), text.data() + n->keyStart,
            block ? 3 : static_cast<int>(n->valueEnd - n->valueStart), block ? "BLK" : text.data() + n->valueStart);
    if (block) dumpTree(n->children.get(), text, level + 1);
  }
}

}  // namespace tesk
