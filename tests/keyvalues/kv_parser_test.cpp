// The KeyValues parser: what it accepts and where it stops, the values it
// reads, the syntax-error box, hostile input, and equalNoCase.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "keyvalues/kv_edit.h"
#include "keyvalues/kv_parser.h"
#include "tests/support/test_support.h"

namespace tesk {
namespace {

using namespace std::string_literals;

// Outcome of one text run through both readers: the box reader's result and message count, and the
// quiet reader's reason; the tree is the box reader's.
struct Parsed {
  bool ok = false;
  int errorLine = 0;  // from the message, 0 when none was shown
  size_t messages = 0;
  std::string expected;  // what the parser says it expected there
  KvTree tree;
};

// Records messages instead of showing them, so a syntax error's box can be counted and its line
// read back. A box whose text does not open with the lead leaves errorLine at 0, which the quiet
// reader's line check then catches.
Parsed parse(const std::string& text) {
  test::MessageRecorder recorder;
  Parsed p;
  p.ok = readVMTMemory(text, "t.vmt", p.tree);
  p.messages = recorder.messages().size();
  if (p.messages == 1) {
    const std::string& m = recorder.messages()[0].text;
    const std::string lead = "t.vmt:\nsyntax error in line ";
    if (m.compare(0, lead.size(), lead) == 0) p.errorLine = std::stoi(m.substr(lead.size()));
  }
  // The quiet reader fails alike, at the line the box shows, and says why.
  KvTree quiet;
  VmtReadError error;
  EXPECT_EQ(loadVMTMemory(text, quiet, &error), p.ok);
  EXPECT_EQ(error.line, p.errorLine);
  p.expected = error.expected;
  return p;
}

// expected defaults to empty, so every passing case also requires the quiet reader to give no
// reason.
struct Case {
  const char* name;
  std::string text;
  int errorLine;  // 0: parses
  std::string expected = "";
};

// Reasons shared by several cases; each must match the parser's text byte for byte.
const char kKeyUnquoted[] = "key must be in double quotes";
const char kBraceMissing[] = "'}' missing at end of file";
const char kPastTheLine[] = "string runs past the end of the line";
const char kPastTheFile[] = "string runs past the end of the file";
const char kBadValue[] = "value must be in double quotes, a number or a block";
const char kBraceAfterName[] = "'{' expected after the name";
const char kBareNameHint[] =
    "'{' expected after the name (a bare name holds only letters and digits; put it in double quotes)";

TEST(KvParser, AcceptsAndRejectsWithTheLineOfTheErrorAndWhatWasExpected) {
  const std::vector<Case> cases = {
      {"bare root name", "LightmappedGeneric\n{\n\t\"$basetexture\" \"a/b\"\n}\n", 0},
      {"quoted root name with underscore", "\"Light_mapped\"\n{\n}", 0},
      {"bare root name with underscore", "Light_mapped\n{\n}", 1, kBareNameHint},
      {"bare root name with hyphen", "\n\nLight-mapped\n{\n}", 3, kBareNameHint},
      {"numbers and empty block", "x { \"a\" 1 \"b\" -2.5 \"c\" {} }", 0},
      {"nested blocks, CRLF", "x\r\n{\r\n\t\"p\"\r\n\t{\r\n\t\t\"q\" { \"r\" \"s\" }\r\n\t}\r\n}\r\n", 0},
      {"comments and lone slashes", "// head\nx // after name\n{ / \n\"a\" \"b\" // after value\n// line\n/\n}", 0},
      {"lone slash as last character", "x { } /", 0},
      {"minus, comment, digits on the next line", "x {\n\"a\" - // c\n3\n}", 0},
      {"garbage after the root block", "x { \"a\" \"b\" } }}} \"\x01\xff", 0},
      {"NUL inside a comment", "x {\n// a\0b\n\"a\" \"b\"\n}"s, 0},
      {"empty key and value", "x { \"\" \"\" }", 0},
      {"unquoted value word", "x\n{\n\"a\" word\n}", 3, kBadValue},
      {"value word on the next line", "x\n{\n\"a\"\n\n word\n}", 5, kBadValue},
      {"unquoted key", "x\n{\n$key \"v\"\n}", 3, kKeyUnquoted},
      {"unquoted key after a number", "x\n{\n\"a\" 1\n$key \"v\"\n}", 4, kKeyUnquoted},
      {"condition key", "x\n{\n\"a\" \"b\"\n>=dx90\n{\n}\n}", 4, kKeyUnquoted},
      {"block without a key", "x\n{\n\"a\" \"b\"\n{ }\n}", 4, "'{' without a key in double quotes before it"},
      {"string broken by a line feed", "x\n{\n\"a\" \"b\nc\"\n}", 3, kPastTheLine},
      {"string broken by a carriage return", "x\n{\n\"a\" \"b\rc\"\n}", 3, kPastTheLine},
      {"key broken by a line feed", "x\n{\n\"a\n\" \"b\"\n}", 3, kPastTheLine},
      {"exponent", "x\n{\n\"a\" 1e5\n}", 3, "number followed by 'e': a value like this must be in double quotes"},
      {"comma list", "x\n{\n\"a\" 0.86,0.86\n}", 3,
       "number followed by ',': a value like this must be in double quotes"},
      {"only blanks and line feeds", " \n\n\t\n", 4, "material name expected, found the end of the file"},
      {"block without a name", "\n{ }", 2, "material name expected before '{'"},
      {"name of other characters", "$x { }", 1,
       "material name expected (letters and digits, or any text in double quotes), found '$'"},
      {"name without block", "x", 1, kBraceAfterName},
      {"name, then end of text", "x\n", 2, kBraceAfterName},
      {"quoted name, then a word", "\"x\"\nword {}", 2, kBraceAfterName},
      {"unterminated root name", "\"x", 1, kPastTheFile},
      {"ends inside a string", "x\n{\n\"a\" \"abc", 3, kPastTheFile},
      {"ends inside a block", "x\n{\n\"a\" \"b\"\n\n", 5, kBraceMissing},
      {"ends inside a nested block", "x\n{\n\"a\"\n{\n\"b\" 1\n", 6, kBraceMissing},
      {"NUL inside a string", "x\n{\n\"a\" \"b\0c\"\n}"s, 3, "NUL byte inside a string"},
      {"NUL between entries", "x\n{\n\"a\" \"b\"\n\0\n}"s, 4, "NUL byte in the text"},
      {"NUL as root name", "\0x {}"s, 1, "NUL byte where the material name should be"},
      {"no root block, just a pair", "\"a\" \"b\"", 1, kBraceAfterName},
      {"a byte without a glyph", "x\n{\n\x01\n}", 3, kKeyUnquoted},
      {"a byte without a glyph as name", "\xff {}", 1,
       "material name expected (letters and digits, or any text in double quotes), found byte 0xFF"},
  };
  // For each case: success exactly when no line is given, one box on failure and none on success,
  // and a root only on success.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Parsed p = parse(c.text);
    EXPECT_EQ(p.ok, c.errorLine == 0);
    EXPECT_EQ(p.messages, c.errorLine == 0 ? 0u : 1u);
    EXPECT_EQ(p.errorLine, c.errorLine);
    EXPECT_EQ(p.expected, c.expected);
    EXPECT_EQ(p.ok, p.tree.root != nullptr);
  }
}

TEST(KvParser, BuildsTheTreeInFileOrder) {
  // One string value, one number, and a block holding a string and an empty block, in that order,
  // so each next link can be followed.
  const Parsed p = parse("LightmappedGeneric\n{\n\t\"$basetexture\" \"a/b\"\n\t\"n\" 7 \"blk\" { \"x\" \"1\" \"y\" {} }\n}");
  ASSERT_TRUE(p.ok);
  const KvNode& root = *p.tree.root;
  EXPECT_EQ(root.key, "LightmappedGeneric");
  EXPECT_FALSE(root.value);
  const KvNode* a = root.children.get();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->key, "$basetexture");
  EXPECT_EQ(a->value, "a/b");
  EXPECT_EQ(a->state, 0);
  EXPECT_EQ(a->numberSet, 0);
  const KvNode* n = a->next.get();
  ASSERT_TRUE(n);
  EXPECT_FALSE(n->value);
  EXPECT_EQ(n->number, 7);
  const KvNode* blk = n->next.get();
  ASSERT_TRUE(blk);
  EXPECT_FALSE(blk->next);
  ASSERT_TRUE(blk->children);
  EXPECT_EQ(blk->children->value, "1");
  const KvNode* y = blk->children->next.get();
  ASSERT_TRUE(y);
  EXPECT_FALSE(y->value);
  EXPECT_FALSE(y->children);  // an empty block: neither children nor value
  // Positions: a key's token with its quotes, a block from "{" to "}".
  const std::string& t = p.tree.text;
  // Key positions cover the token as written: a bare name without quotes, a quoted key with its
  // quotes.
  EXPECT_EQ(t.substr(root.keyStart, root.keyEnd - root.keyStart), "LightmappedGeneric");
  // The root's value span starts just past '{'. Its end equals the text length because the text
  // ends with the closing brace, so the span runs to one past it.
  EXPECT_EQ(t[root.valueStart - 1], '{');
  EXPECT_EQ(root.valueEnd, t.size());
  EXPECT_EQ(t.substr(a->keyStart, a->keyEnd - a->keyStart), "\"$basetexture\"");
  EXPECT_EQ(t.substr(a->valueStart, a->valueEnd - a->valueStart), "\"a/b\"");
  EXPECT_EQ(t.substr(n->valueStart, n->valueEnd - n->valueStart), "7");
  EXPECT_EQ(t.substr(blk->valueStart, blk->valueEnd - blk->valueStart), "{ \"x\" \"1\" \"y\" {} }");
}

