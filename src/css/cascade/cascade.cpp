// The cascade's bookkeeping: attached sheets with their rule indexes, element records with their
// shared match sets, document-order walks with their filters, and the document callbacks that
// keep the data alive exactly as long as its nodes.
//
// Sections: 1 state, 2 entries of a match set, 3 element records, 4 matching, 5 the public
// calls, 6 document callbacks.
#include "css/cascade.hpp"

#include <algorithm>
#include <new>

#include "base/text.hpp"
#include "cascade/element_data.hpp"
#include "cascade/match_sets.hpp"
#include "cascade/rule_index.hpp"
#include "selectors/filters.hpp"
#include "selectors/match.hpp"
#include "selectors/positions.hpp"

namespace quorvex::css {

using detail::ElementData;
using detail::Hit;
using detail::MatchSet;
using detail::Vec;

// ---- 1. state ----------------------------------------------------------------------------

namespace {

struct Sheet {
  std::shared_ptr<Stylesheet const> sheet;
  // What hits name the sheet by while it is attached: never reused, and rising along the list of
  // attached sheets, so that sorted hits are in attach order.
  uint32_t id = 0;
  Vec<uint32_t> first_position;  // per rule, the order of its first declaration
  std::shared_ptr<detail::RuleIndex const> index;
  uint32_t first_order = 0, end_order = 0;  // the orders its declarations take
};

// One matching pass: the filters of a document-order walk (when walking), the element's name
// hashes, what matching found out so far, and scratch lists.
struct Walk {
  detail::WalkFilter filter;
  bool filtered = false;
  detail::ElementHashes hashes;
  detail::SiblingNames siblings;  // outside walks; a walk's filter has them
  detail::MatchMemo memo;
  detail::MatchContext context;
  Vec<Hit> hits;
};

}  // namespace

struct DocumentStyles::State {
  explicit State(dom::Document& d) : document(d) {}

  dom::Document& document;
  Vec<Sheet> sheets;
  uint32_t next_id = 0;
  // Detached sheets. Elements outside the tree may keep match sets that point into them (ids are
  // never reused, so those sets never pass for the sets of later sheets); a sheet attached again
  // takes its rule index from here.
  Vec<Sheet> retired;
  detail::MatchSets sets;
  detail::ElementPool pool;
  // What matching remembers about siblings (positions, and the names before an append point),
  // true to the tree as it stood at `tree_version`.
  detail::SiblingPositions positions;
  detail::WalkFilter::KeptSiblings kept_siblings;
  uint64_t tree_version = 0;

  // Caches.
  void sync_caches();
  void caches_after_insert(dom::Node const& node);

  // Sheets.
  size_t sheet_of(uint32_t id) const;
  Sheet make_sheet(std::shared_ptr<Stylesheet const> sheet, uint32_t first_order);
  void retire(Sheet&& sheet);

