// The tolerant reading of materials, as the game reads them: what it takes
// beyond the strict reading, what it still refuses (line and reason), that it
// reads every strict text alike, the rewriter on such texts, and the real VMT
// files of both corpora.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "keyvalues/kv_edit.h"
#include "keyvalues/kv_parser.h"
#include "keyvalues/kv_rewriter.h"
#include "tests/support/test_support.h"

namespace tesk {
namespace {

using namespace std::string_literals;

// A sibling list as one line: k="v" for a string, k=#n for a number,
// k={...} for a block, a condition after its entry in brackets.
std::string shape(const KvNode* n) {
  std::string out;
  for (; n; n = n->next.get()) {
    if (!out.empty()) out += "; ";
    out += n->key + "=";
    if (n->value)
      out += '"' + *n->value + '"';
    else if (n->isBlock)
      out += "{" + shape(n->children.get()) + "}";
    else
      out += "#" + formatKvNumber(n->number);
    if (!n->condition.empty()) out += " [" + n->condition + "]";
  }
  return out;
}

struct Read {
  bool ok = false;
  VmtReadError error;
  KvTree tree;
};

Read readTolerant(const std::string& text) {
  Read r;
  r.ok = loadVMTMemory(text, r.tree, &r.error, KvSyntax::Tolerant);
  return r;
}

TEST(KvTolerant, ReadsWhatTheGameReads) {
  struct Case {
    const char* name;
    std::string text;
    std::string tree;  // the root as shape() gives it
  };
  const Case cases[] = {
      {"keys and values without quotes", "LightmappedGeneric\n{\n\t$basetexture sprites/white\n\t$alpha .5\n}",
       "LightmappedGeneric={$basetexture=\"sprites/white\"; $alpha=#0.50000}"},
      {"a bare root name of any characters", "lightmapped_generic-2 { }", "lightmapped_generic-2={}"},
      {"comments right after tokens", "x//c\n{//c\n$a b//c\n\"$c\"//c\n\"d\"//c\n}//c",
       "x={$a=\"b\"; $c=\"d\"}"},
      {"tokens end at quotes and braces", "x{$a\"b\"$c{$d e}}", "x={$a=\"b\"; $c={$d=\"e\"}}"},
      {"a word that is no number is a string", "x { $a 1e5 $b 0.86,0.86 $c -x $d 3 }",
       "x={$a=\"1e5\"; $b=\"0.86,0.86\"; $c=\"-x\"; $d=#3}"},
      // Unlike the strict reading, which takes -3: the game reads two tokens.
      {"a minus sign apart from its digits", "x { $a - 3 b }", "x={$a=#0; 3=\"b\"}"},
      {"conditions after values and before blocks",
       "x\n{\n\"$a\" \"1\" [$X360]\n$a 2 [!$X360]\n\"p\" [$WIN32||$OSX]\n{\n}\n}",
       "x={$a=\"1\" [$X360]; $a=#2 [!$X360]; p={} [$WIN32||$OSX]}"},
      {"include lines before the root", "#include \"base.vmt\"\n#base other.vmt\npatch { include x }",
       "patch={include=\"x\"}"},
      {"the whole file on one line", "\"x\" { \"$a\" \"b\" \"p\" { \"q\" 1 } }", "x={$a=\"b\"; p={q=#1}}"},
      {"lone carriage returns", "x\r{\r$a b\r// c\r$d e\r}", "x={$a=\"b\"; $d=\"e\"}"},
      // Unlike the strict reading, where the comment runs on to the line feed.
      {"a lone carriage return in a comment", "x\n{\n// c\r$a b\n}", "x={$a=\"b\"}"},
      {"a byte order mark", "\xEF\xBB\xBFx { $a b }", "x={$a=\"b\"}"},
      {"quoted text as today, no escapes", "x { \"$a\" \"c:\\t\\\" }", "x={$a=\"c:\\t\\\"}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Read r = readTolerant(c.text);
    ASSERT_TRUE(r.ok) << describeVmtReadError(r.error);
    EXPECT_EQ(shape(r.tree.root.get()), c.tree);
  }
  const Read inc = readTolerant("// head\n#include \"base.vmt\"\n#BASE other.vmt\nx { }");
  ASSERT_EQ(inc.tree.includes.size(), 2u);
  EXPECT_EQ(inc.tree.includes[0].directive, "#include");
  EXPECT_EQ(inc.tree.includes[0].file, "base.vmt");
  EXPECT_EQ(inc.tree.includes[0].line, 2);
  EXPECT_EQ(inc.tree.includes[1].file, "other.vmt");
  EXPECT_EQ(inc.tree.text.substr(inc.tree.includes[1].start, inc.tree.includes[1].end - inc.tree.includes[1].start),
            "#BASE other.vmt");
}

TEST(KvTolerant, RefusesWhatTheGameRefusesWithTheLineAndWhy) {
  struct Case {
    std::string text;
    int line;
    std::string expected;
  };
  const Case cases[] = {
      {"x\n{\n$a b\n", 4, "'}' missing at end of file"},
      {"x\r\n{\r\n\t$a { $b c\r\n}", 4, "'}' missing at end of file"},
      {"x\n{\n$a b\n$c\n", 5, "value missing after the key '$c' at end of file"},
      {"x\n{\n$a b\n{ }\n}", 4, "'{' without a key before it"},
      {"}\nx { }", 1, "material name expected, found '}'"},
      {"\n{ }", 2, "material name expected before '{'"},
      {"x", 1, "'{' expected after the name"},
      {"x\n{\n\"a\" \"b\" [$X360\n}", 3, "']' missing after the condition '['"},
      {"x\n{\n[$X360] \"a\" \"b\"\n}", 3, "condition '[' without an entry before it"},
      {"x { \"a\" [$X] \"b\" [$Y] }", 1, "a second condition for one entry"},
      {"x\r{\r\"a\" \"b\rc\"\r}", 3, "string runs past the end of the line"},
      {"x\n{\n$a b\0c\n}"s, 3, "NUL byte in the text"},
      {"x { $a " + std::string(1024, 'v') + " }", 1, "text without quotes longer than 1023 characters"},
      {"#include\n{ }", 2, "file name expected after #include"},
      {"\xEF\xBB\xBF", 1, "material name expected, found the end of the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    const Read r = readTolerant(c.text);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.tree.root);
    EXPECT_EQ(r.error.line, c.line);
    EXPECT_EQ(r.error.expected, c.expected);
  }
  // The desktop's box names the line alike.
  test::MessageRecorder recorder;
  KvTree tree;
  EXPECT_FALSE(readVMTMemory("x\r{\r$a b\r", "m.vmt", tree, KvSyntax::Tolerant));
  ASSERT_EQ(recorder.messages().size(), 1u);
  EXPECT_EQ(recorder.messages()[0].text, "m.vmt:\nsyntax error in line 4");
}

// Whatever the strict reading takes, the tolerant one takes alike (but for a
// minus sign apart from its digits and a lone CR in a comment): no file tesk
// read before reads differently now.
TEST(KvTolerant, ReadsEveryStrictTextAlike) {
  const std::string texts[] = {
      "LightmappedGeneric\n{\n\t\"$basetexture\" \"a/b\"\n}\n",
      "x { \"a\" 1 \"b\" -2.5 \"c\" {} }",
      "// head\nx // after name\n{ / \n\"a\" \"b\" // after value\n// line\n/\n}",
      "x {\n\"b\" .5 \"c\" 3. \"d\" -\"e\" -}",
      "x { \"a\" }",
      "x { \"a\" 1/ \"b\" \"c\" }",
      "x { \"a\" \"b\" } }}} \"\x01\xff",
      "x {\n// a\0b\n\"a\" \"b\"\n}"s,
      "\"r\"\r\n{\r\n\t\"p\"\r\n\t{\r\n\t\t\"q\" { \"r\" \"s\" }\r\n\t}\r\n}\r\n",
  };
  for (const std::string& t : texts) {
    SCOPED_TRACE(t);
    KvTree strict;
    ASSERT_TRUE(loadVMTMemory(t, strict, nullptr, KvSyntax::Strict));
    const Read r = readTolerant(t);
    ASSERT_TRUE(r.ok) << describeVmtReadError(r.error);
    EXPECT_EQ(shape(r.tree.root.get()), shape(strict.root.get()));
  }
}

TEST(KvTolerant, ConditionsHoldForTheGameOnAWindowsPc) {
  const std::map<std::string, bool> cases = {
      {"", true},          {"$WIN32", true},           {"$windows", true},         {"!$X360", true},
      {"$X360", false},    {"!$WIN32", false},         {"$OSX||$WIN32", true},     {"$WIN32 && !$X360", true},
      {"$WIN32&&$OSX", false}, {"!!$WIN32", true},     {"WIN32", false},           {"$WIN32||", false},
  };
  for (const auto& [condition, holds] : cases) EXPECT_EQ(kvConditionHolds(condition), holds) << condition;
  // Lookups and edits take the entry meant for the PC.
  Read r = readTolerant("x { $a one [$X360] $a two [!$X360] $b three [$OSX] }");
  ASSERT_TRUE(r.ok);
  std::string value;
  EXPECT_TRUE(getKeyString(r.tree.root->children.get(), "$a", value));
  EXPECT_EQ(value, "two");
  EXPECT_FALSE(hasKey(r.tree.root->children.get(), "$b"));
}

TEST(KvTolerant, RewriteKeepsEveryByteButTheEdit) {
  const std::string texts[] = {
      "\xEF\xBB\xBF// c\r#include \"a.vmt\"\rLightmapped_Generic\r{\r\t$a b//c\r\t$n 1.50 [$X360]\r}\r",
      "x{$a\"b\"$c{$d e}}",
      "patch\n{\n\tinclude \"materials/a.vmt\"\n\tinsert\n\t{\n\t\t$alpha .5\n\t}\n}\ntail",
  };
  for (const std::string& t : texts) EXPECT_EQ(rewriteVMTText(readTolerant(t).tree), t);

  struct Edit {
    const char* name;
    void (*apply)(KvNode& root);
    std::string result;
  };
  const std::string text = "x\r\n{\r\n\t$basetexture walls/a//c\r\n\t$alpha .5\r\n\t$s b [$X360]\r\n\t$s c\r\n}\r\n";
  const Edit edits[] = {
      {"a bare value edited is written quoted", [](KvNode& root) { setKeyString(root, "$basetexture", "walls/b"); },
       "x\r\n{\r\n\t$basetexture \"walls/b\"//c\r\n\t$alpha .5\r\n\t$s b [$X360]\r\n\t$s c\r\n}\r\n"},
      {"a number", [](KvNode& root) { setKeyNumber(root, "$alpha", 0.25); },
       "x\r\n{\r\n\t$basetexture walls/a//c\r\n\t$alpha 0.25000\r\n\t$s b [$X360]\r\n\t$s c\r\n}\r\n"},
      {"the PC's entry of a key", [](KvNode& root) { setKeyString(root, "$s", "d"); },
       "x\r\n{\r\n\t$basetexture walls/a//c\r\n\t$alpha .5\r\n\t$s b [$X360]\r\n\t$s \"d\"\r\n}\r\n"},
      {"a removed entry takes its condition along",
       [](KvNode& root) {
         for (KvNode* n = root.children.get(); n; n = n->next.get())
           if (!n->condition.empty()) n->state = -1;
       },
       "x\r\n{\r\n\t$basetexture walls/a//c\r\n\t$alpha .5\r\n\t$s c\r\n}\r\n"},
      {"an added entry as today", [](KvNode& root) { setKeyString(root, "$surfaceprop", "metal"); },
       "x\r\n{\r\n\"$surfaceprop\" \"metal\" \r\n\t$basetexture walls/a//c\r\n\t$alpha .5\r\n\t$s b [$X360]\r\n"
       "\t$s c\r\n}\r\n"},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.name);
    Read r = readTolerant(text);
    ASSERT_TRUE(r.ok);
    e.apply(*r.tree.root);
    const std::string out = stripBlankLinesText(rewriteVMTText(r.tree));
    EXPECT_EQ(out, e.result);
    EXPECT_TRUE(readTolerant(out).ok);
  }
}

// Why a corpus file the game would not read either is refused: a reviewed
// table, by file name.
struct Refused {
  const char* file;
  int line;
  const char* expected;
};
const Refused kRefused[] = {
    // The last closing brace is missing.
    {"vmt/arccw/particle/muzzleflash2.vmt", 15, "'}' missing at end of file"},
    // No material at all: a resource fork a Mac left beside the real file.
    {"vmt/budhud/vgui/replay/thumbnails/overlays/transparentviewmodels_mac.vmt", 1,
     "NUL byte where the material name should be"},
    // A block opened inside "Proxies" with no name before it.
    {"vmt/mom/models/weapons/w_models/w_mom_l12g/l12gmetal.vmt", 21, "'{' without a key before it"},
};

void collectVmts(const std::string& dir, const std::string& base, std::vector<std::string>& out) {
  std::error_code ec;
  for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".vmt")
      out.push_back(base + std::filesystem::relative(it->path(), dir).generic_string());
  std::sort(out.begin(), out.end());
}

// Every real material: read as the game reads it (or refused as listed),
// written back byte for byte, one value edited with only that token changed,
// and an entry removed and one added reading back with just those changes.
TEST(KvTolerant, EveryCorpusVmtIsReadEditedAndRewritten) {
  TESK_REQUIRE_CORPUS();
  std::vector<std::string> files;
  collectVmts(test::corpusPath("vmt"), test::corpusPath("vmt") + "/", files);
  if (test::corpusExtraAvailable())
    collectVmts(test::corpusExtraPath("vmt"), test::corpusExtraPath("vmt") + "/", files);
  else
    std::printf("%s\n", test::corpusExtraMissingNote().c_str());
  ASSERT_GT(files.size(), 200u);
  size_t refused = 0;
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    const auto bytes = test::readFile(path);
    const std::string original(bytes.begin(), bytes.end());
    Read r = readTolerant(original);
    const Refused* listed = nullptr;
    for (const Refused& row : kRefused)
      if (path == test::corpusPath(row.file)) listed = &row;
    if (listed) {
      ++refused;
      EXPECT_FALSE(r.ok);
      EXPECT_EQ(r.error.line, listed->line);
      EXPECT_EQ(r.error.expected, listed->expected);
      continue;
    }
    ASSERT_TRUE(r.ok) << describeVmtReadError(r.error);
    EXPECT_EQ(rewriteVMTText(r.tree), original);

    // The first string value of the root that lookups find: only its token changes.
    KvNode& root = *r.tree.root;
    for (KvNode* n = root.children.get(); n; n = n->next.get()) {
      if (!n->value || findKey(root.children.get(), n->key) != n) continue;
      const size_t start = n->valueStart, end = n->valueEnd;
      setKeyString(root, n->key, "edited/value");
      std::string expected = original;
      expected.replace(start, end - start, "\"edited/value\"");
      EXPECT_EQ(rewriteVMTText(r.tree), expected);
      break;
    }

    Read fresh = readTolerant(original);
    KvNode& freshRoot = *fresh.tree.root;
    std::string rest;
    if (KvNode* first = freshRoot.children.get()) {
      first->state = -1;
      rest = shape(first->next.get());
    }
    setKeyNumber(freshRoot, "$added", 0.5);
    const std::string updated = stripBlankLinesText(rewriteVMTText(fresh.tree));
    const Read again = readTolerant(updated);
    ASSERT_TRUE(again.ok) << describeVmtReadError(again.error);
    EXPECT_EQ(shape(again.tree.root->children.get()), "$added=#0.50000" + (rest.empty() ? "" : "; " + rest));
  }
  EXPECT_EQ(refused, std::size(kRefused));
}

}  // namespace
}  // namespace tesk