TEST(KvParser, ReadsNumbersDigitByDigit) {
  struct NumberCase {
    std::string text;
    double value;
  };
  const std::vector<NumberCase> cases = {
      {"1", 1},
      {"-2.5", -2.5},
      {"- 3", -3},
      {"-// to the end of the line\n3", -3},
      {".5", 0.5},
      {"3.", 3},
      {"-", 0},
      {".", 0},
      {"0.25", 0.25},
      // Built as 7 / 10 / 10; strtod would give the nearest double to 0.07.
      {"0.07", 0.06999999999999999},
      {"123.456", 123.45599999999999},
      {std::string(400, '9'), std::numeric_limits<double>::infinity()},
      {"0." + std::string(5000, '0') + "1", 0},
      {"-" + std::string(3000, '1') + "." + std::string(3000, '2'), -std::numeric_limits<double>::infinity()},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    // Each number is the value of key "a" in root "x", so it lands in the first child's number
    // field. A lone "-" or "." still parses, as 0.
    const Parsed p = parse("x {\n\"a\" " + c.text + "\n}");
    ASSERT_TRUE(p.ok);
    ASSERT_TRUE(p.tree.root->children);
    // Exact equality: "0.07" must give the digit-by-digit result, not strtod's. 400 nines overflow
    // to infinity and 5000 zeros before the 1 fall to 0.
    EXPECT_EQ(p.tree.root->children->number, c.value);
  }
  // The scanner on its own, as the tint reader uses it: a word is no number
  // and is left where it is.
  KvScanner s;
  const std::string word = "x 5";
  // pointScanner sets the scanner on the text alone, without building a tree.
  pointScanner(s, word.data(), word.size());
  double v = 1;
  EXPECT_TRUE(parseVal(s, v));
  // parseVal returns true for a word but yields 0 and leaves current on 'x', so the caller still
  // sees the word.
  EXPECT_EQ(v, 0);
  EXPECT_EQ(s.current, 'x');
}

