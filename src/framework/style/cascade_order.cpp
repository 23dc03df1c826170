#include "framework/style/cascade_order.hpp"

#include <algorithm>
#include <span>

#include "framework/style/calc.hpp"
#include "framework/style/custom_properties.hpp"

namespace quorvex::detail {
namespace {

bool is_valid(css::Declaration const& d) { return d.is_parsed() || holds_var_or_calc(d.raw); }

bool sets(css::Declaration const& d, css::Longhand longhand) {
  std::span<css::Longhand const> parts = css::longhands_of(d.id);
  return std::find(parts.begin(), parts.end(), longhand) != parts.end();
}

// The strongest valid declaration that sets the longhand, for when the cascade's winner is
// invalid; null when there is none.
css::Declaration const* strongest_valid(dom::Element const& element, css::Longhand longhand) {
  css::CascadeEntry const* best = nullptr;
  for (css::CascadeEntry const& e : css::cascade_entries(element))
    if (is_valid(*e.declaration) && sets(*e.declaration, longhand) && (!best || css::outranks(e, *best))) best = &e;
  return best ? best->declaration : nullptr;
}

// The value a declaration gives the longhand: its own record, or a copy of its part of a
// shorthand's record (`part`, when the cascade has taken it out already); null when unparsed.
css::PropertyValue const* winner_record(css::Declaration const& d, css::Longhand longhand,
                                        css::PropertyValue const* part, ElementCascade& out) {
  if (!d.is_parsed()) return nullptr;
  if (!css::is_shorthand(d.id)) return &d.parsed->value;
  if (part) return &out.parts.emplace_back(*part);
  css::PropertyValue& taken = out.parts.emplace_back();
  return css::longhand_value(d.id, d.parsed->value, longhand, taken) ? &taken : nullptr;
}

int take_longhand(dom::Element const& element, css::LonghandWinner const& winner, void* context) {
  auto& out = *static_cast<ElementCascade*>(context);
  css::Declaration const* d = winner.declaration;
  css::PropertyValue const* part = winner.value;
  if (!is_valid(*d)) {
    d = strongest_valid(element, winner.longhand);
    part = nullptr;
  }
  if (!d) return 0;
  css::PropertyValue const* value = winner_record(*d, winner.longhand, part, out);
  if (d->is_parsed() && !value) return 0;  // a part the record does not have
  out.items.push_back({winner.longhand, d, value});
  return 0;
}

// Custom properties are not longhands. The cascade keeps them first (their id is the lowest),
// grouped by name with each name's winner first.
void take_customs(dom::Element const& element, ElementCascade& out) {
  std::span<css::CascadeEntry const> entries = css::cascade_entries(element);
  for (size_t i = 0; i < entries.size() && entries[i].declaration->is_custom(); ++i) {
    css::Declaration const& d = *entries[i].declaration;
    if (i > 0 && entries[i - 1].declaration->name == d.name) continue;  // overridden
    // The cascade files unknown property names as custom ones too; only "--" names are.
    if (d.name.starts_with("--")) out.customs.push_back({d.name, d.raw});
  }
}

}  // namespace

bool holds_var_or_calc(std::string_view raw) { return find_var_call(raw, 0) >= 0 || find_calc_call(raw, 0) >= 0; }

void collect_cascade(dom::Element const& element, ElementCascade& out) {
  out.clear();
  take_customs(element, out);
  css::walk_longhands(element, take_longhand, &out);
}

}  // namespace quorvex::detail