  // Records.
  ElementData& ensure_data(dom::Element& element);
  void release(ElementData* data);
  void drop_data(dom::Element& element);
  // Matching.
  void prepare(Walk& w, dom::Element const& element);
  void collect_hits(Walk& w, uint32_t sheet, dom::Element const& element) const;
  void match_element(Walk& w, dom::Element& element);
  void refs_of(std::span<ComplexSelector const* const> selectors, Vec<Hit>& out) const;
  bool match_refs(dom::Element& element, Vec<Hit> const& asked, detail::AncestorNames const& names, Vec<Hit>& hits,
                  detail::MatchMemo& memo);
  void replace_sheets(Walk& w, uint32_t kept_ids, size_t first_new, dom::Element& element);
  void use_set(ElementData& d, Vec<Hit> const& hits);
  void build_entries(MatchSet& set) const;
  void read_inline_style(dom::Element const& element, ElementData& d) const;
  void merge_inline(ElementData& d) const;
  template <class Fn>
  void walk_subtree(dom::Node& root, Fn fn);
};

// ---- 2. entries of a match set -----------------------------------------------------------

namespace detail {

namespace {

bool entry_before(CascadeEntry const& x, CascadeEntry const& y) {
  Declaration const& a = *x.declaration;
  Declaration const& b = *y.declaration;
  if (a.id != b.id) return a.id < b.id;
  if (a.id == PropertyId::Custom && a.name != b.name) return a.name < b.name;
  return outranks(x, y);
}

}  // namespace

// Sorted on integer keys (property, then precedence) without chasing declaration pointers in
// the comparisons; custom properties, which order by name, are sorted among themselves after.
void sort_entries(Vec<CascadeEntry>& entries) {
  struct Keyed {
    uint64_t key;  // property id, then specificity descending
    uint32_t order;
    uint32_t index;
  };
  thread_local std::vector<Keyed> keyed;
  thread_local std::vector<CascadeEntry> sorted;
  keyed.clear();
  for (uint32_t i = 0; i < entries.size(); ++i) {
    uint64_t const id = uint64_t(entries[i].declaration->id);
    keyed.push_back({(id << 32) | uint32_t(~entries[i].specificity), entries[i].order, i});
  }
  std::sort(keyed.begin(), keyed.end(),
            [](Keyed const& a, Keyed const& b) { return a.key != b.key ? a.key < b.key : a.order > b.order; });
  sorted.clear();
  for (Keyed const& k : keyed) sorted.push_back(entries[k.index]);
  std::copy(sorted.begin(), sorted.end(), entries.begin());
  auto custom = [](CascadeEntry const& e) { return e.declaration->id == PropertyId::Custom; };
  auto const first = std::find_if(entries.begin(), entries.end(), custom);
  auto const last = std::find_if_not(first, entries.end(), custom);
  if (last - first > 1) std::sort(first, last, entry_before);
}

}  // namespace detail

// The set's rules, each once at the highest specificity among its matching selectors, and their
// declarations as entries.
void DocumentStyles::State::build_entries(MatchSet& set) const {
  struct RuleHit {
    uint32_t sheet, rule, specificity;
  };
  std::vector<RuleHit> rules;
  for (Hit const& h : set.hits) {
    auto const sheet = uint32_t(sheet_of(h.sheet));
    if (sheet >= sheets.size()) continue;  // cannot happen: sets are made for attached sheets
    detail::RuleIndex const& index = *sheets[sheet].index;
    detail::RuleRef const& ref = index.ref(h.ref);
    if (ref.originating) continue;  // its declarations are a pseudo-element's
    for (uint32_t rule : index.rules(ref)) rules.push_back({sheet, rule, ref.selector->specificity});
  }
  std::sort(rules.begin(), rules.end(), [](RuleHit const& a, RuleHit const& b) {
    if (a.sheet != b.sheet) return a.sheet < b.sheet;
    return a.rule != b.rule ? a.rule < b.rule : a.specificity > b.specificity;
  });
  size_t total = 0;
  for (RuleHit const& r : rules) total += sheets[r.sheet].sheet->rules[r.rule].style.declarations.size();
  set.entries.reserve(total);
  for (size_t i = 0; i < rules.size(); ++i) {
    RuleHit const& r = rules[i];
    if (i > 0 && rules[i - 1].sheet == r.sheet && rules[i - 1].rule == r.rule)
      continue;  // its best selector came first
    Sheet const& s = sheets[r.sheet];
    uint32_t pos = s.first_position[r.rule];
    uint32_t const specificity = s.sheet->user_agent ? 0 : r.specificity;
    for (Declaration const& decl : s.sheet->rules[r.rule].style.declarations) {
      uint32_t const spec = specificity | (decl.important ? kSpecificityImportant : 0);
      set.entries.push_back({&decl, spec, pos});
      if (pos < UINT32_MAX) ++pos;
    }
  }
  detail::sort_entries(set.entries);
}

// ---- 3. element records ------------------------------------------------------------------

ElementData& DocumentStyles::State::ensure_data(dom::Element& element) {
  if (ElementData* d = detail::data_of(element)) return *d;
  ElementData* d = pool.make();
  if (!element.set_layer_data(dom::Layer::Cascade, d)) {
    pool.destroy(d);
    throw std::bad_alloc();
  }
  return *d;
}

void DocumentStyles::State::release(ElementData* data) {
  sets.release(data->matches);
  pool.destroy(data);
}

// After a failure part-way: the element goes back to having no cascade data.
void DocumentStyles::State::drop_data(dom::Element& element) {
  if (ElementData* d = detail::data_of(element)) {
    element.set_layer_data(dom::Layer::Cascade, nullptr);
    release(d);
  }
}

void DocumentStyles::State::read_inline_style(dom::Element const& element, ElementData& d) const {
  std::string_view const style = element.get_attribute("style");
  Declarations parsed = style.empty() ? Declarations{} : parse_declaration_list(style);
  if (parsed.empty()) {
    d.inline_style.reset();
    return;
  }
  if (!d.inline_style) {
    void* raw = mem::allocate(sizeof(detail::InlineStyle), alignof(detail::InlineStyle));
    if (!raw) throw std::bad_alloc();
    d.inline_style.reset(new (raw) detail::InlineStyle());
  }
  d.inline_style->declarations = std::move(parsed);
}

// The element's own entries: its match set's and its inline declarations, sorted together.
void DocumentStyles::State::merge_inline(ElementData& d) const {
  if (!d.inline_style) return;
  Vec<CascadeEntry>& merged = d.inline_style->merged;
  merged.clear();
  if (d.matches) merged.assign(d.matches->entries.begin(), d.matches->entries.end());
  uint32_t pos = 0;
  for (Declaration const& decl : d.inline_style->declarations) {
    uint32_t const spec = kSpecificityInline | (decl.important ? kSpecificityImportant : 0);
    merged.push_back({&decl, spec, pos++});
  }
  detail::sort_entries(merged);
}

// Points the record at the shared set for `hits` (made when new) and lets go of the old one.
void DocumentStyles::State::use_set(ElementData& d, Vec<Hit> const& hits) {
  MatchSet* set = nullptr;
  if (!hits.empty()) {
    uint32_t const hash = detail::MatchSets::hash_of(hits);
    set = sets.find(hits, hash);
    if (!set) {
      set = sets.make(hits, hash);
      try {
        build_entries(*set);
      } catch (...) {
        sets.acquire(set);
        sets.release(set);  // takes the unfinished set out again
        throw;
      }
    }
    detail::MatchSets::acquire(set);
  }
  if (d.matches) sets.release(d.matches);
  d.matches = set;
}

// ---- 4. matching -------------------------------------------------------------------------

// Forgets what the caches know once the tree has changed behind them.
void DocumentStyles::State::sync_caches() {
  if (document.tree_version() == tree_version) return;
  positions.clear();
  kept_siblings.forget();
  tree_version = document.tree_version();
}

// The insert hook runs right after the node was linked in: when that is the only change since
// the caches were true, they keep what the insertion leaves valid.
void DocumentStyles::State::caches_after_insert(dom::Node const& node) {
  if (document.tree_version() != tree_version + 1) return sync_caches();
  positions.note_inserted(node);
  kept_siblings.note_inserted(node);
  tree_version = document.tree_version();
}

void DocumentStyles::State::prepare(Walk& w, dom::Element const& element) {
  if (w.filtered) return;  // the walk has done it
  w.hashes.compute(element);
  w.siblings.clear();
  if (std::any_of(sheets.begin(), sheets.end(), [](Sheet const& s) { return s.index->has_sibling_keys(); }))
    w.siblings.compute(element);
  w.context = detail::context_for(element);
  if (element.owner_document() == &document) w.context.positions = &positions;
  w.context.memo = &w.memo;
}

void DocumentStyles::State::collect_hits(Walk& w, uint32_t sheet, dom::Element const& element) const {
  Sheet const& s = sheets[sheet];
  size_t const first = w.hits.size();
  detail::SiblingNames const& siblings = w.filtered ? w.filter.sibling_names() : w.siblings;
  detail::WalkFilter const* filter = w.filtered ? &w.filter : nullptr;
  detail::MatchContext originating = w.context;
  originating.originating = true;
  s.index->for_candidates(w.hashes, siblings, filter, [&](uint32_t i, detail::RuleRef const& ref) {
    if (detail::matches_complex(ref.originating ? originating : w.context, *ref.selector, element))
      w.hits.push_back({s.id, i});
  });
  if (w.hits.size() - first > 1) std::sort(w.hits.begin() + first, w.hits.end());
}

// Matches the element against every attached sheet; its inline style is read on first sight
// and kept afterwards. On failure the element is left without cascade data.
void DocumentStyles::State::match_element(Walk& w, dom::Element& element) {
  try {
    bool const fresh = detail::data_of(element) == nullptr;
    ElementData& d = ensure_data(element);
    if (fresh) read_inline_style(element, d);
    prepare(w, element);
    w.hits.clear();
    for (uint32_t s = 0; s < sheets.size(); ++s) collect_hits(w, s, element);
    use_set(d, w.hits);
    merge_inline(d);
  } catch (std::bad_alloc const&) {
    drop_data(element);
  }
}

// The entries of `selectors` in the attached sheets' indexes, sorted, each once.
void DocumentStyles::State::refs_of(std::span<ComplexSelector const* const> selectors, Vec<Hit>& out) const {
  out.clear();
  for (Sheet const& s : sheets)
    for (ComplexSelector const* selector : selectors)
      if (int64_t const ref = s.index->ref_of(selector); ref >= 0) out.push_back({s.id, uint32_t(ref)});
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());  // two selectors of one entry
}

