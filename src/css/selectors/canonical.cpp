// Canonical selector texts: every field that matching or specificity reads, length-prefixed so
// that no two different selectors share a text.
#include "selectors/canonical.hpp"

namespace quorvex::css::detail {

namespace {

// The length prefix keeps neighbouring strings apart: name "a" with value "b" gives "1:a1:b",
// while name "ab" with an empty value gives "2:ab0:".
void append_text(std::string& out, std::string_view s) {
  out += std::to_string(s.size());
  out += ':';
  out += s;
}

void append_list(SelectorList const& list, std::string& out) {
  out += '(';
  for (ComplexSelector const& sel : list.selectors) {
    // Recurses through append_canonical, so an argument selector carries its own flags and
    // specificity.
    append_canonical(sel, out);
    out += ',';
  }
  out += ')';
}

}  // namespace

void append_canonical(ComplexSelector const& selector, std::string& out) {
  out += selector.relative ? 'R' : 'C';
  out += selector.never_matches ? 'N' : 'M';
  out += std::to_string(selector.specificity);
  for (Compound const& c : selector.compounds) {
    out += char('0' + int(c.combinator));
    for (SimpleSelector const& s : c.simples) {
      out += char('a' + int(s.kind));
      out += char('a' + int(s.pseudo));
      out += char('a' + int(s.op));
      // Packs both flags into one digit, 0 to 3: only html_case_insensitive set gives '2', both
      // give '3'.
      out += char('0' + (s.case_insensitive ? 1 : 0) + (s.html_case_insensitive ? 2 : 0));
      append_text(out, s.name);
      append_text(out, s.value);
      out += std::to_string(s.a) + '/' + std::to_string(s.b);
      // A null list adds nothing, whereas an empty one adds "()", so the two stay distinct.
      if (s.list) append_list(*s.list, out);
      out += ';';
    }
    out += '|';
  }
}

}  // namespace quorvex::css::detail
