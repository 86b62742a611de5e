// The KeyValues rewriter and blank-line removal. The text is built in memory
// and written once, through a temporary file that replaces the target.
#include "keyvalues/kv_rewriter.h"

#include <cstdint>
#include <cstdio>

#include "keyvalues/kv_parser.h"
#include "platform/files.h"
#include "platform/platform.h"

namespace tesk {
namespace {

void copyUpTo(KvRewrite& w, size_t position) {
  if (position > w.text.size()) position = w.text.size();
  if (w.cursor >= position) return;
  // Two lone slashes that a removed entry stood between must not meet as
  // "//", which would turn the rest of their line into a comment.
  if (w.cursor != w.copiedEnd && w.text[w.cursor] == '/' && !w.out.empty() && w.out.back() == '/') w.out += ' ';
  w.out.append(w.text.data() + w.cursor, position - w.cursor);
  w.cursor = position;
  w.copiedEnd = position;
}

void putQuoted(KvRewrite& w, const std::string& s) {
  w.out += '"';
  w.out += s;
  w.out += '"';
}

bool isBlankLineByte(char c) { return c == ' ' || c == '\t' || c == '\r'; }

}  // namespace

std::string formatKvNumber(double number) {
  char buffer[32];
  // Only numbers inside the 32-bit range may be truncated to compare back.
  if (number >= -2147483648.0 && number < 2147483648.0 && static_cast<double>(static_cast<int32_t>(number)) == number) {
    std::snprintf(buffer, sizeof buffer, "%d", static_cast<int>(number));
    return buffer;
  }
  const int length = std::snprintf(buffer, sizeof buffer, "%.5f", number);
  if (length >= 0 && static_cast<size_t>(length) < sizeof buffer) return buffer;
  std::string big(static_cast<size_t>(length) + 1, '\0');
  std::snprintf(big.data(), big.size(), "%.5f", number);
  big.resize(static_cast<size_t>(length));
  return big;
}

namespace {

// True when the bare token at [start, end) still says `text`: anything an
// edit put in its place is written quoted.
bool standsAsItWas(const KvRewrite& w, size_t start, size_t end, const std::string& text) {
  return end <= w.text.size() && start <= end && w.text.substr(start, end - start) == text;
}

// The key as it stood: quoted unless it stood bare and is unchanged.
void putKey(KvRewrite& w, const KvNode& n) {
  if (n.keyBare && standsAsItWas(w, n.keyStart, n.keyEnd, n.key)) {
    copyUpTo(w, n.keyEnd);
  } else {
    copyUpTo(w, n.keyStart);
    putQuoted(w, n.key);
    w.cursor = n.keyEnd;
  }
}

// Passes over a removed node's condition, keeping the blanks before it.
void skipCondition(KvRewrite& w, const KvNode& n) {
  if (n.conditionEnd == 0) return;
  copyUpTo(w, n.conditionStart);
  w.cursor = n.conditionEnd;
}

}  // namespace

void writeNodes(KvRewrite& w, const KvNode* first) {
  for (const KvNode* n = first; n; n = n->next.get()) {
    if (n->state == 1) {
      w.out += "\r\n";
      putQuoted(w, n->key);
      w.out += ' ';
      if (n->value)
        putQuoted(w, *n->value);
      else
        w.out += formatKvNumber(n->number);
      w.out += ' ';
    } else if (n->state < 0) {
      const bool conditionFirst = n->conditionEnd != 0 && n->conditionStart < n->valueStart;
      copyUpTo(w, n->keyStart);
      w.cursor = n->keyEnd;
      if (conditionFirst) skipCondition(w, *n);
      copyUpTo(w, n->valueStart);
      w.cursor = n->valueEnd;
      if (!conditionFirst) skipCondition(w, *n);
    } else {
      copyUpTo(w, n->keyStart);
      putKey(w, *n);
      copyUpTo(w, n->valueStart);
      if (n->value && n->valueBare && standsAsItWas(w, n->valueStart, n->valueEnd, *n->value)) {
        copyUpTo(w, n->valueEnd);
      } else if (n->value) {
        putQuoted(w, *n->value);
        w.cursor = n->valueEnd;
      } else if (n->children) {
        writeNodes(w, n->children.get());
        copyUpTo(w, n->valueEnd);
      } else if (n->numberSet) {
        w.out += formatKvNumber(n->number);
        w.cursor = n->valueEnd;
      } else {
        copyUpTo(w, n->valueEnd);
      }
    }
  }
}

std::string rewriteVMTText(const KvTree& tree) {
  KvRewrite w;
  w.text = tree.text;
  w.out.reserve(tree.text.size() + 256);
  writeNodes(w, tree.root.get());
  copyUpTo(w, w.text.size());
  return std::move(w.out);
}

bool rewriteVMT(const std::string& path, const KvTree& tree, FileError* error) {
  const std::string text = rewriteVMTText(tree);
  return writeFileReplacing(path, {{reinterpret_cast<const uint8_t*>(text.data()), text.size()}}, error);
}

std::string stripBlankLinesText(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  size_t start = 0;
  while (start < text.size()) {
    const size_t lf = text.find('\n', start);
    const size_t end = lf == std::string_view::npos ? text.size() : lf + 1;
    const size_t contentEnd = lf == std::string_view::npos ? text.size() : lf;
    bool blank = true;
    for (size_t i = start; i < contentEnd && blank; ++i) blank = isBlankLineByte(text[i]);
    if (!blank) kept.append(text.data() + start, end - start);
    start = end;
  }
  return kept;
}

bool stripBlankLines(const std::string& path, FileError* error) {
  const auto bytes = readWholeFile(path, kKvMaxFileSize, error);
  if (!bytes) return false;
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  const std::string kept = stripBlankLinesText(text);
  const bool ok = writeFileReplacing(path, {{reinterpret_cast<const uint8_t*>(kept.data()), kept.size()}}, error);
  trace("src = %d, f = %d, size = %d\n", static_cast<int>(text.size()), static_cast<int>(kept.size()),
        static_cast<int>(text.size()));
  return ok;
}

}  // namespace tesk