// The element's hits other than `asked` (refs_of()) stay; these are matched again, but for
// those whose ancestors' names `names` (the element's) rule out. True when its matches
// changed. `hits` is scratch, and `memo` the matching pass, that the caller keeps across a run
// of elements. On failure the element is left without cascade data.
bool DocumentStyles::State::match_refs(dom::Element& element, Vec<Hit> const& asked, detail::AncestorNames const& names,
                                       Vec<Hit>& hits, detail::MatchMemo& memo) {
  ElementData* d = detail::data_of(element);
  if (!d) {
    Walk w;
    match_element(w, element);  // first sight: a full match
    return true;
  }
  try {
    hits.clear();
    if (d->matches)
      for (Hit const& h : d->matches->hits)
        if (!std::binary_search(asked.begin(), asked.end(), h)) hits.push_back(h);
    detail::MatchContext context = detail::context_for(element);
    if (element.owner_document() == &document) context.positions = &positions;
    context.memo = &memo;
    detail::MatchContext originating = context;
    originating.originating = true;
    for (Hit const& a : asked) {
      detail::RuleRef const& ref = sheets[sheet_of(a.sheet)].index->ref(a.ref);
      if (names.may_match(ref.hashes) &&
          detail::matches_complex(ref.originating ? originating : context, *ref.selector, element))
        hits.push_back(a);
    }
    std::sort(hits.begin(), hits.end());
    bool const same = d->matches ? std::equal(hits.begin(), hits.end(), d->matches->hits.begin(), d->matches->hits.end())
                                 : hits.empty();
    if (same) return false;
    use_set(*d, hits);
    merge_inline(*d);
  } catch (std::bad_alloc const&) {
    drop_data(element);
  }
  return true;
}

