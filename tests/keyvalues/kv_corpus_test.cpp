// The parser and rewriter on the real VMT files of the shared corpus: each
// file's verdict and error line from MANIFEST.tsv, and write-after-read round trips.
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "keyvalues/kv_edit.h"
#include "keyvalues/kv_parser.h"
#include "keyvalues/kv_rewriter.h"
#include "tests/support/test_support.h"

namespace tesk {
namespace {

struct CorpusVmt {
  std::string file;  // e.g. "vmt/sdk/..."
  int errorLine;     // 0 when the file parses
  std::string rule;  // the note's name for what breaks the file, "unquoted key: $key"
};

// Rows of MANIFEST.tsv for vmt/ files; the notes open with "strict parse: ok"
// or "strict parse: fails at line N, <rule>".
std::vector<CorpusVmt> corpusVmts() {
  std::ifstream in(test::corpusPath("MANIFEST.tsv"));
  std::vector<CorpusVmt> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("vmt/", 0) != 0) continue;
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      fields.push_back(line.substr(start, tab - start));
    fields.push_back(line.substr(start));
    if (fields.size() < 5) ADD_FAILURE() << "short row: " << line;
    if (fields.size() < 5) continue;
    const std::string& notes = fields[4];
    const std::string fails = "strict parse: fails at line ";
    CorpusVmt row{fields[0], 0, ""};
    if (notes.rfind(fails, 0) == 0) {
      size_t digits = 0;
      row.errorLine = std::stoi(notes.substr(fails.size()), &digits);
      const size_t rule = fails.size() + digits + 2;  // after "N, "
      row.rule = notes.substr(rule, notes.find(';', rule) - rule);
    }
    else if (notes.rfind("strict parse: ok", 0) != 0)
      ADD_FAILURE() << "no verdict: " << line;
    rows.push_back(row);
  }
  return rows;
}

std::string readText(const std::string& path) {
  const auto bytes = test::readFile(path);
  return std::string(bytes.begin(), bytes.end());
}

// The text as the rewriter must give it back: a bare root name gains quotes.
// Found here without the parser, so a fault in its positions can't hide.
std::string withRootQuoted(const std::string& t, size_t& shift) {
  size_t i = 0;
  while (i < t.size()) {
    if (t[i] == ' ' || t[i] == '\t' || t[i] == '\r' || t[i] == '\n') {
      ++i;
    } else if (t.compare(i, 2, "//") == 0) {
      while (i < t.size() && t[i] != '\n') ++i;
    } else if (t[i] == '/') {
      ++i;
    } else {
      break;
    }
  }
  shift = 0;
  if (i >= t.size() || t[i] == '"') return t;
  size_t end = i;
  while (end < t.size() && std::isalnum(static_cast<unsigned char>(t[end]))) ++end;
  shift = 2;
  return t.substr(0, i) + '"' + t.substr(i, end - i) + '"' + t.substr(end);
}

// Keys and values of a sibling list and its blocks, flattened for comparison.
void flatten(const KvNode* n, std::vector<std::string>& out) {
  for (; n; n = n->next.get()) {
    std::string entry = n->key + " = ";
    if (n->value)
      entry += '"' + *n->value + '"';
    else if (n->children)
      entry += "{";
    else
      entry += formatKvNumber(n->number);
    out.push_back(entry);
    if (n->children) {
      flatten(n->children.get(), out);
      out.push_back("}");
    }
  }
}

// What the parser says it expected, for each kind of break the notes name.
std::string expectedFor(const std::string& rule) {
  if (rule.rfind("unquoted key", 0) == 0) return "key must be in double quotes";
  if (rule.rfind("root: bare name", 0) == 0)
    return "'{' expected after the name (a bare name holds only letters and digits; put it in double quotes)";
  if (rule.rfind("root: NUL byte", 0) == 0) return "NUL byte where the material name should be";
  if (rule.rfind("number followed by comma list", 0) == 0)
    return "number followed by ',': a value like this must be in double quotes";
  if (rule.rfind("end of file before closing brace", 0) == 0) return "'}' missing at end of file";
  ADD_FAILURE() << "a rule the test does not know: " << rule;
  return "";
}

