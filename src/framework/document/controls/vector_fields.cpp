// Framework vector fields.
#include "framework/core/framework_names.hpp"
#include "framework/document/controls/vector_fields.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/core/ascii.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/style/css_number.hpp"

namespace quorvex::detail {

namespace {

// Minimum width of one channel in CSS px when the vector's style names none; three channels at a
// gap of 8 then need 3 * 72 + 2 * 8 = 232.
constexpr float kDefaultChannelWidth = 72;

// Calls fn(token) for each token of a class attribute until it returns true; true then.
template <class Fn>
bool any_token(std::string_view classes, Fn&& fn) {
  size_t i = 0;
  while (i < classes.size()) {
    while (i < classes.size() && is_ascii_ws(classes[i])) ++i;
    // White space at the end of the text leaves start equal to i at the end, so the length test
    // below keeps an empty token from reaching fn.
    size_t const start = i;
    while (i < classes.size() && !is_ascii_ws(classes[i])) ++i;
    if (i > start && fn(classes.substr(start, i - start))) return true;
  }
  return false;
}

// Compares whole tokens, so "plx-vec" is not found in a list that holds only "plx-vec--stacked".
bool has_class_token(std::string_view classes, std::string_view token) {
  return any_token(classes, [&](std::string_view t) { return t == token; });
}

// The class text with the token added at the end, or every occurrence removed.
std::string with_class_token(std::string_view classes, std::string_view token, bool present) {
  std::string out;
  // The callback answers false for each token so that the walk reaches the end. Old occurrences
  // are dropped even when the token is to be present, which leaves exactly one, and runs of white
  // space become single spaces: "a  b a" without "a" gives "b".
  any_token(classes, [&](std::string_view t) {
    if (t != token) out.append(out.empty() ? "" : " ").append(t);
    return false;
  });
  if (present) out.append(out.empty() ? "" : " ").append(token);
  return out;
}

// The vector's minimum channel width: its "--plx-xform-minwidth" custom property as a number
// (its unit ignored), 72 when absent or unreadable.
float channel_min_width(Block const& vec) {
  if (!vec.custom_properties) return kDefaultChannelWidth;
  auto const it = vec.custom_properties->find("--plx-xform-minwidth");
  if (it == vec.custom_properties->end()) return kDefaultChannelWidth;
  NumberRead const n = read_number(trim_ascii_ws(it->second));
  // A length of 0 means that no number was read. "90px" gives 90, while "wide" or an infinite
  // value falls back to the default.
  return n.length > 0 && std::isfinite(n.value) ? float(n.value) : kDefaultChannelWidth;
}

// A border takes room only when it has a style, its side bit is set and its width is positive;
// otherwise it counts as 0.
int drawn_side(ComputedStyle const& s, uint8_t side, int16_t width) {
  return s.border_style != ComputedStyle::BorderStyle::None && (s.border_sides & side) && width > 0 ? width : 0;
}

// The room a vector has: its own width, or, inside a field row, the row's width less its
// borders, its other items and the gaps between them.
float vector_room(DocumentImpl const& doc, size_t i, ChildLists const& children,
                  StyleTable const& styles) {
  Block const& vec = doc.model.blocks[i];
  int32_t const p = vec.parent;
  // Without a field around it the vector has no siblings to allow for, so its laid-out width is
  // the answer.
  if (p < 0 || size_t(p) >= doc.model.blocks.size() || !block_has_class(doc, doc.model.blocks[size_t(p)], names::kField))
    return float(vec.rect.w);
  Block const& field = doc.model.blocks[size_t(p)];
  // The layout's own style is preferred; the style store answers for a block past the end of the
  // table.
  ComputedStyle const& fs =
      size_t(p) < styles.size() ? styles[size_t(p)] : doc.styles.style_store.computed(field.element);
  // A column gap of 0 or less gives way to the row gap.
  float const gap = fs.column_gap > 0 ? fs.column_gap : fs.row_gap;
  float siblings = 0;
  int count = 0;
  if (size_t(p) < children.size())
    for (int c : children[size_t(p)])
      if (c >= 0 && size_t(c) < doc.model.blocks.size() && size_t(c) != i) {
        siblings += float(doc.model.blocks[size_t(c)].rect.w);
        ++count;
      }
  float const edges = float(field.rect.w - drawn_side(fs, kSideLeft, fs.border_left_width) -
                            drawn_side(fs, kSideRight, fs.border_right_width));
  // With the vector left out of count, the number of other items equals the number of gaps. A
  // field 300 wide with 1 px borders, one label of 80 and a gap of 8 leaves 298 - 80 - 8 = 210.
  return edges - siblings - gap * float(count);
}

// Stacked or not, with the margin that keeps a decision from flipping back.
bool decide_stacked(dom::Element const* element, float needed, float room) {
  // The current class is the only memory of the last decision; a null element counts as not
  // stacked. For needed = 232 a row stacks at a room of 230 or less, and a stack opens again at
  // 239 or more. From 231 to 238 either state stays as it is.
  bool const stacked_now = element && has_class_token(element->get_attribute("class"), names::kVecStacked);
  return stacked_now ? needed + 8 > room + 1 : needed > room + 1;
}

// QUORVEX_VEC_TRACE, any value (an empty one too), read the first time a vector is examined.
bool vec_trace_on() {
  // The static is set once per process, so changing the environment later has no effect.
  static bool const on = std::getenv("QUORVEX_VEC_TRACE") != nullptr;
  return on;
}

}  // namespace

bool set_element_class_now(DocumentImpl& doc, dom::Element* element, std::string_view token, bool present) {
  if (!element) return false;
  std::string_view const classes = element->get_attribute("class");
  // Leaving early when the token is already as asked spares the re-match and lets the caller's
  // result settle to false once the layout is stable.
  if (has_class_token(classes, token) == present) return false;
  // The attribute is written before the re-match and the invalidation, since selectors have to be
  // matched against the new class text.
  if (!element->set_attribute("class", with_class_token(classes, token, present))) return false;
  if (element->is_html() && element->owner_document())
    if (css::DocumentStyles* styles = css::DocumentStyles::of(*element->owner_document()))
      styles->rematch_subtree(*element);  // descendant selectors follow the class
  if (doc.styles.resolver) doc.styles.resolver->invalidate(element);
  return true;
}

bool update_plx_vec_compression(DocumentImpl& doc, ChildLists const& children,
                                StyleTable const& styles) {
  bool changed = false;
  if (!doc.model.has_vec_blocks) return false;  // no such control on the page
  // Stops at the shorter of the two lists, so a block without a child list is not examined.
  for (size_t i = 0; i < doc.model.blocks.size() && i < children.size(); ++i) {
    Block const& vec = doc.model.blocks[i];
    if (!block_has_class(doc, vec, names::kVec)) continue;
    // An empty vector counts as one channel; otherwise the number of gaps below would be -1 and
    // reduce the needed width.
    int const channels = std::max<int>(1, int(children[i].size()));
    float const gap = i < styles.size() ? float(styles[i].column_gap) : 0.0f;
    float const min_width = channel_min_width(vec);
    float const needed = float(channels) * min_width + float(channels - 1) * gap;
    dom::Element* vec_element = element_for_block(doc, int32_t(i));
    float const room = vector_room(doc, i, children, styles);
    // Decided before any class is written, because the decision reads the stacked class that is
    // set further down.
    bool const stack = decide_stacked(vec_element, needed, room);
    int32_t const p = vec.parent;
    bool const has_parent = valid_block_index(doc.model.blocks, p);
    bool const trace = vec_trace_on();
    if (trace) {
      Block const* parent = has_parent ? &doc.model.blocks[size_t(p)] : nullptr;
      std::fprintf(stderr,
                   "[vec %zu] kids=%d min=%.1f gap=%.1f needed=%.1f avail=%.1f vec=%dx%d field=%dx%d y=%d -> %s\n", i,
                   channels, double(min_width), double(gap), double(needed), double(room), vec.rect.w, vec.rect.h,
                   parent ? parent->rect.w : -1, parent ? parent->rect.h : -1, vec.rect.y, stack ? "STACKED" : "row");
    }
    dom::Element* field =
        has_parent && block_has_class(doc, doc.model.blocks[size_t(p)], names::kField) ? element_for_block(doc, p) : nullptr;
    if (field) {
      // The call stands before "|| changed" on purpose: the other way round, an earlier change
      // would short-circuit it and this class would not be updated.
      changed = set_element_class_now(doc, field, names::kFieldVec, true) || changed;
      changed = set_element_class_now(doc, field, names::kFieldVecStacked, stack) || changed;
      changed = set_element_class_now(doc, vec_element, names::kVecStacked, stack) || changed;
      if (trace) {
        // Read after the class changes, so the trace shows the field's style as the store gives it
        // then, next to its new class list.
        ComputedStyle const& fs = doc.styles.style_store.computed(doc.model.blocks[size_t(p)].element);
        std::string const classes(field->get_attribute("class"));
        std::fprintf(stderr, "[vec %zu] post-toggle field style: h=%d minh=%d hpct=%d classes=%s\n", i, int(fs.height),
                     int(fs.min_height), int(fs.height_percent), classes.c_str());
      }
    } else {
      // A vector outside a field carries the mark alone; its parent's classes are left as they
      // are.
      changed = set_element_class_now(doc, vec_element, names::kVecStacked, stack) || changed;
    }
  }
  return changed;
}

}  // namespace quorvex::detail
