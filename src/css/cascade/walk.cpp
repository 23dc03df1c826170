// Reading an element's cascade: its entries, the walk over each property's winner, and the walk
// over each longhand's winner.
#include <array>

#include "cascade/element_data.hpp"

namespace quorvex::css {

namespace {

bool same_property(Declaration const& a, Declaration const& b) {
  return a.id == b.id && (a.id != PropertyId::Custom || a.name == b.name);
}

}  // namespace

std::span<CascadeEntry const> cascade_entries(dom::Element const& element) {
  detail::ElementData const* d = detail::data_of(element);
  return d ? d->entries() : std::span<CascadeEntry const>();
}

int walk_styles(dom::Element const& element, StyleWalkFn fn, void* context, bool with_overridden) {
  std::span<CascadeEntry const> const entries = cascade_entries(element);
  for (size_t i = 0; i < entries.size();) {
    CascadeEntry const& winner = entries[i];
    if (int r = fn(element, *winner.declaration, winner.specificity, false, context)) return r;
    size_t j = i + 1;
    for (; j < entries.size() && same_property(*entries[j].declaration, *winner.declaration); ++j)
      if (with_overridden)
        if (int r = fn(element, *entries[j].declaration, entries[j].specificity, true, context)) return r;
    i = j;
  }
  return 0;
}

int walk_longhands(dom::Element const& element, LonghandWalkFn fn, void* context) {
  std::span<CascadeEntry const> const entries = cascade_entries(element);
  // Entries come grouped by property with each group's winner first, so only group winners
  // compete for the longhands their property sets.
  constexpr int32_t kNone = -1;
  std::array<int32_t, kLonghandCount> best;
  best.fill(kNone);
  for (size_t i = 0; i < entries.size(); ++i) {
    Declaration const& d = *entries[i].declaration;
    if (i > 0 && same_property(*entries[i - 1].declaration, d)) continue;
    for (Longhand l : longhands_of(d.id)) {
      int32_t& b = best[size_t(l)];
      if (b == kNone || outranks(entries[i], entries[size_t(b)])) b = int32_t(i);
    }
  }
  try {
    PropertyValue part;
    for (size_t l = 0; l < kLonghandCount; ++l) {
      if (best[l] == kNone) continue;
      CascadeEntry const& e = entries[size_t(best[l])];
      Declaration const& d = *e.declaration;
      LonghandWinner w{Longhand(l), &d, nullptr, e.specificity, e.order};
      if (d.parsed) w.value = longhand_record(d.id, d.parsed->value, w.longhand, part);
      if (int r = fn(element, w, context)) return r;
    }
  } catch (std::bad_alloc const&) {
    return -1;
  }
  return 0;
}

size_t cascade_bytes(dom::Element const& element) {
  detail::ElementData const* d = detail::data_of(element);
  if (!d) return 0;
  // A shared match set counts for each of its users in full: this is what the element keeps
  // alive, not what it alone costs.
  size_t n = sizeof(detail::ElementData);
  if (d->inline_style) n += sizeof(detail::InlineStyle) + d->inline_style->merged.capacity() * sizeof(CascadeEntry);
  if (d->matches)
    n += sizeof(detail::MatchSet) + d->matches->entries.capacity() * sizeof(CascadeEntry) +
         d->matches->hits.capacity() * sizeof(detail::Hit);
  return n;
}

}  // namespace quorvex::css
