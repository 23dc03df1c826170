// Turns an element's cascaded declarations into a BoxStyle. Shorthands and longhands are both
// kept by the cascade under their own ids, so every target field remembers the precedence of the
// declaration that set it and only a higher one may replace it (CSS: later or more specific wins).
#include "page_style.hpp"

#include <algorithm>
#include <cmath>
#include <optional>

#include "css/values.hpp"

namespace quorvex::preview {
namespace {

using css::LengthPercentage;
using css::PropertyId;
namespace kw = css::kw;

// One field's winning value plus the precedence of the declaration that wrote it. Shorthands and
// longhands reach the same Slot in no useful order, so the key decides, not the time of the call.
template <class T>
struct Slot {
  // Read this only after set() is true. Until then it is the type's default, which does not mean
  // that the page asked for that value.
  T value{};
  // Callers must pass keys of 1 or more, because a stored 0 would still read as unset.
  // compute_style adds 1 to its keys for this reason.
  uint64_t key = 0;  // 0: not set
  bool set() const { return key != 0; }
  void put(T const& v, uint64_t k) {
    // An equal key also replaces the value. With key 7 stored, a put with 5 is dropped, while 7 or
    // 9 overwrites both value and key.
    if (k >= key) value = v, key = k;
  }
};

// What the cascade says, before units and inheritance are resolved.
struct Specified {
  // Raw values stay here until every declaration has been taken, since em needs the final font
  // size and currentcolor needs the final text colour.
  Slot<css::ValueId> display, direction, wrap, justify, align_items, align_self, align_content, box_sizing, text_align;
  Slot<LengthPercentage> width, height, min_width, min_height, max_width, max_height;
  // Numbers and keywords such as flex-grow: 2 or font-weight: bold travel in the same
  // LengthPercentage type, so readers must look at its type or number, not treat these as lengths.
  Slot<LengthPercentage> grow, shrink, basis, row_gap, column_gap, font_size, font_weight, line_height, opacity;
  std::array<Slot<LengthPercentage>, 4> margin, padding, border_width;  // top, right, bottom, left
  std::array<Slot<css::ValueId>, 4> border_style;
  std::array<Slot<css::ColorValue>, 4> border_color;
  // Corners run top-left, top-right, bottom-right, bottom-left. They share indices 0 to 3 with the
  // side arrays above but mean something else.
  std::array<Slot<LengthPercentage>, 4> radius;
  Slot<css::ColorValue> color, background;
  Slot<css::Gradient> gradient;
  Slot<css::BoxShadowLayer> shadow;
};

// Sides as written (top, right, bottom, left) expanded the CSS way when fewer are given.
std::array<LengthPercentage, 4> expand(css::FourSides const& s) {
  // The count stops at the first side whose type is 0, so later sides matter only if all earlier
  // ones are given. For margin: 1px 2px 3px, n is 3 and left copies right: 1, 2, 3, 2.
  LengthPercentage const* v[4] = {&s.top, &s.right, &s.bottom, &s.left};
  int n = 0;
  while (n < 4 && v[n]->type != 0) ++n;
  if (n == 0) return {};
  if (n == 1) return {*v[0], *v[0], *v[0], *v[0]};
  if (n == 2) return {*v[0], *v[1], *v[0], *v[1]};
  if (n == 3) return {*v[0], *v[1], *v[2], *v[1]};
  return {*v[0], *v[1], *v[2], *v[3]};
}

// Files one declaration under the fields it affects. Calls may come in any precedence order
// because each put compares keys. A value of an unexpected variant type mostly leaves its field
// untouched; the keyword properties are the exception, see kw_of.
void take(Specified& s, css::Declaration const& d, uint64_t key) {
  if (!d.parsed) return;  // unparsed values (var(), calc()) are not resolved here
  css::PropertyValue const& v = d.parsed->value;
  // Gives 0 when the value is not a single keyword. That 0 is still put and marks the slot as set,
  // so the mappings in compute_style must give it a sensible default: display becomes a block,
  // justify-content becomes FlexStart.
  auto kw_of = [&] { return std::get_if<css::KeywordValue>(&v) ? std::get<css::KeywordValue>(v).id : 0u; };
  // Null unless the value is a length, percentage, number or keyword held as LengthPercentage; the
  // cases below test it before every use.
  auto lp = std::get_if<LengthPercentage>(&v);
  auto color = std::get_if<css::ColorValue>(&v);
  // Writes width, style and colour of one side, each exactly once, whether given or not. If
  // border-top: 2px solid outranks border-color: red, the top turns to the text colour while the
  // other three sides stay red.
  auto side_border = [&](int side, css::BorderSide const& b) {
    if (b.width.type) s.border_width[side].put(b.width, key);
    if (b.style) s.border_style[side].put(b.style, key);
    // The shorthand resets what it leaves out: medium, none, currentcolor.
    if (!b.width.type) s.border_width[side].put(LengthPercentage::keyword(kw::Medium), key);
    if (!b.style) s.border_style[side].put(kw::None, key);
    css::ColorValue c = b.color;
    // An omitted colour is stored as the keyword, not as a colour, because the element's own color
    // may not have been taken yet.
    if (!c.type) c.type = kw::CurrentColor;
    s.border_color[side].put(c, key);
  };
  switch (d.id) {
    case PropertyId::Display: s.display.put(kw_of(), key); break;
    case PropertyId::FlexDirection: s.direction.put(kw_of(), key); break;
    case PropertyId::FlexWrap: s.wrap.put(kw_of(), key); break;
    case PropertyId::FlexFlow:
      if (auto f = std::get_if<css::FlexFlow>(&v); f && !f->type) {
        // Both halves are put even when one is 0, so the shorthand also displaces a lower-ranked
        // longhand. compute_style reads 0 as Row and NoWrap.
        s.direction.put(f->direction, key);
        s.wrap.put(f->wrap, key);
      }
      break;
    case PropertyId::JustifyContent: s.justify.put(kw_of(), key); break;
    case PropertyId::AlignItems: s.align_items.put(kw_of(), key); break;
    case PropertyId::AlignSelf: s.align_self.put(kw_of(), key); break;
    case PropertyId::AlignContent: s.align_content.put(kw_of(), key); break;
    case PropertyId::BoxSizing: s.box_sizing.put(kw_of(), key); break;
    case PropertyId::TextAlign: s.text_align.put(kw_of(), key); break;
    case PropertyId::Width:
      if (lp) s.width.put(*lp, key);
      break;
    case PropertyId::Height:
      if (lp) s.height.put(*lp, key);
      break;
    case PropertyId::MinWidth:
      if (lp) s.min_width.put(*lp, key);
      break;
    case PropertyId::MinHeight:
      if (lp) s.min_height.put(*lp, key);
      break;
    case PropertyId::MaxWidth:
      if (lp) s.max_width.put(*lp, key);
      break;
    case PropertyId::MaxHeight:
      if (lp) s.max_height.put(*lp, key);
      break;
    case PropertyId::FlexGrow:
      if (lp) s.grow.put(*lp, key);
      break;
    case PropertyId::FlexShrink:
      if (lp) s.shrink.put(*lp, key);
      break;
    case PropertyId::FlexBasis:
      if (lp) s.basis.put(*lp, key);
      break;
    case PropertyId::Flex:
      if (auto f = std::get_if<css::FlexValue>(&v); f && (!f->type || f->type == kw::None)) {
        // The plain factors are wrapped so that shorthand and longhand fill the same slot type;
        // compute_style later reads just the number. The keyword none passes the test above and
        // uses the factors and basis its parsed value carries.
        s.grow.put(LengthPercentage::num(f->grow.value), key);
        s.shrink.put(LengthPercentage::num(f->shrink.value), key);
        s.basis.put(f->basis, key);
      }
      break;
    case PropertyId::RowGap:
      if (lp) s.row_gap.put(*lp, key);
      break;
    case PropertyId::ColumnGap:
      if (lp) s.column_gap.put(*lp, key);
      break;
    case PropertyId::Gap:
      if (auto g = std::get_if<css::Gap>(&v)) {
        s.row_gap.put(g->row, key);
        s.column_gap.put(g->column, key);
      }
      break;
    case PropertyId::Margin:
    case PropertyId::Padding:
      if (auto f = std::get_if<css::FourSides>(&v)) {
        auto sides = expand(*f);
        // Both properties share this code, so the id picks the target array. Each side is put
        // separately, which lets margin-left override one side of margin and leave the other
        // three.
        auto& target = d.id == PropertyId::Margin ? s.margin : s.padding;
        for (int i = 0; i < 4; ++i) target[i].put(sides[i], key);
      }
      break;
    case PropertyId::MarginTop:
      if (lp) s.margin[0].put(*lp, key);
      break;
    case PropertyId::MarginRight:
      if (lp) s.margin[1].put(*lp, key);
      break;
    case PropertyId::MarginBottom:
      if (lp) s.margin[2].put(*lp, key);
      break;
    case PropertyId::MarginLeft:
      if (lp) s.margin[3].put(*lp, key);
      break;
    case PropertyId::PaddingTop:
      if (lp) s.padding[0].put(*lp, key);
      break;
    case PropertyId::PaddingRight:
      if (lp) s.padding[1].put(*lp, key);
      break;
    case PropertyId::PaddingBottom:
      if (lp) s.padding[2].put(*lp, key);
      break;
    case PropertyId::PaddingLeft:
      if (lp) s.padding[3].put(*lp, key);
      break;
    case PropertyId::Border:
      if (auto b = std::get_if<css::BorderSide>(&v); b && !b->type)
        for (int i = 0; i < 4; ++i) side_border(i, *b);
      break;
    case PropertyId::BorderTop:
    case PropertyId::BorderRight:
    case PropertyId::BorderBottom:
    case PropertyId::BorderLeft:
      if (auto b = std::get_if<css::BorderSide>(&v); b && !b->type)
        side_border(d.id == PropertyId::BorderTop      ? 0
                    : d.id == PropertyId::BorderRight  ? 1
                    : d.id == PropertyId::BorderBottom ? 2
                                                       : 3,
                    *b);
      break;
    case PropertyId::BorderWidth:
      if (auto b = std::get_if<css::BorderWidth>(&v)) {
        // Copied into an array to get the top, right, bottom, left order of the slots. Unlike
        // margin and padding, the four values are used as they are, without expand().
        LengthPercentage const w[4] = {b->top, b->right, b->bottom, b->left};
        for (int i = 0; i < 4; ++i) s.border_width[i].put(w[i], key);
      }
      break;
    case PropertyId::BorderTopWidth:
      if (lp) s.border_width[0].put(*lp, key);
      break;
    case PropertyId::BorderRightWidth:
      if (lp) s.border_width[1].put(*lp, key);
      break;
    case PropertyId::BorderBottomWidth:
      if (lp) s.border_width[2].put(*lp, key);
      break;
    case PropertyId::BorderLeftWidth:
      if (lp) s.border_width[3].put(*lp, key);
      break;
    case PropertyId::BorderStyle:
      if (auto b = std::get_if<css::BorderStyle>(&v)) {
        css::ValueId const st[4] = {b->top, b->right, b->bottom, b->left};
        for (int i = 0; i < 4; ++i) s.border_style[i].put(st[i], key);
      }
      break;
    case PropertyId::BorderColor:
      if (auto b = std::get_if<css::BorderColor>(&v)) {
        css::ColorValue const c[4] = {b->top, b->right, b->bottom, b->left};
        for (int i = 0; i < 4; ++i) s.border_color[i].put(c[i], key);
      }
      break;
    case PropertyId::BorderTopColor:
      if (color) s.border_color[0].put(*color, key);
      break;
    case PropertyId::BorderRightColor:
      if (color) s.border_color[1].put(*color, key);
      break;
    case PropertyId::BorderBottomColor:
      if (color) s.border_color[2].put(*color, key);
      break;
    case PropertyId::BorderLeftColor:
      if (color) s.border_color[3].put(*color, key);
      break;
    case PropertyId::BorderRadius:
      if (auto r = std::get_if<css::BorderRadius>(&v))
        for (int i = 0; i < 4; ++i) s.radius[i].put(r->corners[i].horizontal, key);
      break;
    case PropertyId::BorderTopLeftRadius:
    case PropertyId::BorderTopRightRadius:
    case PropertyId::BorderBottomRightRadius:
    case PropertyId::BorderBottomLeftRadius:
      if (auto r = std::get_if<css::CornerRadius>(&v)) {
        // Maps the property to the corner order of BoxStyle::radius, which paint_box relies on
        // when it checks neighbouring corners for overlap.
        int const i = d.id == PropertyId::BorderTopLeftRadius       ? 0
                      : d.id == PropertyId::BorderTopRightRadius    ? 1
                      : d.id == PropertyId::BorderBottomRightRadius ? 2
                                                                    : 3;
        // Just the horizontal radius is kept, so an elliptical corner of 10px / 20px is drawn as a
        // round one of 10px.
        s.radius[i].put(r->horizontal, key);
      }
      break;
    case PropertyId::Color:
      if (color) s.color.put(*color, key);
      break;
    case PropertyId::BackgroundColor:
      if (color) s.background.put(*color, key);
      break;
    case PropertyId::Background:
    case PropertyId::BackgroundImage:
      if (auto b = std::get_if<css::Background>(&v)) {
        // The shorthand also resets the colour, to transparent if it names none. background-image
        // must not do that, or it would wipe out a background-color set elsewhere.
        if (d.id == PropertyId::Background)
          s.background.put(b->color.type ? b->color : css::ColorValue{kw::Transparent}, key);
        // An empty gradient is put instead of skipping the slot, so a background without a
        // gradient still removes one from a lower-ranked declaration. Of several gradients the
        // first is kept.
        css::Gradient none;
        none.kind = 0;
        s.gradient.put(b->gradients.empty() ? none : b->gradients.front(), key);
      }
      break;
    case PropertyId::BoxShadow:
      if (auto b = std::get_if<css::BoxShadow>(&v)) {
        // As with gradients, box-shadow: none has to occupy the slot to override a lower-ranked
        // shadow. compute_style drops inset layers, so the flag serves both for this marker and
        // for a real inset shadow in first place.
        css::BoxShadowLayer none;
        none.inset = true;  // marks "no outer shadow"
        s.shadow.put(b->layers.empty() ? none : b->layers.front(), key);
      }
      break;
    case PropertyId::FontSize:
      if (lp) s.font_size.put(*lp, key);
      break;
    case PropertyId::FontWeight:
      if (lp) s.font_weight.put(*lp, key);
      break;
    case PropertyId::LineHeight:
      if (lp) s.line_height.put(*lp, key);
      break;
    case PropertyId::Opacity:
      if (lp) s.opacity.put(*lp, key);
      break;
    default: break;
  }
}

// A length in px; NaN for what this example does not resolve (viewport and font-relative units
// other than em and rem).
float px(LengthPercentage const& v, float em) {
  // CSS lets zero go without a unit, as in margin: 0. Any other bare number falls to the next test
  // and yields NaN.
  if (v.type == kw::Number && v.number == 0) return 0;
  if (v.type != kw::Length) return NAN;
  // Working in double keeps the unit ratios exact enough and avoids integer division: 12pt is 12 *
  // 96 / 72 = 16px, whereas 96 / 72 in integers would be 1.
  double const n = v.number;
  switch (v.unit) {
    case css::Unit::Px: return float(n);
    case css::Unit::Em: return float(n * em);
    case css::Unit::Rem: return float(n * 16);
    case css::Unit::Pt: return float(n * 96 / 72);
    case css::Unit::Pc: return float(n * 16);
    case css::Unit::In: return float(n * 96);
    case css::Unit::Cm: return float(n * 96 / 2.54);
    case css::Unit::Mm: return float(n * 96 / 25.4);
    default: return NAN;
  }
}

flex::Value to_flex(LengthPercentage const& v, float em, bool percent_ok = true) {
  // Percentages are passed on unresolved because the containing size is known only during layout.
  if (v.type == kw::Percentage) return percent_ok ? flex::Value::percent(float(v.number)) : flex::Value{};
  if (v.type == kw::Auto) return flex::Value::automatic();
  if (v.type == kw::MaxContent) return flex::Value::max_content();
  if (v.type == kw::FitContent) return flex::Value::fit_content();
  if (v.type == kw::Stretch) return flex::Value::stretch();
  return flex::Value::point(px(v, em));  // NaN reads as undefined
}

std::optional<vg::ColorF> to_color(css::ColorValue const& c, vg::ColorF current) {
  // The caller decides what current means: for color itself it is the inherited colour, for
  // everything else the element's own.
  if (c.type == kw::CurrentColor) return current;
  std::optional<uint32_t> rgba = css::color_to_rgba(c);
  if (!rgba) return std::nullopt;
  // Red sits in the top byte and alpha in the lowest, so 0xFF8000FF unpacks to 255, 128, 0, 255.
  return vg::rgba(uint8_t(*rgba >> 24), uint8_t(*rgba >> 16), uint8_t(*rgba >> 8), uint8_t(*rgba));
}

// The fallback covers keywords not listed and the 0 that kw_of gives. It differs by property:
// align-self falls back to Auto and so defers to the container, the others to Stretch.
flex::Align to_align(css::ValueId id, flex::Align fallback) {
  switch (id) {
    case kw::FlexStart:
    case kw::Start:
    case kw::SelfStart: return flex::Align::FlexStart;
    case kw::FlexEnd:
    case kw::End:
    case kw::SelfEnd: return flex::Align::FlexEnd;
    case kw::Center: return flex::Align::Center;
    case kw::Stretch:
    case kw::Normal: return flex::Align::Stretch;
    case kw::Baseline: return flex::Align::Baseline;
    case kw::SpaceBetween: return flex::Align::SpaceBetween;
    case kw::SpaceAround: return flex::Align::SpaceAround;
    case kw::SpaceEvenly: return flex::Align::SpaceEvenly;
    case kw::Auto: return flex::Align::Auto;
    default: return fallback;
  }
}

flex::Justify to_justify(css::ValueId id) {
  switch (id) {
    case kw::FlexEnd:
    case kw::End:
    case kw::Right: return flex::Justify::FlexEnd;
    case kw::Center: return flex::Justify::Center;
    case kw::SpaceBetween: return flex::Justify::SpaceBetween;
    case kw::SpaceAround: return flex::Justify::SpaceAround;
    case kw::SpaceEvenly: return flex::Justify::SpaceEvenly;
    // Takes in start, left, normal and anything unknown, all of which pack the items at the start.
    default: return flex::Justify::FlexStart;
  }
}

// Percentages, em and the relative keywords refer to the parent's font size, not the element's:
// with a parent of 20px, 150% is 30, 2em is 40 and larger is 24. A value px() cannot resolve keeps
// the parent's size.
float font_size_of(LengthPercentage const& v, float parent) {
  switch (v.type) {
    case kw::Percentage: return float(v.number / 100.0 * parent);
    case kw::XxSmall: return 9;
    case kw::XSmall: return 10;
    case kw::Small: return 13;
    case kw::Medium: return 16;
    case kw::Large: return 18;
    case kw::XLarge: return 24;
    case kw::XxLarge: return 32;
    case kw::XxxLarge: return 48;
    case kw::Larger: return parent * 1.2f;
    case kw::Smaller: return parent / 1.2f;
    default: {
      float const p = px(v, parent);
      return std::isnan(p) ? parent : p;
    }
  }
}

}  // namespace

// Runs at paint time, when the box size is known. paint_box passes the shorter side, so 50% on a
// 200 by 80 box gives 40. What px() cannot resolve becomes 0, a square corner.
float resolve_radius(LengthPercentage const& r, float box_size) {
  if (r.type == kw::Percentage) return float(r.number / 100.0) * box_size;
  float const p = px(r, 16);
  return std::isnan(p) ? 0 : p;
}

// First collects the winners into Specified, then resolves font size and colour, and last the box
// properties that depend on them. The parent's style must be complete beforehand, which the
// pre-order walk in PageView::load ensures.
BoxStyle compute_style(dom::Element const& element, BoxStyle const* parent) {
  Specified s;
  // Winners come first for each property; the rest are overridden declarations.
  PropertyId last = PropertyId::Undefined;
  // Keeps the first entry from being skipped should its id equal the initial value of last.
  bool first = true;
  for (css::CascadeEntry const& e : css::cascade_entries(element)) {
    PropertyId const id = e.declaration->id;
    // This relies on entries of one property being adjacent with the winner in front; the
    // duplicates after it never reach take().
    if (!first && id == last) continue;
    first = false;
    last = id;
    if (id == PropertyId::Custom) continue;
    // Specificity fills the upper 32 bits and source order the lower, so order decides only
    // between equal specificities. The default sheet's :where() rules have specificity 0; the
    // earliest possible key is 0 + 1 = 1, still distinct from unset.
    take(s, *e.declaration, ((uint64_t(e.specificity) << 32) | e.order) + 1);
  }

  BoxStyle b;
  // Inherited properties first: font size is the em of everything else.
  if (parent) {
    // Non-inherited fields such as background and opacity are deliberately not copied and keep
    // BoxStyle's defaults.
    b.color = parent->color;
    b.font_size = parent->font_size;
    b.bold = parent->bold;
    b.text_align = parent->text_align;
  }
  float line_factor = parent ? parent->line_height_factor : 0;
  float line_px = parent ? parent->line_height : 0;
  // At this point b.font_size still holds the parent's size, or 16 for the root, which is what
  // font_size_of needs as its base.
  if (s.font_size.set()) b.font_size = font_size_of(s.font_size.value, b.font_size);
  if (s.color.set())
    if (auto c = to_color(s.color.value, b.color)) b.color = *c;
  if (s.font_weight.set()) {
    // The page has just a regular and a bold font, so every weight becomes one or the other: 500
    // is regular, 600 is bold. bolder and lighter do not look at the inherited weight, and an
    // unknown value keeps it.
    auto const& w = s.font_weight.value;
    if (w.type == kw::Bold || w.type == kw::Bolder)
      b.bold = true;
    else if (w.type == kw::Normal || w.type == kw::Lighter)
      b.bold = false;
    else if (w.type == kw::Number)
      b.bold = w.number >= 600;
  }
  if (s.text_align.set()) {
    // start, left, justify and unknown keywords all end up left-aligned.
    css::ValueId const a = s.text_align.value;
    b.text_align = a == kw::Center                    ? vg::AlignCenter
                   : (a == kw::Right || a == kw::End) ? vg::AlignRight
                                                      : vg::AlignLeft;
  }
  if (s.line_height.set()) {
    auto const& l = s.line_height.value;
    // A length or percentage must clear an inherited factor, since a positive factor wins over
    // line_px below.
    line_factor = l.type == kw::Number ? float(l.number) : 0;
    // A percentage is fixed here and inherited as pixels, unlike a bare number. With 150% on a
    // 16px parent, a 32px child inherits 24px; with 1.5 it gets 48px. An unresolved unit leaves
    // NaN, which fails the > 0 test in PageView::line_height and so means the font's own height.
    line_px = l.type == kw::Percentage ? float(l.number / 100.0) * b.font_size
              : l.type == kw::Length   ? px(l, b.font_size)
                                       : 0;
  }
  b.line_height_factor = line_factor;
  // The factor is multiplied again for each element with its own font size, which is why it is
  // stored next to the pixel value.
  b.line_height = line_factor > 0 ? line_factor * b.font_size : line_px;

  // Box and flex properties, with CSS's initial values where the engine's defaults differ.
  float const em = b.font_size;
  flex::Style& f = b.layout;
  f.box_sizing = flex::BoxSizing::ContentBox;
  f.flex_shrink = 1;
  f.position_type = flex::PositionType::Relative;
  css::ValueId const display = s.display.set() ? s.display.value : kw::Block;
  // The rest of the style is still computed, but PageView::load drops a hidden element together
  // with its children.
  b.hidden = display == kw::None;
  bool const is_flex = display == kw::Flex || display == kw::InlineFlex;
  // Anything that is not a flex container lays its children out as a column.
  f.flex_direction = flex::FlexDirection::Column;
  // Direction, wrap, alignment and gaps have no effect on other boxes, so declarations for them
  // are ignored there.
  if (is_flex) {
    css::ValueId const dir = s.direction.set() ? s.direction.value : kw::Row;
    f.flex_direction = dir == kw::Column          ? flex::FlexDirection::Column
                       : dir == kw::ColumnReverse ? flex::FlexDirection::ColumnReverse
                       : dir == kw::RowReverse    ? flex::FlexDirection::RowReverse
                                                  : flex::FlexDirection::Row;
    if (s.wrap.set())
      f.flex_wrap = s.wrap.value == kw::Wrap          ? flex::Wrap::Wrap
                    : s.wrap.value == kw::WrapReverse ? flex::Wrap::WrapReverse
                                                      : flex::Wrap::NoWrap;
    if (s.justify.set()) f.justify_content = to_justify(s.justify.value);
    if (s.align_items.set()) f.align_items = to_align(s.align_items.value, flex::Align::Stretch);
    // Written even without a declaration, so that rows stretch by default whatever the engine
    // starts with.
    f.align_content =
        s.align_content.set() ? to_align(s.align_content.value, flex::Align::Stretch) : flex::Align::Stretch;
    // The engine's gap array is ordered by axis, column gap at 0 and row gap at 1, the reverse of
    // the CSS shorthand.
    if (s.row_gap.set()) f.gap[1] = to_flex(s.row_gap.value, em);
    if (s.column_gap.set()) f.gap[0] = to_flex(s.column_gap.value, em);
    // gap: normal is no length and comes back undefined from to_flex; it is reset to the default
    // value.
    for (auto& g : f.gap)
      if (!g.is_defined()) g = {};
  }
  b.flex_container = is_flex;
  if (s.box_sizing.set() && s.box_sizing.value == kw::BorderBox) f.box_sizing = flex::BoxSizing::BorderBox;
  // Item properties count only inside a flex container. The root has no parent and takes the else
  // branch too.
  if (parent && parent->flex_container) {
    if (s.align_self.set()) f.align_self = to_align(s.align_self.value, flex::Align::Auto);
    if (s.grow.set()) f.flex_grow = float(s.grow.value.number);
    if (s.shrink.set()) f.flex_shrink = float(s.shrink.value.number);
    if (s.basis.set()) {
      auto const& v = s.basis.value;
      // Handled before to_flex, which does not know the content keyword and would return an
      // undefined value.
      f.flex_basis = v.type == kw::Content ? flex::Value::max_content() : to_flex(v, em);
    }
  } else {
    f.flex_shrink = 0;  // children of a block stack at their own height and never shrink
  }
  if (s.width.set()) f.size[0] = to_flex(s.width.value, em);
  if (s.height.set()) f.size[1] = to_flex(s.height.value, em);
  if (s.min_width.set()) f.min_size[0] = to_flex(s.min_width.value, em);
  if (s.min_height.set()) f.min_size[1] = to_flex(s.min_height.value, em);
  if (s.max_width.set()) f.max_size[0] = to_flex(s.max_width.value, em);
  if (s.max_height.set()) f.max_size[1] = to_flex(s.max_height.value, em);
  for (auto* v : {&f.min_size[0], &f.min_size[1], &f.max_size[0], &f.max_size[1]})
    if (!v->is_defined()) *v = {};  // auto and none: no bound
  // CSS sides run top, right, bottom, left; the engine's edges left, top, right, bottom.
  flex::Edge const edge[4] = {flex::Edge::Top, flex::Edge::Right, flex::Edge::Bottom, flex::Edge::Left};
  // The index has two meanings here: a CSS side for margin, padding and border, translated to the
  // engine's edge by e, and a corner for radius, which is stored untranslated.
  for (int i = 0; i < 4; ++i) {
    size_t const e = size_t(edge[i]);
    if (s.margin[i].set()) f.margin[e] = to_flex(s.margin[i].value, em);
    if (s.padding[i].set()) f.padding[e] = to_flex(s.padding[i].value, em);
    // Without a visible style a side has no border, whatever its width: border-width: 5px alone
    // adds nothing to the layout.
    css::ValueId const style = s.border_style[i].set() ? s.border_style[i].value : kw::None;
    if (style != kw::None && style != kw::Hidden) {
      // A style without a width gets medium, so border-style: solid alone gives 3px.
      LengthPercentage const w =
          s.border_width[i].set() ? s.border_width[i].value : LengthPercentage::keyword(kw::Medium);
      float const width = w.type == kw::Thin ? 1 : w.type == kw::Medium ? 3 : w.type == kw::Thick ? 5 : px(w, em);
      // Zero, negative and unresolved widths leave the edge undefined, which paint_box reads as 0.
      if (!std::isnan(width) && width > 0) f.border[e] = flex::Value::point(width);
    }
    css::ColorValue const c = s.border_color[i].set() ? s.border_color[i].value : css::ColorValue{kw::CurrentColor};
    // Stored by engine edge, as paint_box looks it up. A colour that cannot be resolved falls back
    // to the text colour.
    b.border_color[e] = to_color(c, b.color).value_or(b.color);
    if (s.radius[i].set()) b.radius[i] = s.radius[i].value;
  }

  if (s.background.set())
    if (auto c = to_color(s.background.value, b.color)) b.background = *c;
  if (s.gradient.set() && s.gradient.value.kind == css::Gradient::Linear) {
    auto const& g = s.gradient.value;
    // Both end colours must resolve, otherwise no gradient is set and just the background colour
    // is painted.
    auto from = to_color(g.from.color, b.color), to = to_color(g.to.color, b.color);
    if (from && to) {
      b.has_gradient = true;
      b.gradient_from = *from;
      b.gradient_to = *to;
      b.gradient_angle = float(g.angle);
    }
  }
  if (s.shadow.set() && !s.shadow.value.inset) {
    auto const& l = s.shadow.value;
    auto len = [&](LengthPercentage const& v) {
      // Omitted parts have type 0 and count as 0, as do units px() cannot resolve, so NaN never
      // reaches the painting code.
      float p = v.type ? px(v, em) : 0;
      return std::isnan(p) ? 0 : p;
    };
    b.has_shadow = true;
    b.shadow_x = len(l.offset_x);
    b.shadow_y = len(l.offset_y);
    b.shadow_blur = len(l.blur);
    b.shadow_spread = len(l.spread);
    // A shadow without a usable colour takes the text colour.
    b.shadow_color = l.color.type ? to_color(l.color, b.color).value_or(b.color) : b.color;
  }
  if (s.opacity.set()) {
    auto const& o = s.opacity.value;
    // Both 50% and 0.5 give 0.5, and 1.7 is cut to 1. The value covers this element alone;
    // PageView::paint multiplies it down the tree, so 0.5 inside 0.5 paints at 0.25.
    b.opacity = std::clamp(float(o.type == kw::Percentage ? o.number / 100 : o.number), 0.0f, 1.0f);
  }
  return b;
}

}  // namespace quorvex::preview