// The element's matches of the sheets kept (hits naming ids below `kept_ids`) and of the sheets
// from `first_new` on; nothing changes when they are the ones it has. On failure the element is
// left without cascade data.
void DocumentStyles::State::replace_sheets(Walk& w, uint32_t kept_ids, size_t first_new, dom::Element& element) {
  ElementData* d = detail::data_of(element);
  if (!d) return match_element(w, element);  // first sight: a full match
  try {
    prepare(w, element);
    w.hits.clear();
    if (d->matches)
      for (Hit const& h : d->matches->hits)
        if (h.sheet < kept_ids) w.hits.push_back(h);
    for (size_t s = first_new; s < sheets.size(); ++s) collect_hits(w, uint32_t(s), element);
    bool const same = d->matches
                          ? std::equal(w.hits.begin(), w.hits.end(), d->matches->hits.begin(), d->matches->hits.end())
                          : w.hits.empty();
    if (same) return;
    use_set(*d, w.hits);
    merge_inline(*d);
  } catch (std::bad_alloc const&) {
    drop_data(element);
  }
}

template <class Fn>
void DocumentStyles::State::walk_subtree(dom::Node& root, Fn fn) {
  sync_caches();
  Walk w;
  w.filtered = true;
  bool const ours = root.owner_document() == &document;
  w.filter.seed(root, ours ? &kept_siblings : nullptr);
  // Earlier siblings' names find rules only through sibling-keyed buckets.
  w.filter.want_sibling_names(
      std::any_of(sheets.begin(), sheets.end(), [](Sheet const& s) { return s.index->has_sibling_keys(); }));
  w.context.quirks = detail::is_quirks(document);
  if (ours) w.context.positions = &positions;
  w.context.memo = &w.memo;
  for (dom::Node* n = &root; n; n = n->next_in_tree(&root)) {
    dom::Element* e = n->as_element();
    if (!e) continue;
    w.filter.enter(*e);
    w.hashes.compute(*e);
    fn(w, *e);
    w.filter.leave(*e, w.hashes);
  }
}

// ---- 5. the public calls -----------------------------------------------------------------

