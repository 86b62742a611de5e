// Map source reader: one pass of tokens and a stack of open blocks; only the
// blocks that matter (world, entity, side, and hidden around them) keep
// anything.
#include "pack/vmf.h"

#include <unordered_set>

#include "pack/game_path.h"
#include "platform/files.h"

namespace tesk {
namespace {

// The size limit readVmf passes to readWholeFile: 2^30 bytes, that is 1 GiB.
constexpr uint64_t kMaxFileSize = uint64_t{1} << 30;

// A Text token's text is a view into the scanner's text, so it is only valid while that text is.
struct Token {
  enum Kind { End, Text, Open, Close };
  Kind kind = End;
  std::string_view text;
};

struct Scanner {
  std::string_view text;
  size_t at = 0;

  // Skips every byte up to and including space, and "//" comments to the end of their line,
  // looping until neither is next. A quoted string ends at its closing quote or at a newline, so a
  // quote left open yields the rest of its line. A bare word stops at a brace or a quote, so
  // key"value" gives two tokens.
  Token next() {
    for (;;) {
      while (at < text.size() && static_cast<unsigned char>(text[at]) <= ' ') ++at;
      if (at + 1 < text.size() && text[at] == '/' && text[at + 1] == '/') {
        while (at < text.size() && text[at] != '\n') ++at;
        continue;
      }
      break;
    }
    if (at >= text.size()) return {};
    const char c = text[at];
    if (c == '{') return ++at, Token{Token::Open, {}};
    if (c == '}') return ++at, Token{Token::Close, {}};
    if (c == '"') {
      const size_t start = ++at;
      while (at < text.size() && text[at] != '"' && text[at] != '\n') ++at;
      const std::string_view value = text.substr(start, at - start);
      if (at < text.size() && text[at] == '"') ++at;
      return {Token::Text, value};
    }
    const size_t start = at;
    while (at < text.size() && static_cast<unsigned char>(text[at]) > ' ' && text[at] != '{' && text[at] != '}' &&
           text[at] != '"')
      ++at;
    return {Token::Text, text.substr(start, at - start)};
  }
};

// Only `name` is lower-cased, so `wanted` must be given in lower case: "World" matches "world".
bool isNamed(std::string_view name, std::string_view wanted) {
  if (name.size() != wanted.size()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != wanted[i]) return false;
  }
  return true;
}

enum class Block { Other, Hidden, Entity, Side };

}  // namespace

// Input is cut at the first NUL byte. A text token waits in `pending`: a second text token makes
// the pair key and value, while an open brace makes it the block's name. Blocks past kVmfMaxDepth
// are only counted in `skipped`, and closes pay that count off first. A close brace with nothing
// open is ignored.
VmfInfo readVmfMemory(std::string_view text) {
  const size_t zero = text.find('\0');
  if (zero != std::string_view::npos) text = text.substr(0, zero);
  VmfInfo info;
  std::unordered_set<std::string> seen;
  Scanner scanner{text};
  std::vector<Block> open;  // the blocks open now, innermost last
  int skipped = 0;          // depth of blocks past kVmfMaxDepth
  std::string_view pending;  // a token that may be a key or a block's name
  bool hasPending = false;
  for (Token token = scanner.next(); token.kind != Token::End; token = scanner.next()) {
    if (token.kind == Token::Open) {
      if (skipped > 0 || open.size() >= static_cast<size_t>(kVmfMaxDepth)) {
        ++skipped;
      } else {
        Block block = Block::Other;
        // "world" and "entity" count only at the top level or directly inside "hidden"; "side"
        // counts at any depth.
        const bool topLevel = open.empty() || open.back() == Block::Hidden;
        if (hasPending && topLevel && (isNamed(pending, "world") || isNamed(pending, "entity"))) {
          block = Block::Entity;
          // The entity is added when its block opens, even if it gets no pairs; the erase_if below
          // drops those.
          info.entities.emplace_back();
        } else if (hasPending && topLevel && isNamed(pending, "hidden")) {
          block = Block::Hidden;
        } else if (hasPending && isNamed(pending, "side")) {
          block = Block::Side;
        }
        open.push_back(block);
      }
      hasPending = false;
    } else if (token.kind == Token::Close) {
      if (skipped > 0)
        --skipped;
      else if (!open.empty())
        open.pop_back();
      hasPending = false;
    } else if (!hasPending) {
      pending = token.text;
      hasPending = true;
    } else {
      hasPending = false;
      // Pairs outside any block, or inside skipped depth, are dropped.
      if (skipped > 0 || open.empty()) continue;
      if (open.back() == Block::Entity) {
        info.entities.back().emplace_back(std::string(pending), std::string(token.text));
      } else if (open.back() == Block::Side && isNamed(pending, "material") && !token.text.empty()) {
        // Names over kMaxGamePathLength are dropped. Duplicates are found by their normalized
        // form, and the first spelling met is the one kept.
        if (token.text.size() <= kMaxGamePathLength && seen.insert(normalizeGamePath(token.text)).second)
          info.materials.emplace_back(token.text);
      }
    }
  }
  // An entity block that held no pairs says nothing.
  std::erase_if(info.entities, [](const BspEntity& entity) { return entity.empty(); });
  return info;
}

std::optional<VmfInfo> readVmf(const std::string& path, std::string* why) {
  FileError error;
  const auto bytes = readWholeFile(path, kMaxFileSize, &error);
  if (!bytes) {
    if (why) *why = describeFileError(error);
    return std::nullopt;
  }
  return readVmfMemory(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

}  // namespace tesk
