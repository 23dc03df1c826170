// Sections: 1 the selector parser, 2 specificity, 3 matching, 4 chains.
#include "framework/style/selector_model.hpp"

#include <algorithm>

#include "css/css.hpp"
#include "framework/style/css_chars.hpp"
#include "framework/style/css_scan.hpp"

namespace quorvex::detail {
namespace {

constexpr size_t npos = std::string_view::npos;

// ---------------------------------------------------------------------------------------------
// 1. The selector parser: a cursor over one complex selector.

// A byte that ends a name in a selector: a name takes every other byte, "*", "+", "~", "(" and
// "," included.
bool ends_name(char c) { return c == '.' || c == '#' || c == ':' || c == '>' || c == '[' || is_css_ws(c); }

// The attribute text is split at its first "=", so "[a~=b]" leaves the name "a~" and this test
// rejects it. White space counts too: the name is already trimmed, so any left is inside it.
bool is_operator_byte(char c) { return c == '~' || c == '|' || c == '^' || c == '$' || c == '*' || is_css_ws(c); }

// 0 means the selector must be rejected. That covers "::before" too, since read_name() stops at
// the second colon and gives an empty name.
uint8_t pseudo_class_bit(std::string_view name) {
  if (name == "hover") return kStateHover;
  if (name == "active") return kStateActive;
  if (name == "focus") return kStateFocus;
  return 0;
}

// Good for one parse() only: the cursor, the state and the compound lists are never reset, and
// finish() moves the compounds out. It keeps a view, so the text must outlive it.
class SelectorParser {
 public:
  explicit SelectorParser(std::string_view text) : text_(text) {}

