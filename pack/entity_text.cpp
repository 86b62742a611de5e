// Entity text tokenizer: quoted strings, bare words, braces and line comments.
#include "pack/entity_text.h"

namespace tesk {
namespace {

// A token from next(): a brace, a piece of text, or End when the text is used up. Text tokens are
// views into the source, so they live only as long as the text given to splitEntities.
struct Token {
  enum Kind { Open, Close, Text, End } kind = End;
  std::string_view text;
};

// The ASCII whitespace characters. Anything else, including bytes above 127, belongs to a word.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

class Tokenizer {
 public:
  // Cutting at the first zero byte means nothing after it is ever tokenized.
  explicit Tokenizer(std::string_view text) : text_(text.substr(0, text.find('\0'))) {}

  // Skips blanks, and '//' comments up to the end of their line, then returns one token. A bare
  // word ends at a blank, a brace or a quote, so key"value" gives two tokens.
  Token next() {
    for (;;) {
      while (at_ < text_.size() && isBlank(text_[at_])) ++at_;
      if (at_ >= text_.size()) return {};
      if (text_.compare(at_, 2, "//") == 0) {
        const size_t eol = text_.find('\n', at_);
        at_ = eol == std::string_view::npos ? text_.size() : eol + 1;
        continue;
      }
      break;
    }
    const char c = text_[at_];
    if (c == '{' || c == '}') {
      ++at_;
      return {c == '{' ? Token::Open : Token::Close, {}};
    }
    if (c == '"') {
      const size_t start = at_ + 1;
      const size_t close = text_.find('"', start);
      const size_t end = close == std::string_view::npos ? text_.size() : close;
      at_ = close == std::string_view::npos ? text_.size() : close + 1;
      return {Token::Text, text_.substr(start, end - start)};
    }
    const size_t start = at_;
    while (at_ < text_.size() && !isBlank(text_[at_]) && text_[at_] != '{' && text_[at_] != '}' &&
           text_[at_] != '"')
      ++at_;
    return {Token::Text, text_.substr(start, at_ - start)};
  }

 private:
  std::string_view text_;
  size_t at_ = 0;
};

// Folds ASCII letters only; other bytes must match exactly.
bool equalNoCaseAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

// Keys and values pair up in order inside braces. Either brace clears any waiting key, so a key
// with no value before a brace is dropped.
std::vector<BspEntity> splitEntities(std::string_view text) {
  std::vector<BspEntity> entities;
  Tokenizer tokens(text);
  bool inside = false;
  // The key waiting for its value; a plain flag, not an optional, keeps g++ 12
  // from a false warning.
  bool haveKey = false;
  std::string_view key;
  for (Token token = tokens.next(); token.kind != Token::End; token = tokens.next()) {
    switch (token.kind) {
      case Token::Open:
        // An entity without pairs is dropped, so "{{{{" costs nothing.
        if (entities.empty() || !entities.back().empty()) entities.emplace_back();
        inside = true;
        haveKey = false;
        break;
      case Token::Close:
        inside = false;
        haveKey = false;
        break;
      case Token::Text:
        if (!inside) break;
        if (!haveKey) {
          key = token.text;
          haveKey = true;
        } else {
          entities.back().emplace_back(std::string(key), std::string(token.text));
          haveKey = false;
        }
        break;
      case Token::End:
        break;
    }
  }
  // The last entity can still be empty, for example when the text ends in '{'.
  if (!entities.empty() && entities.back().empty()) entities.pop_back();
  return entities;
}

// A linear scan; the first matching key wins, even when the key repeats.
const std::string* entityValue(const BspEntity& entity, std::string_view key) {
  for (const auto& [k, v] : entity)
    if (equalNoCaseAscii(k, key)) return &v;
  return nullptr;
}

}  // namespace tesk
