// The per-parent position cache: counted prefixes, their extension, and the totals.
#include "selectors/positions.hpp"

#include <algorithm>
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

namespace {
size_t slot_hash(dom::Element const* e, size_t mask) {
  return size_t((uint64_t(reinterpret_cast<uintptr_t>(e)) >> 4) * 0x9E3779B97F4A7C15ull >> 20) & mask;
}
}  // namespace

SiblingPositions::Slot const* SiblingPositions::find_slot(Run const& run, dom::Element const& e) {
  if (run.slots.empty()) return nullptr;
  size_t const mask = run.slots.size() - 1;
  for (size_t i = slot_hash(&e, mask);; i = (i + 1) & mask) {
    Slot const& s = run.slots[i];
    if (s.element == &e) return &s;
    if (!s.element) return nullptr;
  }
}

// Throws std::bad_alloc when the table cannot grow.
void SiblingPositions::add_slot(Run& run, Slot slot) {
  if ((size_t(run.count) + 1) * 2 > run.slots.size()) {
    Vec<Slot> grown(std::max<size_t>(16, run.slots.size() * 2));
    size_t const mask = grown.size() - 1;
    for (Slot const& s : run.slots)
      if (s.element) {
        size_t i = slot_hash(s.element, mask);
        while (grown[i].element) i = (i + 1) & mask;
        grown[i] = s;
      }
    run.slots.swap(grown);
  }
  size_t const mask = run.slots.size() - 1;
  size_t i = slot_hash(slot.element, mask);
  while (run.slots[i].element) i = (i + 1) & mask;
  run.slots[i] = slot;
}

// Counts the elements after the prefix up to and including `through`, which must follow it,
// noting where each stands.
void SiblingPositions::extend(Run& run, dom::Node const& parent, dom::Element const& through, uint64_t& steps) {
  dom::Element const* s = run.last ? run.last->next_element_sibling() : parent.first_element_child();
  for (; s; s = s->next_element_sibling()) {
    ++steps;
    TypeCount* t = add_type(run, *s);  // first: it may throw
    add_slot(run, {s, run.count + 1, t ? t->in_prefix + 1 : 0});
    if (t) ++t->in_prefix;
    ++run.count;
    run.last = s;
    if (s == &through) return;
  }
}

// An element the count has passed is read from its slot; one after the prefix extends it. Every
// element of the prefix has a slot, so one without lies after it.
SiblingPositions::Position SiblingPositions::position(Run& run, dom::Node const& parent, dom::Element const& e,
                                                      uint64_t& steps) {
  ++steps;
  if (Slot const* s = find_slot(run, e)) return {s->index, s->of_type};
  extend(run, parent, e, steps);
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
