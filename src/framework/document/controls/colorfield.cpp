// The colour field: conversions, reading the current colour and writing it into the parts.
#include "framework/core/framework_names.hpp"
#include "framework/document/controls/colorfield.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "framework/core/ascii.hpp"
#include "framework/core/pixel_math.hpp"
#include "framework/document/collect/text_controls.hpp"
#include "framework/document/controls/control_values.hpp"
#include "framework/document/frame/geometry.hpp"
#include "framework/document/frame/hit_test.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/mutations/mutation.hpp"
#include "framework/style/css_readers.hpp"

namespace quorvex::detail {

// ---- conversions ----

namespace {

// fmod keeps the sign of its first argument, so a negative remainder gets one turn added: -30
// becomes 330, 725 becomes 5 and 360 becomes 0.
double wrap_hue(double h) {
  h = std::fmod(h, 360.0);
  return h < 0 ? h + 360.0 : h;
}

// The clamp comes before the cast because converting a double outside 0..255 to uint8_t is
// undefined. Rounding goes to the nearest step: 0.5 gives 127.5 and so 128.
uint8_t channel(double c) { return uint8_t(std::clamp(std::round(c * 255.0), 0.0, 255.0)); }

// Writes six upper-case digits and leaves alpha out. The sync and drag code compares colours as
// strings, so both sides must have this one spelling.
std::string hex_text(Color c) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out = "#";
  for (uint8_t byte : {c.r, c.g, c.b}) {
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
  }
  return out;
}

}  // namespace

// Out-of-range input is wrapped or clamped, never rejected. For 210, 0.7, 0.85: c is 0.595, the
// sector 3.5, x 0.2975 and m 0.255, so the channels are 0.255, 0.5525 and 0.85, which is 65, 141,
// 217 or "#418DD9".
Color hsv_to_color(HsvColor hsv) {
  double h = wrap_hue(hsv.h), s = std::clamp(hsv.s, 0.0, 1.0), v = std::clamp(hsv.v, 0.0, 1.0);
  double c = v * s;
  double sector = std::fmod(h / 60.0, 6.0);
  double x = c * (1 - std::fabs(std::fmod(sector, 2.0) - 1));
  // The share added to all three channels: it lifts the largest from c to v and the smallest from
  // 0 to v - c.
  double m = v - c;
  std::array<double, 3> rgb = sector < 1   ? std::array{c, x, 0.0}
                              : sector < 2 ? std::array{x, c, 0.0}
                              : sector < 3 ? std::array{0.0, c, x}
                              : sector < 4 ? std::array{0.0, x, c}
                              : sector < 5 ? std::array{x, 0.0, c}
                                           : std::array{c, 0.0, x};
  return {channel(rgb[0] + m), channel(rgb[1] + m), channel(rgb[2] + m), 255};
}

std::string normalize_hex_color(std::string_view text) {
  std::string t(trim_ascii_ws(text));
  if (t.empty()) return {};
  // The "#" is added only at lengths that can be a hex colour, so "abc" is read as "#abc" while
  // other text reaches the parser as it is.
  if (t[0] != '#' && (t.size() == 3 || t.size() == 4 || t.size() == 6 || t.size() == 8)) t.insert(0, 1, '#');
  uint32_t rgba = 0;
  if (!parse_hex_color(t, rgba)) return {};
  // The parser packs red into the top byte and alpha into the lowest. Each cast keeps the low
  // eight bits of its shift, and the alpha byte is not read.
  return hex_text({uint8_t(rgba >> 24), uint8_t(rgba >> 16), uint8_t(rgba >> 8), 255});
}

