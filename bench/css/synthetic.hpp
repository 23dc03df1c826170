// Deterministic synthetic stylesheets and documents for the CSS benchmarks.
#pragma once

#include <string>

#include "dom/dom.hpp"

namespace quorvex::css::bench {

// One rule of a mixed, realistic-looking sheet (ids, classes, types, attributes,
// combinators, pseudo-classes; a few var()/calc() values).
inline std::string synthetic_rule(int i) {
  std::string n = std::to_string(i);
  // Class numbers wrap at 97, so a large sheet has many rules competing for the same class, while
  // n stays different for each rule.
  std::string m = std::to_string(i % 97);
  switch (i % 8) {
    case 0:
      // The last digit completes a three-digit hex color: rule 104 gives ".c7 { color: #3a4;
      // margin: 104px 2px; ...".
      return ".c" + m + " { color: #3a" + std::to_string(i % 10) + "; margin: " + n + "px 2px; padding: 1px 4px }\n";
    case 1:
      return "div.c" + m + " > span.d" + std::to_string(i % 13) + " { width: " + std::to_string(i % 100) +
             "%; height: 12px }\n";
    case 2: return "#id" + n + " .c" + m + " { border: 1px solid red; background-color: rgba(0, 0, 0, .5) }\n";
    case 3: return "ul li:nth-child(2n+1) a[href^=\"http\"].d" + m + " { text-decoration: none; font-size: 14px }\n";
    case 4: return "section p.c" + m + ":not(.x) ~ p { line-height: 1.5; margin-top: calc(1em + " + n + "px) }\n";
    case 5: return "span.d" + std::to_string(i % 13) + " { --gap: " + n + "px; gap: var(--gap); display: flex }\n";
    case 6: return "@media (min-width: " + n + "px) { .c" + m + " { display: none } }\n";
    default: return "p.c" + m + ", li.d" + std::to_string(i % 13) + ", em { opacity: 0.5; z-index: " + n + " }\n";
  }
}

inline std::string synthetic_sheet_rules(int rules) {
  std::string out;
  for (int i = 0; i < rules; ++i) out += synthetic_rule(i);
  return out;
}

inline std::string synthetic_sheet_bytes(size_t bytes) {
  std::string out;
  // Stops after the rule that reaches the size, so the result is at least that long and ends on a
  // whole rule; 0 gives an empty string.
  for (int i = 0; out.size() < bytes; ++i) out += synthetic_rule(i);
  return out;
}

// A document of about `elements` elements: sections of lists, paragraphs and spans whose
// classes and ids hit the synthetic sheet's selectors.
inline dom::DocumentPtr synthetic_document(int elements) {
  dom::DocumentPtr doc(dom::Document::create());
  // Parsing empty text still creates html, head and body, and the sections need that body.
  doc->parse("");
  dom::Element* body = doc->body();
  // Checked in all three loops, so exactly `elements` are added to the parser's own. A full
  // section takes 1 + 10 * (1 + 3) = 41; a request for 1000 makes 24 full sections and a last one
  // of 16.
  int made = 0;
  for (int s = 0; made < elements; ++s) {
    dom::Element* section = doc->create_element(s % 2 ? "section" : "div");
    section->set_attribute("class", "c" + std::to_string(s % 97));
    body->append_child(section);
    ++made;
    for (int k = 0; k < 10 && made < elements; ++k) {
      dom::Element* p = doc->create_element(k % 3 == 0 ? "ul" : "p");
      // Section 96 with k = 3 gives "c2 d3", since 99 wraps at 97.
      p->set_attribute("class", "c" + std::to_string((s + k) % 97) + " d" + std::to_string(k % 13));
      if (k == 0) p->set_attribute("id", "id" + std::to_string(s));
      section->append_child(p);
      ++made;
      for (int j = 0; j < 3 && made < elements; ++j) {
        // Repeats the parent's test on k, so li goes into ul and span into p.
        dom::Element* leaf = doc->create_element(k % 3 == 0 ? "li" : "span");
        leaf->set_attribute("class", "d" + std::to_string((j + s) % 13));
        p->append_child(leaf);
        ++made;
      }
    }
  }
  return doc;
}

}  // namespace quorvex::css::bench
