// A small JSON reader for the layout fixtures (objects, arrays, strings, numbers, literals).
#pragma once

#include <charconv>
#include <cstddef>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex::flex::testing {

// Turns JSON text into a tree of Json values that tests look up by key. JsonReader walks the text
// once with a single position, pos_: parse() calls value(), which picks a branch by the next
// character and calls itself for members and elements. Errors leave through fail() as
// std::runtime_error carrying the byte offset. Strings are copied into the tree, so it does not
// depend on the source text afterwards.
struct Json {
  enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
  bool boolean = false;
  double number = 0.0;
  std::string string;
  std::vector<Json> array;
  std::vector<std::pair<std::string, Json>> object;  // in document order

  // Scans in document order, so the first of two equal keys wins. The pointer refers into object
  // and lasts until that vector changes; a value that is not an object has no members and gives
  // nullptr.
  Json const* find(std::string_view key) const {
    for (auto const& [k, v] : object)
      if (k == key) return &v;
    return nullptr;
  }
  double number_or(std::string_view key, double fallback) const {
    Json const* v = find(key);
    // A missing key and a value of another kind, such as the string "5", both give the fallback.
    return v && v->kind == Kind::Number ? v->number : fallback;
  }
};

class JsonReader {
 public:
  // Keeps a view, so the text must outlive the parse.
  explicit JsonReader(std::string_view text) : text_(text) {}

  Json parse() {
    // Starts at pos_, so a reader serves one parse: a second call would find the end of the text
    // and throw.
    Json v = value(0);
    skip_space();
    if (pos_ != text_.size()) fail("trailing characters");
    return v;
  }

 private:
  static constexpr int kMaxDepth = 256;

  [[noreturn]] void fail(char const* what) const {
    throw std::runtime_error(std::string("json: ") + what + " at " + std::to_string(pos_));
  }
  void skip_space() {
    while (pos_ < text_.size() &&
           (text_[pos_] == ' ' || text_[pos_] == '\n' || text_[pos_] == '\r' || text_[pos_] == '\t'))
      ++pos_;
  }
  bool eat(char c) {
    // Spaces are consumed even when c does not follow, which leaves pos_ on the offending
    // character for expect() to report.
    skip_space();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  void expect(char c) {
    if (!eat(c)) fail("unexpected character");
  }

  Json value(int depth) {
    // Bounds the recursion: the outermost value has depth 0, so depth 256 is still read and 257
    // throws.
    if (depth > kMaxDepth) fail("nesting too deep");
    skip_space();
    if (pos_ >= text_.size()) fail("unexpected end");
    Json v;
    char const c = text_[pos_];
    if (c == '{') {
      ++pos_;
      v.kind = Json::Kind::Object;
      // The empty object is settled here because the loop demands a key first; for the same reason
      // {"a":1,} fails with "expected string".
      if (eat('}')) return v;
      do {
        skip_space();
        std::string key = string_literal();
        expect(':');
        v.object.emplace_back(std::move(key), value(depth + 1));
      } while (eat(','));
      expect('}');
    } else if (c == '[') {
      ++pos_;
      v.kind = Json::Kind::Array;
      if (eat(']')) return v;
      do v.array.push_back(value(depth + 1));
      while (eat(','));
      expect(']');
    } else if (c == '"') {
      v.kind = Json::Kind::String;
      v.string = string_literal();
    } else if (text_.substr(pos_, 4) == "true") {
      // substr() shortens itself near the end of the text, so these comparisons cannot read past
      // it.
      pos_ += 4, v.kind = Json::Kind::Bool, v.boolean = true;
    } else if (text_.substr(pos_, 5) == "false") {
      pos_ += 5, v.kind = Json::Kind::Bool;
    } else if (text_.substr(pos_, 4) == "null") {
      pos_ += 4;
    } else {
      v.kind = Json::Kind::Number;
      auto [end, ec] = std::from_chars(text_.data() + pos_, text_.data() + text_.size(), v.number);
      // Catches text that starts no number, such as the ] in [1,], as well as values out of range
      // for a double, such as 1e999.
      if (ec != std::errc()) fail("bad number");
      pos_ = static_cast<std::size_t>(end - text_.data());
    }
    return v;
  }

  std::string string_literal() {
    if (pos_ >= text_.size() || text_[pos_] != '"') fail("expected string");
    ++pos_;
    std::string out;
    while (pos_ < text_.size() && text_[pos_] != '"') {
      char c = text_[pos_++];
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= text_.size()) fail("bad escape");
      char e = text_[pos_++];
      switch (e) {
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'u': {
          if (pos_ + 4 > text_.size()) fail("bad escape");
          unsigned code = 0;
          std::from_chars(text_.data() + pos_, text_.data() + pos_ + 4, code, 16);
          pos_ += 4;
          // The fixtures only hold ASCII; anything else becomes one placeholder character.
          out += code < 0x80 ? static_cast<char>(code) : '?';
          break;
        }
        default: out += e; break;
      }
    }
    if (pos_ >= text_.size()) fail("unterminated string");
    ++pos_;
    return out;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace quorvex::flex::testing
