// Cascade bookkeeping: sheet indexes, per-element entries in the nodes' cascade slot, and
// the document callbacks that keep them alive exactly as long as their nodes.
#include "css/cascade.hpp"

#include "selectors/ancestor_filter.hpp"
#include "text/text.hpp"

#include <algorithm>
#include <new>
#include <string>
#include <unordered_map>

namespace quorvex::css {

namespace {

template <class T>
using Vec = std::vector<T, mem::StdAllocator<T>>;

struct ElementData {
  Vec<CascadeEntry> entries;
  Declarations inline_declarations;
};

ElementData* data_of(dom::Node const& node) { return static_cast<ElementData*>(node.layer_data(dom::Layer::Cascade)); }

ElementData& ensure_data(dom::Element& element) {
  if (auto* d = data_of(element)) return *d;
  void* raw = mem::allocate(sizeof(ElementData), alignof(ElementData));
  if (!raw) throw std::bad_alloc();
  auto* d = new (raw) ElementData();
  if (!element.set_layer_data(dom::Layer::Cascade, d)) {
    d->~ElementData();
    mem::deallocate(raw);
    throw std::bad_alloc();
  }
  return *d;
}

void free_data(ElementData* d) {
  d->~ElementData();
  mem::deallocate(d);
}

bool same_property(Declaration const& a, Declaration const& b) {
  return a.id == b.id && (a.id != PropertyId::Custom || a.name == b.name);
}

// Property order, then precedence descending (the winner first).
bool entry_before(CascadeEntry const& x, CascadeEntry const& y) {
  Declaration const& a = *x.declaration;
  Declaration const& b = *y.declaration;
  if (a.id != b.id) return a.id < b.id;
  if (a.id == PropertyId::Custom && a.name != b.name) return a.name < b.name;
  if (x.specificity != y.specificity) return x.specificity > y.specificity;
  return x.order > y.order;
}

void sort_entries(Vec<CascadeEntry>& entries) { std::sort(entries.begin(), entries.end(), entry_before); }

void add_inline_entries(ElementData& d) {
  uint32_t pos = 0;
  for (Declaration const& decl : d.inline_declarations) {
    uint32_t spec = kSpecificityInline | (decl.important ? kSpecificityImportant : 0);
    d.entries.push_back({&decl, spec, pos++});
  }
}

struct KeyHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

}  // namespace

struct DocumentStyles::RuleRef {
  uint32_t rule;
  uint32_t selector;
  AncestorHashes ancestors;
};

struct DocumentStyles::Index {
  using Map = std::unordered_map<std::string, Vec<RuleRef>, KeyHash, std::equal_to<>>;
  Map by_id, by_class, by_type;
  Vec<RuleRef> universal;

