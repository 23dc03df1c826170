// The framework's JSON reader: small and strict. The developer tools read their requests with it,
// the tests their data files and the replies they check.
//
// It turns a byte range into a tree of Values, keeps object members in text order (duplicate keys
// included), decodes string escapes (surrogate pairs too) into UTF-8 and passes other bytes through
// without UTF-8 validation. Failure is a plain false, without message or position.
//
// Depth: the caller gives a nesting budget; each array or object spends one level, so the
// recursion is bounded by the budget (the tools server uses 32). Every read is preceded by an end
// check: no input makes the parser read outside its range.
//
// Numbers are converted locale-independently; a value too large for a double becomes an infinity.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex::detail::json {

struct Member;

struct Value {
  enum class Kind : uint8_t { Null = 0, Bool = 1, Number = 2, String = 3, Array = 4, Object = 5 };

  Kind kind = Kind::Null;
  bool boolean = false;
  double number = 0;
  std::string string;
  std::vector<Value> array;
  std::vector<Member> object;

  // The first member carrying the key, or null (also when this is not an object).
  Value const* find(std::string_view key) const;
};

// One member of an object (a pair would need Value complete where Value is being defined).
struct Member {
  std::string key;
  Value value;
};

// One value followed only by whitespace: what a request body must be.
bool parse_document(std::string_view text, int32_t depth_budget, Value& out);

namespace detail_impl {

struct Parser {
  char const* cursor = nullptr;
  char const* end = nullptr;
  int32_t depth = 0;

  // Skips whitespace, then parses one value; on success the cursor stands right after it.
  // Trailing text is left to the caller. On failure the cursor, budget and out are unspecified.
  bool parse_value(Value& out);
  // The opening quote must be at the cursor; replaces out's contents.
  bool parse_string(std::string& out);

  void skip_whitespace();

 private:
  bool parse_literal(std::string_view word);
  bool parse_number(double& out);
  // Consumes an opening bracket and spends a level; true when the container closes at once.
  bool enter(char close);
  // After an element: 1 when the container closed (its level given back), 0 after a comma,
  // -1 for anything else.
  int after_element(char close);
  bool parse_array(Value& out);
  bool parse_object(Value& out);
  bool parse_escape(std::string& out);
  bool parse_hex4(uint32_t& out);
};

}  // namespace detail_impl
}  // namespace quorvex::detail::json