TEST(KvCorpus, EveryVmtParsesOrFailsAtItsLineSayingWhy) {
  TESK_REQUIRE_CORPUS();
  const auto rows = corpusVmts();
  ASSERT_FALSE(rows.empty());
  for (const CorpusVmt& row : rows) {
    SCOPED_TRACE(row.file);
    const std::string path = test::corpusPath(row.file);
    test::MessageRecorder recorder;
    KvTree tree;
    EXPECT_EQ(readVMT(path, tree), row.errorLine == 0);
    if (row.errorLine == 0) {
      EXPECT_TRUE(recorder.messages().empty());
      continue;
    }
    ASSERT_EQ(recorder.messages().size(), 1u);
    EXPECT_EQ(recorder.messages()[0].text, path + ":\nsyntax error in line " + std::to_string(row.errorLine));
    VmtReadError error;
    EXPECT_FALSE(loadVMT(path, tree, &error));
    EXPECT_EQ(error.line, row.errorLine);
    EXPECT_EQ(error.expected, expectedFor(row.rule)) << row.rule;
  }
}

TEST(KvCorpus, RewritesKeepEverythingButTheEdits) {
  TESK_REQUIRE_CORPUS();
  test::TempDir dir;
  for (const CorpusVmt& row : corpusVmts()) {
    if (row.errorLine != 0) continue;
    SCOPED_TRACE(row.file);
    const std::string original = readText(test::corpusPath(row.file));
    size_t shift = 0;
    const std::string quoted = withRootQuoted(original, shift);
    KvTree tree;
    ASSERT_TRUE(readVMTMemory(original, row.file, tree));
    EXPECT_EQ(rewriteVMTText(tree), quoted);

    // One string value changed: exactly its token differs.
    KvNode& root = *tree.root;
    KvNode* edited = nullptr;
    for (KvNode* n = root.children.get(); n && !edited; n = n->next.get())
      if (n->value && findKey(root.children.get(), n->key) == n) edited = n;
    if (edited) {
      const std::string token = '"' + *edited->value + '"';
      ASSERT_EQ(original.substr(edited->valueStart, edited->valueEnd - edited->valueStart), token);
      setKeyString(root, edited->key, "edited/value");
      std::string expected = quoted;
      expected.replace(edited->valueStart + shift, token.size(), "\"edited/value\"");
      EXPECT_EQ(rewriteVMTText(tree), expected);
    }

    // The first entry removed and one added, through the file, blank lines
    // dropped: the file reads back with exactly those changes.
    KvTree fresh;
    ASSERT_TRUE(readVMTMemory(original, row.file, fresh));
    std::vector<std::string> want;
    flatten(fresh.root.get(), want);
    if (fresh.root->children) {
      const KvNode* first = fresh.root->children.get();
      size_t skip = 1;
      if (first->children) {
        std::vector<std::string> inner;
        flatten(first->children.get(), inner);
        skip += inner.size() + 1;
      }
      want.erase(want.begin() + 1, want.begin() + 1 + static_cast<std::ptrdiff_t>(skip));
      removeKey(*fresh.root, first->key);
    } else {
      want = {fresh.root->key + " = {", "}"};  // an empty root block gains its first entry
    }
    setKeyNumber(*fresh.root, "$added", 0.5);
    want.insert(want.begin() + 1, "$added = 0.50000");
    const std::string path = dir.path("m.vmt");
    ASSERT_TRUE(rewriteVMT(path, fresh));
    ASSERT_TRUE(stripBlankLines(path));
    KvTree reread;
    test::MessageRecorder recorder;
    ASSERT_TRUE(readVMT(path, reread));
    std::vector<std::string> got;
    flatten(reread.root.get(), got);
    EXPECT_EQ(got, want);
  }
}

}  // namespace
}  // namespace tesk
