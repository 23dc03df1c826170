// The walk filters: selector hashes, element hashes, the counting ancestor filter and the
// per-level sibling sets.
#include "selectors/filters.hpp"

#include <algorithm>

#include "base/text.hpp"

namespace quorvex::css::detail {

uint32_t name_hash(NameKind kind, std::string_view name) { return text_hash(name, true, uint32_t(kind)); }

namespace {

// Adds the hashes of a compound's type, id and class selectors (not those inside :not() and
// the like) to `out`, up to its size.
template <size_t N>
void add_compound_hashes(Compound const& c, std::array<uint32_t, N>& out, size_t& n) {
  for (SimpleSelector const& s : c.simples) {
    if (n == N) return;
    if (s.kind == SimpleKind::Type)
      out[n++] = name_hash(NameKind::Tag, s.name);
    else if (s.kind == SimpleKind::Id)
      out[n++] = name_hash(NameKind::Id, s.name);
    else if (s.kind == SimpleKind::Class)
      out[n++] = name_hash(NameKind::Class, s.name);
  }
}

}  // namespace

SelectorHashes selector_hashes(ComplexSelector const& sel) {
  SelectorHashes out;
  if (sel.relative) return out;  // anchored elsewhere: nothing to require here
  auto const& c = sel.compounds;
  size_t const last = c.size() - 1;
  // A trailing sibling combinator: the compound before it matches an earlier sibling.
  if (last > 0 &&
      (c[last].combinator == Combinator::NextSibling || c[last].combinator == Combinator::SubsequentSibling)) {
    size_t n = 0;
    add_compound_hashes(c[last - 1], out.siblings, n);
  }
  // A compound followed by a child or descendant combinator matches an ancestor of the subject
  // (of the next compound's element, which is the subject, an ancestor, or a sibling of either
  // with the same ancestors); one followed by a sibling combinator matches a sibling, which
  // need not be an ancestor (".a ~ .b .c" is met by a ".a" beside the ".b" ancestor).
  size_t n = 0;
  for (size_t k = last; k-- > 0 && n < 4;) {
    Combinator const next = c[k + 1].combinator;
    if (next == Combinator::Child || next == Combinator::Descendant) add_compound_hashes(c[k], out.ancestors, n);
  }
  for (uint32_t h : out.ancestors)
    if (h) out.ancestor_bits |= quick_bit(h);
  for (uint32_t h : out.siblings)
    if (h) out.sibling_bits |= quick_bit(h);
  return out;
}

void SiblingNames::put(uint32_t name) {
  if (overflow || std::find(names.begin(), names.end(), name) != names.end()) return;
  if (names.size() == kLimit) {
    overflow = true;
    return;
  }
  names.push_back(name);
}

void SiblingNames::add(ElementHashes const& h) {
  put(h.tag);
  for (uint32_t c : h.classes) put(c);
}

void SiblingNames::merge(SiblingNames const& other) {
  if (other.overflow) overflow = true;
  for (uint32_t n : other.names) put(n);
}

void SiblingNames::compute(dom::Element const& e) {
  clear();
  ElementHashes h;
  size_t scanned = 0;
  for (dom::Element const* s = e.previous_element_sibling(); s && !overflow; s = s->previous_element_sibling()) {
    if (++scanned > kScanLimit) {
      overflow = true;
      break;
    }
    h.compute(*s);
    add(h);
  }
}

void ElementHashes::compute(dom::Element const& e) {
  tag = name_hash(NameKind::Tag, e.local_name());
  std::string_view const id_value = e.id();
  id = id_value.empty() ? 0 : name_hash(NameKind::Id, id_value);
  classes.clear();
  for_each_html_token(e.class_name(), [&](std::string_view c) { classes.push_back(name_hash(NameKind::Class, c)); });
}

// ---- ancestors -------------------------------------------------------------------------------

void AncestorNames::move_to(dom::Element const& element) {
  chain_.clear();
  for (dom::Element const* a = element.parent_element(); a; a = a->parent_element()) chain_.push_back(a);
  size_t const depth = chain_.size();
  size_t keep = 0;
  while (keep < levels_.size() && keep < depth && levels_[keep].element == chain_[depth - 1 - keep]) ++keep;
  if (keep < levels_.size()) {
    hashes_.resize(levels_[keep].first);
    levels_.resize(keep);
  }
  for (size_t k = keep; k < depth; ++k) {
    dom::Element const* a = chain_[depth - 1 - k];
    names_.compute(*a);
    auto const first = uint32_t(hashes_.size());
    hashes_.push_back(names_.tag);
    if (names_.id) hashes_.push_back(names_.id);
    hashes_.insert(hashes_.end(), names_.classes.begin(), names_.classes.end());
    uint64_t bits = levels_.empty() ? 0 : levels_.back().bits;
    for (size_t i = first; i < hashes_.size(); ++i) bits |= quick_bit(hashes_[i]);
    levels_.push_back({a, first, bits});
  }
}

void WalkFilter::push_ancestor(dom::Element const& e, ElementHashes const& hashes) {
  auto const first = static_cast<uint32_t>(hashes_.size());
  hashes_.push_back(hashes.tag);
  if (hashes.id) hashes_.push_back(hashes.id);
  hashes_.insert(hashes_.end(), hashes.classes.begin(), hashes.classes.end());
  uint64_t bits = ancestor_bits_.empty() ? 0 : ancestor_bits_.back();
  for (size_t k = first; k < hashes_.size(); ++k) {
    count(hashes_[k], +1);
    bits |= quick_bit(hashes_[k]);
  }
  ancestors_.push_back({&e, first});
  ancestor_bits_.push_back(bits);
}

void WalkFilter::pop_to(dom::Node const* parent) {
  while (!ancestors_.empty() && ancestors_.back().node != parent) {
    for (size_t k = ancestors_.back().first; k < hashes_.size(); ++k) count(hashes_[k], -1);
    hashes_.resize(ancestors_.back().first);
    ancestors_.pop_back();
    ancestor_bits_.pop_back();
  }
}

// ---- siblings --------------------------------------------------------------------------------

WalkFilter::Level& WalkFilter::start_level(dom::Node const* parent) {
  size_t const depth = ancestors_.size();
  if (levels_.size() <= depth) levels_.resize(depth + 1);
  Level& level = levels_[depth];
  if (level.parent != parent) {
    level.parent = parent;
    level.quick = 0;
    level.bits.fill(0);
    level.names.clear();
  }
  return level;
}

void WalkFilter::add_sibling(Level& level, ElementHashes const& hashes, bool with_names) {
  add_sibling(level, hashes.tag);
  if (hashes.id) add_sibling(level, hashes.id);
  for (uint32_t c : hashes.classes) add_sibling(level, c);
  if (with_names) level.names.add(hashes);
}

// ---- the walk --------------------------------------------------------------------------------

void WalkFilter::seed(dom::Node const& node, KeptSiblings* kept) {
  pop_to(nullptr);
  counts_.fill(0);  // saturated counters included
  levels_.clear();
  std::vector<dom::Element const*> chain;
  for (dom::Element const* a = node.parent_element(); a; a = a->parent_element()) chain.push_back(a);
  ElementHashes hashes;
  for (size_t i = chain.size(); i-- > 0;) {
    hashes.compute(*chain[i]);
    push_ancestor(*chain[i], hashes);
  }
  if (node.parent()) seed_siblings(node, kept);
}

// The walk's first element has earlier siblings the walk will not visit. Those after the kept
// prefix are read and added to it; when `node` lies inside the prefix (or under another
// parent) the kept names start afresh from its earlier siblings.
void WalkFilter::seed_siblings(dom::Node const& node, KeptSiblings* kept) {
  Level& level = level_for(node.parent());
  bool const extends = kept && kept->level_.parent == node.parent();
  Level fresh;
  fresh.parent = node.parent();
  Level& into = kept ? fresh : level;
  dom::Element const* const stop = extends ? kept->last_ : nullptr;
  ElementHashes hashes;
  dom::Element const* s = node.previous_element_sibling();
  for (; s && s != stop; s = s->previous_element_sibling()) {
    hashes.compute(*s);
    add_sibling(into, hashes);
  }
  if (!kept) return;
  try {
    if (extends && s == stop)
      merge_siblings(kept->level_, fresh);
    else
      kept->level_ = std::move(fresh);
    kept->last_ = node.previous_element_sibling();
    level.quick = kept->level_.quick;
    level.bits = kept->level_.bits;
    level.names = kept->level_.names;
  } catch (...) {
    kept->forget();
    throw;
  }
}

void WalkFilter::merge_siblings(Level& into, Level const& from) {
  into.quick |= from.quick;
  for (size_t i = 0; i < into.bits.size(); ++i) into.bits[i] |= from.bits[i];
  into.names.merge(from.names);
}

void WalkFilter::KeptSiblings::forget() {
  last_ = nullptr;
  level_ = Level{};
}

void WalkFilter::KeptSiblings::note_inserted(dom::Node const& node) {
  dom::Element const* e = node.as_element();
  if (!e || e->parent() != level_.parent || !last_) return;
  // After the prefix the names still hold; inside it they miss the new element's.
  if (e->previous_element_sibling() != last_ && e->next_element_sibling()) forget();
}

void WalkFilter::KeptSiblings::note_names_changed(dom::Element const& element) {
  if (element.parent() && element.parent() == level_.parent) forget();
}

void WalkFilter::enter(dom::Element const& element) {
  pop_to(element.parent());
  level_for(element.parent());
}

void WalkFilter::leave(dom::Element const& element, ElementHashes const& hashes) {
  add_sibling(level_for(element.parent()), hashes, sibling_names_wanted_);
  // Only elements with element children are ever ancestors of what the walk matches next.
  if (element.first_element_child()) push_ancestor(element, hashes);
}

}  // namespace quorvex::css::detail