TEST(KvParser, RefusesOverlongStringsAndDeepNesting) {
  const std::string k1023(1023, 'k'), k1024(1024, 'k');
  // 1023 characters is the longest key or value accepted; one more fails at the line of that
  // string.
  EXPECT_TRUE(parse("x {\n\"" + k1023 + "\" \"" + k1023 + "\"\n}").ok);
  const Parsed longKey = parse("x {\n\"" + k1024 + "\" \"v\"\n}");
  EXPECT_EQ(longKey.errorLine, 2);
  EXPECT_EQ(longKey.expected, "string longer than 1023 characters");
  EXPECT_EQ(parse("x {\n\"k\"\n\"" + std::string(100000, 'v') + "\"\n}").errorLine, 3);
  EXPECT_EQ(parse("\"" + k1024 + "\" {}").errorLine, 1);

  auto nested = [](int depth) {
    std::string t = "x {\n";
    for (int i = 0; i < depth; ++i) t += "\"k\" {\n";
    for (int i = 0; i < depth; ++i) t += "}\n";
    return t + "}";
  };
  const Parsed deepest = parse(nested(kKvMaxDepth));
  EXPECT_TRUE(deepest.ok);
  // Too deep: refused at the opening brace past the limit, not by the stack.
  const Parsed tooDeep = parse(nested(kKvMaxDepth + 1));
  EXPECT_EQ(tooDeep.errorLine, kKvMaxDepth + 2);
  EXPECT_EQ(tooDeep.expected, "blocks nested deeper than 512");
  // 200000 levels fail at the same line as one level too many: the parser stops at the first brace
  // past the limit and reads no deeper.
  EXPECT_EQ(parse(nested(200000)).errorLine, kKvMaxDepth + 2);
  // Only open blocks count: many blocks side by side are fine.
  std::string wide = "x {\n";
  // Each of these blocks closes before the next opens, so depth never goes past two.
  for (int i = 0; i < 100000; ++i) wide += "\"k\" { \"a\" \"b\" }\n";
  EXPECT_TRUE(parse(wide + "}").ok);
}