DocumentStyles::DocumentStyles(dom::Document& document, State* state) : document_(document), state_(state) {
  chained_ = document.hooks();
  dom::Hooks ours;
  ours.inserted = &DocumentStyles::on_inserted;
  ours.removed = chained_.removed ? &DocumentStyles::on_removed : nullptr;
  ours.destroyed = chained_.destroyed ? &DocumentStyles::on_destroyed : nullptr;
  ours.user = this;
  document.set_hooks(ours);
}

DocumentStyles::~DocumentStyles() {
  state_->~State();
  mem::deallocate(state_);
}

DocumentStyles* DocumentStyles::of(dom::Document& document) {
  if (auto* s = find(document)) return s;
  // Another owner of the cascade layer leaves no room for this one.
  if (document.layer_registered(dom::Layer::Cascade)) return nullptr;
  void* raw_state = mem::allocate(sizeof(State), alignof(State));
  void* raw = mem::allocate(sizeof(DocumentStyles), alignof(DocumentStyles));
  if (!raw_state || !raw) {
    mem::deallocate(raw_state);
    mem::deallocate(raw);
    return nullptr;
  }
  auto* s = new (raw) DocumentStyles(document, new (raw_state) State(document));
  dom::LayerCallbacks layer;
  layer.on_attribute_changed = &DocumentStyles::on_attribute_changed;
  layer.on_node_destroy = &DocumentStyles::on_node_destroy;
  layer.user = s;
  document.register_layer(dom::Layer::Cascade, layer);
  document.set_layer_data(dom::Layer::Cascade, s);  // a document's own slot: cannot fail
  return s;
}

DocumentStyles* DocumentStyles::find(dom::Document const& document) {
  return static_cast<DocumentStyles*>(document.layer_data(dom::Layer::Cascade));
}

size_t DocumentStyles::stylesheet_count() const { return state_->sheets.size(); }

Stylesheet const& DocumentStyles::stylesheet(size_t i) const { return *state_->sheets[i].sheet; }

size_t DocumentStyles::State::sheet_of(uint32_t id) const {
  auto it = std::lower_bound(sheets.begin(), sheets.end(), id, [](Sheet const& s, uint32_t v) { return s.id < v; });
  return it != sheets.end() && it->id == id ? size_t(it - sheets.begin()) : sheets.size();
}

// The record of a sheet about to be attached with its first declaration at `first_order`; its
// rule index comes from the sheets attached or retired when it was attached before. Throws
// std::bad_alloc.
Sheet DocumentStyles::State::make_sheet(std::shared_ptr<Stylesheet const> sheet, uint32_t first_order) {
  Sheet s;
  for (Vec<Sheet> const* list : {&sheets, &retired})
    for (Sheet const& known : *list)
      if (known.sheet == sheet) s.index = known.index;
  if (!s.index) s.index = std::allocate_shared<detail::RuleIndex>(mem::StdAllocator<detail::RuleIndex>(), *sheet);
  s.first_position.reserve(sheet->rules.size());
  uint32_t pos = first_order;
  s.first_order = pos;
  for (Rule const& rule : sheet->rules) {
    s.first_position.push_back(pos);
    if (rule.kind != Rule::Kind::Style) continue;
    // Saturates only after four billion declarations; order ties then fall back to whatever the
    // sort leaves.
    uint64_t const next = uint64_t(pos) + rule.style.declarations.size();
    pos = next > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(next);
  }
  s.end_order = pos;
  s.sheet = std::move(sheet);
  return s;
}

// Keeps a detached sheet (once) for what may still point into it; the caller reserved the room.
void DocumentStyles::State::retire(Sheet&& sheet) {
  for (Sheet const& r : retired)
    if (r.sheet == sheet.sheet) return;
  sheet.first_position.clear();
  sheet.first_position.shrink_to_fit();
  retired.push_back(std::move(sheet));
}

