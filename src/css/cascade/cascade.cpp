// The cascade's bookkeeping: attached sheets with their rule indexes, per-element entries in
// the nodes' cascade layer slot, document-order walks with their filters, and the document callbacks
// that keep the data alive exactly as long as its nodes.
//
// Sections: 1 element records, 2 lifetime and callbacks, 3 attaching, 4 matching.
#include "css/cascade.hpp"

#include <algorithm>
#include <new>

#include "base/text.hpp"
#include "cascade/element_data.hpp"
#include "cascade/rule_index.hpp"
#include "selectors/filters.hpp"
#include "selectors/match.hpp"

namespace quorvex::css {

using detail::ElementData;
using EntryVec = std::vector<CascadeEntry, mem::StdAllocator<CascadeEntry>>;

// ---- 1. element records ------------------------------------------------------------------

namespace detail {

ElementData& ensure_data(dom::Element& element) {
  if (ElementData* d = data_of(element)) return *d;
  void* raw = mem::allocate(sizeof(ElementData), alignof(ElementData));
  if (!raw) throw std::bad_alloc();
  auto* d = new (raw) ElementData();
  if (!element.set_layer_data(dom::Layer::Cascade, d)) {
    destroy_data(d);
    throw std::bad_alloc();
  }
  return *d;
}

void destroy_data(ElementData* data) {
  data->~ElementData();
  mem::deallocate(data);
}

void free_data(dom::Node& node) {
  if (ElementData* d = data_of(node)) {
    node.set_layer_data(dom::Layer::Cascade, nullptr);
    destroy_data(d);
  }
}

namespace {

// Property order, then precedence descending (the winner first).
bool entry_before(CascadeEntry const& x, CascadeEntry const& y) {
  Declaration const& a = *x.declaration;
  Declaration const& b = *y.declaration;
  if (a.id != b.id) return a.id < b.id;
  if (a.id == PropertyId::Custom && a.name != b.name) return a.name < b.name;
  if (x.specificity != y.specificity) return x.specificity > y.specificity;
  return x.order > y.order;
}

}  // namespace

void sort_entries(EntryVec& entries) { std::sort(entries.begin(), entries.end(), entry_before); }

}  // namespace detail

namespace {

void add_inline_entries(ElementData& d) {
  uint32_t pos = 0;
  for (Declaration const& decl : d.inline_declarations) {
    uint32_t const spec = kSpecificityInline | (decl.important ? kSpecificityImportant : 0);
    d.entries.push_back({&decl, spec, pos++});
  }
}

void read_inline_style(dom::Element const& element, ElementData& d) {
  std::string_view const style = element.get_attribute("style");
  d.inline_declarations = style.empty() ? Declarations{} : parse_declaration_list(style);
}

}  // namespace

struct DocumentStyles::Sheet {
  std::shared_ptr<Stylesheet const> sheet;
  std::vector<uint32_t, mem::StdAllocator<uint32_t>> first_position;  // per rule: its first order
  std::shared_ptr<detail::RuleIndex const> index;
  uint32_t first_order = 0, end_order = 0;  // the orders its declarations take
};

// The state of one matching pass: filters (during document-order walks), the element's name
// hashes and the scratch list of matching rules.
class DocumentStyles::Walk {
 public:
  detail::WalkFilter filter;
  bool filtered = false;
  detail::ElementHashes hashes;
  detail::MatchContext context;
  std::vector<std::pair<uint32_t, uint32_t>> hits;  // rule, specificity
};

// ---- 2. lifetime and callbacks -----------------------------------------------------------

DocumentStyles::DocumentStyles(dom::Document& document) : document_(document) {
  chained_ = document.hooks();
  dom::Hooks ours;
  ours.inserted = &DocumentStyles::on_inserted;
  ours.removed = chained_.removed ? &DocumentStyles::on_removed : nullptr;
  ours.destroyed = chained_.destroyed ? &DocumentStyles::on_destroyed : nullptr;
  ours.user = this;
  document.set_hooks(ours);
}

DocumentStyles::~DocumentStyles() = default;

DocumentStyles* DocumentStyles::of(dom::Document& document) {
  if (auto* s = find(document)) return s;
  // Another owner of the cascade layer leaves no room for this one.
  if (document.layer_registered(dom::Layer::Cascade)) return nullptr;
  void* raw = mem::allocate(sizeof(DocumentStyles), alignof(DocumentStyles));
  if (!raw) return nullptr;
  auto* s = new (raw) DocumentStyles(document);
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

void DocumentStyles::on_inserted(dom::Node* node, void* user) {
  auto* self = static_cast<DocumentStyles*>(user);
  // Subtrees built while detached are matched once, when they join the document.
  dom::Node const* root = node;
  while (root && root->parent()) root = root->parent();
  if (root && root->is_document()) self->rematch_subtree(*node);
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
  if (element && detail::ascii_iequals(name, "style")) static_cast<DocumentStyles*>(user)->parse_inline_style(*element);
}

// Frees per-node data without touching `user`: the document's record is released last.
void DocumentStyles::on_node_destroy(dom::Node* node, void* data, void*) {
  if (!node || !data) return;
  if (!node->is_document()) return detail::destroy_data(static_cast<ElementData*>(data));
  auto* self = static_cast<DocumentStyles*>(data);
  // Hand the hooks back to the records we chained so that nothing calls into this record once
  // it is gone.
  auto* doc = static_cast<dom::Document*>(node);
  dom::Hooks const& current = doc->hooks();
  if (current.user == self && current.inserted == &DocumentStyles::on_inserted) doc->set_hooks(self->chained_);
  self->~DocumentStyles();
  mem::deallocate(self);
}

size_t DocumentStyles::stylesheet_count() const { return sheets_.size(); }

Stylesheet const& DocumentStyles::stylesheet(size_t i) const { return *sheets_[i].sheet; }

// ---- 3. attaching ------------------------------------------------------------------------

bool DocumentStyles::attach(std::shared_ptr<Stylesheet const> sheet) {
  if (!sheet) return false;
  try {
    sheets_.reserve(sheets_.size() + 1);  // the push below cannot fail after the walk
    Sheet s;
    s.index = std::allocate_shared<detail::RuleIndex>(mem::StdAllocator<detail::RuleIndex>(), *sheet);
    s.first_position.reserve(sheet->rules.size());
    uint32_t pos = next_order_;
    s.first_order = pos;
    for (Rule const& rule : sheet->rules) {
      s.first_position.push_back(pos);
      if (rule.kind != Rule::Kind::Style) continue;
      // Saturates only after four billion declarations; order ties then fall back to whatever
      // the sort leaves.
      uint64_t const next = uint64_t(pos) + rule.style.declarations.size();
      pos = next > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(next);
    }
    s.end_order = pos;
    s.sheet = std::move(sheet);
    sheets_.push_back(std::move(s));
  } catch (std::bad_alloc const&) {
    return false;
  }
  Sheet const& added = sheets_.back();
  try {
    walk_subtree(document_, [&](dom::Element& e) {
      ElementData* d = detail::data_of(e);
      if (!d) return match_element(e);  // first sight: a full match
      size_t const before = d->entries.size();
      add_sheet_matches(added, e, d->entries);
      if (d->entries.size() != before) detail::sort_entries(d->entries);
    });
  } catch (std::bad_alloc const&) {
    // Take the sheet back out of every element that already has its matches.
    uint32_t const first = added.first_order, end = added.end_order;
    for (dom::Node* n = &document_; n; n = n->next_in_tree(nullptr))
      if (ElementData* d = detail::data_of(*n))
        std::erase_if(d->entries, [&](CascadeEntry const& c) {
          return !(c.specificity & kSpecificityInline) && c.order >= first && c.order < end;
        });
    sheets_.pop_back();
    return false;
  }
  next_order_ = added.end_order;
  return true;
}

// ---- 4. matching -------------------------------------------------------------------------

template <class Fn>
void DocumentStyles::walk_subtree(dom::Node& root, Fn fn) {
  Walk walk;
  walk.filtered = true;
  walk.filter.seed(root);
  Walk* const outer = walk_;
  struct Restore {
    Walk*& slot;
    Walk* value;
    ~Restore() { slot = value; }
  } restore{walk_, outer};
  walk_ = &walk;
  walk.context.quirks = detail::is_quirks(document_);
  for (dom::Node* n = &root; n; n = n->next_in_tree(&root)) {
    dom::Element* e = n->as_element();
    if (!e) continue;
    walk.filter.enter(*e);
    walk.hashes.compute(*e);
    fn(*e);
    walk.filter.leave(*e, walk.hashes);
  }
}

void DocumentStyles::add_sheet_matches(Sheet const& s, dom::Element const& e, EntryVec& out) const {
  Walk local;
  Walk& w = walk_ ? *walk_ : local;
  if (!walk_) {
    w.hashes.compute(e);
    w.context = detail::context_for(e);
  }
  w.hits.clear();
  s.index->for_candidates(w.hashes, [&](detail::RuleRef const& ref) {
    if (w.filtered && !w.filter.may_match(ref.hashes)) return;
    if (detail::matches_complex(w.context, *ref.selector, e)) w.hits.emplace_back(ref.rule, ref.selector->specificity);
  });
  if (w.hits.empty()) return;
  // One entry set per rule, at the highest specificity among its matching selectors.
  std::sort(w.hits.begin(), w.hits.end());
  auto const& rules = s.sheet->rules;
  size_t total = out.size();
  for (auto const& h : w.hits) total += rules[h.first].style.declarations.size();
  out.reserve(total);
  for (size_t i = 0; i < w.hits.size(); ++i) {
    if (i + 1 < w.hits.size() && w.hits[i + 1].first == w.hits[i].first) continue;  // keep the last (max)
    uint32_t const r = w.hits[i].first;
    uint32_t pos = s.first_position[r];
    for (Declaration const& decl : rules[r].style.declarations) {
      uint32_t const spec = w.hits[i].second | (decl.important ? kSpecificityImportant : 0);
      out.push_back({&decl, spec, pos});
      if (pos < UINT32_MAX) ++pos;
    }
  }
}

// Matches the element against every attached sheet; its inline style is read on first sight
// and kept afterwards. On failure the element is left without cascade data.
void DocumentStyles::match_element(dom::Element& element) {
  try {
    bool const fresh = detail::data_of(element) == nullptr;
    ElementData& d = detail::ensure_data(element);
    if (fresh) read_inline_style(element, d);
    d.entries.clear();
    for (Sheet const& s : sheets_) add_sheet_matches(s, element, d.entries);
    add_inline_entries(d);
    detail::sort_entries(d.entries);
  } catch (std::bad_alloc const&) {
    detail::free_data(element);
  }
}

void DocumentStyles::rematch(dom::Element& element) { match_element(element); }

void DocumentStyles::rematch_subtree(dom::Node& root) {
  try {
    walk_subtree(root, [this](dom::Element& e) { match_element(e); });
  } catch (std::bad_alloc const&) {
    // The walk's own state ran out of memory: the elements not reached keep their matches.
  }
}

void DocumentStyles::parse_inline_style(dom::Element& element) {
  try {
    if (!detail::data_of(element)) return match_element(element);  // first sight: a full match
    ElementData& d = *detail::data_of(element);
    std::erase_if(d.entries, [](CascadeEntry const& e) { return (e.specificity & kSpecificityInline) != 0; });
    read_inline_style(element, d);
    add_inline_entries(d);
    detail::sort_entries(d.entries);
  } catch (std::bad_alloc const&) {
    detail::free_data(element);
  }
}

}  // namespace quorvex::css
