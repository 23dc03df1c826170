// box-shadow: up to four comma-separated layers of two to four lengths, a colour and inset.
#include "values/value_parsing.hpp"

namespace quorvex::css {

// Writes out only on success. On failure the cursor may already have moved past some tokens, as
// nothing here rewinds it.
bool parse_box_shadow(TokenCursor& c, PropertyValue& out) {
  BoxShadow shadow;
  ValueId first = ident_id(c.peek());
  if (kw::is_global(first) || first == kw::None) {
    c.consume();
    if (!c.at_end()) return false;
    shadow.type = first;
    out = std::move(shadow);
    return true;
  }
  for (;;) {
    BoxShadowLayer layer;
    // The nth length read goes to slot n, so blur can only be set after both offsets, and spread
    // only after blur.
    LengthPercentage* lengths[4] = {&layer.offset_x, &layer.offset_y, &layer.blur, &layer.spread};
    size_t n = 0;
    while (!c.at_end() && c.peek().kind != ValueToken::Comma) {
      ValueToken const& t = c.peek();
      if (t.kind == ValueToken::Ident && t.text.size() == 5 && ascii_iequals(t.text, "inset")) {
        if (layer.inset) return false;
        layer.inset = true;
        c.consume();
        continue;
      }
      // Once the layer has a colour this step is skipped, so a second colour falls through to the
      // length read and fails there.
      if (layer.color.type == 0) {
        ColorRead r = read_color(c, layer.color);
        if (r == ColorRead::Error) return false;
        if (r == ColorRead::Color) continue;
      }
      if (n == 4) return false;
      if (!(read_length(c, *lengths[n]) || read_zero(c, *lengths[n]))) return false;
      if (n == 2 && lengths[n]->number < 0) return false;  // blur may not be negative
      ++n;
    }
    // Also rejects empty layers, as in empty input or two commas in a row, where n is still 0.
    if (n < 2 || shadow.layers.size() == kMaxShadowLayers) return false;
    shadow.layers.push_back(layer);
    if (c.at_end()) break;
    c.consume();  // the comma
    // A trailing comma is an error.
    if (c.at_end()) return false;
  }
  shadow.type = kw::Length;
  out = std::move(shadow);
  return true;
}

void serialize_box_shadow(std::string& out, PropertyValue const& v) {
  auto const* s = std::get_if<BoxShadow>(&v);
  if (!s) return;
  if (kw::is_global(s->type) || s->type == kw::None) {
    append_keyword(out, s->type);
    return;
  }
  bool first = true;
  for (BoxShadowLayer const& layer : s->layers) {
    if (!first) out += ", ";
    first = false;
    // Output order is fixed as inset, lengths, colour, whatever order the source used.
    if (layer.inset) out += "inset ";
    append_length_percentage(out, layer.offset_x);
    out += ' ';
    append_length_percentage(out, layer.offset_y);
    for (LengthPercentage const* extra : {&layer.blur, &layer.spread}) {
      // Type 0 marks a length that was not given.
      if (extra->type == 0) continue;
      out += ' ';
      append_length_percentage(out, *extra);
    }
    if (layer.color.type != 0) {
      out += ' ';
      append_color(out, layer.color);
    }
  }
}

}  // namespace quorvex::css
