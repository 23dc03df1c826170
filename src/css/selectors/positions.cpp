// The per-parent position cache: counted prefixes, their extension, and the totals.
#include "selectors/positions.hpp"

#include <new>

#include "selectors/match.hpp"

namespace quorvex::css::detail {

SiblingPositions::Run& SiblingPositions::run_of(dom::Node const* parent) {
  if (auto it = runs_.find(parent); it != runs_.end()) return it->second;
  if (runs_.size() >= kMaxParents) runs_.clear();
  return runs_.try_emplace(parent).first->second;
}

SiblingPositions::TypeCount* SiblingPositions::find_type(Run& run, dom::Element const& e) {
  for (TypeCount& t : run.types)
    if (t.ns == e.name_space() && t.name == e.local_name()) return &t;
  return nullptr;
}

// The element's type entry, added when new; null once the parent has too many types.
SiblingPositions::TypeCount* SiblingPositions::add_type(Run& run, dom::Element const& e) {
  if (TypeCount* t = find_type(run, e)) return t;
  if (run.too_many_types) return nullptr;
  if (run.types.size() == kMaxTypes) {
    run.too_many_types = true;
    run.types.clear();
    return nullptr;
  }
  run.types.push_back({e.name_space(), e.local_name()});
  return &run.types.back();
}

// Counts the elements after the prefix up to and including `through`, which must follow it.
void SiblingPositions::extend(Run& run, dom::Node const& parent, dom::Element const& through, uint64_t& steps) {
  dom::Element const* s = run.last ? run.last->next_element_sibling() : parent.first_element_child();
  for (; s; s = s->next_element_sibling()) {
    ++steps;
    if (TypeCount* t = add_type(run, *s)) ++t->in_prefix;  // first: it may throw
    ++run.count;
    run.last = s;
    if (s == &through) return;
  }
}

// An element after the prefix extends it; one inside it is counted back to the first child.
SiblingPositions::Position SiblingPositions::position(Run& run, dom::Node const& parent, dom::Element const& e,
                                                      uint64_t& steps) {
  if (&e != run.last) {
    Position inside{1, 1};
    dom::Element const* s = e.previous_element_sibling();
    for (; s && s != run.last; s = s->previous_element_sibling()) {
      ++steps;
      ++inside.index;
      inside.of_type += same_type(*s, e);
    }
    if (s != run.last) return inside;  // the start came first: `e` lies inside the prefix
    extend(run, parent, e, steps);
  }
  TypeCount const* t = find_type(run, e);
  return {run.count, t ? t->in_prefix : 0};
}

// The totals of every element child and of each type: the prefix's counts and those after it.
void SiblingPositions::count_totals(Run& run, dom::Node const& parent, uint64_t& steps) {
  for (TypeCount& t : run.types) t.total = t.in_prefix;
  int64_t total = run.count;
  for (dom::Element const* s = run.last ? run.last->next_element_sibling() : parent.first_element_child(); s;
       s = s->next_element_sibling()) {
    ++steps;
    ++total;
    if (TypeCount* t = add_type(run, *s)) ++t->total;
  }
  run.total = total;
}

int64_t SiblingPositions::index(dom::Element const& e, bool from_end, bool of_type) noexcept {
  dom::Node const* parent = e.parent();
  if (!parent) return 1;
  StepCount steps;
  try {
    Run& run = run_of(parent);
    Position const p = position(run, *parent, e, steps.n);
    if (of_type && p.of_type == 0) return -1;
    if (!from_end) return of_type ? p.of_type : p.index;
    if (run.total < 0) count_totals(run, *parent, steps.n);
    if (!of_type) return run.total - p.index + 1;
    TypeCount const* t = find_type(run, e);
    return t ? int64_t(t->total) - p.of_type + 1 : -1;
  } catch (std::bad_alloc const&) {
    clear();
    return -1;
  }
}

void SiblingPositions::note_inserted(dom::Node const& node) noexcept {
  dom::Element const* e = node.as_element();
  if (!e) return;  // text and comments take no element positions
  auto it = runs_.find(node.parent());
  if (it == runs_.end()) return;
  Run& run = it->second;
  run.total = -1;
  // After the prefix (or with none) the counts still hold; inside it they do not.
  if (!run.last || e->previous_element_sibling() == run.last || !e->next_element_sibling()) return;
  runs_.erase(it);
}

}  // namespace quorvex::css::detail