// Inverse of hsv_to_color within the rounding to bytes. "#418DD9" has its largest channel in blue,
// so the hue is 60 * ((65 - 141) / 152 + 4) = 210, with saturation 152 / 217, about 0.7. A grey
// has no hue and gives 0, and black also gives saturation 0.
HsvColor parse_color_hsv(std::string_view text, HsvColor fallback) {
  std::string hex = normalize_hex_color(text);
  uint32_t rgba = 0;
  if (hex.empty() || !parse_hex_color(hex, rgba)) return fallback;
  double r = (rgba >> 24) / 255.0, g = ((rgba >> 16) & 255) / 255.0, b = ((rgba >> 8) & 255) / 255.0;
  double v = std::max({r, g, b});
  double d = v - std::min({r, g, b});
  double h = 0;
  if (d > 0) {
    // The exact comparison works because v is a copy of one of the three channels. Only the red
    // case can go below zero: "#FF0080" gives about -30.1, which the last step turns into 329.9.
    if (v == r)
      h = 60 * std::fmod((g - b) / d, 6.0);
    else if (v == g)
      h = 60 * ((b - r) / d + 2);
    else
      h = 60 * ((r - g) / d + 4);
    if (h < 0) h += 360;
  }
  return {h, v > 0 ? d / v : 0, v};
}

// ---- reading ----

dom::Element* colorfield_root(dom::Element* element) {
  // Two separate passes, so a widget marker far up wins over a name on a nearer element. A null
  // element passes both loops and comes back as null.
  for (dom::Element* e = element; e; e = e->parent_element())
    if (e->get_attribute(names::kQvxAttrWidget) == "colorfield") return e;
  for (dom::Element* e = element; e; e = e->parent_element())
    if (!e->get_attribute("data-qvx-name").empty()) return e;
  return element;
}

HsvColor current_plx_colorfield_hsv(dom::Element* element) {
  if (!element) return kFallbackColorfieldHsv;
  dom::Element* chip = first_descendant_with_class(element, names::kColorfieldChip);
  dom::Element* hex = first_descendant_with_class(element, names::kColorfieldHex);
  std::string_view texts[] = {
      colorfield_root(element)->get_attribute("data-value"),
      element->get_attribute("data-value"),
      chip ? chip->get_attribute(names::kAttrColor) : std::string_view{},
      hex ? hex->get_attribute("value") : std::string_view{},
  };
  // The order of the list decides, and the root comes first because the sync writes the field's
  // value there. Text that does not parse is skipped, so a later part can still supply the colour.
  for (std::string_view t : texts)
    if (!normalize_hex_color(t).empty()) return parse_color_hsv(t, kFallbackColorfieldHsv);
  return kFallbackColorfieldHsv;
}

// ---- writing ----

namespace {

using StylePairs = std::vector<std::pair<std::string, std::string>>;

// A missing part counts as unchanged, which lets callers pass the result of a part lookup without
// a check.
bool set_attr(DocumentImpl& doc, dom::Element* e, std::string_view name, std::string_view value) {
  return e && set_attribute_on_element(doc, e, name, value);
}

// Replaces the given properties in the element's inline style.
bool set_style_properties(DocumentImpl& doc, dom::Element* e, StylePairs const& pairs) {
  return e && set_attribute_on_element(doc, e, "style", style_with_properties(e->get_attribute("style"), pairs));
}

// A text input part: its "value" and, for a text control with a block, its live text.
bool set_input_text(DocumentImpl& doc, dom::Element* input, std::string const& text) {
  if (!input) return false;
  bool changed = set_attribute_on_element(doc, input, "value", text);
  int32_t i = block_index_for_exact_element(doc, input);
  // The live text is set even when the attribute already had this value, since the two can differ
  // after typing. Only the attribute decides the result. An input without a block has a negative
  // index and gets the attribute alone.
  if (i >= 0 && doc.model.blocks[size_t(i)].accepts_text)
    set_live_text_value(doc, i, doc.model.blocks[size_t(i)], text);
  return changed;
}

dom::Element* part(dom::Element* element, std::string_view cls) { return first_descendant_with_class(element, cls); }

}  // namespace