TEST(KvParser, ReadVMTShowsTheSyntaxErrorBoxOnlyForBadText) {
  test::TempDir dir;
  test::MessageRecorder recorder;
  KvTree tree;
  // A missing file, an empty file and a folder all fail without a box; the recorder checks this at
  // 771.
  EXPECT_FALSE(readVMT(dir.path("missing.vmt"), tree));
  test::writeFile(dir.path("empty.vmt"), {});
  EXPECT_FALSE(readVMT(dir.path("empty.vmt"), tree));
  EXPECT_FALSE(readVMT(dir.dir().string(), tree));
  EXPECT_TRUE(recorder.messages().empty());

  const std::string bad = dir.path("bad.vmt");
  test::writeFile(bad, {'\n', ' ', '\n'});
  EXPECT_FALSE(readVMT(bad, tree));
  ASSERT_EQ(recorder.messages().size(), 1u);
  const Message& m = recorder.messages()[0];
  EXPECT_EQ(m.text, bad + ":\nsyntax error in line 3");
  EXPECT_EQ(m.caption, " VMT parser");
  EXPECT_EQ(m.style, kMsgOk | kIconWarning);
  EXPECT_EQ(m.owner, nullptr);
  // A failed read leaves the tree without a root.
  EXPECT_FALSE(tree.root);

  const std::string good = dir.path("good.vmt");
  const std::string text = "\"r\" { \"a\" \"b\" }";
  test::writeFile(good, std::vector<uint8_t>(text.begin(), text.end()));
  EXPECT_TRUE(readVMT(good, tree));
  EXPECT_EQ(tree.text, text);
  // The test expects key "a" to be found when asked for "A".
  EXPECT_TRUE(hasKey(tree.root->children.get(), "A"));
}

