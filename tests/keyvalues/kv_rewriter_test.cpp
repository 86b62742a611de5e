// The rewriter, the tree edits it writes back, and blank-line removal, on
// small inline texts and through files.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "keyvalues/kv_edit.h"
#include "keyvalues/kv_parser.h"
#include "keyvalues/kv_rewriter.h"
#include "tests/support/test_support.h"

namespace tesk {
namespace {

using namespace std::string_literals;

// Parses with the strict reading under the name "t.vmt", catching any message the read raises; a
// failed parse fails the test with the text and still returns the tree.
KvTree parsed(const std::string& text) {
  test::MessageRecorder quiet;
  KvTree tree;
  EXPECT_TRUE(readVMTMemory(text, "t.vmt", tree)) << text;
  return tree;
}

// Byte-for-byte copies between text and bytes, with no change of encoding.
std::string asText(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }
std::vector<uint8_t> asBytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// Each text must come back byte for byte: CRLF with tabs and a comment, no blanks at all, junk
// after the root, and bytes past a NUL. The `s` suffix keeps the literal whole past its first NUL.
TEST(KvRewriter, UneditedTreeComesBackAsItWas) {
  const std::vector<std::string> texts = {
      "\"r\"\r\n{\r\n\t\"a\"\t\t\"b\" // note\r\n\t\"n\" 1.50\r\n\t\"e\" { }\r\n\t\"p\"\r\n\t{\r\n\t\t\"q\" \"1\"\r\n\t}\r\n}\r\n",
      "\"r\"{\"a\"\"b\"}",
      "\"r\" { \"n\" - // minus\n 3 }\n// trailer\n}}} garbage",
      "\"r\" { } tail\0after a NUL\0"s,
  };
  for (const std::string& t : texts) EXPECT_EQ(rewriteVMTText(parsed(t)), t);
  // A bare root name is the one thing that changes.
  EXPECT_EQ(rewriteVMTText(parsed("// c\nLightmappedGeneric\n{\n\"a\" \"b\"\n}\n")),
            "// c\n\"LightmappedGeneric\"\n{\n\"a\" \"b\"\n}\n");
}

TEST(KvRewriter, EditsChangeOnlyTheirEntries) {
  const std::string text =
      "\"LightmappedGeneric\"\n{\n\t\"$basetexture\"  \"old\" // keep me\n\t\"$n\" 7\n\t\"$s\" \"x\"\n"
      "\t\"Proxies\"\n\t{\n\t\t\"$inner\" 0\n\t}\n}\n";
  // Captureless lambdas turn into the plain function pointer `edit`, and `name` labels the failure
  // through SCOPED_TRACE.
  struct EditCase {
    const char* name;
    void (*edit)(KvNode& root);
    std::string expected;
  };
  // Keys match ignoring case, so "$BASETEXTURE" finds "$basetexture". Only the value token is
  // replaced, so the two blanks and "// keep me" stay.
  const std::vector<EditCase> cases = {
      {"new string keeps blanks and comment", [](KvNode& r) { setKeyString(r, "$BASETEXTURE", "new/one"); },
       "\"LightmappedGeneric\"\n{\n\t\"$basetexture\"  \"new/one\" // keep me\n\t\"$n\" 7\n\t\"$s\" \"x\"\n"
       "\t\"Proxies\"\n\t{\n\t\t\"$inner\" 0\n\t}\n}\n"},
      {"number 2, 0.25 and -1",
       [](KvNode& r) {
         // Whole numbers are written bare and others with five decimals: 0.25 turns the quoted "x"
         // into 0.25000. The nested key is reached through findKey on "proxies", again ignoring
         // case.
         setKeyNumber(r, "$n", 2);
         setKeyNumber(r, "$s", 0.25);
         setKeyNumber(*findKey(r.children.get(), "proxies"), "$inner", -1);
       },
       "\"LightmappedGeneric\"\n{\n\t\"$basetexture\"  \"old\" // keep me\n\t\"$n\" 2\n\t\"$s\" 0.25000\n"
       "\t\"Proxies\"\n\t{\n\t\t\"$inner\" -1\n\t}\n}\n"},
      {"number over a string, string over a number",
       [](KvNode& r) {
         // A value may change kind; the blanks and comment around it stay.
         setKeyNumber(r, "$basetexture", 1);
         setKeyString(r, "$n", "seven");
       },
       "\"LightmappedGeneric\"\n{\n\t\"$basetexture\"  1 // keep me\n\t\"$n\" \"seven\"\n\t\"$s\" \"x\"\n"
       "\t\"Proxies\"\n\t{\n\t\t\"$inner\" 0\n\t}\n}\n"},
      {"removed entries leave their blanks",
       [](KvNode& r) {
         // A removed entry loses its tokens but keeps its blanks: "\t\"$n\" 7\n" becomes "\t \n".
         // A removed block leaves only its tabs and line feeds, and an absent key changes nothing.
         removeKey(r, "$n");
         removeKey(r, "proxies");
         removeKey(r, "$absent");
       },
       "\"LightmappedGeneric\"\n{\n\t\"$basetexture\"  \"old\" // keep me\n\t \n\t\"$s\" \"x\"\n\t\n\t\n}\n"},
      {"a value never takes a block's place",
       [](KvNode& r) {
         // Both setters return false on a key holding a block and leave it untouched. A plain
         // value still takes the edit.
         EXPECT_FALSE(setKeyString(r, "proxies", "x"));
         EXPECT_FALSE(setKeyNumber(r, "Proxies", 1));
         EXPECT_TRUE(setKeyNumber(r, "$n", 8));
       },
       "\"LightmappedGeneric\"\n{\n\t\"$basetexture\"  \"old\" // keep me\n\t\"$n\" 8\n\t\"$s\" \"x\"\n"
       "\t\"Proxies\"\n\t{\n\t\t\"$inner\" 0\n\t}\n}\n"},
      {"added entries follow the brace, last added first",
       [](KvNode& r) {
         // Each new entry goes right after the root's '{' as CRLF, key, space, value and space,
         // ahead of those added before it.
         setKeyNumber(r, "$translucent", 1);
         setKeyString(r, "$surfaceprop", "metal");
         setKeyNumber(r, "$envmapcontrast", 0.5);
       },
       "\"LightmappedGeneric\"\n{\r\n\"$envmapcontrast\" 0.50000 \r\n\"$surfaceprop\" \"metal\" \r\n\"$translucent\" 1 "
       "\n\t\"$basetexture\"  \"old\" // keep me\n\t\"$n\" 7\n\t\"$s\" \"x\"\n"
       "\t\"Proxies\"\n\t{\n\t\t\"$inner\" 0\n\t}\n}\n"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh parse, so no edit carries over.
    KvTree tree = parsed(text);
    c.edit(*tree.root);
    const std::string out = rewriteVMTText(tree);
    EXPECT_EQ(out, c.expected);
    // parsed() itself checks that the rewritten text reads again.
    KvTree again = parsed(out);  // every edit leaves a text that parses
  }
}

// "{}" is a block though empty, so neither setter replaces it.
TEST(KvRewriter, AnEmptyBlockIsABlockToo) {
  KvTree tree = parsed("\"r\" { \"e\" {} \"n\" 1 }");
  EXPECT_FALSE(setKeyNumber(*tree.root, "e", 2));
  EXPECT_FALSE(setKeyString(*tree.root, "e", "x"));
  EXPECT_TRUE(setKeyString(*tree.root, "n", "x"));
  EXPECT_EQ(rewriteVMTText(tree), "\"r\" { \"e\" {} \"n\" \"x\" }");
}

TEST(KvRewriter, OnlyTheFirstOfDuplicateKeysIsEdited) {
  // "k" and "K" are one key ignoring case. Edit and removal both act on the first, and its blanks
  // remain: "{ \"k\" \"1\" \"K\"" becomes "{   \"K\"".
  KvTree tree = parsed("\"r\" { \"k\" \"1\" \"K\" \"2\" }");
  setKeyString(*tree.root, "k", "x");
  removeKey(*tree.root, "k");  // the same first entry: now removed
  EXPECT_EQ(rewriteVMTText(tree), "\"r\" {   \"K\" \"2\" }");
}

// Lone slashes count as blanks; a removal must not bring two of them
// together as "//", which would comment out the rest of the line.
TEST(KvRewriter, RemovalNeverJoinsLoneSlashesIntoAComment) {
  // Slashes sit beside the removed keys. After removal the tokens are gone and slashes are kept
  // apart by a space, as `/"c"/"3"/` turns into `/ / /`.
  KvTree tree = parsed("\"r\" { \"a\" \"1\" /\"k\"/ \"v\" \"b\" \"2\" /\"c\"/\"3\"/ }");
  removeKey(*tree.root, "k");
  removeKey(*tree.root, "c");
  const std::string out = rewriteVMTText(tree);
  EXPECT_EQ(out, "\"r\" { \"a\" \"1\" / /  \"b\" \"2\" / / / }");
  const KvTree again = parsed(out);
  // Finding "b" shows that nothing after the slashes was commented out.
  EXPECT_TRUE(hasKey(again.root->children.get(), "b"));
}

// Whole values in 32-bit int range print as integers, and all others get five decimals.
// 2147483648.0 is one past that range, so it gets decimals, and 1e20 is written out without an
// exponent.
TEST(KvRewriter, FormatsNumbersAsIntegersWhenTheyAre) {
  const std::vector<std::pair<double, std::string>> cases = {
      {2, "2"},           {-1, "-1"},          {0, "0"},
      {0.25, "0.25000"},  {1.0 / 3, "0.33333"}, {-0.5, "-0.50000"},
      {2147483647, "2147483647"}, {-2147483648.0, "-2147483648"},
      {2147483648.0, "2147483648.00000"},  // past 32 bits: not truncated
      {1e20, "100000000000000000000.00000"},
  };
  for (const auto& [number, text] : cases) EXPECT_EQ(formatKvNumber(number), text) << number;
}

TEST(KvRewriter, LookupsFindTheFirstMatchIgnoringCase) {
  KvTree tree = parsed("\"r\" { \"$A\" \"text\" \"$n\" 0.5 \"$blk\" { } \"$a\" \"second\" }");
  const KvNode* first = tree.root->children.get();
  std::string s = "unchanged";
  double d = 9;
  EXPECT_TRUE(hasKey(first, "$a"));
  EXPECT_FALSE(hasKey(first, "$b"));
  EXPECT_TRUE(getKeyString(first, "$a", s));
  EXPECT_EQ(s, "text");
  EXPECT_TRUE(getKeyString(first, "$n", s));
  EXPECT_EQ(s, "");  // a number has no string value
  EXPECT_FALSE(getKeyString(first, "$none", s));
  // Lookups ignore case here too, and the first match wins.
  EXPECT_TRUE(getKeyNumber(first, "$N", d));
  EXPECT_EQ(d, 0.5);
  EXPECT_FALSE(getKeyNumber(first, "$none", d));
  // A failed number lookup sets the output to 0, overwriting the 0.5 read just before.
  EXPECT_EQ(d, 0);
}

TEST(KvRewriter, TracesTheEdits) {
  std::vector<std::string> lines;
  // The previous hook is kept so it can be put back before the test ends.
  const TraceHook previous = setTraceHook([&](const std::string& line) { lines.push_back(line); });
  KvTree tree = parsed("\"r\" { \"a\" \"b\" }");
  // Whatever the parse traced is dropped, leaving only the edits.
  lines.clear();
  setKeyString(*tree.root, "a", "c");
  setKeyString(*tree.root, "d", "e");
  setKeyNumber(*tree.root, "n", 1.5);
  removeKey(*tree.root, "zz");
  setTraceHook(previous);
  // Traces print numbers with six decimals ("1.500000"), unlike the five written to files.
  const std::vector<std::string> expected = {"update string a c", "entry found",        "update string d e",
                                             "generate new one",  "update float n 1.500000", "remove zz",
                                             "not in there"};
  EXPECT_EQ(lines, expected);
}

TEST(KvRewriter, StripBlankLinesDropsOnlyBlankLines) {
  // A blank line holds only spaces, tabs and CR. A CR that doesn't end a line, as in "\ra\n",
  // leaves that line kept.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a\r\n\t \r\nb\r\n", "a\r\nb\r\n"},
      {"\"r\"\n{\n\t \n}", "\"r\"\n{\n}"},  // last line without line feed is kept
      {"a\n \t\r", "a\n"},                  // a blank last line without line feed goes
      {"\n\n\n", ""},
      {"", ""},
      {"x\0\n\n"s, "x\0\n"s},  // a NUL is no blank
      {"  a  \n\r\n", "  a  \n"},
      {"\ra\n", "\ra\n"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(stripBlankLinesText(in), out) << in;
}

TEST(KvRewriter, RewritesFilesThroughAReplacement) {
  test::TempDir dir;
  const std::string path = dir.path("m.vmt");
  const std::string text = "\"r\"\r\n{\r\n\t\"$a\" \"1\"\r\n\t\"$b\" \"2\"\r\n}";
  test::writeFile(path, asBytes(text));
  KvTree tree;
  ASSERT_TRUE(readVMT(path, tree));
  // The removal leaves "\t \r\n", which stripBlankLines then drops. The added "$c" follows the
  // '{'.
  removeKey(*tree.root, "$a");
  setKeyNumber(*tree.root, "$c", 3);
  ASSERT_TRUE(rewriteVMT(path, tree));
  ASSERT_TRUE(stripBlankLines(path));
  EXPECT_EQ(asText(test::readFile(path)), "\"r\"\r\n{\r\n\"$c\" 3 \r\n\t\"$b\" \"2\"\r\n}");
  // Only m.vmt is left in the folder, so no temporary file remains.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.dir()), {}), 1);  // no temporary left

  // A target that can't be replaced stays as it was.
  const std::string blocked = dir.path("sub");
  std::filesystem::create_directory(blocked);
  // The target's folder doesn't exist, so the write must fail.
  EXPECT_FALSE(rewriteVMT(blocked + "/missing/m.vmt", tree));
  FileError error;
  EXPECT_FALSE(stripBlankLines(dir.path("absent.vmt"), &error));
  EXPECT_EQ(error.kind, FileError::Missing);
  EXPECT_FALSE(test::fileExists(dir.path("absent.vmt")));
  // Only a file of a VMT file's size is read whole.
  std::filesystem::resize_file(path, kKvMaxFileSize + 1);
  EXPECT_FALSE(stripBlankLines(path, &error));
  EXPECT_EQ(error.kind, FileError::TooLarge);
  EXPECT_EQ(std::filesystem::file_size(path), kKvMaxFileSize + 1);
}

}  // namespace
}  // namespace tesk