bool sync_plx_colorfield(DocumentImpl& doc, dom::Element* element, HsvColor hsv, bool emit, bool live) {
  if (!element) return false;
  HsvColor c{wrap_hue(hsv.h), std::clamp(hsv.s, 0.0, 1.0), std::clamp(hsv.v, 0.0, 1.0)};
  dom::Element* root = colorfield_root(element);
  // Read before the writes below replace it. A root value that is missing or does not parse gives
  // an empty text, which differs from every new colour, so the first write with emit is reported.
  std::string old = normalize_hex_color(root->get_attribute("data-value"));
  std::string hex = hex_text(hsv_to_color(c));
  // The pure hue at full saturation and value, so moving the cursor within the square leaves the
  // square's own tint alone.
  std::string hue = hex_text(hsv_to_color({c.h, 1, 1}));
  bool changed = set_attr(doc, element, "data-value", hex);
  if (root != element) changed |= set_attr(doc, root, "data-value", hex);
  if (dom::Element* chip = part(element, names::kColorfieldChip)) {
    changed |= set_attr(doc, chip, names::kAttrColor, hex);
    changed |= set_style_properties(doc, chip, {{"--c", hex}, {"background", hex}});
  }
  changed |= set_input_text(doc, part(element, names::kColorfieldHex), hex);
  changed |=
      set_style_properties(doc, part(element, names::kColorfieldPickerChip), {{"--c", hex}, {"background", hex}});
  changed |= set_input_text(doc, part(element, names::kColorfieldPickerInput), hex);
  if (dom::Element* square = part(element, names::kColorSquare)) {
    changed |= set_style_properties(doc, square, {{"--hue", hue}, {"aspect-ratio", "1.4 / 1"}});
    // Saturation runs from left to right and value from bottom to top, hence 1 - v: saturation 0.7
    // and value 0.85 put the cursor at 70% and 15%.
    changed |= set_style_properties(doc, part(square, names::kColorSquareCursor),
                                    {{"left", percent_string(c.s)}, {"top", percent_string(1 - c.v)}});
  }
  if (dom::Element* bar = part(element, names::kHueBar))
    changed |= set_style_properties(doc, part(bar, names::kHueBarCursor), {{"left", percent_string(c.h / 360)}});
  // Queued after all parts are written, and only for a different "#RRGGBB" text: a hue move on a
  // grey shifts the bar's cursor but reports nothing.
  if (emit && hex != old) emit_widget_change(doc, root, hex, live);
  return changed;
}

// The text is checked first because parse_color_hsv would otherwise turn a bad one into the
// fallback colour and write that into the field.
bool sync_plx_colorfield(DocumentImpl& doc, dom::Element* element, std::string_view text, bool emit, bool live) {
  if (normalize_hex_color(text).empty()) return false;
  return sync_plx_colorfield(doc, element, parse_color_hsv(text, kFallbackColorfieldHsv), emit, live);
}

// ---- drags ----

namespace {

// These values are stored in ColorfieldDrag::dragged_part, where 0 means idle, so they must agree
// with the record's own numbering.
enum : int32_t { kPartNone = 0, kPartChip = 1, kPartSquare = 2, kPartHueBar = 3 };

int32_t part_kind(dom::Element const* e) {
  if (class_list_contains(e, names::kColorfieldChip)) return kPartChip;
  if (class_list_contains(e, names::kColorSquare)) return kPartSquare;
  if (class_list_contains(e, names::kHueBar)) return kPartHueBar;
  return kPartNone;
}

dom::Element* field_of(dom::Element* e) {
  for (; e; e = e->parent_element())
    if (class_list_contains(e, names::kColorfield)) return e;
  return nullptr;
}

}  // namespace