bool DocumentStyles::set_stylesheets(std::span<std::shared_ptr<Stylesheet const> const> wanted) {
  State& st = *state_;
  if (std::any_of(wanted.begin(), wanted.end(), [](auto const& s) { return !s; })) return false;
  size_t keep = 0;
  while (keep < st.sheets.size() && keep < wanted.size() && st.sheets[keep].sheet == wanted[keep]) ++keep;
  if (keep == st.sheets.size() && keep == wanted.size()) return true;
  // Everything that can run out of memory before the sheets change.
  Vec<Sheet> added;
  try {
    added.reserve(wanted.size() - keep);
    uint32_t order = keep > 0 ? st.sheets[keep - 1].end_order : 0;
    for (size_t i = keep; i < wanted.size(); ++i) {
      added.push_back(st.make_sheet(wanted[i], order));
      order = added.back().end_order;
    }
    st.retired.reserve(st.retired.size() + (st.sheets.size() - keep));
    st.sheets.reserve(wanted.size());
  } catch (std::bad_alloc const&) {
    return false;
  }
  for (size_t i = keep; i < st.sheets.size(); ++i) st.retire(std::move(st.sheets[i]));
  st.sheets.resize(keep);
  for (Sheet& s : added) {
    s.id = st.next_id++;
    st.sheets.push_back(std::move(s));
  }
  uint32_t const kept_ids = keep > 0 ? st.sheets[keep - 1].id + 1 : 0;
  try {
    st.walk_subtree(document_, [&](Walk& w, dom::Element& e) { st.replace_sheets(w, kept_ids, keep, e); });
  } catch (std::bad_alloc const&) {
    // The walk's own state ran out of memory: the elements not reached lose their cascade data,
    // rather than keep matches of sheets no longer attached.
    for (dom::Node* n = &document_; n; n = n->next_in_tree(nullptr))
      if (dom::Element* e = n->as_element(); e && detail::data_of(*e)) {
        ElementData const& d = *detail::data_of(*e);
        if (d.matches && std::any_of(d.matches->hits.begin(), d.matches->hits.end(),
                                     [&](Hit const& h) { return st.sheet_of(h.sheet) == st.sheets.size(); }))
          st.drop_data(*e);
      }
  }
  return true;
}

bool DocumentStyles::attach(std::shared_ptr<Stylesheet const> sheet) {
  if (!sheet) return false;
  try {
    Vec<std::shared_ptr<Stylesheet const>> wanted;
    wanted.reserve(state_->sheets.size() + 1);
    for (Sheet const& s : state_->sheets) wanted.push_back(s.sheet);
    wanted.push_back(std::move(sheet));
    return set_stylesheets(wanted);
  } catch (std::bad_alloc const&) {
    return false;
  }
}

bool DocumentStyles::detach_all() { return set_stylesheets({}); }

void DocumentStyles::rematch(dom::Element& element) {
  state_->sync_caches();
  Walk w;
  state_->match_element(w, element);
}

void DocumentStyles::rematch(std::span<dom::Element* const> elements) {
  state_->sync_caches();
  Walk w;
  for (dom::Element* e : elements) state_->match_element(w, *e);
}

void DocumentStyles::rematch_selectors(dom::Element& element, std::span<ComplexSelector const* const> selectors) {
  dom::Element* const one[] = {&element};
  thread_local std::vector<dom::Element*> changed;
  changed.clear();
  rematch_selectors(one, selectors, changed);
}

void DocumentStyles::rematch_selectors(std::span<dom::Element* const> elements,
                                       std::span<ComplexSelector const* const> selectors,
                                       std::vector<dom::Element*>& changed) {
  State& st = *state_;
  st.sync_caches();
  Vec<Hit> asked;
  try {
    st.refs_of(selectors, asked);
  } catch (std::bad_alloc const&) {
    Walk w;  // full matches instead, which leave an element they fail on without cascade data
    for (dom::Element* e : elements) {
      st.match_element(w, *e);
      changed.push_back(e);
    }
    return;
  }
  // The elements lie far apart on a large page: what matching one reads first (its node, cascade
  // record and attributes, its parent's node and attributes) is asked for some elements ahead,
  // each step once the step before has brought in its address, so that the trips to memory
  // overlap.
  constexpr size_t kNode = 16, kLinks = 12, kRecords = 8;
  size_t const n = elements.size();
  detail::AncestorNames names;  // the elements come in document order: most ancestors stay
  Vec<Hit> hits;                // one scratch list for the whole run
  detail::MatchMemo memo;       // and one matching pass: the tree does not change during the run
  for (size_t i = 0; i < n; ++i) {
    if (i + kNode < n) __builtin_prefetch(elements[i + kNode]);
    if (i + kLinks < n) {
      dom::Element const* ahead = elements[i + kLinks];
      ahead->prefetch_layer_data();
      ahead->prefetch_attributes();
      __builtin_prefetch(ahead->parent());
    }
    if (i + kRecords < n) {
      dom::Element const* ahead = elements[i + kRecords];
      __builtin_prefetch(ahead->layer_data(dom::Layer::Cascade));
      if (dom::Element const* parent = ahead->parent_element()) parent->prefetch_attributes();
    }
    try {
      names.move_to(*elements[i]);
    } catch (std::bad_alloc const&) {
      Walk w;  // a full match instead, which leaves the element without cascade data on failure
      st.match_element(w, *elements[i]);
      changed.push_back(elements[i]);
      continue;
    }
    if (st.match_refs(*elements[i], asked, names, hits, memo)) changed.push_back(elements[i]);
  }
}

