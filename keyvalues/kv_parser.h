// The KeyValues scanner and parser: VMT files and tesk.cfg into KvTree, with
// the line of the first syntax error. Keys, quoted strings and nesting are bounded.
//
// Two readings share the one parser:
//
// Strict: a named block of quoted keys; a value is a quoted string, a number
// or a block; only the root's name may stand bare (letters and digits).
//
// Tolerant, as the game reads materials: what every reader of VMT files in
// tesk asks for (tesk.cfg is read strictly). Everything the strict reading takes it takes alike
// (same tree), and besides:
// - keys and values without quotes: such a token ends at a blank, a quote, a
//   brace, "//" or the end of the line (a bare root name too); a bare value
//   that reads whole as a number (as parseVal reads them) is a number, any
//   other one a string. A minus sign and digits apart ("- 3") are two tokens,
//   as the game reads them, where the strict reading takes -3;
// - "//" comments anywhere, also right after a token;
// - a condition in brackets after a key ("key" [$X360] { ... }) or after a
//   value ("key" "value" [!$X360]), kept in the node;
// - "#include" and "#base" lines before the root block, kept in the tree;
// - a UTF-8 byte order mark at the start; a lone carriage return ends a line
//   as CRLF and LF do (a comment too, and it counts in the lines an error
//   names). Where a comment ends is so decided by its own line alone, and no
//   edit elsewhere in the file can move it.
// It still refuses, with the line and what was expected: a block that is not
// closed at the end of the file, a key with no value at the end of the file,
// "}" or "{" or a condition where a key belongs (outside any block a "}" has
// no block to close), a condition without its "]" on the same line, a quoted
// string not closed on its line, a key or string longer than kKvMaxString, a
// NUL byte, and nesting deeper than kKvMaxDepth. There are no escape
// sequences, and a lone "/" between tokens is a blank, as in the strict
// reading (so are slashes that end a bare token: "1/" is the number 1). As
// there, a key directly followed by "}" takes an empty number. Apart from a
// minus sign standing apart from its digits and a lone carriage return inside
// a comment, the tolerant reading gives every text the strict one takes the
// same tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "keyvalues/kv_tree.h"
#include "platform/files.h"

namespace tesk {

// Longest key or quoted string accepted; a longer one is a syntax error.
constexpr size_t kKvMaxString = 1023;
// Deepest nesting of blocks accepted below the root; deeper is a syntax error,
// so no text can exhaust the stack.
constexpr int kKvMaxDepth = 512;
// Largest VMT or configuration file read. Real ones hold a few kilobytes; the
// limit keeps a wrong file from being read whole into memory.
constexpr uint64_t kKvMaxFileSize = uint64_t{16} << 20;

// Which reading a parse follows; see the top of this file.
enum class KvSyntax : uint8_t { Tolerant, Strict };

// Scanner state over one text. `current` is the character at `pos`, or 0 once
// the text is used up (pos is then its length). A NUL byte inside the text is
// returned like any other character. Only skipBlanks counts lines.
struct KvScanner {
  const char* text = nullptr;
  size_t length = 0;
  size_t cursor = 0;  // next unread character
  size_t pos = 0;     // position of `current`
  int current = 0;
  int line = 1;
  int depth = 0;  // blocks open below the root
  KvSyntax syntax = KvSyntax::Strict;
  std::vector<KvInclude> includes;  // the include lines parseVMT met, tolerant reading only
  // Why the parse stopped, in a few words ("key must be in double quotes");
  // set where it fails, empty while it goes well.
  std::string error;
  // Where the text went on after a value that held no character of a number
  // (a bare word), and just after the last number read: a failure at one of
  // these places is the value's fault, not a key's.
  size_t emptyValueAt = SIZE_MAX;
  size_t numberEnd = SIZE_MAX;
};

inline void nextChar(KvScanner& s) {
  if (s.cursor < s.length) {
    s.pos = s.cursor;
    s.current = static_cast<unsigned char>(s.text[s.cursor++]);
  } else {
    s.pos = s.cursor;
    s.current = 0;
  }
}

// Points the scanner at a text and loads its first character, with no error
// noted. The line number is left as it is; readVMT sets it to 1 itself.
void pointScanner(KvScanner& s, const char* text, size_t length);

// Skips blanks, line feeds (counting them), "//" comments to the end of their
// line and lone slashes; returns the current character. In the tolerant
// reading a lone carriage return ends a line and a comment too.
int skipBlanks(KvScanner& s);

// Reads an optional "-", digits, an optional "." and digits into `out`, built
// digit by digit in double and divided by 10 once per fraction digit. No
// exponent. Without sign, point or digit nothing is consumed and `out` is 0.
// Always returns true.
bool parseVal(KvScanner& s, double& out);

// Reads a quoted string (the current character is its opening quote) without
// the quotes and passes the closing one. Fails on a NUL, CR or LF before the
// closing quote, or past kKvMaxString characters.
bool parseString(KvScanner& s, std::string& out);

// Parses one pair (strict: the current character is its key's opening quote;
// tolerant: the first character of its key, quoted or not) and links it at `*tail`, the empty end of a sibling list; `tail` then points at
// the new node's `next`. Returns false on a syntax error.
bool parsePair(KvScanner& s, std::unique_ptr<KvNode>*& tail);

// Parses the top-level block: a quoted or bare (strict: letters and digits
// only) name and a braced block of pairs, in the scanner's reading. Returns the root, or null on a
// syntax error, with s.line at the error and s.error saying what was
// expected there. Text after the block is not read.
std::unique_ptr<KvNode> parseVMT(KvScanner& s);

// Why a VMT text or file was not read. A syntax error has a line (counted as
// the syntax-error box counts it) and what was expected there; any other
// failure is the file's (missing, a folder, empty, too large ...).
struct VmtReadError {
  int line = 0;          // 0 unless the text does not parse
  std::string expected;  // with a line: "key must be in double quotes"
  FileError file;        // without a line: why the file gave no text
};

// "syntax error in line 3: key must be in double quotes", or the file's
// reason ("no such file", "the file is empty" ...).
std::string describeVmtReadError(const VmtReadError& error);

// Reads and parses a file and shows nothing. False with the reason in `error`
// when the file can't be read, is empty, is larger than kKvMaxFileSize or
// does not parse. `tree` is set on success only.
bool loadVMT(const std::string& path, KvTree& tree, VmtReadError* error = nullptr,
             KvSyntax syntax = KvSyntax::Strict);

// The same over a text in memory. An empty text fails as an empty file does.
bool loadVMTMemory(std::string text, KvTree& tree, VmtReadError* error = nullptr,
                   KvSyntax syntax = KvSyntax::Strict);

// loadVMT as the desktop program reads: a file that can't be read or is
// empty fails without a message; a syntax error shows
// "<path>:\nsyntax error in line N" (caption " VMT parser", warning icon).
bool readVMT(const std::string& path, KvTree& tree, KvSyntax syntax = KvSyntax::Strict);

// The same over a text in memory; `name` stands for the path in the message.
bool readVMTMemory(std::string text, const std::string& name, KvTree& tree, KvSyntax syntax = KvSyntax::Strict);

// Diagnostic: one trace line per node, indented two blanks per level, with
// the node's condition in brackets after it when it has one.
void dumpTree(const KvNode* first, std::string_view text, int level = 0);

}  // namespace tesk