bool begin_plx_colorfield_drag(DocumentImpl& doc, int32_t block, Event const& event) {
  BlockList const& blocks = doc.model.blocks;
  int32_t kind = kPartNone;
  dom::Element *part_element = nullptr, *field = nullptr;
  for (int32_t i = block; valid_block_index(blocks, i) && !field;) {
    if (dom::Element* e = element_for_block(doc, i)) {
      // The part nearest to the pressed block wins, and the field counts only from that part
      // upwards. A press on a field's bare area finds no part and starts no drag.
      if (kind == kPartNone && (kind = part_kind(e)) != kPartNone) part_element = e;
      if (kind != kPartNone && class_list_contains(e, names::kColorfield)) field = e;
    }
    int32_t const p = blocks[size_t(i)].parent;
    // A parent has a lower index than its child. Anything else ends the walk, so it cannot loop.
    i = p < i ? p : -1;
  }
  if (!field && block < 0 && doc.model.has_colorfield_parts) {
    // No block took the point, yet a part may lie under it. A block that took it is what is
    // painted on top there (a menu over another field's chip): the press is its own, and only
    // its chain above holds a part it may start a drag on.
    kind = kPartNone;
    part_element = nullptr;
    Point const p = event.pos;
    for (int32_t i = int32_t(blocks.size()) - 1; i >= 0 && !field; --i) {
      dom::Element* const e = element_for_block(doc, i);
      int32_t const k = e ? part_kind(e) : kPartNone;
      if (k == kPartNone) continue;
      Rect const r = block_border_visual_rect(doc, i);
      // Boxes under one pixel and points outside the block's clip are passed over, so a part
      // scrolled out of view is not picked.
      if (r.w < 1 || r.h < 1 || !rect_contains(r, p) || !point_in_block_clip(doc, i, p)) continue;
      if ((field = field_of(e))) {
        kind = k;
        part_element = e;
      }
    }
  }
  if (!field) return false;
  // All checks come before the record is touched: a press that fails here leaves the previous
  // record as it was.
  int32_t const part_block = block_index_for_exact_element(doc, part_element);
  if (part_block < 0) return false;
  HsvColor const start = current_plx_colorfield_hsv(field);
  ColorfieldDrag& drag = doc.controls.colorfield_drag;
  drag = {};
  drag.field = field;
  drag.part = part_element;
  drag.dragged_part = kind;
  // The box is kept from the press, so the square and the bar map the pointer to the same place
  // even if the layout changes during the drag.
  drag.rect = block_border_visual_rect(doc, part_block);
  drag.press = event.pos;
  drag.start_h = start.h;
  drag.start_s = start.s;
  drag.start_v = start.v;
  return true;
}

bool update_plx_colorfield_drag(DocumentImpl& doc, Event const& event, bool emit) {
  ColorfieldDrag const& drag = doc.controls.colorfield_drag;
  if (drag.dragged_part == kPartNone || !drag.field) return false;
  // Each step starts from the colour at the press, not from the last step. Rounding does not add
  // up, and components the part does not control keep their start values.
  HsvColor c{drag.start_h, drag.start_s, drag.start_v};
  double const dx = double(event.pos.x) - drag.press.x;
  Rect const& r = drag.rect;
  switch (drag.dragged_part) {
    case kPartChip:
      // Screen y grows downwards, so press minus pointer makes up brighter: 50 px up from value
      // 0.5 gives 0.75.
      c.v = std::clamp(drag.start_v + (double(drag.press.y) - event.pos.y) / 200.0, 0.0, 1.0);
      // The modifier is read from the current event. Switching it in mid-drag returns the other
      // component to its start value.
      if (event.ctrl || event.super)
        c.s = std::clamp(drag.start_s + dx / 200.0, 0.0, 1.0);
      else
        c.h = wrap_hue(drag.start_h + dx);
      break;
    case kPartSquare:
      // With the box at x 100 and 200 wide, a pointer at 250 gives 0.75. Points outside are
      // clamped to the edge, and a box under one pixel skips the division.
      c.s = r.w < 1 ? 0.0 : std::clamp((double(event.pos.x) - r.x) / r.w, 0.0, 1.0);
      c.v = r.h < 1 ? 1.0 : std::clamp(1.0 - (double(event.pos.y) - r.y) / r.h, 0.0, 1.0);
      break;
    case kPartHueBar: c.h = r.w < 1 ? 0.0 : std::clamp(360.0 * (double(event.pos.x) - r.x) / r.w, 0.0, 360.0); break;
    default: return false;
  }
  return sync_plx_colorfield(doc, drag.field, c, emit, true);
}

bool finish_plx_colorfield_drag(DocumentImpl& doc, Event const& event) {
  ColorfieldDrag const drag = doc.controls.colorfield_drag;
  if (drag.dragged_part == kPartNone || !drag.field) return false;
  std::string const start = hex_text(hsv_to_color({drag.start_h, drag.start_s, drag.start_v}));
  // Runs without emit so that the last move is not queued as a live change; the final change below
  // covers it.
  bool const result = update_plx_colorfield_drag(doc, event, false);
  dom::Element* const root = colorfield_root(drag.field);
  std::string const current = normalize_hex_color(root->get_attribute("data-value"));
  // Compared with the colour at the press, not with the last step: a drag that ends where it began
  // sends no final change, even if live ones went out on the way.
  if (!current.empty() && current != start) emit_widget_change(doc, root, current, false);
  return result;
}

}  // namespace quorvex::detail
