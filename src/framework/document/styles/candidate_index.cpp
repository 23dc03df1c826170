// The candidate index: building it, noting renames, answering a change's candidates.
#include "framework/document/styles/candidate_index.hpp"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "framework/core/ascii.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/styles/selector_deps.hpp"

namespace quorvex::detail {

size_t candidate_index_small_region = 512;

namespace {

using Lists = std::unordered_map<std::string, std::vector<dom::Element*>>;

void add_to(Lists& lists, std::string& key, std::string_view value, dom::Element* e) {
  key.assign(value);
  ascii_lower_in_place(key);
  lists[key].push_back(e);
}

void build(DocumentImpl& doc, CandidateIndex& index) {
  dom::Document* dom = doc.model.dom;
  index = CandidateIndex{};
  index.dom = dom;
  index.tree_version = dom->tree_version();
  std::string key;
  for (dom::Node* n = dom; n; n = n->next_in_tree(dom)) {
    dom::Element* e = n->as_element();
    if (!e || !e->is_html()) continue;
    ++index.element_count;
    add_to(index.types, key, e->local_name(), e);
    if (std::string_view id = e->id(); !id.empty()) add_to(index.ids, key, id, e);
    std::string_view list = e->class_name();
    size_t i = 0;
    while (i < list.size()) {
      while (i < list.size() && is_ascii_ws(list[i])) ++i;
      size_t start = i;
      while (i < list.size() && !is_ascii_ws(list[i])) ++i;
      if (i > start) add_to(index.classes, key, list.substr(start, i - start), e);
    }
  }
}

bool current(DocumentImpl const& doc, CandidateIndex const* index) {
  return index && doc.model.dom && index->dom == doc.model.dom && index->tree_version == doc.model.dom->tree_version();
}

// Renames noted beyond this many: the index is dropped (and built again on the next large
// query), so that the queries do not grow with the renames.
size_t rename_limit(CandidateIndex const& index) { return std::max<size_t>(256, index.element_count / 8); }

// The region holds fewer than `limit` blocks (counted from its element's block, without looking
// further than that); one without a block of its own (hidden, or the body) counts its nodes.
bool region_smaller_than(DocumentImpl const& doc, dom::Node* region, size_t limit) {
  dom::Element const* e = region->as_element();
  int32_t const b = e ? block_index_for_exact_element(doc, e) : -1;
  if (b < 0) {
    size_t count = 0;
    for (dom::Node* n = region; n && count < limit; n = n->next_in_tree(region)) ++count;
    return count < limit;
  }
  BlockList const& blocks = doc.model.blocks;
  auto const end = int32_t(std::min(blocks.size(), size_t(b) + limit));
  for (int32_t i = b + 1; i < end; ++i)
    if (blocks[size_t(i)].parent < b) return true;
  return size_t(end) == blocks.size() && size_t(end - b) < limit;
}

std::vector<dom::Element*> const* list_of(Lists const& lists, std::string& key, std::string_view value) {
  key.assign(value);
  ascii_lower_in_place(key);
  auto found = lists.find(key);
  return found == lists.end() ? nullptr : &found->second;
}

}  // namespace

CandidateSource indexed_candidates(DocumentImpl& doc, RestyleCandidates const& candidates, dom::Node* region,
                                   std::vector<dom::Element*>& out) {
  using enum CandidateSource;
  if (candidates.every || !doc.model.dom || !region) return Walk;
  std::shared_ptr<CandidateIndex>& slot = doc.styles.candidate_index;
  bool const valid = current(doc, slot.get());
  if (!valid && region_smaller_than(doc, region, candidate_index_small_region)) return Walk;
  if (!valid) {
    if (!slot) slot = std::make_shared<CandidateIndex>();
    build(doc, *slot);
  }
  CandidateIndex const& index = *slot;
  std::string key;
  std::vector<std::vector<dom::Element*> const*> lists;
  size_t total = index.renamed.size();
  auto gather = [&](Lists const& from, std::vector<std::string> const& values) {
    for (std::string const& v : values)
      if (auto const* list = list_of(from, key, v)) {
        lists.push_back(list);
        total += list->size();
      }
  };
  gather(index.classes, candidates.classes);
  gather(index.ids, candidates.ids);
  gather(index.types, candidates.types);
  // Fewer blocks in the region than candidates in the document: walking it costs less.
  if (valid && region_smaller_than(doc, region, total)) return Walk;
  // Every element of the document lies within the document and its root element. The body
  // holds all but the few elements of the head: those are taken too (a re-match that changes
  // nothing is harmless), sparing a climb to the body per candidate.
  bool const whole = region == doc.model.dom || region->parent() == doc.model.dom;
  bool const nearly_whole = whole || region == doc.model.dom->body();
  if (nearly_whole && total * 2 >= index.element_count) return Most;
  // Each list is in document order, which the re-matches after this keep: it is the order the
  // element records were made in, so it touches memory the way a walk does. An element can be
  // in several lists, or renamed: repeats are left out then. A single list holds none of its
  // own: only the renamed elements (a few) are looked for in it.
  bool const repeats = lists.size() > 1;
  std::unordered_set<dom::Element*> seen;
  if (repeats) seen.reserve(total);
  std::unordered_set<dom::Element*> const renamed(index.renamed.begin(), index.renamed.end());
  auto take = [&](dom::Element* e) {
    if (!e->is_html() || !(nearly_whole || region->contains(e))) return;
    if (!repeats || seen.insert(e).second) out.push_back(e);
  };
  constexpr size_t kAhead = 16;  // the elements lie far apart on a large page
  for (auto const* list : lists)
    for (size_t i = 0; i < list->size(); ++i) {
      if (i + kAhead < list->size()) __builtin_prefetch((*list)[i + kAhead]);
      if (!renamed.contains((*list)[i])) take((*list)[i]);
    }
  for (dom::Element* e : renamed)
    if (is_restyle_candidate(candidates, *e)) take(e);
  return Listed;
}

void note_candidate_names_changed(DocumentImpl& doc, dom::Element* element) {
  std::shared_ptr<CandidateIndex>& slot = doc.styles.candidate_index;
  if (!slot) return;
  if (!current(doc, slot.get())) {
    slot.reset();
    return;
  }
  std::vector<dom::Element*>& renamed = slot->renamed;
  if (!renamed.empty() && renamed.back() == element) return;
  if (renamed.size() >= rename_limit(*slot)) {
    slot.reset();
    return;
  }
  renamed.push_back(element);
}

}  // namespace quorvex::detail
