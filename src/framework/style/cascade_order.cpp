#include "framework/style/cascade_order.hpp"

#include <algorithm>
#include <span>

#include "framework/style/calc.hpp"
#include "framework/style/custom_properties.hpp"

namespace quorvex::detail {
namespace {

bool same_property(css::Declaration const& a, css::Declaration const& b) {
  return a.id == b.id && (a.id != css::PropertyId::Custom || a.name == b.name);
}

// The end of the run of entries that declare the same property as entries[begin]. The cascade
// keeps each property's entries together, strongest first.
size_t group_end(std::span<css::CascadeEntry const> entries, size_t begin) {
  size_t end = begin + 1;
  while (end < entries.size() && same_property(*entries[end].declaration, *entries[begin].declaration)) ++end;
  return end;
}

// The strongest usable declaration of one property's run.
void take_winner(std::span<css::CascadeEntry const> group, ElementCascade& out) {
  css::Declaration const& first = *group.front().declaration;
  if (first.is_custom()) {
    // The cascade files unknown property names here too; only "--" names are custom properties.
    if (std::string_view(first.name).starts_with("--")) out.customs.push_back({first.name, first.raw});
    return;
  }
  for (css::CascadeEntry const& e : group) {
    css::Declaration const& d = *e.declaration;
    if (d.is_parsed())
      out.items.push_back({d.id, &d.parsed->value, d.raw, e.specificity, e.order});
    else if (holds_var_or_calc(d.raw))
      out.items.push_back({d.id, nullptr, d.raw, e.specificity, e.order});
    else
      continue;  // invalid: the next one in precedence competes
    return;
  }
}

// Weaker first. Source orders are unique per declaration; the property id only makes the order
// total should two ever tie.
bool applies_before(CascadeItem const& a, CascadeItem const& b) {
  if (a.specificity != b.specificity) return a.specificity < b.specificity;
  if (a.order != b.order) return a.order < b.order;
  return a.id < b.id;
}

}  // namespace

bool holds_var_or_calc(std::string_view raw) { return find_var_call(raw, 0) >= 0 || find_calc_call(raw, 0) >= 0; }

void collect_cascade(dom::Element const& element, ElementCascade& out) {
  out.clear();
  std::span<css::CascadeEntry const> entries = css::cascade_entries(element);
  for (size_t i = 0; i < entries.size();) {
    size_t end = group_end(entries, i);
    take_winner(entries.subspan(i, end - i), out);
    i = end;
  }
  std::sort(out.items.begin(), out.items.end(), applies_before);
}

}  // namespace quorvex::detail
