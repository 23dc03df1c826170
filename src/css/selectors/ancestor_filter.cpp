// Ancestor Bloom filter for the cascade's document walks.
#include "selectors/ancestor_filter.hpp"

#include "text/text.hpp"

namespace quorvex::css {

namespace {

enum : uint8_t { kTag = 1, kId = 2, kClass = 3 };

// FNV-1a over a kind byte and the name; tag names are lower-cased on both sides, which only
// makes the filter more permissive for case-sensitive (non-HTML) names.
uint32_t name_hash(uint8_t kind, std::string_view name, bool lower) {
  uint32_t h = (2166136261u ^ kind) * 16777619u;
  for (char c : name) {
    if (lower && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  }
  return h ? h : 1;
}

}  // namespace

AncestorHashes ancestor_hashes(ComplexSelector const& sel) {
  AncestorHashes out;
  auto const& c = sel.compounds;
  // Compounds left of the rightmost child or descendant combinator match ancestors.
  size_t m = 0;
  for (size_t j = c.size(); j-- > 1;)
    if (c[j].combinator == Combinator::Child || c[j].combinator == Combinator::Descendant) {
      m = j;
      break;
    }
  int n = 0;
  for (size_t k = m; k-- > 0 && n < 4;) {
    for (SimpleSelector const& s : c[k].simples) {
      if (n == 4) break;
      if (s.kind == SimpleKind::Type)
        out.h[n++] = name_hash(kTag, s.name, true);
      else if (s.kind == SimpleKind::Id)
        out.h[n++] = name_hash(kId, s.name, false);
      else if (s.kind == SimpleKind::Class)
        out.h[n++] = name_hash(kClass, s.name, false);
    }
  }
  return out;
}

void AncestorFilter::add(uint32_t h) {
  for (uint32_t b : {h & ((1u << kBits) - 1), (h >> kBits) & ((1u << kBits) - 1)})
    if (counts_[b] < 255) ++counts_[b];
}

void AncestorFilter::remove(uint32_t h) {
  // A saturated counter stays set: the filter may only err towards "present".
  for (uint32_t b : {h & ((1u << kBits) - 1), (h >> kBits) & ((1u << kBits) - 1)})
    if (counts_[b] > 0 && counts_[b] < 255) --counts_[b];
}

bool AncestorFilter::has(uint32_t h) const {
  return counts_[h & ((1u << kBits) - 1)] && counts_[(h >> kBits) & ((1u << kBits) - 1)];
}

bool AncestorFilter::may_match(AncestorHashes const& a) const {
  for (uint32_t h : a.h)
    if (h && !has(h)) return false;
  return true;
}

void AncestorFilter::push(dom::Element const& e) {
  auto first = static_cast<uint32_t>(hashes_.size());
  hashes_.push_back(name_hash(kTag, e.local_name(), true));
  std::string_view id = e.id();
  if (!id.empty()) hashes_.push_back(name_hash(kId, id, false));
  detail::for_each_html_token(e.class_name(),
                              [&](std::string_view cls) { hashes_.push_back(name_hash(kClass, cls, false)); });
  for (size_t k = first; k < hashes_.size(); ++k) add(hashes_[k]);
  stack_.push_back({&e, first});
}

void AncestorFilter::pop_to(dom::Node const* parent) {
  while (!stack_.empty() && stack_.back().node != parent) {
    for (size_t k = stack_.back().first; k < hashes_.size(); ++k) remove(hashes_[k]);
    hashes_.resize(stack_.back().first);
    stack_.pop_back();
  }
}

void AncestorFilter::seed(dom::Node const& node) {
  pop_to(nullptr);
  counts_.fill(0);  // saturated counters included
  std::vector<dom::Element const*> chain;
  for (dom::Element const* a = node.parent_element(); a; a = a->parent_element()) chain.push_back(a);
  for (size_t i = chain.size(); i-- > 0;) push(*chain[i]);
}

}  // namespace quorvex::css
