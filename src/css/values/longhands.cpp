// The longhand parts of shorthand value records: what `margin: 0 auto`, `border: 1px solid` or
// `font: 12px serif` give each of their longhands, so the cascade can rank every longhand on its
// own.
#include <algorithm>

#include "base/guard.hpp"
#include "values/value_parsing.hpp"

namespace quorvex::css {

namespace {

using P = PropertyId;

// The record a global keyword gives a longhand, shaped like the longhand's own records.
PropertyValue global_value(Longhand l, ValueId keyword) {
  PropertyValue const& initial = initial_value(property_of(l));
  LengthPercentage const k = LengthPercentage::keyword(keyword);
  ColorValue color;
  color.type = keyword;
  return std::visit(
      [&](auto const& shape) -> PropertyValue {
        using T = std::decay_t<decltype(shape)>;
        if constexpr (std::is_same_v<T, KeywordValue>) return KeywordValue{keyword};
        if constexpr (std::is_same_v<T, LengthPercentage>) return k;
        if constexpr (std::is_same_v<T, ColorValue>) return color;
        if constexpr (std::is_same_v<T, CornerRadius>) return CornerRadius{k, k};
        if constexpr (std::is_same_v<T, Background>) return Background{color, {}};
        if constexpr (std::is_same_v<T, BackgroundSize>) return BackgroundSize{{{k, k}}};
        if constexpr (std::is_same_v<T, TextDecorationLine>) {
          TextDecorationLine line;
          line.type = keyword;
          return line;
        }
        return shape;  // records without a keyword form keep their shape (animation)
      },
      initial);
}

// Font families have no initial record (monostate): a global keyword or the shorthand's list.
PropertyValue font_family_of(Font const& f) {
  if (f.type) {
    FontFamily fam;
    fam.type = f.type;
    return fam;
  }
  return f.family;
}

// Part `i` of a shorthand record, in longhands_of() order. Global keywords are handled before.
template <class Record>
bool part(Record const&, size_t, PropertyValue&) {
  return false;
}

bool part(FourSides const& v, size_t i, PropertyValue& out) {
  LengthPercentage const sides[] = {v.top, v.right, v.bottom, v.left};
  out = sides[i];
  return true;
}

bool part(BorderColor const& v, size_t i, PropertyValue& out) {
  ColorValue const sides[] = {v.top, v.right, v.bottom, v.left};
  out = sides[i];
  return true;
}

bool part(BorderStyle const& v, size_t i, PropertyValue& out) {
  ValueId const sides[] = {v.top, v.right, v.bottom, v.left};
  out = KeywordValue{sides[i]};
  return true;
}

bool part(BorderWidth const& v, size_t i, PropertyValue& out) {
  LengthPercentage const sides[] = {v.top, v.right, v.bottom, v.left};
  out = sides[i];
  return true;
}

// border and border-<side>: width, style, colour (repeated per side for border). What the
// shorthand leaves out is reset: medium, none, currentcolor.
bool part(BorderSide const& v, size_t i, PropertyValue& out) {
  switch (i % 3) {
    case 0: out = v.width.type ? v.width : LengthPercentage::keyword(kw::Medium); break;
    case 1: out = KeywordValue{v.style ? v.style : kw::None}; break;
    default: {
      ColorValue c = v.color;
      if (!c.type) c.type = kw::CurrentColor;
      out = c;
    }
  }
  return true;
}

bool part(BorderRadius const& v, size_t i, PropertyValue& out) {
  out = v.corners[i];
  return true;
}

bool part(Gap const& v, size_t i, PropertyValue& out) {
  out = i == 0 ? v.row : v.column;
  return true;
}

bool part(FlexValue const& v, size_t i, PropertyValue& out) {
  if (i == 0)
    out = LengthPercentage{kw::Number, v.grow.value, v.grow.is_float, Unit::None};
  else if (i == 1)
    out = LengthPercentage{kw::Number, v.shrink.value, v.shrink.is_float, Unit::None};
  else
    out = v.basis;
  return true;
}

bool part(FlexFlow const& v, size_t i, PropertyValue& out) {
  out = KeywordValue{i == 0 ? v.direction : v.wrap};
  return true;
}

bool part(KeywordValue const& v, size_t, PropertyValue& out) {  // overflow, list-style, word-wrap
  out = v;
  return true;
}

bool part(Background const& v, size_t i, PropertyValue& out) {
  if (i == 0) {
    ColorValue c = v.color;
    if (!c.type) c.type = kw::Transparent;
    out = c;
  } else if (i == 1) {
    out = Background{ColorValue{}, v.gradients};
  } else {
    out = initial_value(P::BackgroundSize);  // sizes in the shorthand are not kept
  }
  return true;
}

bool part(Font const& v, size_t i, PropertyValue& out) {
  switch (i) {
    case 0: out = KeywordValue{v.style}; break;
    case 1: out = v.weight; break;
    case 2: out = initial_value(P::FontStretch); break;
    case 3: out = v.size_kind == kw::Length ? v.size : LengthPercentage::keyword(v.size_kind); break;
    case 4: out = v.line_height; break;
    default: out = font_family_of(v);
  }
  return true;
}

bool part(TextDecoration const& v, size_t i, PropertyValue& out) {
  if (i == 0) {
    out = v.line.type ? v.line : TextDecorationLine{};
  } else if (i == 1) {
    out = KeywordValue{v.style ? v.style : kw::Solid};
  } else {
    ColorValue c = v.color;
    if (!c.type) c.type = kw::CurrentColor;
    out = c;
  }
  return true;
}

bool part(Animation const& v, size_t, PropertyValue& out) {  // the longhands share the record
  out = v;
  return true;
}

// The global keyword a whole shorthand value was set to, 0 when none.
ValueId whole_keyword(PropertyValue const& value) {
  return std::visit(
      [](auto const& r) -> ValueId {
        using T = std::decay_t<decltype(r)>;
        if constexpr (std::is_same_v<T, FourSides> || std::is_same_v<T, BorderWidth>) return r.top.type;
        if constexpr (std::is_same_v<T, BorderColor>) return r.top.type;
        if constexpr (std::is_same_v<T, BorderStyle>) return r.top;
        if constexpr (std::is_same_v<T, BorderRadius>) return r.corners[0].horizontal.type;
        if constexpr (std::is_same_v<T, Gap>) return r.row.type;
        if constexpr (std::is_same_v<T, KeywordValue>) return r.id;
        if constexpr (std::is_same_v<T, Background>) return r.color.type;
        if constexpr (std::is_same_v<T, BorderSide> || std::is_same_v<T, FlexValue> || std::is_same_v<T, FlexFlow> ||
                      std::is_same_v<T, Font> || std::is_same_v<T, TextDecoration>)
          return r.type;
        return 0;
      },
      value);
}

}  // namespace

bool longhand_value(PropertyId id, PropertyValue const& value, Longhand longhand, PropertyValue& out) {
  return detail::or_on_failure<bool>(false, [&]() -> bool {
    std::span<Longhand const> const parts = longhands_of(id);
    auto const at = std::find(parts.begin(), parts.end(), longhand);
    if (at == parts.end()) return false;
    if (!is_shorthand(id)) {
      out = value;
      return true;
    }
    if (ValueId const g = whole_keyword(value); kw::is_global(g)) {
      out = global_value(longhand, g);
      return true;
    }
    auto const i = size_t(at - parts.begin());
    return std::visit([&](auto const& record) { return part(record, i, out); }, value);
  });
}

}  // namespace quorvex::css
