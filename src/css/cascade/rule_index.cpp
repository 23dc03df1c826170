// Building the rule index: keys per selector, then one contiguous run of references per key.
#include "cascade/rule_index.hpp"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "selectors/canonical.hpp"

namespace quorvex::css::detail {

namespace {

struct Key {
  uint32_t value = 0;  // 0: the universal rules
  bool sibling = false;
};

// The compound's best own key: its id, else its first class, else its type (0 for none);
// without ids when `allow_id` is false.
uint32_t compound_key(Compound const& c, bool allow_id) {
  SimpleSelector const* cls = nullptr;
  SimpleSelector const* type = nullptr;
  for (SimpleSelector const& s : c.simples) {
    if (s.kind == SimpleKind::Id && allow_id) return name_hash(NameKind::Id, s.name);
    if (s.kind == SimpleKind::Class && !cls) cls = &s;
    if (s.kind == SimpleKind::Type) type = &s;
  }
  if (cls) return name_hash(NameKind::Class, cls->name);
  if (type) return name_hash(NameKind::Tag, type->name);
  return 0;
}

bool is_class_or_id(Compound const& c) {
  return std::any_of(c.simples.begin(), c.simples.end(),
                     [](SimpleSelector const& s) { return s.kind == SimpleKind::Id || s.kind == SimpleKind::Class; });
}

// The bucket of a selector. A rightmost compound without id or class is a weak key (every p
// element would look at every rule ending in `~ p`): a trailing sibling combinator gives a
// better one, the compound before it, found through the element's earlier siblings. `name` is
// then the sibling's name, whose quick bit lets elements skip siblings that key nothing.
Key key_of(ComplexSelector const& sel, uint32_t& name) {
  auto const& c = sel.compounds;
  Compound const& right = c.back();
  if (is_class_or_id(right) || c.size() < 2 || sel.relative) return {compound_key(right, true), false};
  Combinator const last = right.combinator;
  if (last == Combinator::NextSibling || last == Combinator::SubsequentSibling)
    if (uint32_t const k = compound_key(c[c.size() - 2], false)) {
      name = k;
      return {RuleIndex::sibling_key(k), true};
    }
  return {compound_key(right, true), false};
}

RuleFilter filter_of(ComplexSelector const& sel, SelectorHashes const& hashes) {
  RuleFilter f;
  size_t classes = 0;
  for (SimpleSelector const& s : sel.compounds.back().simples) {
    if (s.kind == SimpleKind::Type) f.tag = name_hash(NameKind::Tag, s.name);
    if (s.kind == SimpleKind::Id) f.id = name_hash(NameKind::Id, s.name);
    if (s.kind == SimpleKind::Class && classes < f.classes.size())
      f.classes[classes++] = name_hash(NameKind::Class, s.name);
  }
  f.ancestor_bits = hashes.ancestor_bits;
  f.sibling_bits = hashes.sibling_bits;
  return f;
}

}  // namespace

size_t pointer_slot(ComplexSelector const* selector, size_t mask) {
  auto const bits = reinterpret_cast<uintptr_t>(selector);
  return size_t((bits >> 4) * 0x9e3779b97f4a7c15ull >> 20) & mask;
}

RuleIndex::RuleIndex(Stylesheet const& sheet) {
  struct Keyed {
    Key key;
    RuleRef ref;
    uint32_t entry;  // its place before sorting
  };
  std::vector<std::pair<ComplexSelector const*, uint32_t>> selectors;  // every selector, its entry
  // Distinct selectors first, each with the rules that have it.
  std::vector<Keyed> keyed;
  std::vector<std::vector<uint32_t>> rules_of;  // per entry of `keyed`
  std::unordered_map<std::string, size_t> seen;
  std::string canonical;
  auto const& rules = sheet.rules;
  for (uint32_t r = 0; r < rules.size(); ++r) {
    if (rules[r].kind != Rule::Kind::Style || rules[r].style.declarations.empty()) continue;
    for (ComplexSelector const& sel : rules[r].style.selectors.selectors) {
      bool const originating = !sel.pseudo_element.empty() && !sel.no_namespace;
      if (sel.never_matches && !originating) continue;
      canonical.clear();
      append_canonical(sel, canonical);
      auto [at, fresh] = seen.try_emplace(canonical, keyed.size());
      if (fresh) {
        uint32_t sibling_name = 0;
        keyed.push_back({key_of(sel, sibling_name), RuleRef{&sel, 0, 0, selector_hashes(sel), originating},
                         uint32_t(keyed.size())});
        if (sibling_name) sibling_key_bits_ |= quick_bit(sibling_name);
        rules_of.emplace_back();
      }
      selectors.emplace_back(&sel, uint32_t(at->second));
      std::vector<uint32_t>& ids = rules_of[at->second];
      if (ids.empty() || ids.back() != r) ids.push_back(r);  // a rule listing a selector twice
      keyed[at->second].ref.rules_count = uint32_t(ids.size());
      keyed[at->second].ref.rules_begin = uint32_t(at->second);  // the entry, until laid out
    }
  }
  for (Keyed& k : keyed) {
    std::vector<uint32_t> const& ids = rules_of[k.ref.rules_begin];
    k.ref.rules_begin = uint32_t(rule_ids_.size());
    rule_ids_.insert(rule_ids_.end(), ids.begin(), ids.end());
  }
  // One run per key, rules in sheet order within it; the sibling-keyed runs together.
  std::stable_sort(keyed.begin(), keyed.end(), [](Keyed const& a, Keyed const& b) {
    return a.key.sibling != b.key.sibling ? b.key.sibling : a.key.value < b.key.value;
  });
  refs_.reserve(keyed.size());
  filters_.reserve(keyed.size());
  std::vector<uint32_t> sorted_place(keyed.size());
  for (size_t i = 0; i < keyed.size(); ++i) sorted_place[keyed[i].entry] = uint32_t(i);
  size_t selector_slots = 16;
  while (selector_slots < selectors.size() * 2) selector_slots *= 2;
  by_selector_.resize(selector_slots);
  for (auto const& [selector, entry] : selectors) {
    size_t slot = pointer_slot(selector, selector_slots - 1);
    while (by_selector_[slot].selector) slot = (slot + 1) & (selector_slots - 1);
    by_selector_[slot] = {selector, sorted_place[entry]};
  }
  size_t distinct = 0;
  for (size_t i = 0; i < keyed.size(); ++i) distinct += i == 0 || keyed[i].key.value != keyed[i - 1].key.value;
  size_t capacity = 16;
  while (capacity < distinct * 2) capacity *= 2;
  slots_.resize(capacity);
  for (size_t i = 0; i < keyed.size();) {
    size_t j = i;
    while (j < keyed.size() && keyed[j].key.value == keyed[i].key.value &&
           keyed[j].key.sibling == keyed[i].key.sibling) {
      refs_.push_back(keyed[j].ref);
      filters_.push_back(filter_of(*keyed[j].ref.selector, keyed[j].ref.hashes));
      ++j;
    }
    Range const range{uint32_t(i), uint32_t(j)};
    if (keyed[i].key.sibling) {
      if (sibling_keyed_.begin == sibling_keyed_.end) sibling_keyed_.begin = uint32_t(i);
      sibling_keyed_.end = uint32_t(j);
    }
    if (keyed[i].key.value == 0) {
      universal_ = range;
    } else {
      size_t s = keyed[i].key.value & (capacity - 1);
      while (slots_[s].key != 0) s = (s + 1) & (capacity - 1);
      slots_[s] = {keyed[i].key.value, keyed[i].key.sibling, range};
    }
    i = j;
  }
}

int64_t RuleIndex::ref_of(ComplexSelector const* selector) const {
  size_t const mask = by_selector_.size() - 1;
  for (size_t slot = pointer_slot(selector, mask);; slot = (slot + 1) & mask) {
    if (by_selector_[slot].selector == selector) return by_selector_[slot].ref;
    if (!by_selector_[slot].selector) return -1;
  }
}

}  // namespace quorvex::css::detail