  // Collects compounds left to right with the combinator before each, then lets finish() turn them
  // round. "ul > li.a:hover" gives the compounds ul and li.a, child_before_ {false, true} and the
  // hover bit. The outputs are written only once the whole text has been accepted.
  bool parse(CompoundSelector& subject, AncestorList& ancestors, uint8_t& state) {
    bool pending_child = false;
    for (;;) {
      skip_ws();
      if (at_end()) break;
      if (peek() == '>') {
        // Rejects a leading ">" and two in a row.
        if (compounds_.empty() || pending_child) return false;
        ++pos_;
        skip_ws();
        if (at_end()) return false;
        pending_child = true;
        continue;
      }
      // Tested before another compound is read, so "a:hover b" and "a:hover > b" both fail here
      // while "b a:hover" passes.
      if (state_ != 0) return false;  // the pseudo class must sit on the subject
      CompoundSelector compound;
      if (!read_compound(compound)) return false;
      child_before_.push_back(pending_child);
      compounds_.push_back(std::move(compound));
      pending_child = false;
    }
    if (compounds_.empty()) return false;
    finish(subject, ancestors);
    state = state_;
    return true;
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
  uint8_t state_ = 0;
  std::vector<CompoundSelector> compounds_;  // left to right
  // Same length as compounds_; the first entry is always false because a leading ">" is rejected.
  std::vector<bool> child_before_;           // the combinator before each compound

  bool at_end() const { return pos_ >= text_.size(); }
  char peek() const { return text_[pos_]; }
  void skip_ws() {
    while (!at_end() && is_css_ws(peek())) ++pos_;
  }
  std::string_view read_name() {
    size_t begin = pos_;
    while (!at_end() && !ends_name(peek())) ++pos_;
    return text_.substr(begin, pos_ - begin);
  }

  bool read_compound(CompoundSelector& compound) {
    char first = peek();
    // parse() has already skipped white space and handled ">", so any other first byte belongs to
    // a name and the tag cannot be empty.
    if (first != '.' && first != '#' && first != ':' && first != '[')
      compound.simple.push_back({SimpleSelector::kTag, std::string(read_name())});
    while (!at_end() && !is_css_ws(peek()) && peek() != '>') {
      if (!read_simple(compound)) return false;
    }
    // A state pseudo-class adds no simple selector, so a bare ":hover" is rejected here.
    return !compound.simple.empty();
  }

  bool read_simple(CompoundSelector& compound) {
    char c = text_[pos_++];
    if (c == '.' || c == '#') {
      std::string_view name = read_name();
      if (name.empty()) return false;
      compound.simple.push_back({c == '.' ? SimpleSelector::kClass : SimpleSelector::kId, std::string(name)});
      return true;
    }
    if (c == ':') {
      uint8_t bit = pseudo_class_bit(read_name());
      // state_ covers the whole selector, so a second pseudo-class fails even when it repeats the
      // first.
      if (bit == 0 || state_ != 0) return false;
      state_ = bit;
      return true;
    }
    if (c == '[') return read_attribute(compound);
    // Reached by a name directly after an attribute, as in "[a]b"; after a tag, class, id or
    // pseudo-class, read_name() has already taken such bytes.
    return false;
  }

  bool read_attribute(CompoundSelector& compound) {
    size_t close = text_.find(']', pos_);
    if (close == npos) return false;
    std::string_view inside = trim_css_ws(text_.substr(pos_, close - pos_));
    pos_ = close + 1;
    if (inside.empty()) return false;
    SimpleSelector attr{SimpleSelector::kAttribute};
    size_t eq = inside.find('=');
    // Without "=", eq is npos and substr() takes the whole text as the name, which makes it a
    // presence test.
    std::string_view name = trim_css_ws(inside.substr(0, eq));
    if (eq != npos) {
      std::string_view value = trim_css_ws(inside.substr(eq + 1));
      // Checked before the quotes come off, so "[a=]" is rejected but [a=""] is accepted.
      if (value.empty()) return false;
      attr.value = std::string(unquote_css_string(value));
      attr.has_value = true;
    }
    if (name.empty() || std::any_of(name.begin(), name.end(), is_operator_byte)) return false;
    attr.name = std::string(name);
    compound.simple.push_back(std::move(attr));
    return true;
  }

  // Reverses the compounds into nearest-first order and moves each combinator onto the compound at
  // its left. For "a > b c", child_before_ is {false, true, false}: the subject is c, and the
  // ancestors are b with child false, then a with child true. Needs at least one compound, which
  // parse() checks first.
  void finish(CompoundSelector& subject, AncestorList& ancestors) {
    size_t last = compounds_.size() - 1;
    subject = std::move(compounds_[last]);
    subject.child = false;
    for (size_t i = last; i-- > 0;) {
      compounds_[i].child = child_before_[i + 1];
      ancestors.push_back(std::move(compounds_[i]));
    }
  }
};

// ---------------------------------------------------------------------------------------------
// 3. Matching helpers.

bool has_class(std::span<std::string const> classes, std::string_view name) {
  return std::find(classes.begin(), classes.end(), name) != classes.end();
}

// The first attribute with the name decides; a later duplicate is not looked at.
bool attribute_holds(SimpleSelector const& s, AttributeList const* attrs) {
  if (!attrs) return false;
  for (auto const& [name, value] : *attrs)
    if (name == s.name) return !s.has_value || value == s.value;
  return false;
}

bool simple_matches(SimpleSelector const& s, ElementView const& e) {
  switch (s.kind) {
    case SimpleSelector::kTag: return s.name == e.tag;
    case SimpleSelector::kClass: return has_class(e.classes, s.name);
    case SimpleSelector::kId: return s.name == e.id;
    case SimpleSelector::kAttribute: return attribute_holds(s, e.attrs);
    default: return false;
  }
}

// ---------------------------------------------------------------------------------------------
// 4. Chains. A parent that is not below its child ends every walk, as the root's -1 does.

int32_t parent_of(SelectorTree const& tree, int32_t index) {
  int32_t p = tree.parent(index);
  return p < index ? p : -1;
}

// `index`, or the first element above it that is not an inline run; -1 past the root.
int32_t skip_inline_runs(SelectorTree const& tree, int32_t index) {
  while (index >= 0 && tree.is_inline_run(index)) index = parent_of(tree, index);
  return index;
}

// Needed before the first access to a tree, since BlockListTree indexes its blocks without a
// bounds check.
bool valid_index(SelectorTree const& tree, int32_t index) { return index >= 0 && index < tree.size(); }

}  // namespace

bool parse_selector(std::string_view text, CompoundSelector& subject, AncestorList& ancestors, uint8_t& state) {
  // Cleared here because the parser writes nothing on rejection; a rejected text therefore leaves
  // all three outputs empty.
  subject = {};
  ancestors.clear();
  state = 0;
  return SelectorParser(text).parse(subject, ancestors, state);
}

// ---------------------------------------------------------------------------------------------
// 2. Specificity.

void SpecificityCounts::add(CompoundSelector const& compound) {
  for (SimpleSelector const& s : compound.simple) {
    switch (s.kind) {
      case SimpleSelector::kTag: tags += s.name == "*" ? 0 : 1; break;
      case SimpleSelector::kId: ++ids; break;
      // Classes and attributes share this count.
      default: ++classes; break;
    }
  }
}

uint32_t SpecificityCounts::packed() const { return css::pack_specificity(ids, classes, tags); }

// "#nav li.on a" counts one id, one class and two tags. The state pseudo-class is not part of a
// compound, so "a:hover" gets the same value as "a".
uint32_t selector_specificity(CompoundSelector const& subject, AncestorList const& ancestors) {
  SpecificityCounts counts;
  counts.add(subject);
  for (CompoundSelector const& a : ancestors) counts.add(a);
  return counts.packed();
}

// ---------------------------------------------------------------------------------------------
// 3. Matching.

bool compound_matches(CompoundSelector const& compound, ElementView const& element) {
  return std::all_of(compound.simple.begin(), compound.simple.end(),
                     [&](SimpleSelector const& s) { return simple_matches(s, element); });
}

// For "ul > li a" the list is li (child false), ul (child true). Starting at a div inside the li,
// the walk passes the div, takes the li, steps up and requires that element to be the ul. The
// nearest match of a descendant compound is final.
bool ancestor_chain_matches(std::span<CompoundSelector const> ancestors, int32_t index, SelectorTree const& tree) {
  if (ancestors.empty()) return true;
  int32_t current = valid_index(tree, index) ? skip_inline_runs(tree, index) : -1;
  for (size_t k = 0; k < ancestors.size(); ++k) {
    if (current < 0) return false;
    CompoundSelector const& compound = ancestors[k];
    if (!compound.child) {
      while (current >= 0 && !compound_matches(compound, tree.element(current)))
        current = skip_inline_runs(tree, parent_of(tree, current));
      if (current < 0) return false;
    } else if (!compound_matches(compound, tree.element(current))) {
      return false;
    }
    // Stepping up before the next compound keeps one element from satisfying two of them.
    current = skip_inline_runs(tree, parent_of(tree, current));
    // Past the root the chain holds only if this was the last compound.
    if (current < 0) return k + 1 == ancestors.size();
  }
  return true;
}

bool block_has_state(SelectorTree const& tree, int32_t index, CompoundSelector const& compound, uint8_t bits) {
  if (bits == 0 || !valid_index(tree, index)) return false;
  return (tree.state_bits(index) & bits) != 0 && compound_matches(compound, tree.element(index));
}

bool ancestor_has_state(SelectorTree const& tree, int32_t index, CompoundSelector const& compound, uint8_t bits) {
  // Only the start needs the range check: parent_of() gives a smaller index or -1, so the walk
  // stays in range.
  if (bits == 0 || !valid_index(tree, index)) return false;
  for (int32_t i = index; i >= 0; i = parent_of(tree, i))
    if ((tree.state_bits(i) & bits) != 0 && compound_matches(compound, tree.element(i))) return true;
  return false;
}

std::vector<int32_t> build_hover_chain(SelectorTree const& tree, int32_t index) {
  std::vector<int32_t> chain;
  // An index past the end gives an empty chain too. Otherwise the indexes fall strictly, from the
  // element itself to the root.
  if (!valid_index(tree, index)) return chain;
  for (int32_t i = index; i >= 0; i = parent_of(tree, i)) chain.push_back(i);
  return chain;
}

}  // namespace quorvex::detail
