// Matching selectors against DOM elements, right to left, without recursion on the tree:
// combinator backtracking uses an explicit stack, and only argument lists (:not, :is, :where,
// :has, `of S`) nest, to a depth capped when the selector is parsed. :has() arguments led by
// `+` or `~` are matched left to right along the anchor's row instead. A pass's memo keeps the
// answers of argument lists that search, positions among the siblings that match an `of S`, and
// the ends of long combinator searches per row, so that nested searches do not multiply and a
// long row is walked about once per selector, not once per element.
//
// Sections: 0 the memo, 1 names and attributes, 2 structure, 3 pseudo-classes, 4 compounds and
// complex selectors, 5 :has().
#include "selectors/match.hpp"

#include <algorithm>
#include <new>
#include <vector>

#include "base/guard.hpp"
#include "base/text.hpp"
#include "css/cascade.hpp"
#include "css/selector.hpp"
#include "dom/dom.hpp"
#include "selectors/html_state.hpp"
#include "selectors/positions.hpp"

namespace quorvex::css {

namespace detail {

// ---- 0. the memo -------------------------------------------------------------------------

namespace {

thread_local uint64_t t_match_steps = 0;

size_t slot_of(uintptr_t key, uintptr_t sub, uintptr_t row, size_t mask) {
  uint64_t h = uint64_t(key) * 0x9E3779B97F4A7C15ull ^ uint64_t(sub) * 0xC2B2AE3D27D4EB4Full ^
               uint64_t(row) * 0x165667B19E3779F9ull;
  h ^= h >> 29;
  return size_t(h) & mask;
}

// Element pointers are aligned: the flags ride in their low bits.
uintptr_t sub_key(dom::Element const* e, unsigned flags) { return reinterpret_cast<uintptr_t>(e) | flags; }
uintptr_t key_of(void const* p) { return reinterpret_cast<uintptr_t>(p); }

}  // namespace

void add_match_steps(uint64_t steps) noexcept { t_match_steps += steps; }

MatchMemo::Entry const* MatchMemo::find(uintptr_t key, uintptr_t sub, uintptr_t row) const noexcept {
  if (table_.empty()) return nullptr;
  size_t const mask = table_.size() - 1;
  for (size_t i = slot_of(key, sub, row, mask);; i = (i + 1) & mask) {
    Entry const& e = table_[i];
    if (e.key == 0) return nullptr;
    if (e.key == key && e.sub == sub && e.row == row) return &e;
  }
}

void MatchMemo::put(Entry const& entry) noexcept {
  if (Entry const* known = find(entry.key, entry.sub, entry.row)) {
    const_cast<Entry&>(*known) = entry;
    return;
  }
  // At most half full, so that probes stay short and always end at a free slot.
  if ((used_ + 1) * 2 > table_.size()) {
    size_t const size = used_ + 1 > kMaxEntries ? table_.size() : std::max<size_t>(64, table_.size() * 2);
    std::vector<Entry, mem::StdAllocator<Entry>> grown;
    try {
      grown.resize(size);
    } catch (std::bad_alloc const&) {
      return;
    }
    size_t const mask = size - 1;
    if (used_ + 1 <= kMaxEntries)
      for (Entry const& e : table_)
        if (e.key != 0) {
          size_t i = slot_of(e.key, e.sub, e.row, mask);
          while (grown[i].key != 0) i = (i + 1) & mask;
          grown[i] = e;
        }
    if (used_ + 1 > kMaxEntries) used_ = 0;  // full: start afresh
    table_.swap(grown);
  }
  size_t const mask = table_.size() - 1;
  size_t i = slot_of(entry.key, entry.sub, entry.row, mask);
  while (table_[i].key != 0) i = (i + 1) & mask;
  table_[i] = entry;
  ++used_;
}

// Reading a remembered answer is work too: each read counts as a step.
int MatchMemo::answer(void const* list, dom::Element const& e, unsigned flags) const noexcept {
  ++t_match_steps;
  Entry const* found = find(key_of(list), sub_key(&e, flags), 0);
  return found ? int(found->value) : -1;
}

void MatchMemo::remember(void const* list, dom::Element const& e, unsigned flags, bool value) noexcept {
  put({key_of(list), sub_key(&e, flags), 0, nullptr, value});
}

MatchMemo::Search MatchMemo::search(void const* compound, dom::Element const* anchor, void const* row,
                                    unsigned flags) const noexcept {
  ++t_match_steps;
  Entry const* found = find(key_of(compound), sub_key(anchor, flags), key_of(row));
  return found ? Search{found->at, found->value != 0} : Search{};
}

void MatchMemo::remember_search(void const* compound, dom::Element const* anchor, void const* row, unsigned flags,
                                Search s) noexcept {
  put({key_of(compound), sub_key(anchor, flags), key_of(row), s.at, s.found});
}

int64_t MatchMemo::position(void const* nth, dom::Element const& e, unsigned flags) const noexcept {
  ++t_match_steps;
  Entry const* found = find(key_of(nth), sub_key(&e, flags), 0);
  return found ? found->value : 0;
}

void MatchMemo::remember_position(void const* nth, dom::Element const& e, unsigned flags, int64_t position) noexcept {
  put({key_of(nth), sub_key(&e, flags), 0, nullptr, position});
}

namespace {

// ---- 1. names and attributes -------------------------------------------------------------

// Type selectors compare ASCII case-insensitively, as browsers do in HTML documents: HTML
// element names are stored in lower case, and names of SVG and MathML elements (foreignObject)
// match however the selector spells them.
bool type_matches(SimpleSelector const& s, dom::Element const& e) {
  if (e.is_html()) return same_text(s.lower_name, e.local_name());
  return ascii_iequals(s.name, e.local_name());
}

dom::Attribute const* find_attribute(SimpleSelector const& s, dom::Element const& e) {
  // HTML attribute names are stored in lower case; other elements keep the case they were
  // written with (viewBox), which selectors in HTML documents match however they spell it.
  for (dom::Attribute const& a : e.attributes())
    if (e.is_html() ? a.name() == s.lower_name : ascii_iequals(a.name(), s.name)) return &a;
  return nullptr;
}

bool match_attribute(SimpleSelector const& s, dom::Element const& e) {
  dom::Attribute const* attr = find_attribute(s, e);
  if (!attr) return false;
  std::string_view const v = attr->value();
  std::string_view const want = s.value;
  bool const ci = s.case_insensitive || (s.html_case_insensitive && e.is_html());
  switch (s.op) {
    case AttrOp::Exists: return true;
    case AttrOp::Equals: return equals(v, want, ci);
    case AttrOp::Includes:
      return want.find_first_of(" \t\n\r\f") == std::string_view::npos && has_html_token(v, want, ci);
    case AttrOp::DashMatch:
      return equals(v, want, ci) || (starts_with(v, want, ci) && v.size() > want.size() && v[want.size()] == '-');
    case AttrOp::Prefix: return !want.empty() && starts_with(v, want, ci);
    case AttrOp::Suffix: return !want.empty() && ends_with(v, want, ci);
    case AttrOp::Substring: return !want.empty() && contains(v, want, ci);
  }
  return false;
}

// ---- 2. structure ------------------------------------------------------------------------

bool list_matches(MatchContext const& ctx, SelectorList const& list, dom::Element const& e);

unsigned memo_flags(MatchContext const& ctx) { return ctx.originating ? MatchMemo::kOriginating : 0; }

// 1-based position among element siblings, from the start or the end, counting only siblings
// of the same type when of_type.
int64_t sibling_index(MatchContext const& ctx, dom::Element const& e, bool from_end, bool of_type) {
  if (ctx.positions)
    if (int64_t const remembered = ctx.positions->index(e, from_end, of_type); remembered > 0) return remembered;
  StepCount steps;
  int64_t n = 1;
  for (dom::Element const* s = from_end ? e.next_element_sibling() : e.previous_element_sibling(); s;
       s = from_end ? s->next_element_sibling() : s->previous_element_sibling()) {
    ++steps.n;
    if (of_type && !same_type(*s, e)) continue;
    ++n;
  }
  return n;
}

// The position of `e`, which matches the `of S` of the nth-child selector `nth`, among the
// siblings that match it, from the start or the end. The pass's memo keeps every position found:
// a count goes back only to the nearest matching sibling whose position is known (or to the
// row's end), then comes forward again handing the positions out to the matching siblings on
// its way, so that a row is counted about twice per selector in whatever order its elements ask.
int64_t position_of(MatchContext const& ctx, SimpleSelector const& nth, dom::Element const& e, bool from_end) {
  MatchMemo local;  // without a pass, one for this call
  MatchMemo& memo = ctx.memo ? *ctx.memo : local;
  unsigned const flags = memo_flags(ctx);
  if (int64_t const known = memo.position(&nth, e, flags); known > 0) return known;
  auto back = [from_end](dom::Element const* x) {
    return from_end ? x->next_element_sibling() : x->previous_element_sibling();
  };
  auto forth = [from_end](dom::Element const* x) {
    return from_end ? x->previous_element_sibling() : x->next_element_sibling();
  };
  StepCount steps;
  int64_t n = 0;
  dom::Element const* first = &e;  // the first sibling to count forth from
  for (dom::Element const* x = back(&e); x; x = back(x)) {
    ++steps.n;
    if (list_matches(ctx, *nth.list, *x))
      if (int64_t const known = memo.position(&nth, *x, flags); known > 0) {
        n = known;
        break;
      }
    first = x;
  }
  for (dom::Element const* x = first;; x = forth(x)) {
    ++steps.n;
    if (x == &e || list_matches(ctx, *nth.list, *x)) memo.remember_position(&nth, *x, flags, ++n);
    if (x == &e) return n;
  }
}

bool nth_matches(int64_t a, int64_t b, int64_t index) {
  if (a == 0) return index == b;
  int64_t const diff = index - b;
  return diff / a >= 0 && diff % a == 0;
}

bool nth(MatchContext const& ctx, SimpleSelector const& s, dom::Element const& e, bool from_end, bool of_type) {
  if (!s.list) return nth_matches(s.a, s.b, sibling_index(ctx, e, from_end, of_type));
  return list_matches(ctx, *s.list, e) && nth_matches(s.a, s.b, position_of(ctx, s, e, from_end));
}

// Comments and processing instructions do not count; any text does, white space included.
bool is_empty(dom::Element const& e) {
  for (dom::Node const* c = e.first_child(); c; c = c->next_sibling()) {
    if (c->is_element()) return false;
    if (c->is_text() && !c->as_character_data()->data().empty()) return false;
  }
  return true;
}

bool is_root(dom::Element const& e) { return e.parent() && e.parent()->is_document(); }

// ---- 3. pseudo-classes -------------------------------------------------------------------

bool has_matches(MatchContext const& ctx, SelectorList const& list, dom::Element const& e);

bool has_state(MatchContext const& ctx, dom::Element const& e, uint8_t state) {
  return ctx.states && (ctx.states->element_state(e) & state) != 0;
}

bool match_pseudo(MatchContext const& ctx, SimpleSelector const& s, dom::Element const& e) {
  switch (s.pseudo) {
    case PseudoClass::Not: return !list_matches(ctx, *s.list, e);
    case PseudoClass::Is:
    case PseudoClass::Where: return list_matches(ctx, *s.list, e);
    case PseudoClass::Has: return has_matches(ctx, *s.list, e);
    case PseudoClass::Root:
    case PseudoClass::Scope: return is_root(e);
    case PseudoClass::Empty: return is_empty(e);
    case PseudoClass::FirstChild: return !e.previous_element_sibling();
    case PseudoClass::LastChild: return !e.next_element_sibling();
    case PseudoClass::OnlyChild: return !e.previous_element_sibling() && !e.next_element_sibling();
    case PseudoClass::FirstOfType: return sibling_index(ctx, e, false, true) == 1;
    case PseudoClass::LastOfType: return sibling_index(ctx, e, true, true) == 1;
    case PseudoClass::OnlyOfType:
      return sibling_index(ctx, e, false, true) == 1 && sibling_index(ctx, e, true, true) == 1;
    case PseudoClass::NthChild: return nth(ctx, s, e, false, false);
    case PseudoClass::NthLastChild: return nth(ctx, s, e, true, false);
    case PseudoClass::NthOfType: return nth(ctx, s, e, false, true);
    case PseudoClass::NthLastOfType: return nth(ctx, s, e, true, true);
    case PseudoClass::Link: return is_link(e);
    case PseudoClass::Checked: return is_checked(e);
    case PseudoClass::Disabled: return is_disabled(e);
    case PseudoClass::Enabled: return can_be_disabled(e) && !is_disabled(e);
    case PseudoClass::Required: return is_required(e);
    case PseudoClass::Optional: return is_optional(e);
    case PseudoClass::ReadWrite: return e.is_html() && is_read_write(e);
    case PseudoClass::ReadOnly: return e.is_html() && !is_read_write(e);
    case PseudoClass::PlaceholderShown: return is_placeholder_shown(e);
    case PseudoClass::Default: return is_default(e);
    case PseudoClass::Indeterminate: return is_indeterminate(e);
    case PseudoClass::Defined: return is_defined(e);
    case PseudoClass::Lang: return language_matches(language_of(e), s.value);
    case PseudoClass::Dir: return direction_of(e) == s.value;
    case PseudoClass::Hover: return has_state(ctx, e, kElementHover);
    case PseudoClass::Active: return has_state(ctx, e, kElementActive);
    case PseudoClass::Focus: return has_state(ctx, e, kElementFocus);
    case PseudoClass::Visited:
    case PseudoClass::FocusWithin:
    case PseudoClass::FocusVisible:
    case PseudoClass::OtherState: return false;
  }
  return false;
}

bool match_simple(MatchContext const& ctx, SimpleSelector const& s, dom::Element const& e) {
  switch (s.kind) {
    case SimpleKind::Universal: return true;
    case SimpleKind::Type: return type_matches(s, e);
    case SimpleKind::Id: {
      std::string_view const id = e.id();
      return id.data() && equals(id, s.name, ctx.quirks);
    }
    case SimpleKind::Class: return has_html_token(e.class_name(), s.name, ctx.quirks);
    case SimpleKind::Attribute: return match_attribute(s, e);
    case SimpleKind::PseudoClass: return match_pseudo(ctx, s, e);
    case SimpleKind::PseudoElement: return ctx.originating;
  }
  return false;
}

// ---- 4. compounds and complex selectors --------------------------------------------------

bool match_compound(MatchContext const& ctx, Compound const& c, dom::Element const& e) {
  for (SimpleSelector const& s : c.simples)
    if (!match_simple(ctx, s, e)) return false;
  return true;
}

// A relative selector's leftmost compound, matched at `e`, must stand in its combinator's
// relation to the :has() anchor. Only selectors led by `>` or a descendant combinator are
// matched right to left; those led by `+` or `~` go along the anchor's row (along_row()).
bool anchored(Combinator c, dom::Element const& e, dom::Element const* anchor) {
  if (!anchor) return false;
  if (c == Combinator::Child) return e.parent() == anchor;
  return c == Combinator::Descendant && anchor != &e && anchor->contains(&e);
}

// A selector with a pseudo-element, or a `|a` type, matches no element; with a pseudo-element it
// does match the element the pseudo-element belongs to.
bool never(MatchContext const& ctx, ComplexSelector const& sel) {
  return sel.never_matches && (!ctx.originating || sel.pseudo_element.empty() || sel.no_namespace);
}

// ---- 5. :has() ---------------------------------------------------------------------------

// Whether every selector of a :has() list is one compound somewhere below the anchor (`.x`):
// then an element's answer holds for each of its ancestors too, and a descendant's remembered
// "no" spares a walk of its subtree.
bool below_only(SelectorList const& list) {
  for (ComplexSelector const& sel : list.selectors)
    if (sel.compounds.size() != 1 || sel.compounds[0].combinator != Combinator::Descendant || sel.never_matches)
      return false;
  return !list.selectors.empty();
}

// A below_only() list, with the pass's memo: the subtree is walked in document order, each
// element whose subtree was walked to the end without a match is remembered as not matching,
// and one remembered either way ends or skips its part of the walk. Each element of the tree is
// thus walked once per pass however many of its ancestors ask, and a found match answers for
// the ancestors between it and the anchor too.
bool has_below(MatchContext const& inner, SelectorList const& list, dom::Element const& e, unsigned flags,
               uint64_t& steps) {
  MatchMemo& memo = *inner.memo;
  auto found_under = [&](dom::Element const* x) {
    for (; x && x != &e; x = x->parent_element()) memo.remember(&list, *x, flags, true);
    return true;
  };
  dom::Element const* x = e.first_element_child();
  while (x) {
    ++steps;
    for (ComplexSelector const& sel : list.selectors)
      if (match_compound(inner, sel.compounds[0], *x)) return found_under(x->parent_element());
    int const known = x->first_element_child() ? memo.answer(&list, *x, flags) : 0;  // a leaf holds nothing
    if (known == 1) return found_under(x);
    if (known < 0) {
      x = x->first_element_child();
      continue;
    }
    // Past x's subtree: the parents whose subtrees end here hold no match.
    while (!x->next_element_sibling()) {
      x = x->parent_element();
      if (!x || x == &e) return false;
      memo.remember(&list, *x, flags, false);
    }
    x = x->next_element_sibling();
  }
  return false;
}

// Whether an element below the anchor matches a relative selector led by `>` or a descendant
// combinator: among the anchor's children when the selector goes no further down, else among
// all its descendants.
bool found_below(MatchContext const& inner, ComplexSelector const& sel) {
  dom::Element const& e = *inner.anchor;
  bool goes_down = false;  // past the leading combinator
  for (Compound const& c : sel.compounds.subspan(1))
    goes_down = goes_down || c.combinator == Combinator::Child || c.combinator == Combinator::Descendant;
  if (sel.compounds.front().combinator == Combinator::Child && !goes_down) {
    for (dom::Element const* x = e.first_element_child(); x; x = x->next_element_sibling())
      if (matches_complex(inner, sel, *x)) return true;
    return false;
  }
  for (dom::Node const* n = e.first_child(); n; n = n->next_in_tree(&e))
    if (dom::Element const* x = n->as_element(); x && matches_complex(inner, sel, *x)) return true;
  return false;
}

// A relative selector led by `+` or `~` (L0 C0 L1 C1 ... Cn), matched left to right along the
// anchor's row. It holds from compound k on at a sibling y (remembered under C_k) when a sibling
// z after y, the next one for `+` and any later one for `~`, matches C_k and the selector holds
// from k + 1 on at z; for `~` that is when the next sibling does, or when the selector holds
// from k on at the next sibling. Past the sibling combinators (a `>` or a descendant combinator
// at compound j) what is left is a relative selector of its own, searched below z. A `~` walk
// stops at the first sibling whose answer is known and hands its answer to every sibling it
// passed, so that a row is walked about once per compound, whichever anchors ask and in
// whatever order. The frames are kept on an explicit stack, one per compound at most.
bool along_row(MatchContext const& inner, ComplexSelector const& sel, unsigned flags, uint64_t& steps) {
  auto const& c = sel.compounds;
  MatchMemo& memo = *inner.memo;
  size_t j = 1;
  while (j < c.size() &&
         (c[j].combinator == Combinator::NextSibling || c[j].combinator == Combinator::SubsequentSibling))
    ++j;
  // From compound j on, at z: true past the last compound, else a search below z.
  auto holds_below = [&](dom::Element const& z) {
    if (j == c.size()) return true;
    if (int const known = memo.answer(&c[j], z, flags); known >= 0) return known != 0;
    MatchContext below = inner;
    below.anchor = &z;
    ComplexSelector rest = sel;
    rest.compounds = c.subspan(j);
    bool const found = found_below(below, rest);
    memo.remember(&c[j], z, flags, found);
    return found;
  };
  if (int const known = memo.answer(&c[0], *inner.anchor, flags); known >= 0) return known != 0;
  // Each frame: the selector from compound k on at y; z is the sibling tried last for C_k, and
  // `known` what the memo knew of the selector from k on at z (for `~`).
  struct Frame {
    size_t k;
    dom::Element const* y;
    dom::Element const* z = nullptr;
    int known = -1;
  };
  Frame local[16];
  std::vector<Frame> heap;
  Frame* frames = local;
  if (j > 16) {
    heap.resize(j);
    frames = heap.data();
  }
  size_t depth = 0;
  frames[depth++] = {0, inner.anchor};
  // The answer of the frame above the top one, or of the top frame's z, waiting to be read.
  bool answered = false, answer = false;
  // Ends the top frame's walk: the answer holds at y and at every sibling passed before `stop`.
  auto finish = [&](bool result, dom::Element const* stop) {
    Frame const& f = frames[--depth];
    for (dom::Element const* w = f.y; w && w != stop; w = w->next_element_sibling()) {
      ++steps;
      memo.remember(&c[f.k], *w, flags, result);
    }
    answered = true;
    answer = result;
  };
  while (depth > 0) {
    Frame& f = frames[depth - 1];
    bool const next_only = c[f.k].combinator == Combinator::NextSibling;
    if (answered) {  // whether the selector holds from k + 1 on at z
      answered = false;
      if (answer || next_only || f.known == 0) {
        finish(answer, f.z);
        continue;
      }
    }
    dom::Element const* z = (f.z ? f.z : f.y)->next_element_sibling();
    if (!z) {
      finish(false, nullptr);
      continue;
    }
    f.z = z;
    ++steps;
    if (!next_only) {
      f.known = memo.answer(&c[f.k], *z, flags);
      if (f.known == 1) {
        finish(true, z);
        continue;
      }
    }
    if (!match_compound(inner, c[f.k], *z)) {
      answer = false;
      answered = true;
      continue;
    }
    if (f.k + 1 == j) {
      answer = holds_below(*z);
      answered = true;
    } else if (int const known = memo.answer(&c[f.k + 1], *z, flags); known >= 0) {
      answer = known != 0;
      answered = true;
    } else {
      frames[depth++] = {f.k + 1, z};
    }
  }
  return answer;
}

// Whether any element in the scope of the relative selectors matches one of them: below the
// anchor for `>` and descendant selectors, along its row (and below the siblings there when the
// selector goes down again) for `+` and `~`.
bool has_search(MatchContext const& inner, SelectorList const& list, unsigned flags, uint64_t& steps) {
  for (ComplexSelector const& sel : list.selectors) {
    if (sel.compounds.empty() || never(inner, sel)) continue;
    Combinator const lead = sel.compounds.front().combinator;
    bool const along = lead == Combinator::NextSibling || lead == Combinator::SubsequentSibling;
    if (along ? along_row(inner, sel, flags, steps) : found_below(inner, sel)) return true;
  }
  return false;
}

bool has_matches(MatchContext const& ctx, SelectorList const& list, dom::Element const& e) {
  MatchMemo local;  // without a pass, one for this call
  MatchContext inner = ctx;
  inner.anchor = &e;
  if (!inner.memo) inner.memo = &local;
  unsigned const flags = memo_flags(ctx) | MatchMemo::kHas;
  if (int const known = inner.memo->answer(&list, e, flags); known >= 0) return known != 0;
  StepCount steps;
  bool const result =
      below_only(list) ? has_below(inner, list, e, flags, steps.n) : has_search(inner, list, flags, steps.n);
  inner.memo->remember(&list, e, flags, result);
  return result;
}

// Whether an element's answer to the list is worth remembering: the list holds a combinator,
// :has() or `of S`, whose answers take searches of their own.
bool worth_remembering(SelectorList const& list) {
  for (ComplexSelector const& sel : list.selectors) {
    if (sel.compounds.size() > 1) return true;
    for (Compound const& c : sel.compounds)
      for (SimpleSelector const& s : c.simples)
        if (s.list &&
            ((s.pseudo != PseudoClass::Not && s.pseudo != PseudoClass::Is && s.pseudo != PseudoClass::Where) ||
             worth_remembering(*s.list)))
          return true;
  }
  return false;
}

bool list_matches(MatchContext const& ctx, SelectorList const& list, dom::Element const& e) {
  if (!ctx.memo || !worth_remembering(list)) return matches_any(ctx, list, e);
  unsigned const flags = memo_flags(ctx);
  if (int const known = ctx.memo->answer(&list, e, flags); known >= 0) return known != 0;
  bool const result = matches_any(ctx, list, e);
  ctx.memo->remember(&list, e, flags, result);
  return result;
}

// How a compound, tried at one element, ended: matched with everything left of it, or failed
// for a reason that also rules out other choices further right. A failure that holds for every
// earlier sibling ends a `~` search, one that holds for every ancestor ends everything: without
// those cuts, chains of `~` (or `~` mixed with descendants) backtrack through every combination
// of siblings.
enum class Outcome : uint8_t {
  Matched,
  FailsHere,           // this element does not match the compound; another one may
  FailsAllSiblings,    // nor does any earlier sibling in the same place
  FailsCompletely,     // nor does any choice at all: the selector fails
};

// Candidates a `~` or descendant search tries before it asks the memo where the last search
// for the same compound ended: short searches cost no lookup.
constexpr uint32_t kTriesBeforeMemo = 8;

}  // namespace

bool matches_complex(MatchContext const& ctx, ComplexSelector const& sel, dom::Element const& element) {
  if (sel.compounds.empty() || never(ctx, sel)) return false;
  auto const& c = sel.compounds;
  size_t const last = c.size() - 1;
  StepCount steps;
  ++steps.n;
  if (!match_compound(ctx, c[last], element)) return false;
  // Each frame: compound k matched at `at`; `cursor` is the last candidate tried for k - 1.
  // A long `~` or descendant search (`tried` reaching kTriesBeforeMemo) marks the candidate it
  // then stands at, and when it ends the memo learns whether a match lay at or before the mark;
  // `known` is what the memo knew when the mark was set.
  struct Frame {
    size_t k;
    dom::Element const* at;
    dom::Element const* cursor = nullptr;
    dom::Element const* mark = nullptr;
    dom::Element const* known = nullptr;
    bool known_found = false;
    uint32_t tried = 0;
  };
  // Most selectors have a handful of compounds: keep their frames on the stack.
  Frame local[16];
  std::vector<Frame> heap;
  Frame* frames = local;
  if (c.size() > 16) {
    heap.resize(c.size());
    frames = heap.data();
  }
  MatchMemo* const memo = ctx.memo;
  dom::Element const* const anchor = sel.relative ? ctx.anchor : nullptr;
  unsigned const flags = memo_flags(ctx);
  // A `~` search keeps its end per row: rows nested in the row search the same compounds.
  auto row_of = [&](Frame const& f) -> void const* {
    return c[f.k].combinator == Combinator::SubsequentSibling ? f.at->parent() : nullptr;
  };
  auto remember = [&](Frame const& f, bool found) {
    if (f.mark) memo->remember_search(&c[f.k], anchor, row_of(f), flags, {f.mark, found});
  };
  // The answer for the whole selector: every marked search on the stack ended with it.
  auto conclude = [&](bool found, size_t in_use) {
    for (size_t i = 0; i < in_use; ++i) remember(frames[i], found);
    return found;
  };
  size_t depth = 0;  // frames in use; never more than the number of compounds
  frames[depth++] = {last, &element};
  // The outcome of the top frame's last candidate, when one is waiting to be read.
  bool answered = false;
  Outcome answer = Outcome::FailsHere;
  auto finish = [&](Outcome o) {
    remember(frames[depth - 1], false);
    --depth;
    answer = o;
    answered = true;
  };
  while (depth > 0) {
    Frame& f = frames[depth - 1];
    if (f.k == 0) {
      if (!sel.relative || anchored(c[0].combinator, *f.at, ctx.anchor)) return conclude(true, depth);
      finish(Outcome::FailsHere);
      continue;
    }
    Combinator const comb = c[f.k].combinator;
    if (answered) {
      answered = false;
      if (answer == Outcome::Matched) return conclude(true, depth);
      if (answer == Outcome::FailsCompletely) return conclude(false, depth);
      // The parent is every earlier sibling's parent too: its failure is theirs.
      if (comb == Combinator::Child) {
        finish(Outcome::FailsAllSiblings);
        continue;
      }
      // The previous sibling is the only candidate: its outcome is this frame's.
      if (comb == Combinator::NextSibling) {
        finish(answer);
        continue;
      }
      // An earlier sibling would find only a subset of the siblings this one searched.
      if (comb == Combinator::SubsequentSibling && answer == Outcome::FailsAllSiblings) {
        finish(answer);
        continue;
      }
    }
    dom::Element const* cand = nullptr;
    switch (comb) {
      case Combinator::Child:
        cand = f.at->parent_element();
        if (!cand) return conclude(false, depth);
        break;
      case Combinator::NextSibling:
        cand = f.at->previous_element_sibling();
        if (!cand) {
          finish(Outcome::FailsAllSiblings);
          continue;
        }
        break;
      case Combinator::Descendant:
        cand = (f.cursor ? f.cursor : f.at)->parent_element();
        // No ancestor left: any other choice further right has a subset of these ancestors.
        // A relative selector must also stay below its anchor.
        if (!cand || (sel.relative && cand == ctx.anchor)) return conclude(false, depth);
        break;
      case Combinator::SubsequentSibling:
        cand = (f.cursor ? f.cursor : f.at)->previous_element_sibling();
        if (!cand) {
          finish(Outcome::FailsAllSiblings);
          continue;
        }
        break;
      case Combinator::None: return conclude(true, depth);
    }
    f.cursor = cand;
    if (memo && (comb == Combinator::Descendant || comb == Combinator::SubsequentSibling)) {
      // A search the memo has seen end: from the remembered element on (the candidates are
      // consecutive siblings or ancestors) a match lies ahead exactly when one lay at or before
      // it, as the candidates between failed.
      bool ends = false;
      if (f.mark) {
        ends = cand == f.known;
      } else if (++f.tried == kTriesBeforeMemo) {
        f.mark = cand;
        MatchMemo::Search const s = memo->search(&c[f.k], anchor, row_of(f), flags);
        f.known = s.at;
        f.known_found = s.found;
        // The remembered element may be one of those already tried.
        dom::Element const* x = f.at;
        for (uint32_t i = 0; s.at && i < kTriesBeforeMemo && !ends; ++i) {
          x = comb == Combinator::Descendant ? x->parent_element() : x->previous_element_sibling();
          ends = x == s.at;
        }
      }
      if (ends) {
        if (f.known_found) return conclude(true, depth);
        if (comb == Combinator::Descendant) return conclude(false, depth);
        finish(Outcome::FailsAllSiblings);
        continue;
      }
    }
    size_t const k = f.k - 1;
    ++steps.n;
    if (match_compound(ctx, c[k], *cand)) {
      frames[depth++] = {k, cand};
    } else {
      answer = Outcome::FailsHere;
      answered = true;
    }
  }
  return false;
}

bool matches_any(MatchContext const& ctx, SelectorList const& list, dom::Element const& e) {
  for (ComplexSelector const& s : list.selectors)
    if (matches_complex(ctx, s, e)) return true;
  return false;
}

bool is_quirks(dom::Document const& document) { return document.quirks_mode() == dom::QuirksMode::Quirks; }

MatchContext context_for(dom::Element const& e) {
  MatchContext ctx;
  dom::Document const* doc = e.owner_document();
  ctx.quirks = doc && is_quirks(*doc);
  return ctx;
}

MatchContext context_with_states(dom::Element const& e) {
  MatchContext ctx = context_for(e);
  if (dom::Document const* doc = e.owner_document()) ctx.states = DocumentStyles::find(*doc);
  return ctx;
}

}  // namespace detail

bool matches(ComplexSelector const& sel, dom::Element const& element) {
  return detail::or_on_failure<bool>(false, [&]() -> bool {
    detail::MatchMemo memo;
    detail::MatchContext ctx = detail::context_with_states(element);
    ctx.memo = &memo;
    return detail::matches_complex(ctx, sel, element);
  });
}

bool matches_originating(ComplexSelector const& sel, dom::Element const& element) {
  if (sel.pseudo_element.empty()) return false;
  return detail::or_on_failure<bool>(false, [&]() -> bool {
    detail::MatchMemo memo;
    detail::MatchContext ctx = detail::context_with_states(element);
    ctx.originating = true;
    ctx.memo = &memo;
    return detail::matches_complex(ctx, sel, element);
  });
}

bool compound_may_match(Compound const& compound, dom::Element const& element, std::string_view attribute) {
  return detail::or_on_failure<bool>(false, [&]() -> bool {
    detail::MatchMemo memo;
    detail::MatchContext ctx = detail::context_with_states(element);
    ctx.originating = true;
    ctx.memo = &memo;
    for (SimpleSelector const& s : compound.simples) {
      bool const untested =
          !attribute.empty() && ((s.kind == SimpleKind::Class && detail::ascii_iequals(attribute, "class")) ||
                                 (s.kind == SimpleKind::Id && detail::ascii_iequals(attribute, "id")) ||
                                 (s.kind == SimpleKind::Attribute && detail::ascii_iequals(attribute, s.lower_name)));
      if (!untested && !detail::match_simple(ctx, s, element)) return false;
    }
    return true;
  });
}

int64_t match_specificity(SelectorList const& list, dom::Element const& element) {
  return detail::or_on_failure<int64_t>(int64_t(-1), [&]() -> int64_t {
    detail::MatchMemo memo;
    detail::MatchContext ctx = detail::context_with_states(element);
    ctx.memo = &memo;
    int64_t best = -1;
    for (ComplexSelector const& s : list.selectors)
      if (s.specificity > best && detail::matches_complex(ctx, s, element)) best = s.specificity;
    return best;
  });
}

uint64_t selector_match_steps() { return detail::t_match_steps; }

}  // namespace quorvex::css
