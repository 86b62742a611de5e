// KeyValues scanner and parser in its two readings. Strict: keys must be
// quoted inside blocks and only the root's name may stand bare. Tolerant:
// bare tokens, conditions and include lines too. No escapes, no exponents.
#include "keyvalues/kv_parser.h"

#include <cstdio>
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

bool tolerant(const KvScanner& s) { return s.syntax == KvSyntax::Tolerant; }

// True when `at` starts a "//" comment.
bool commentAt(const KvScanner& s, size_t at) { return at + 1 < s.length && s.text[at] == '/' && s.text[at + 1] == '/'; }

// A byte that may stand in a token without quotes: anything but blanks, line
// ends, quotes, braces and NUL ("//" is checked apart).
bool isBareByte(char c) {
  switch (c) {
    case ' ': case '\t': case '\r': case '\n': case '"': case '{': case '}': case '\0':
      return false;
    default:
      return true;
  }
}

// Notes why the parse stops here; the first reason given is the one kept.
bool failWith(KvScanner& s, std::string reason) {
  if (s.error.empty()) s.error = std::move(reason);
  return false;
}

// A character as a message shows it: 'x', or its byte value when it has no glyph.
std::string shownChar(int c) {
  if (c > ' ' && c < 127) return std::string("'") + static_cast<char>(c) + "'";
  char text[16];
  std::snprintf(text, sizeof text, "byte 0x%02X", static_cast<unsigned>(c & 0xFF));
  return text;
}

// Why a block can't go on where the scanner stands: neither a quoted key nor
// the closing brace is there.
bool failInBlock(KvScanner& s) {
  const int c = s.current;
  if (c == 0 && s.pos >= s.length) return failWith(s, "'}' missing at end of file");
  if (c == 0) return failWith(s, "NUL byte in the text");
  if (s.pos == s.emptyValueAt) return failWith(s, "value must be in double quotes, a number or a block");
  if (s.pos == s.numberEnd)
    return failWith(s, "number followed by " + shownChar(c) + ": a value like this must be in double quotes");
  if (c == '{') return failWith(s, "'{' without a key in double quotes before it");
  return failWith(s, "key must be in double quotes");
}

bool parseText(std::string text, KvTree& tree, VmtReadError* error, KvSyntax syntax) {
  // An empty file is a failed read, not a syntax error.
  if (text.empty()) {
    if (error) *error = VmtReadError{0, {}, FileError{FileError::Empty, {}, 0, 0}};
    return false;
  }
  KvScanner s;
  s.syntax = syntax;
  pointScanner(s, text.data(), text.size());
  s.line = 1;
  std::unique_ptr<KvNode> root = parseVMT(s);
  if (!root) {
    if (error) *error = VmtReadError{s.line, s.error.empty() ? "syntax error" : s.error, {}};
    return false;
  }
  tree.text = std::move(text);
  tree.root = std::move(root);
  tree.includes = std::move(s.includes);
  return true;
}

// The desktop program's one message for a text that does not parse.
bool showingSyntaxError(bool ok, const VmtReadError& error, const std::string& name) {
  if (!ok && error.line > 0)
    showMessage(nullptr, name + ":\nsyntax error in line " + std::to_string(error.line), " VMT parser",
                kMsgOk | kIconWarning);
  return ok;
}

}  // namespace

void pointScanner(KvScanner& s, const char* text, size_t length) {
  s.text = text;
  s.length = length;
  s.cursor = 0;
  s.depth = 0;
  s.error.clear();
  s.emptyValueAt = SIZE_MAX;
  s.numberEnd = SIZE_MAX;
  nextChar(s);
}

