// The animation shorthand and its eight longhands; one animation per element, no lists.
#include <array>

#include "values/value_parsing.hpp"

namespace quorvex::css {
namespace {

// Reads animation values from a token cursor into an `Animation` and writes its name back as text.
// The small readers look at one token and consume it only when it matches, so a failed try leaves
// the cursor where it was and the shorthand can test one reader after another. A longhand runs one
// reader on a fresh `Animation`; the shorthand runs them on one shared `Animation`, with a flag
// for each component already seen. Keywords are stored as their index in the tables below, and
// `out` is assigned only after a successful parse.
constexpr std::array<std::string_view, 7> kTimings = {"ease",        "linear",     "ease-in", "ease-out",
                                                      "ease-in-out", "step-start", "step-end"};
// The position of a word is its stored code, so reordering a table changes the meaning of the
// codes.
constexpr std::array<std::string_view, 4> kDirections = {"normal", "reverse", "alternate", "alternate-reverse"};
constexpr std::array<std::string_view, 4> kFillModes = {"none", "forwards", "backwards", "both"};
constexpr std::array<std::string_view, 2> kPlayStates = {"running", "paused"};

// Compares without regard to ASCII case and yields the index: `EASE-IN` in `kTimings` gives 2.
// `out` keeps its old value when no word matches.
template <size_t N>
bool read_code(TokenCursor& c, std::array<std::string_view, N> const& names, uint32_t& out) {
  ValueToken const& t = c.peek();
  if (t.kind != ValueToken::Ident) return false;
  for (size_t i = 0; i < N; ++i) {
    if (ascii_iequals(t.text, names[i])) {
      out = uint32_t(i);
      c.consume();
      return true;
    }
  }
  return false;
}

// "1s", "250ms" or the number 0, in seconds.
bool read_time(TokenCursor& c, double& out) {
  // `250ms` gives 0.25. A bare number other than 0 is refused and left on the cursor, which lets
  // the shorthand take it as an iteration count.
  ValueToken const& t = c.peek();
  if (t.kind == ValueToken::Dimension && ascii_iequals(t.unit, "s"))
    out = t.number;
  else if (t.kind == ValueToken::Dimension && ascii_iequals(t.unit, "ms"))
    out = t.number / 1000.0;
  else if (t.kind == ValueToken::Number && t.number == 0)
    out = 0;
  else
    return false;
  c.consume();
  return true;
}

// "none" clears the name; any other identifier or a string is the name (global keywords too).
bool read_name(TokenCursor& c, Animation& a) {
  ValueToken const& t = c.peek();
  if (t.kind != ValueToken::Ident && t.kind != ValueToken::String) return false;
  // Only the bare word clears the name; a quoted "none" is a String token and is stored as a name.
  if (t.kind == ValueToken::Ident && ascii_iequals(t.text, "none")) {
    a.has_name = false;
    a.name.clear();
  } else {
    a.name.assign(t.text);
    a.has_name = true;
  }
  c.consume();
  return true;
}

// `infinite` has no number of its own and is stored as 0.
bool read_iterations(TokenCursor& c, double& out) {
  ValueToken const& t = c.peek();
  if (t.kind == ValueToken::Number)
    out = t.number;
  else if (is_ident(t, "infinite"))
    out = 0;
  else
    return false;
  c.consume();
  return true;
}

// Starts from a default `Animation`, so the fields the reader does not set keep their defaults.
// Tokens after the value stay on the cursor; nothing here checks for them.
template <class Read>
bool longhand(TokenCursor& c, PropertyValue& out, Read read) {
  Animation a;
  if (!read(c, a)) return false;
  out = std::move(a);
  return true;
}

}  // namespace

// `read_name` already takes a whole `Animation`; the other longhands need a lambda to pick their
// field.
bool parse_animation_name(TokenCursor& c, PropertyValue& out) { return longhand(c, out, read_name); }

bool parse_animation_duration(TokenCursor& c, PropertyValue& out) {
  return longhand(c, out, [](TokenCursor& cur, Animation& a) { return read_time(cur, a.duration); });
}

bool parse_animation_delay(TokenCursor& c, PropertyValue& out) {
  return longhand(c, out, [](TokenCursor& cur, Animation& a) { return read_time(cur, a.delay); });
}

bool parse_animation_timing_function(TokenCursor& c, PropertyValue& out) {
  return longhand(c, out, [](TokenCursor& cur, Animation& a) { return read_code(cur, kTimings, a.timing); });
}

bool parse_animation_iteration_count(TokenCursor& c, PropertyValue& out) {
  return longhand(c, out, [](TokenCursor& cur, Animation& a) { return read_iterations(cur, a.iteration_count); });
}

bool parse_animation_direction(TokenCursor& c, PropertyValue& out) {
  return longhand(c, out, [](TokenCursor& cur, Animation& a) { return read_code(cur, kDirections, a.direction); });
}

bool parse_animation_fill_mode(TokenCursor& c, PropertyValue& out) {
  return longhand(c, out, [](TokenCursor& cur, Animation& a) { return read_code(cur, kFillModes, a.fill_mode); });
}

bool parse_animation_play_state(TokenCursor& c, PropertyValue& out) {
  return longhand(c, out, [](TokenCursor& cur, Animation& a) { return read_code(cur, kPlayStates, a.play_state); });
}

// Components in any order, each at most once. Times come first: the first is the duration, the
// second the delay, so "0" is a duration, then a delay, and only then an iteration count.
bool parse_animation(TokenCursor& c, PropertyValue& out) {
  Animation a;
  bool duration = false, delay = false, iterations = false, timing = false, direction = false, fill = false,
       play = false, name = false, any = false;
  while (!c.at_end()) {
    ValueToken const& t = c.peek();
    if (!duration && read_time(c, a.duration))
      duration = true;
    else if (duration && !delay && read_time(c, a.delay))
      delay = true;
    else if (t.kind == ValueToken::Number) {
      // `infinite` sets the same flag, so a number after it fails just as a second number does.
      if (iterations) return false;
      a.iteration_count = t.number;
      iterations = true;
      c.consume();
    } else if (t.kind == ValueToken::Ident) {
      // The keyword tables come before the name, so a word is a name only when no free component
      // claims it. In `ease ease` the first is the timing and the second the name; in `none none`
      // the first is the fill mode.
      if (!timing && read_code(c, kTimings, a.timing))
        timing = true;
      else if (!iterations && is_ident(t, "infinite")) {
        a.iteration_count = 0;
        iterations = true;
        c.consume();
      } else if (!direction && read_code(c, kDirections, a.direction))
        direction = true;
      else if (!fill && read_code(c, kFillModes, a.fill_mode))
        fill = true;
      else if (!play && read_code(c, kPlayStates, a.play_state))
        play = true;
      else if (!name && read_name(c, a))
        name = true;
      else
        return false;
    } else if (t.kind == ValueToken::String && !name) {
      // A string matches no keyword table and goes straight to the name. The result can be ignored
      // because `read_name` accepts every String token.
      read_name(c, a);
      name = true;
    } else {
      // A third time such as the last one in `1s 2s 3s` ends here, as does a second string.
      return false;
    }
    any = true;
  }
  // An empty value is an error, not an animation made of defaults.
  if (!any) return false;
  out = std::move(a);
  return true;
}

// A value of another type, an unset name and an empty name are all written as none.
void serialize_animation(std::string& out, PropertyValue const& v) {
  auto const* a = std::get_if<Animation>(&v);
  if (a && a->has_name && !a->name.empty())
    out += a->name;
  else
    out += "none";
}

}  // namespace quorvex::css
