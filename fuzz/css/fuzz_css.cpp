// Tokenizer, syntax parser, stylesheet building and selector parsing over arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "css/declaration.hpp"
#include "css/selector.hpp"
#include "css/stylesheet.hpp"
#include "css/syntax.hpp"
#if QUORVEX_FUZZ_CASCADE
#include "css/cascade.hpp"
#include "dom/dom.hpp"
#endif

using namespace quorvex::css;

// Decodes the input once and hands the same text to each parser entry point in turn, trapping when
// a result breaks a structural rule. Input that a parser rejects is no failure. With
// QUORVEX_FUZZ_CASCADE set, the parsed sheet is also attached to a small fixed document, and the
// cascade's result for each element is compared with direct selector matching.
extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  std::string_view in(reinterpret_cast<char const*>(data), size);
  DecodedStylesheet decoded = decode_stylesheet_bytes(in);

  TokenizerOptions ranges;
  // The first raw byte sets the option yet stays part of the text: a leading 'a' (0x61) turns
  // ranges on, 'b' (0x62) leaves them off. The size test keeps empty input from being read.
  ranges.unicode_ranges = size > 0 && (data[0] & 1);
  Tokenizer tokens(decoded.text, ranges);
  size_t count = 0;
  for (Token t = tokens.next(); t.type != TokenType::Eof; t = tokens.next()) {
    // A token may be empty, but its offsets must be ordered and stay within the tokenizer's own
    // source.
    if (t.end < t.begin || t.end > tokens.source().size()) __builtin_trap();
    ++count;
  }

  auto sheet = Stylesheet::parse(decoded.text);
  if (!sheet) return 0;
  for (Rule const& r : sheet->rules)
    if (r.kind == Rule::Kind::Style && r.style.selectors.selectors.empty()) __builtin_trap();

  Declarations decls = parse_declaration_list(decoded.text);
  (void)decls;

  auto selectors = parse_selector_list(decoded.text);
  if (selectors) (void)referenced_attributes(selectors->list);

  SyntaxParser one(decoded.text);
  SyntaxItem rule = one.rule();
  (void)rule;
  SyntaxParser decl(decoded.text);
  SyntaxItem d = decl.declaration();
  if (d.kind == SyntaxItem::Kind::Declaration && d.declaration.value_end < d.declaration.value_begin) __builtin_trap();

  ComponentValueList values = parse_component_values(decoded.text);
  // Each next must lie past its own index, so a walk that follows it ends; it may equal size(),
  // the end position.
  for (uint32_t i = 0; i < values.size(); ++i)
    if (values[i].next <= i || values[i].next > values.size()) __builtin_trap();
  int32_t a, b;
  parse_an_plus_b(values.values, 0, static_cast<uint32_t>(values.size()), a, b);

#if QUORVEX_FUZZ_CASCADE
  {
    quorvex::dom::DocumentPtr doc(quorvex::dom::Document::create());
    doc->parse(
        "<div id=a class='x y' lang=en style='color: red'><p class=x>1</p><p>2<span>3</span></p>"
        "<ul><li>a</li><li class=y>b</li></ul><input type=checkbox checked disabled></div>");
    DocumentStyles* styles = DocumentStyles::of(*doc);
    if (!styles) return 0;
    styles->attach(sheet);
    quorvex::dom::Element* div = doc->body()->first_element_child();
    // The input also serves as inline style, so the div draws declarations from both the sheet and
    // its attribute.
    div->set_attribute("style", decoded.text);
    styles->rematch_subtree(*doc);
    for (quorvex::dom::Node* n = doc.get(); n; n = n->next_in_tree(nullptr))
      if (quorvex::dom::Element* e = n->as_element())
        walk_styles(
            *e,
            [](quorvex::dom::Element const&, Declaration const& d, uint32_t, bool, void*) {
              return d.name.empty() ? 1 : 0;
            },
            nullptr, true);
    for (quorvex::dom::Node* n = doc.get(); n; n = n->next_in_tree(nullptr))
      if (quorvex::dom::Element* e = n->as_element())
        walk_longhands(
            *e,
            [](quorvex::dom::Element const&, LonghandWinner const& w, void*) {
              return w.declaration->name.empty() ? 1 : 0;
            },
            nullptr);
    if (selectors)
      for (ComplexSelector const& sel : selectors->list.selectors) matches(sel, *div);
    // The cascade (rule index, filters, shared match sets) must give each element exactly the
    // rules whose selectors match it directly.
    for (quorvex::dom::Node* n = doc.get(); n; n = n->next_in_tree(nullptr)) {
      quorvex::dom::Element* e = n->as_element();
      if (!e) continue;
      auto entries = cascade_entries(*e);
      for (Rule const& r : sheet->rules) {
        // A rule without declarations leaves no entry to find, even where its selector matches.
        if (r.kind != Rule::Kind::Style || r.style.declarations.empty()) continue;
        // Zero still counts as a match, as for the universal selector; only a negative result
        // means none.
        bool const expected = match_specificity(r.style.selectors, *e) >= 0;
        Declaration const* first = r.style.declarations.data();
        Declaration const* last = first + r.style.declarations.size();
        bool got = false;
        // An entry is traced to its rule by address, so the sheet's declaration arrays must not
        // move or be copied; inline declarations fall outside each rule's range.
        for (CascadeEntry const& c : entries) got = got || (c.declaration >= first && c.declaration < last);
        if (got != expected) __builtin_trap();
      }
    }
  }
#endif
  return 0;
}