  void add(ComplexSelector const& sel, RuleRef ref) {
    if (sel.never_matches) return;
    ref.ancestors = ancestor_hashes(sel);
    Compound const& right = sel.compounds.back();
    SimpleSelector const* cls = nullptr;
    SimpleSelector const* type = nullptr;
    for (SimpleSelector const& s : right.simples) {
      if (s.kind == SimpleKind::Id) {
        by_id[s.name].push_back(ref);
        return;
      }
      if (s.kind == SimpleKind::Class && !cls) cls = &s;
      if (s.kind == SimpleKind::Type) type = &s;
    }
    if (cls) {
      by_class[cls->name].push_back(ref);
    } else if (type) {
      std::string key = type->name;
      detail::ascii_lower_in_place(key);
      by_type[key].push_back(ref);
    } else {
      universal.push_back(ref);
    }
  }
};

struct DocumentStyles::Sheet {
  std::shared_ptr<const Stylesheet> sheet;
  Vec<uint32_t> first_position;  // per rule, the order of its first declaration
  std::unique_ptr<Index> index;
};

// ---- lifetime ---------------------------------------------------------------------------

DocumentStyles::DocumentStyles(dom::Document& document) : document_(document) {
  chained_ = document.hooks();
  dom::Hooks ours;
  ours.inserted = &DocumentStyles::on_inserted;
  ours.removed = chained_.removed ? &DocumentStyles::on_removed : nullptr;
  ours.destroyed = chained_.destroyed ? &DocumentStyles::on_destroyed : nullptr;
  ours.user = this;
  document.set_hooks(ours);
  dom::LayerCallbacks ext;
  ext.on_attribute_changed = &DocumentStyles::on_attribute_changed;
  ext.on_node_destroy = &DocumentStyles::on_node_destroy;
  ext.user = this;
  document.register_layer(dom::Layer::Cascade, ext);
}

DocumentStyles::~DocumentStyles() = default;

DocumentStyles& DocumentStyles::of(dom::Document& document) {
  if (auto* s = find(document)) return *s;
  void* raw = mem::allocate(sizeof(DocumentStyles), alignof(DocumentStyles));
  if (!raw) throw std::bad_alloc();
  auto* s = new (raw) DocumentStyles(document);
  document.set_layer_data(dom::Layer::Cascade, s);
  return *s;
}

DocumentStyles* DocumentStyles::find(dom::Document const& document) {
  return static_cast<DocumentStyles*>(document.layer_data(dom::Layer::Cascade));
}

void DocumentStyles::on_inserted(dom::Node* node, void* user) {
  auto* self = static_cast<DocumentStyles*>(user);
  // Subtrees built while detached are matched once, when they join the document.
  dom::Node const* root = node;
  while (root && root->parent()) root = root->parent();
  if (root && root->is_document()) self->walk_with_filter(*node, [self](dom::Element& e) { self->match_element(e); });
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

// Frees per-node data without touching `user`.
void DocumentStyles::on_node_destroy(dom::Node* node, void* data, void*) {
  if (!node || !data) return;
  if (node->is_document()) {
    auto* self = static_cast<DocumentStyles*>(data);
    // Hand the hooks back to the records we chained so that nothing calls into this record
    // once it is gone.
    auto* doc = static_cast<dom::Document*>(node);
    dom::Hooks const& current = doc->hooks();
    if (current.user == self && current.inserted == &DocumentStyles::on_inserted) doc->set_hooks(self->chained_);
    self->~DocumentStyles();
    mem::deallocate(self);
    return;
  }
  free_data(static_cast<ElementData*>(data));
}

size_t DocumentStyles::stylesheet_count() const { return sheets_.size(); }

Stylesheet const& DocumentStyles::stylesheet(size_t i) const { return *sheets_[i].sheet; }

// ---- matching ---------------------------------------------------------------------------

bool DocumentStyles::attach(std::shared_ptr<const Stylesheet> sheet) {
  if (!sheet) return false;
  Sheet s;
  s.index = std::make_unique<Index>();
  uint32_t pos = next_order_;
  for (uint32_t r = 0; r < sheet->rules.size(); ++r) {
    s.first_position.push_back(pos);
    Rule const& rule = sheet->rules[r];
    if (rule.kind != Rule::Kind::Style || rule.style.declarations.empty()) continue;
    // Saturates only after four billion declarations; order ties then fall back to
    // whatever the sort leaves.
    uint64_t next = uint64_t(pos) + rule.style.declarations.size();
    pos = next > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(next);
    auto const& sels = rule.style.selectors.selectors;
    for (uint32_t k = 0; k < sels.size(); ++k) s.index->add(sels[k], {r, k, {}});
  }
  next_order_ = pos;
  s.sheet = std::move(sheet);
  sheets_.push_back(std::move(s));
  Sheet const& added = sheets_.back();
  walk_with_filter(document_, [&](dom::Element& e) {
    if (!data_of(e)) {
      parse_inline_style(e);  // first sight: a full match
      return;
    }
    ElementData& d = *data_of(e);
    size_t before = d.entries.size();
    add_sheet_matches(added, e, d.entries);
    if (d.entries.size() != before) sort_entries(d.entries);
  });
  return true;
}

template <class Fn>
void DocumentStyles::walk_with_filter(dom::Node& root, Fn fn) {
  AncestorFilter filter;
  filter.seed(root);
  struct Reset {
    AncestorFilter const*& slot;
    ~Reset() { slot = nullptr; }
  } reset{filter_};
  filter_ = &filter;
  for (dom::Node* n = &root; n; n = n->next_in_tree(&root)) {
    dom::Element* e = n->as_element();
    if (!e) continue;
    filter.pop_to(e->parent());
    fn(*e);
    filter.push(*e);
  }
}

void DocumentStyles::add_sheet_matches(Sheet const& s, dom::Element& e, Vec<CascadeEntry>& out) {
  Index const& ix = *s.index;
  thread_local std::vector<RuleRef> candidates;
  thread_local std::vector<std::pair<uint32_t, uint32_t>> hits;  // rule, specificity
  candidates.clear();
  hits.clear();
  auto take = [&](Index::Map const& map, std::string_view key) {
    auto it = map.find(key);
    if (it != map.end()) candidates.insert(candidates.end(), it->second.begin(), it->second.end());
  };
  std::string_view id = e.id();
  if (!id.empty()) take(ix.by_id, id);
  detail::for_each_html_token(e.class_name(), [&](std::string_view cls) { take(ix.by_class, cls); });
  if (e.is_html()) {
    take(ix.by_type, e.local_name());
  } else {
    std::string lower(e.local_name());
    detail::ascii_lower_in_place(lower);
    take(ix.by_type, lower);
  }
  candidates.insert(candidates.end(), ix.universal.begin(), ix.universal.end());
  if (candidates.empty()) return;
  auto const& rules = s.sheet->rules;
  for (RuleRef const& ref : candidates) {
    if (filter_ && !filter_->may_match(ref.ancestors)) continue;
    ComplexSelector const& sel = rules[ref.rule].style.selectors.selectors[ref.selector];
    if (matches(sel, e)) hits.emplace_back(ref.rule, sel.specificity);
  }
  if (hits.empty()) return;
  // One entry set per rule, at the highest specificity among its matching selectors.
  std::sort(hits.begin(), hits.end());
  size_t total = out.size();
  for (auto const& h : hits) total += rules[h.first].style.declarations.size();
  out.reserve(total);
  for (size_t i = 0; i < hits.size(); ++i) {
    if (i + 1 < hits.size() && hits[i + 1].first == hits[i].first) continue;  // keep the last (max)
    uint32_t r = hits[i].first;
    uint32_t pos = s.first_position[r];
    for (Declaration const& decl : rules[r].style.declarations) {
      uint32_t spec = hits[i].second | (decl.important ? kSpecificityImportant : 0);
      out.push_back({&decl, spec, pos});
      if (pos < UINT32_MAX) ++pos;
    }
  }
}

void DocumentStyles::match_element(dom::Element& element) {
  if (!data_of(element)) {
    parse_inline_style(element);  // first sight: a full match
    return;
  }
  ElementData& d = *data_of(element);
  d.entries.clear();
  for (Sheet const& s : sheets_) add_sheet_matches(s, element, d.entries);
  add_inline_entries(d);
  sort_entries(d.entries);
}

void DocumentStyles::rematch(dom::Element& element) { match_element(element); }

void DocumentStyles::rematch_subtree(dom::Node& root) {
  walk_with_filter(root, [this](dom::Element& e) { match_element(e); });
}

void DocumentStyles::parse_inline_style(dom::Element& element) {
  bool fresh = data_of(element) == nullptr;
  ElementData& d = ensure_data(element);
  std::string_view style = element.get_attribute("style");
  d.inline_declarations = style.empty() ? Declarations{} : parse_declaration_list(style);
  if (fresh) {
    // First sight of the element: its sheet matches are due as well.
    for (Sheet const& s : sheets_) add_sheet_matches(s, element, d.entries);
  } else {
    std::erase_if(d.entries, [](CascadeEntry const& e) { return (e.specificity & kSpecificityInline) != 0; });
  }
  add_inline_entries(d);
  sort_entries(d.entries);
}

// ---- reading ----------------------------------------------------------------------------

std::span<const CascadeEntry> cascade_entries(dom::Element const& element) {
  ElementData const* d = data_of(element);
  if (!d) return {};
  return {d->entries.data(), d->entries.size()};
}

int walk_styles(dom::Element const& element, StyleWalkFn fn, void* context, bool with_overridden) {
  std::span<const CascadeEntry> entries = cascade_entries(element);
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

size_t cascade_bytes(dom::Element const& element) {
  ElementData const* d = data_of(element);
  if (!d) return 0;
  size_t n = sizeof(ElementData) + d->entries.capacity() * sizeof(CascadeEntry) +
             d->inline_declarations.capacity() * sizeof(Declaration);
  for (Declaration const& decl : d->inline_declarations)
    n += decl.value.capacity() * sizeof(ComponentValue) + decl.raw.capacity() + decl.name.capacity();
  return n;
}

}  // namespace quorvex::css