void DocumentStyles::rematch_subtree(dom::Node& root) {
  try {
    state_->walk_subtree(root, [this](Walk& w, dom::Element& e) { state_->match_element(w, e); });
  } catch (std::bad_alloc const&) {
    // The walk's own state ran out of memory: the elements not reached keep their matches.
  }
}

void DocumentStyles::parse_inline_style(dom::Element& element) {
  State& st = *state_;
  ElementData* d = detail::data_of(element);
  if (!d) return rematch(element);  // first sight: a full match
  try {
    st.read_inline_style(element, *d);
    st.merge_inline(*d);
  } catch (std::bad_alloc const&) {
    st.drop_data(element);
  }
}

uint64_t match_serial(dom::Element const& element) {
  ElementData const* d = detail::data_of(element);
  if (!d) return 0;
  return d->matches ? d->matches->serial : 1;
}

bool matched(dom::Element const& element, ComplexSelector const& selector) {
  ElementData const* d = detail::data_of(element);
  dom::Document const* owner = element.owner_document();
  DocumentStyles const* styles = owner ? DocumentStyles::find(*owner) : nullptr;
  if (!d || !d->matches || !styles) return false;
  Vec<Hit> const& hits = d->matches->hits;
  for (Sheet const& s : styles->state_->sheets) {
    int64_t const ref = s.index->ref_of(&selector);
    if (ref < 0) continue;
    if (std::binary_search(hits.begin(), hits.end(), Hit{s.id, uint32_t(ref)})) return true;
  }
  return false;
}

// ---- 6. document callbacks ---------------------------------------------------------------

void DocumentStyles::on_inserted(dom::Node* node, void* user) {
  auto* self = static_cast<DocumentStyles*>(user);
  // Subtrees built while detached are matched once, when they join the document.
  dom::Node const* root = node;
  while (root && root->parent()) root = root->parent();
  if (root && root->is_document()) {
    self->state_->caches_after_insert(*node);
    self->rematch_subtree(*node);
  }
  if (self->chained_.inserted) self->chained_.inserted(node, self->chained_.user);
}

void DocumentStyles::on_removed(dom::Node* node, void* user) {
  auto* self = static_cast<DocumentStyles*>(user);
  if (self->chained_.removed) self->chained_.removed(node, self->chained_.user);
}

void DocumentStyles::on_destroyed(dom::Node* node, void* user) {
  auto* self = static_cast<DocumentStyles*>(user);
  if (self->chained_.destroyed) self->chained_.destroyed(node, self->chained_.user);
}

void DocumentStyles::on_attribute_changed(dom::Element* element, std::string_view name, void* user) {
  if (!element) return;
  auto* self = static_cast<DocumentStyles*>(user);
  if (detail::ascii_iequals(name, "style")) return self->parse_inline_style(*element);
  // The kept sibling names hold classes and ids.
  if (detail::ascii_iequals(name, "class") || detail::ascii_iequals(name, "id"))
    self->state_->kept_siblings.note_names_changed(*element);
}

// The document node's record is released after every other node's, so the cascade is still
// there for the elements' releases.
void DocumentStyles::on_node_destroy(dom::Node* node, void* data, void* user) {
  if (!node || !data) return;
  auto* self = static_cast<DocumentStyles*>(user);
  if (!node->is_document()) return self->state_->release(static_cast<ElementData*>(data));
  // Hand the hooks back to the records we chained so that nothing calls into this record once
  // it is gone.
  auto* doc = static_cast<dom::Document*>(node);
  dom::Hooks const& current = doc->hooks();
  if (current.user == self && current.inserted == &DocumentStyles::on_inserted) doc->set_hooks(self->chained_);
  self->~DocumentStyles();
  mem::deallocate(self);
}

}  // namespace quorvex::css
