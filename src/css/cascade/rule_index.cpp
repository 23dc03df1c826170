// Building the rule index: keys per selector, then one contiguous run of references per key.
#include "cascade/rule_index.hpp"

#include <algorithm>

namespace quorvex::css::detail {

namespace {

// The bucket key of a selector's rightmost compound; 0 for the universal rules.
uint32_t key_of(ComplexSelector const& sel) {
  Compound const& right = sel.compounds.back();
  SimpleSelector const* cls = nullptr;
  SimpleSelector const* type = nullptr;
  for (SimpleSelector const& s : right.simples) {
    if (s.kind == SimpleKind::Id) return name_hash(NameKind::Id, s.name);
    if (s.kind == SimpleKind::Class && !cls) cls = &s;
    if (s.kind == SimpleKind::Type) type = &s;
  }
  if (cls) return name_hash(NameKind::Class, cls->name);
  if (type) return name_hash(NameKind::Tag, type->name);
  return 0;
}

}  // namespace

RuleIndex::RuleIndex(Stylesheet const& sheet) {
  struct Keyed {
    uint32_t key;
    RuleRef ref;
  };
  std::vector<Keyed> keyed;
  auto const& rules = sheet.rules;
  for (uint32_t r = 0; r < rules.size(); ++r) {
    if (rules[r].kind != Rule::Kind::Style || rules[r].style.declarations.empty()) continue;
    for (ComplexSelector const& sel : rules[r].style.selectors.selectors)
      if (!sel.never_matches) keyed.push_back({key_of(sel), {&sel, r, selector_hashes(sel)}});
  }
  // One run per key, rules in sheet order within it.
  std::stable_sort(keyed.begin(), keyed.end(), [](Keyed const& a, Keyed const& b) { return a.key < b.key; });
  refs_.reserve(keyed.size());
  size_t distinct = 0;
  for (size_t i = 0; i < keyed.size(); ++i) distinct += i == 0 || keyed[i].key != keyed[i - 1].key;
  size_t capacity = 16;
  while (capacity < distinct * 2) capacity *= 2;
  slots_.resize(capacity);
  for (size_t i = 0; i < keyed.size();) {
    size_t j = i;
    while (j < keyed.size() && keyed[j].key == keyed[i].key) refs_.push_back(keyed[j++].ref);
    Range const range{uint32_t(i), uint32_t(j)};
    if (keyed[i].key == 0) {
      universal_ = range;
    } else {
      size_t s = keyed[i].key & (capacity - 1);
      while (slots_[s].key != 0) s = (s + 1) & (capacity - 1);
      slots_[s] = {keyed[i].key, range};
    }
    i = j;
  }
}

RuleIndex::Range RuleIndex::bucket(uint32_t key) const {
  size_t const mask = slots_.size() - 1;
  for (size_t s = key & mask;; s = (s + 1) & mask) {
    if (slots_[s].key == key) return slots_[s].refs;
    if (slots_[s].key == 0) return {};
  }
}

}  // namespace quorvex::css::detail
