// Pseudo-element blocks.
//
// Sections: 1 folding, 2 emission.
#include "framework/document/collect/generated_blocks.hpp"

#include <algorithm>

#include "framework/document/collect/inline_runs.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/model/dom_access.hpp"
#include "framework/style/box_rules.hpp"
#include "framework/style/custom_properties.hpp"
#include "framework/style/generated_content.hpp"
#include "framework/style/sheet_rules.hpp"
#include "framework/style/style_resolver.hpp"

namespace quorvex::detail {

namespace {

// ---------------------------------------------------------------------------------------------
// 1. Folding: the matching records in order, a later one overriding an earlier one field by field.

struct Generated {
  // Styles only the box made for empty text; the text path starts from the element's own style and
  // takes just the paddings and colour below.
  ResolvedStyle pseudo;
  std::string content;
  // Kept apart from the string because the text worked out from a declared content may still be
  // empty, which makes a box, while no declaration at all makes nothing.
  bool content_seen = false;
  std::string display;
  bool has_color = false;
  uint32_t colour = 0;
  // Plain pixels as parsed; they are clamped when the text block's style is built.
  int32_t padding_left = 0, padding_right = 0;
};

// Folds one rule into the accumulator. A field the rule leaves empty keeps what an earlier rule
// gave it, so callers must pass rules in ascending priority.
void fold_rule(DocumentImpl& doc, GeneratedContentRule const& rule, ResolvedStyle const& element_style, Generated& g) {
  if (rule.declarations && doc.styles.resolver)
    doc.styles.resolver->apply_declarations(rule.declarations.get(), g.pseudo);
  if (!rule.content.empty()) {
    g.content = rule.content;
    g.content_seen = true;
  }
  if (!rule.display.empty()) g.display = rule.display;
  // Relative values are read against the element's style. A colour that does not parse leaves
  // has_color as earlier rules set it.
  if (!rule.color.empty() && parse_generated_color(rule.color, element_style, g.colour)) {
    g.has_color = true;
    g.pseudo.animated.color = g.colour;
  }
  // The shorthand is tried first, so within one rule a background-color that parses wins over
  // background. Parsing goes into a local, so a failed value leaves the earlier background alone.
  for (std::string const* bg : {&rule.background, &rule.background_color}) {
    uint32_t c = 0;
    if (!bg->empty() && parse_generated_color(*bg, element_style, c)) g.pseudo.animated.background_color = c;
  }
  if (!rule.padding_left.empty()) g.padding_left = parse_generated_length_px(rule.padding_left, element_style);
  if (!rule.padding_right.empty()) g.padding_right = parse_generated_length_px(rule.padding_right, element_style);
}

// ---------------------------------------------------------------------------------------------
// 2. Emission.

void append_generated_box(DocumentImpl& doc, ResolvedStyle const& pseudo, int32_t parent_index, bool after) {
  append_synthetic_block(doc, pseudo, after ? "#after" : "#before", parent_index);
}

}  // namespace

// Folds all matching rules first and decides afterwards, since a later rule may replace the
// content or display of an earlier one. The outcome is nothing, a box under the parent, or a text
// block inside the inline run.
void append_generated_blocks(DocumentImpl& doc, dom::Element const* element, ResolvedStyle const& element_style,
                             int32_t parent_index, bool after, InlineWalk& walk) {
  if (!element || doc.styles.rules.generated_content_rules.empty()) return;
  // The rules its last matching recorded, in their stored order.
  std::vector<uint32_t> const& matches = matched_rules(doc.styles.rules, *element).generated[after ? 1 : 0];
  if (matches.empty()) return;
  Generated g;
  // The pseudo-element has no DOM element of its own, so it is resolved with a null element and
  // the originating element's style as its parent.
  g.pseudo = doc.styles.resolver ? doc.styles.resolver->resolve(nullptr, element_style) : element_style;
  g.colour = element_style.animated.color;
  for (uint32_t i : matches) fold_rule(doc, doc.styles.rules.generated_content_rules[i], element_style, g);
  // Rules that set only, say, a colour generate nothing: at least one match has to declare
  // content.
  if (!g.content_seen) return;
  // Variables are substituted before the comparison, so a display that reaches none through a
  // custom property also suppresses the content.
  if (!g.display.empty() && trim_ascii_ws(substitute_style_vars(g.display, element_style)) == "none") return;
  if (!generated_content_enabled(g.content, element_style)) return;
  std::string text = generated_content_text(g.content, element_style);
  if (text.empty()) {
    // A box closes the open run: inline items after it open a new one (pre-order stays intact).
    walk = {};
    append_generated_box(doc, g.pseudo, parent_index, after);
    return;
  }
  // The run must exist before the owed space is written, because the space becomes a block inside
  // it, ahead of the generated text.
  int32_t run = ensure_inline_run(doc, element_style, parent_index, walk.run);
  if (walk.pending_space) {
    append_anonymous_inline_text(doc, element_style, run, " ");
    walk.pending_space = false;
  }
  walk.space_before_out_of_flow = false;
  append_generated_text_block(doc, element_style, run, std::move(text), g.padding_left, g.padding_right, g.has_color,
                              g.colour, after);
}

// Builds on the anonymous text style, so a background or other box setting folded from the rules
// does not reach generated text.
void append_generated_text_block(DocumentImpl& doc, ResolvedStyle const& element_style, int32_t run_index,
                                 std::string text, int32_t padding_left_px, int32_t padding_right_px, bool has_color,
                                 uint32_t colour, bool after) {
  text = apply_text_transform(std::move(text), element_style.computed.text_transform);
  // Checked after the transform and before any append, so empty text takes up neither a style slot
  // nor a block.
  if (text.empty()) return;
  ResolvedStyle style = anonymous_text_style(element_style);
  style.computed.padding_left = clamp_css_px(padding_left_px);
  style.computed.padding_right = clamp_css_px(padding_right_px);
  // Without a rule colour the text keeps the element's own, already copied by
  // anonymous_text_style, and the colour argument is ignored.
  if (has_color) style.animated.color = colour;
  Block& b = append_synthetic_block(doc, style, after ? "#after" : "#before", run_index);
  b.text = std::move(text);
  b.has_generated_color = has_color;
}

}  // namespace quorvex::detail