// The quiet reader says why a file gave no tree; none of these is read into
// memory first, and none shows a message.
TEST(KvParser, LoadVMTNamesTheCause) {
  test::TempDir dir;
  test::writeFile(dir.path("empty.vmt"), {});
  test::writeFile(dir.path("bad.vmt"), {'x', '\n', '{', '\n', '$', 'k', ' ', '"', 'v', '"', '\n', '}'});
  {
    // Created in its own scope so the stream closes and the empty file exists before it is
    // resized.
    std::ofstream huge(dir.path("huge.vmt"), std::ios::binary);
  }
  // resize_file extends the file without writing data; the 20 GB reason must come from the size
  // alone.
  std::filesystem::resize_file(dir.path("huge.vmt"), uint64_t{20} << 30);  // sparse: no disk space taken
  struct Case {
    std::string path;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {dir.path("missing.vmt"), "no such file"},
      {dir.dir().string(), "it is a folder, not a file"},
      {dir.path("empty.vmt"), "the file is empty"},
      {dir.path("huge.vmt"), "the file is 20 GB; the most tesk reads of this kind is 16 MB"},
      {dir.path("bad.vmt"), "syntax error in line 3: key must be in double quotes"},
#ifndef _WIN32
      {"/dev/zero", "not a regular file (a device or a pipe)"},
#endif
  };
  // Records any message so the check at 824 can prove loadVMT shows none for any of these causes.
  test::MessageRecorder recorder;
  for (const Case& c : cases) {
    KvTree tree;
    VmtReadError error;
    EXPECT_FALSE(loadVMT(c.path, tree, &error)) << c.path;
    EXPECT_EQ(describeVmtReadError(error), c.reason) << c.path;
    EXPECT_FALSE(tree.root);
  }
  EXPECT_TRUE(recorder.messages().empty());
}

TEST(KvParser, TracesTheStepsAndTheTree) {
  std::vector<std::string> lines;
  // setTraceHook returns the hook it replaces, restored at 840. Only EXPECTs come between, so the
  // restore always runs.
  const TraceHook previous = setTraceHook([&](const std::string& line) { lines.push_back(line); });
  KvTree tree;
  EXPECT_TRUE(readVMTMemory("\"r\"\n{\n\t\"a\" \"b\"\n\t\"c\" { \"d\" 1.50 }\n}", "t", tree));
  // The tree dump follows "parseVMT done", one line per node, with deeper nodes indented further
  // and blocks shown as BLK.
  const std::vector<std::string> expected = {
      "parseVMT", "parseVMT done", " \"r\" BLK", "   \"a\" \"b\"", "   \"c\" BLK", "     \"d\" 1.50",
  };
  EXPECT_EQ(lines, expected);
  lines.clear();
  test::MessageRecorder recorder;
  // A key broken by a line feed stops the trace at "parseString error": no "done" line and no tree
  // dump follow.
  EXPECT_FALSE(readVMTMemory("r { \"a\n\" }", "t", tree));
  EXPECT_EQ(lines, (std::vector<std::string>{"parseVMT", "parseString error"}));
  setTraceHook(previous);
}

TEST(KvParser, EqualNoCaseFoldsOnlyAsciiLetters) {
  EXPECT_TRUE(equalNoCase("$BaseTexture", "$basetexture"));
  EXPECT_FALSE(equalNoCase("$base", "$basetexture"));
  // A null pointer on either side compares unequal rather than as an empty string.
  EXPECT_FALSE(equalNoCase(static_cast<const char*>(nullptr), "x"));
  EXPECT_FALSE(equalNoCase("x", static_cast<const char*>(nullptr)));
  EXPECT_TRUE(equalNoCase("", ""));
  EXPECT_FALSE(equalNoCase("[", "{"));  // 0x5B and 0x7B differ by the case bit but are no letters
  // 0xC4 and 0xE4 also differ only by 0x20, but they lie outside ASCII, so they are not folded.
  EXPECT_FALSE(equalNoCase("\xC4", "\xE4"));
  // Length 3 strings with an inner NUL: the comparison reads past the NUL and still folds the
  // letters after it.
  EXPECT_TRUE(equalNoCase(std::string("A\0B", 3), std::string("a\0b", 3)));
}

}  // namespace
}  // namespace tesk