int skipBlanks(KvScanner& s) {
  for (;;) {
    const int c = s.current;
    if (c == ' ' || c == '\t' || c == '\n') {
      if (c == '\n') ++s.line;
      nextChar(s);
    } else if (c == '\r') {
      if (tolerant(s) && (s.cursor >= s.length || s.text[s.cursor] != '\n')) ++s.line;
      nextChar(s);
    } else if (c == '/') {
      nextChar(s);
      if (s.current != '/') continue;  // a lone slash is dropped
      if (tolerant(s)) {
        // The comment runs to the line end, a lone carriage return too.
        size_t end = s.cursor;
        while (end < s.length && s.text[end] != '\n' && s.text[end] != '\r') ++end;
        s.cursor = end;
        nextChar(s);
        continue;
      }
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
    return failWith(s, "'\"' expected");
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
    if (end == s.length) return failWith(s, "string runs past the end of the file");
    if (s.text[end] == '\0') return failWith(s, "NUL byte inside a string");
    if (s.text[end] != '"') return failWith(s, "string runs past the end of the line");
    return failWith(s, "string longer than " + std::to_string(kKvMaxString) + " characters");
  }
  out.assign(s.text + begin, end - begin);
  s.cursor = end + 1;
  nextChar(s);
  return true;
}

namespace {

// A token without quotes, from the current character up to a blank, line
// end, quote, brace, NUL, "//" or the end of the text, without the slashes
// at its end. Fails past kKvMaxString characters.
bool parseBare(KvScanner& s, std::string& out) {
  const size_t begin = s.pos;
  size_t end = begin;
  while (end < s.length && isBareByte(s.text[end]) && !commentAt(s, end)) ++end;
  // Slashes at its end are lone slashes, blanks as everywhere between tokens.
  while (end > begin && s.text[end - 1] == '/') --end;
  if (end - begin > kKvMaxString)
    return failWith(s, "text without quotes longer than " + std::to_string(kKvMaxString) + " characters");
  out.assign(s.text + begin, end - begin);
  s.cursor = end;
  nextChar(s);
  return true;
}

// A condition in brackets (the current character is "["), closed on its line.
bool parseCondition(KvScanner& s, KvNode& node) {
  if (!node.condition.empty() || node.conditionEnd != 0)
    return failWith(s, "a second condition for one entry");
  const size_t begin = s.cursor;
  size_t end = begin;
  while (end < s.length && end - begin <= kKvMaxString) {
    const char c = s.text[end];
    if (c == ']' || c == '\0' || c == '\r' || c == '\n') break;
    ++end;
  }
  if (end >= s.length || s.text[end] != ']') return failWith(s, "']' missing after the condition '['");
  node.conditionStart = s.pos;
  node.conditionEnd = end + 1;
  node.condition.assign(s.text + begin, end - begin);
  s.cursor = end + 1;
  nextChar(s);
  return true;
}

// A value without quotes: one token, a number when it reads whole as one as
// parseVal reads numbers, and else a string. Nothing at all (a "}" or NUL
// right after the key) is an empty number, as in the strict reading.
bool parseBareValue(KvScanner& s, KvNode& node) {
  std::string token;
  if (!parseBare(s, token)) return false;
  if (token.empty()) return true;
  const char first = token[0];
  if (first == '-' || first == '.' || isDigit(first)) {
    KvScanner number;
    pointScanner(number, token.data(), token.size());
    parseVal(number, node.number);
    if (number.pos >= token.size()) return true;
    node.number = 0;
  }
  node.value = std::move(token);
  node.valueBare = 1;
  return true;
}

// Parses entries up to the block's closing brace and passes it.
bool parseEntries(KvScanner& s, std::unique_ptr<KvNode>* tail) {
  if (tolerant(s)) {
    for (;;) {
      skipBlanks(s);
      if (s.current == '}' || s.pos >= s.length || s.current == 0) break;
      if (!parsePair(s, tail)) return false;
    }
  } else {
    while (s.current == '"')
      if (!parsePair(s, tail)) return false;
  }
  skipBlanks(s);
  if (s.current != '}') return failInBlock(s);
  nextChar(s);
  return true;
}

}  // namespace

bool parsePair(KvScanner& s, std::unique_ptr<KvNode>*& tail) {
  auto node = std::make_unique<KvNode>();
  skipBlanks(s);
  node->keyStart = s.pos;
  if (!tolerant(s) || s.current == '"') {
    if (!parseString(s, node->key)) return false;
  } else if (s.current == '{') {
    return failWith(s, "'{' without a key before it");
  } else if (s.current == '[') {
    return failWith(s, "condition '[' without an entry before it");
  } else {
    if (!parseBare(s, node->key)) return false;
    node->keyBare = 1;
  }
  node->keyEnd = s.pos;
  skipBlanks(s);
  if (tolerant(s) && s.current == '[') {
    if (!parseCondition(s, *node)) return false;
    skipBlanks(s);
  }
  node->valueStart = s.pos;
  if (s.current == '"') {
    std::string value;
    if (!parseString(s, value)) return false;
    node->value = std::move(value);
  } else if (s.current == '{') {
    node->isBlock = true;
    if (s.depth >= kKvMaxDepth)
      return failWith(s, "blocks nested deeper than " + std::to_string(kKvMaxDepth));
    ++s.depth;
    nextChar(s);
    skipBlanks(s);
    if (!parseEntries(s, &node->children)) return false;
    --s.depth;
  } else if (tolerant(s)) {
    if (s.pos >= s.length) return failWith(s, "value missing after the key '" + node->key + "' at end of file");
    if (!parseBareValue(s, *node)) return false;
  } else {
    parseVal(s, node->number);
  }
  node->valueEnd = s.pos;
  const bool emptyValue = node->valueEnd == node->valueStart && !node->value;
  if (!emptyValue && !node->value && s.text[node->valueEnd - 1] != '}') s.numberEnd = s.pos;
  skipBlanks(s);
  if (tolerant(s) && s.current == '[') {
    if (!parseCondition(s, *node)) return false;
    skipBlanks(s);
  }
  if (emptyValue) s.emptyValueAt = s.pos;
  *tail = std::move(node);
  tail = &(*tail)->next;
  return true;
}

namespace {

// "#include" and "#base" lines before the root block, with the file each
// names (quoted or bare). Stops at the first token that is neither.
bool parseIncludes(KvScanner& s) {
  for (;;) {
    skipBlanks(s);
    if (s.current != '#') return true;
    const size_t start = s.pos;
    size_t end = start;
    while (end < s.length && isBareByte(s.text[end]) && !commentAt(s, end)) ++end;
    const std::string_view directive(s.text + start, end - start);
    if (!equalNoCase(directive, "#include") && !equalNoCase(directive, "#base")) return true;
    KvInclude include;
    include.directive.assign(directive);
    include.line = s.line;
    include.start = start;
    s.cursor = end;
    nextChar(s);
    skipBlanks(s);
    bool named = false;
    if (s.current == '"') {
      if (!parseString(s, include.file)) return false;
      named = true;
    } else if (s.pos < s.length && isBareByte(s.text[s.pos]) && s.current != '[') {
      if (!parseBare(s, include.file)) return false;
      named = true;
    }
    if (!named) return failWith(s, "file name expected after " + include.directive);
    include.end = s.pos;
    s.includes.push_back(std::move(include));
  }
}

}  // namespace

std::unique_ptr<KvNode> parseVMT(KvScanner& s) {
  auto root = std::make_unique<KvNode>();
  if (tolerant(s) && s.pos == 0 && s.length >= 3 && std::memcmp(s.text, "\xEF\xBB\xBF", 3) == 0) {
    s.cursor = 3;
    nextChar(s);
  }
  skipBlanks(s);
  trace("parseVMT");
  if (tolerant(s) && !parseIncludes(s)) return nullptr;
  root->keyStart = s.pos;
  if (s.current == '"') {
    if (!parseString(s, root->key)) return nullptr;
  } else if (tolerant(s) && s.pos < s.length && isBareByte(s.text[s.pos]) && s.current != '[') {
    if (!parseBare(s, root->key)) return nullptr;
    root->keyBare = 1;
  } else {
    const size_t begin = s.pos;
    while (!tolerant(s) && isBareNameChar(s.current)) nextChar(s);
    if (s.pos == begin) {
      if (s.current == 0 && s.pos >= s.length) failWith(s, "material name expected, found the end of the file");
      else if (s.current == 0) failWith(s, "NUL byte where the material name should be");
      else if (s.current == '{') failWith(s, "material name expected before '{'");
      else if (tolerant(s)) failWith(s, "material name expected, found " + shownChar(s.current));
      else failWith(s, "material name expected (letters and digits, or any text in double quotes), found " +
                           shownChar(s.current));
      return nullptr;
    }
    root->key.assign(s.text + begin, s.pos - begin);
  }
  root->keyEnd = s.pos;
  const bool bareNameGoesOn = !tolerant(s) && root->keyStart != s.pos && s.text[root->keyStart] != '"' &&
                              s.current != 0 && s.current != ' ' && s.current != '\t' && s.current != '\r' &&
                              s.current != '\n' && s.current != '/' && s.current != '{';
  skipBlanks(s);
  if (tolerant(s) && s.current == '[') {
    if (!parseCondition(s, *root)) return nullptr;
    skipBlanks(s);
  }
  if (s.current != '{') {
    failWith(s, bareNameGoesOn ? "'{' expected after the name (a bare name holds only letters and digits; "
                                 "put it in double quotes)"
                               : "'{' expected after the name");
    return nullptr;
  }
  root->valueStart = s.pos + 1;
  root->isBlock = true;
  nextChar(s);
  skipBlanks(s);
  if (!parseEntries(s, &root->children)) return nullptr;
  root->valueEnd = s.pos;
  trace("parseVMT done");
  dumpTree(root.get(), std::string_view(s.text, s.length));
  return root;
}

std::string describeVmtReadError(const VmtReadError& error) {
  if (error.line > 0) return "syntax error in line " + std::to_string(error.line) + ": " + error.expected;
  return describeFileError(error.file);
}

bool loadVMT(const std::string& path, KvTree& tree, VmtReadError* error, KvSyntax syntax) {
  trace("materials '%s'", path.c_str());
  FileError fileError;
  const auto bytes = readWholeFile(path, kKvMaxFileSize, &fileError);
  if (!bytes) {
    if (error) *error = VmtReadError{0, {}, fileError};
    return false;
  }
  return parseText(std::string(bytes->begin(), bytes->end()), tree, error, syntax);
}

bool loadVMTMemory(std::string text, KvTree& tree, VmtReadError* error, KvSyntax syntax) {
  return parseText(std::move(text), tree, error, syntax);
}

bool readVMT(const std::string& path, KvTree& tree, KvSyntax syntax) {
  VmtReadError error;
  return showingSyntaxError(loadVMT(path, tree, &error, syntax), error, path);
}

bool readVMTMemory(std::string text, const std::string& name, KvTree& tree, KvSyntax syntax) {
  VmtReadError error;
  return showingSyntaxError(parseText(std::move(text), tree, &error, syntax), error, name);
}

void dumpTree(const KvNode* first, std::string_view text, int level) {
  static const char kIndent[] = "                                                                ";
  const int indent = level * 2 < static_cast<int>(sizeof kIndent - 1) ? level * 2 : static_cast<int>(sizeof kIndent - 1);
  for (const KvNode* n = first; n; n = n->next.get()) {
    const bool block = n->children != nullptr;
    if (n->keyEnd <= text.size() && n->valueEnd <= text.size() && n->keyStart <= n->keyEnd &&
        n->valueStart <= n->valueEnd)
      trace("%.*s %.*s %.*s%s%s%s", indent, kIndent, static_cast<int>(n->keyEnd - n->keyStart),
            text.data() + n->keyStart, block ? 3 : static_cast<int>(n->valueEnd - n->valueStart),
            block ? "BLK" : text.data() + n->valueStart, n->condition.empty() ? "" : " [",
            n->condition.c_str(), n->condition.empty() ? "" : "]");
    if (block) dumpTree(n->children.get(), text, level + 1);
  }
}

}  // namespace tesk
