// Attribute and text mutation.
//
// Sections: 1 names and inline styles, 2 the trace, 3 planning an attribute change, 4 settling
// it (in a batch, a value, a selector-relevant name, any other name), 5 the attribute drivers,
// 6 the reveal check, 7 text, 8 the public by-id operations.
#include "framework/document/mutations/mutation.hpp"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "css/css.hpp"
#include "framework/core/ascii.hpp"
#include "framework/document/collect/collect.hpp"
#include "framework/document/collect/element_text.hpp"
#include "framework/document/collect/text_controls.hpp"
#include "framework/document/controls/control_values.hpp"
#include "framework/document/frame/geometry.hpp"
#include "framework/document/input/hover.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/model/dom_access.hpp"
#include "framework/document/mutations/batch.hpp"
#include "framework/document/mutations/document_view_sink.hpp"
#include "framework/document/styles/candidate_index.hpp"
#include "framework/document/styles/rebuild.hpp"
#include "framework/document/styles/restyle.hpp"
#include "framework/document/styles/selector_deps.hpp"

namespace quorvex::detail {

// ---------------------------------------------------------------------------------------------
// 1. Names and inline styles.

bool attr_affects_style(std::string_view name) {
  static constexpr std::string_view kNames[] = {"class", "id", "type", "role", "hidden", "checked", "disabled"};
  if (std::find(std::begin(kNames), std::end(kNames), name) != std::end(kNames)) return true;
  return name.size() >= 5 && (name.substr(0, 5) == "aria-" || name.substr(0, 5) == "data-");
}

namespace {

constexpr std::string_view kLocalInlineProperties[] = {
    "flex",
    "flex-grow",
    "flex-shrink",
    "flex-basis",
    "width",
    "height",
    "min-width",
    "min-height",
    "max-width",
    "max-height",
    "left",
    "top",
    "right",
    "bottom",
    "inset",
    "position",
    "z-index",
    "order",
    "align-self",
    "margin",
    "margin-top",
    "margin-right",
    "margin-bottom",
    "margin-left",
    "padding",
    "padding-top",
    "padding-right",
    "padding-bottom",
    "padding-left",
    "overflow",
    "overflow-x",
    "overflow-y",
    "opacity",
    "transform",
    "pointer-events",
    "background",
    "background-color",
    "border",
    "border-top",
    "border-right",
    "border-bottom",
    "border-left",
    "border-color",
    "border-width",
    "border-radius",
    "box-shadow",
    "gap",
};
static_assert(std::size(kLocalInlineProperties) == 47);

bool is_local_property(std::string_view name) {
  return std::any_of(std::begin(kLocalInlineProperties), std::end(kLocalInlineProperties),
                     [name](std::string_view p) { return iequals_ascii(p, name); });
}

}  // namespace

bool inline_style_is_local(std::string_view text) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = std::min(text.find(';', start), text.size());
    std::string_view declaration = trim_ascii_ws(text.substr(start, end - start));
    start = end + 1;
    if (declaration.empty()) continue;
    size_t colon = declaration.find(':');
    if (colon == std::string_view::npos) return false;
    std::string_view property = trim_ascii_ws(declaration.substr(0, colon));
    if (!property.empty() && !is_local_property(property)) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// 2. The trace.

bool MutationTraceTimer::enabled() {
  static bool const on = std::getenv("QUORVEX_MENU_TRACE") != nullptr;
  return on;
}

MutationTraceTimer::MutationTraceTimer(char const* op_name, std::string_view attr_name)
    : op(op_name),
      name(attr_name),
      start(enabled() ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{}) {}

MutationTraceTimer::~MutationTraceTimer() {
  if (!enabled()) return;
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (ms < 0.5) return;
  std::fprintf(stderr, "[attr] %s '%.*s' took %.2f ms\n", op, int(name.size()), name.data(), ms);
  std::fflush(stderr);
}

namespace {

// Milliseconds between the steps of one mutation; all zero while the trace is off.
class LapClock {
 public:
  LapClock() : on_(MutationTraceTimer::enabled()) {
    if (on_) last_ = std::chrono::steady_clock::now();
  }
  double lap() {
    if (!on_) return 0;
    auto now = std::chrono::steady_clock::now();
    double ms = std::chrono::duration<double, std::milli>(now - last_).count();
    last_ = now;
    return ms;
  }
  bool on() const { return on_; }

 private:
  bool on_;
  std::chrono::steady_clock::time_point last_{};
};

template <class... Args>
void trace_line(char const* format, Args... args) {
  std::fprintf(stderr, format, args...);
  std::fflush(stderr);
}

// ---------------------------------------------------------------------------------------------
// 3. Planning an attribute change: where it is settled and what it can reach, decided before the
// DOM is written.

struct AttrChange {
  dom::Element* element = nullptr;
  std::string_view name;
  std::string old_value;
  std::string_view new_value;  // empty for a removal
  bool removal = false;
  int32_t exact = -1;       // the element's own block
  int32_t root = -1;        // that, or the nearest ancestor's block
  int32_t dirty_root = -1;  // the block whose subtree is settled; -1 = the whole document
  Rect rect;                // the dirty root's area before the change
  bool relevant = false;    // a name selectors are expected to test
  bool structural = false;  // generated content can appear or vanish
  AttrReach reach;          // what the selectors testing the changed name or tokens can reach
  bool unseen = false;      // no selector tests what changed: a repaint, its area found later
  bool targeted = false;    // only the elements the change can re-match are re-matched
  std::vector<std::string> tokens;  // the class tokens or ids it changes
};

AttrReach reach_by_name(DocumentImpl& doc, std::string_view name) {
  AttrReach r;
  r.referenced = attr_referenced_by_selectors(doc, name);
  r.element_only = attr_change_matches_element_only(doc, name);
  r.spares_siblings = attr_change_spares_siblings(doc, name);
  r.reaches_ancestors = attr_change_reaches_ancestors(doc, name);
  r.only_ancestors = attr_change_reaches_only_ancestors(doc, name);
  return r;
}

void plan_attr_change(DocumentImpl& doc, AttrChange& c, LapClock& clock) {
  c.exact = block_index_for_exact_element(doc, c.element);
  c.root = c.exact >= 0 ? c.exact : block_index_for_element_or_ancestor(doc, c.element);
  double idx = clock.lap();
  c.relevant = c.name == kEmptinessName || attr_affects_style(c.name);
  c.dirty_root = c.root;
  // A removal is judged by the name, whatever its value held; a set by the tokens it changes.
  if (c.relevant && c.removal) c.reach = reach_by_name(doc, c.name);
  if (c.relevant && !c.removal) {
    c.tokens = changed_tokens(c.name, c.old_value, c.new_value);
    c.reach = attr_change_reach(doc, c.name, c.tokens);
  }
  if (c.relevant && c.reach.reaches_ancestors) {
    // Tested inside :has(): any ancestor, or an earlier sibling's subtree, may change.
    c.dirty_root = -1;
  } else if (c.relevant && !c.reach.spares_siblings) {
    // Following siblings can restyle: settle from the parent element's block. Not the block's
    // list parent: an anonymous inline run holds only the siblings of its own run. A parent
    // without a block (the body) leaves the whole document.
    dom::Element* parent = parent_element(c.element);
    c.dirty_root = parent ? block_index_for_element_or_ancestor(doc, parent) : -1;
  }
  double pred = clock.lap();
  c.structural = c.relevant && generated_content_depends_on_attr(doc, c.name, c.element, c.old_value, c.new_value);
  double gen = clock.lap();
  // Nothing visible changes when no selector tests what changed: the area is taken after the write,
  // as it was before it (a body class no rule names costs no walk over the whole document here).
  c.unseen = c.relevant && !c.removal && !c.reach.referenced && !c.structural && !doc.mutations.batch_active;
  // Outside generated content and a :has() that reaches beyond the ancestors, the elements a
  // change can re-match are known from the selectors (settle_targeted, record_targeted in a
  // batch); their areas are taken after the write, before they restyle.
  c.targeted = c.relevant && !c.unseen && !c.structural && (!c.reach.reaches_ancestors || c.reach.only_ancestors) &&
               doc.styles.resolver && doc.model.dom;
  if (!c.unseen && !c.targeted) c.rect = c.dirty_root >= 0 ? subtree_visual_rect(doc, c.dirty_root) : document_visual_rect(doc);
  double rect = clock.lap();
  if (clock.on() && !c.removal && idx + pred + rect + gen >= 2.0)
    trace_line("[attr]   set '%.*s' PRE idx=%.2f pred=%.2f rect=%.2f gen=%.2f ms\n", int(c.name.size()), c.name.data(),
               idx, pred, rect, gen);
}

// ---------------------------------------------------------------------------------------------
// 4. Settling a written change.

// The repaint of a change no selector sees: the subtree's area, or for a large subtree (the body's)
// a full repaint, which covers as much without a walk over every block below it.
void repaint_unseen_change(DocumentImpl& doc, int32_t root) {
  constexpr int32_t kLargeSubtree = 256;
  if (root >= 0 && subtree_end(doc.model.blocks, root) - root <= kLargeSubtree) {
    mark_live_mutation_dirty(doc, root, subtree_visual_rect(doc, root), false);
    return;
  }
  ++doc.frame.scene_version;
  doc.frame.paint_dirty = true;
}

bool rematch_matches_element_only(DocumentImpl& doc, AttrChange const& c) {
  return !is_body_element(doc, c.element) && c.element->is_html() && c.reach.element_only;
}

void rematch_element(DocumentImpl& doc, dom::Element* element) {
  if (css::DocumentStyles* styles = css::DocumentStyles::of(*doc.model.dom)) styles->rematch(*element);
}

void refresh_exact_block(DocumentImpl& doc, AttrChange const& c) {
  if (c.exact < 0) return;
  refresh_block_metadata_from_element(doc.model.blocks[size_t(c.exact)], c.element);
  note_block_classes(doc, doc.model.blocks[size_t(c.exact)]);
}

bool image_source_changed(DocumentImpl const& doc, AttrChange const& c) {
  return c.exact >= 0 && doc.model.blocks[size_t(c.exact)].tag == "img" && c.name == "src";
}

// A cell's spans change its table's columns and rows, and move the cells after it.
bool cell_span_changed(DocumentImpl const& doc, AttrChange const& c) {
  if (c.exact < 0 || (c.name != "colspan" && c.name != "rowspan")) return false;
  BlockTag const tag = doc.model.blocks[size_t(c.exact)].tag;
  return tag == "td" || tag == "th";
}

// Changes of attributes that layout reads, which no style shows.
bool asks_for_layout(DocumentImpl const& doc, AttrChange const& c) {
  return (!c.removal && image_source_changed(doc, c)) || cell_span_changed(doc, c);
}

// An element whose matches changed, with its own block when the walk that found it paired them
// (-1: it has none), or kBlockUnknown.
constexpr int32_t kBlockUnknown = -2;
struct ChangedElement {
  dom::Element* element = nullptr;
  int32_t block = kBlockUnknown;
};

// The block list holds element blocks in tree order: a cursor over it pairs the elements of a
// tree-order walk with their blocks without a lookup each. An element the cursor does not show
// (one without block: hidden, or flattened into text) is looked up when asked for, which puts
// the cursor back in step should the list differ from tree order somewhere.
class BlockCursor {
 public:
  explicit BlockCursor(DocumentImpl const& doc) : doc_(doc) {}
  // The element's exact block (as block_index_for_exact_element answers), or -1; for an element
  // the cursor does not show and `look_up` false, kBlockUnknown.
  int32_t block_of(dom::Element const* element, bool look_up) {
    BlockList const& blocks = doc_.model.blocks;
    StyleStore const& store = doc_.styles.style_store;
    while (next_ < blocks.size() && !store.element_of(blocks[next_].element)) ++next_;
    if (next_ < blocks.size() && store.element_of(blocks[next_].element) == element) {
      // The slot names this block (not another of the same element): the lookup's answer.
      ElementId const id = blocks[next_].element;
      std::vector<int32_t> const& slots = doc_.model.block_of_slot;
      if (id.index < slots.size() && slots[id.index] == int32_t(next_)) return int32_t(next_++);
    }
    if (!look_up) return kBlockUnknown;
    int32_t const block = block_index_for_exact_element(doc_, element);
    if (block >= 0) next_ = size_t(block) + 1;
    return block;
  }

 private:
  DocumentImpl const& doc_;
  size_t next_ = 0;
};

// Most of a large region's elements are candidates: all of them re-matched in the cascade's own
// walk, whose ancestor filter spares most tests of descendant selectors, costs less than
// re-matching the candidates one by one. Appends those whose matches changed (and, when
// interaction rules test the change, every candidate), with their blocks. Every element is
// compared, not only the candidates, so that nothing re-matched here changes unseen. False, with
// nothing done, when the region holds foreign content (SVG), which the cascade's walk would
// re-match too.
bool rematch_whole_region(DocumentImpl const& doc, css::DocumentStyles& styles, RestyleCandidates const& candidates,
                          dom::Element* changed_element, dom::Node* region, std::vector<ChangedElement>& changed) {
  std::vector<uint64_t> before;
  for (dom::Node* n = region; n; n = n->next_in_tree(region))
    if (dom::Element* e = n->as_element()) {
      if (!e->is_html()) return false;
      before.push_back(css::match_serial(*e));
    }
  styles.rematch_subtree(*region);
  BlockCursor cursor(doc);
  size_t i = 0;
  for (dom::Node* n = region; n; n = n->next_in_tree(region))
    if (dom::Element* e = n->as_element()) {
      bool const candidate =
          candidates.interaction && (e == changed_element || is_restyle_candidate(candidates, *e));
      bool const is_changed = candidate || css::match_serial(*e) != before[i];
      // The region's own element is looked up: the cursor starts at its block.
      int32_t const block = cursor.block_of(e, is_changed || i == 0);
      if (is_changed) changed.push_back({e, block});
      ++i;
    }
  return true;
}

// The elements the change can re-match, re-matched: the changed element, its ancestors when a
// :has() on a subject tests what changed, and within its reach (itself when every test of what
// changed sits in a subject compound, else its subtree, or its parent's when siblings can follow)
// those that pass the candidate tests. Returns those whose
// matches changed (all candidates when interaction rules test what changed, as the cascade
// leaves those out), in no particular order.
std::vector<ChangedElement> rematch_candidates(DocumentImpl& doc, css::DocumentStyles& styles, AttrChange const& c) {
  RestyleCandidates const candidates =
      c.removal ? restyle_candidates_by_name(doc, c.name) : restyle_candidates(doc, c.name, c.tokens);
  std::vector<ChangedElement> changed;
  // Only the selectors testing what changed can change their answers: when they are few, the
  // elements are matched against them alone (a theme class on the body, tested by one rule of
  // hundreds), keeping their other matches.
  constexpr size_t kFewSelectors = 16;
  bool const few = candidates.selectors.size() <= kFewSelectors;
  // Each run is one matching pass, in which an ancestor's :has() answer is found once for all.
  std::vector<dom::Element*> run;
  std::vector<uint64_t> before;
  std::vector<dom::Element*> ignored;
  auto rematch_run = [&] {
    before.clear();
    for (dom::Element* e : run) before.push_back(css::match_serial(*e));
    if (few)
      styles.rematch_selectors(run, candidates.selectors, ignored);
    else
      styles.rematch(run);
    for (size_t i = 0; i < run.size(); ++i)
      if (candidates.interaction || css::match_serial(*run[i]) != before[i]) changed.push_back({run[i]});
    run.clear();
  };
  auto visit = [&](dom::Element* e) {
    // Foreign content (SVG) is not matched itself, but HTML inside it is.
    if (e->is_html() && (e == c.element || is_restyle_candidate(candidates, *e))) run.push_back(e);
  };
  // A :has() on a subject tests what lies below it: its answer can change for the ancestors.
  if (c.reach.reaches_ancestors) {
    for (dom::Element* a = parent_element(c.element); a; a = parent_element(a))
      if (a->is_html()) run.push_back(a);
    rematch_run();
  }
  if (c.reach.element_only) {
    visit(c.element);
    rematch_run();
    return changed;
  }
  dom::Node* region = c.element;
  if (!c.reach.spares_siblings) {
    region = parent_element(c.element);
    if (!region) region = doc.model.dom;
  }
  // A large region (the body's) is not walked element by element: the index lists its
  // candidates, or finds that they are most of the document.
  std::vector<dom::Element*> listed;
  CandidateSource const source = indexed_candidates(doc, candidates, region, listed);
  if (source == CandidateSource::Listed) {
    visit(c.element);
    std::erase(listed, c.element);
    if (!few || candidates.interaction) {
      run.insert(run.end(), listed.begin(), listed.end());
      rematch_run();
      return changed;
    }
    rematch_run();
    std::vector<dom::Element*> rematched;
    styles.rematch_selectors(listed, candidates.selectors, rematched);
    for (dom::Element* e : rematched) changed.push_back({e});
    return changed;
  }
  if (source == CandidateSource::Most && rematch_whole_region(doc, styles, candidates, c.element, region, changed))
    return changed;
  for (dom::Node* n = region; n; n = n->next_in_tree(region))
    if (dom::Element* e = n->as_element()) visit(e);
  rematch_run();
  return changed;
}

// The blocks that restyle for the re-matched elements, sorted, one per block: each element's
// own block, or for one without (flattened into its parent's text, or hidden) the nearest
// ancestor's block, whose subtree then restyles whole (the reveal check below looks at its
// hidden children). False when one of them is the body or above it (every block restyles).
bool restyle_marks_of(DocumentImpl& doc, std::vector<ChangedElement> const& changed, std::vector<RestyleMark>& marks) {
  marks.reserve(marks.size() + changed.size());
  for (auto [e, known] : changed) {
    int32_t b = known != kBlockUnknown ? known : block_index_for_exact_element(doc, e);
    bool const whole = b < 0;
    if (whole) b = block_index_for_element_or_ancestor(doc, e);
    if (b < 0 || is_body_element(doc, e)) return false;
    marks.push_back({b, whole});
  }
  sort_restyle_marks(marks);
  return true;
}

// The marked blocks not inside another's subtree.
std::vector<int32_t> top_marks(BlockList const& blocks, std::vector<RestyleMark> const& marks) {
  std::vector<int32_t> roots;
  int32_t end = -1;
  for (RestyleMark const& m : marks) {
    if (m.block < end) continue;
    roots.push_back(m.block);
    end = subtree_end(blocks, m.block);
  }
  return roots;
}

// A change selectors see, outside generated content and far-reaching :has(): only the elements it can
// re-match are re-matched, and only the blocks of those whose matches changed restyle, with
// below them what their new styles reach. A change of the body's (or the root element's)
// matches restyles every block.
bool settle_targeted(DocumentImpl& doc, AttrChange const& c, LapClock& clock) {
  css::DocumentStyles* styles = css::DocumentStyles::find(*doc.model.dom);
  if (!styles) return false;
  std::vector<ChangedElement> const changed = rematch_candidates(doc, *styles, c);
  double rematch = clock.lap();
  refresh_exact_block(doc, c);
  if (changed.empty()) {
    // No element's matches changed; the element's own block may still paint what it read.
    repaint_unseen_change(doc, c.root);
    return true;
  }
  doc.styles.resolver->clear_cache();
  std::vector<RestyleMark> marks;
  if (!restyle_marks_of(doc, changed, marks)) {
    Rect const rect = document_visual_rect(doc);
    refresh_root_style(doc);
    bool layout = restyle_all_blocks(doc);
    if (selector_mutation_reveals_hidden_subtree(doc, -1)) {
      recollect_blocks_from_current_dom(doc);
      layout = true;
    }
    mark_live_mutation_dirty(doc, -1, rect, layout);
    return true;
  }
  // Many scattered subtrees (a body class reaching every list item): one full repaint costs less
  // than an area per subtree, each a walk over it before and after the restyle.
  constexpr size_t kManyRoots = 32;
  bool const many = marks.size() > kManyRoots;
  std::vector<Rect> rects;
  if (!many)
    for (int32_t top : top_marks(doc.model.blocks, marks)) rects.push_back(subtree_visual_rect(doc, top));
  std::vector<RestyledBlock> restyled;
  std::vector<RestyledRoot> const roots = restyle_marked_blocks(doc, marks, &restyled);
  double restyle = clock.lap();
  bool const reveal = restyled_blocks_reveal(doc, restyled);
  if (clock.on() && !c.removal && rematch + restyle >= 1.0)
    trace_line("[attr]   set '%.*s' TARGETED rematched-changed=%zu roots=%zu restyled=%zu rematch=%.2f restyle=%.2f\n",
               int(c.name.size()), c.name.data(), changed.size(), roots.size(), restyled.size(), rematch, restyle);
  if (reveal) {
    // The block list changes: the areas taken before are repainted, and every block lays out.
    recollect_blocks_from_current_dom(doc);
    for (Rect const& rect : rects) add_dirty_rect(doc, rect);
    mark_live_mutation_dirty(doc, -1, Rect{}, true);
    return true;
  }
  if (many) {
    for (RestyledRoot const& r : roots)
      if (r.layout) mark_live_mutation_dirty(doc, r.block, Rect{}, true);
    ++doc.frame.scene_version;
    doc.frame.paint_dirty = true;
    return true;
  }
  for (size_t i = 0; i < roots.size(); ++i) mark_live_mutation_dirty(doc, roots[i].block, rects[i], roots[i].layout);
  return true;
}

// A targeted change inside an open batch: the elements it can re-match are re-matched now,
// against the tree as this write leaves it (a later write re-matches what it can change in turn),
// and the blocks of those whose matches changed are recorded for the settling to restyle.
bool record_targeted(DocumentImpl& doc, AttrChange const& c) {
  css::DocumentStyles* styles = css::DocumentStyles::find(*doc.model.dom);
  if (!styles) return false;
  std::vector<ChangedElement> const changed = rematch_candidates(doc, *styles, c);
  refresh_exact_block(doc, c);
  if (is_body_element(doc, c.element)) doc.mutations.root_refresh_pending = true;
  if (changed.empty()) {
    // Nothing restyles; the element's own block may still paint what it read.
    repaint_unseen_change(doc, c.root);
    return true;
  }
  std::vector<RestyleMark> marks;
  if (!restyle_marks_of(doc, changed, marks)) {
    doc.mutations.root_refresh_pending = true;
    doc.mutations.attr_settle_ops.push_back({-1, document_visual_rect(doc), 0, 0});
    return true;
  }
  // As settle_targeted: the areas of a few subtrees, or one full repaint for many.
  constexpr size_t kManyRoots = 32;
  if (marks.size() > kManyRoots) {
    ++doc.frame.scene_version;
    doc.frame.paint_dirty = true;
  } else {
    for (int32_t top : top_marks(doc.model.blocks, marks)) add_dirty_rect(doc, subtree_visual_rect(doc, top));
  }
  for (RestyleMark const& m : marks)
    doc.mutations.attr_settle_ops.push_back({m.block, Rect{}, 0, 0, 1, uint8_t(m.whole)});
  return true;
}

// Inside an open batch: recorded for the batch's settling, with at most the element re-matched.
bool record_in_batch(DocumentImpl& doc, AttrChange const& c, LapClock& clock) {
  if (c.targeted) return record_targeted(doc, c);
  if (c.structural) {
    doc.mutations.batch_global = true;
    return true;
  }
  bool rematch = false;
  if (c.relevant) {
    if (is_body_element(doc, c.element)) doc.mutations.root_refresh_pending = true;
    if (rematch_matches_element_only(doc, c)) {
      rematch_element(doc, c.element);
      double ms = clock.lap();
      if (clock.on() && !c.removal && ms >= 2.0)
        trace_line("[attr]   set '%.*s' BATCH element-rematch=%.2f ms\n", int(c.name.size()), c.name.data(), ms);
    } else {
      rematch = true;
    }
  }
  refresh_exact_block(doc, c);
  bool layout = asks_for_layout(doc, c);
  doc.mutations.attr_settle_ops.push_back({c.dirty_root, c.rect, uint8_t(rematch), uint8_t(layout)});
  return true;
}

// A change of a selector-relevant name outside a batch: re-match, restyle, maybe rebuild.
bool settle_relevant(DocumentImpl& doc, AttrChange const& c, LapClock& clock) {
  if (c.unseen) {
    refresh_exact_block(doc, c);
    repaint_unseen_change(doc, c.root);
    return true;
  }
  if (c.targeted) return settle_targeted(doc, c, clock);
  if (rematch_matches_element_only(doc, c))
    rematch_element(doc, c.element);
  else if (!rematch_stylesheet_matches_for_subtree(doc, c.dirty_root))
    return false;
  double rematch = clock.lap();
  if (doc.styles.resolver) doc.styles.resolver->clear_cache();
  // A whole-document re-match reaches the root element, whose style the page inherits.
  if (is_body_element(doc, c.element) || c.dirty_root < 0) refresh_root_style(doc);
  refresh_exact_block(doc, c);
  double clear = clock.lap();
  if (c.structural) {
    recollect_blocks_from_current_dom(doc);
    mark_live_mutation_dirty(doc, c.dirty_root, c.rect, true);
    return true;
  }
  bool layout = c.dirty_root >= 0 ? restyle_subtree(doc, c.dirty_root) : restyle_all_blocks(doc);
  if (!c.removal && image_source_changed(doc, c)) layout = true;
  double restyle = clock.lap();
  if (selector_mutation_reveals_hidden_subtree(doc, c.dirty_root)) {
    recollect_blocks_from_current_dom(doc);
    layout = true;
  }
  double reveal = clock.lap();
  if (clock.on() && !c.removal && rematch + clear + restyle + reveal >= 1.0)
    trace_line("[attr]   set '%.*s' root=%d rematch=%.2f clear=%.2f restyle=%.2f reveal=%.2f\n", int(c.name.size()),
               c.name.data(), c.dirty_root, rematch, clear, restyle, reveal);
  if (clock.on() && c.removal && rematch + clear + restyle + reveal >= 1.0)
    trace_line("[attr]   remove '%.*s' root=%d rematch=%.2f restyle=%.2f reveal=%.2f\n", int(c.name.size()),
               c.name.data(), c.dirty_root, rematch + clear, restyle, reveal);
  mark_live_mutation_dirty(doc, c.dirty_root, c.rect, layout);
  return true;
}

// A change of any other name outside a batch: the element's own block is restyled (the block
// alone for a local inline style), without re-matching.
bool settle_other(DocumentImpl& doc, AttrChange const& c, LapClock& clock) {
  if (c.exact < 0) {
    // No block of its own (hidden when the blocks were collected): nothing to restyle.
    mark_live_mutation_dirty(doc, c.dirty_root, c.rect, false);
    return true;
  }
  if (doc.styles.resolver) doc.styles.resolver->invalidate(c.element);
  refresh_exact_block(doc, c);
  clock.lap();
  bool block_only =
      !c.removal && c.name == "style" && inline_style_is_local(c.old_value) && inline_style_is_local(c.new_value);
  bool layout = block_only ? restyle_block(doc, c.exact) : restyle_subtree(doc, c.exact);
  double restyle = clock.lap();
  if (asks_for_layout(doc, c)) layout = true;
  if (clock.on() && !c.removal && restyle >= 1.0)
    trace_line("[attr]   set '%.*s' TAIL restyle_%s(%d)=%.2f ms\n", int(c.name.size()), c.name.data(),
               block_only ? "block" : "subtree", c.exact, restyle);
  mark_live_mutation_dirty(doc, c.dirty_root, c.rect, layout);
  return true;
}

// Everything after the DOM write.
bool settle_attr_change(DocumentImpl& doc, AttrChange const& c, LapClock& clock) {
  if (doc.mutations.batch_active) return record_in_batch(doc, c, clock);
  if (!c.removal && c.name == "value") {
    // Selectors never test a value change: the cached attributes and a repaint are enough.
    refresh_exact_block(doc, c);
    mark_live_mutation_dirty(doc, c.dirty_root, c.rect, false);
    return true;
  }
  return c.relevant ? settle_relevant(doc, c, clock) : settle_other(doc, c, clock);
}

// A select's block holds the text of its chosen option and the texts of all its options (its
// width), read when the blocks were collected. Options (directly under it or in an optgroup) have
// no blocks, so the settling above never reaches them: a change of an option's "selected" reads
// them again, and lays the select out again when they changed. Inside a batch the settling does
// the layout.
void follow_chosen_option(DocumentImpl& doc, dom::Element* option) {
  if (tag_view(option) != "option") return;
  dom::Element* select = parent_element(option);
  if (select && tag_view(select) == "optgroup") select = parent_element(select);
  if (!select || tag_view(select) != "select") return;
  int32_t const i = block_index_for_exact_element(doc, select);
  if (i < 0) return;  // no block (hidden when collected): collection reads the options again
  std::string text = select_display_text(select);
  std::vector<std::string> options = select_option_texts(select);
  Block& block = doc.model.blocks[size_t(i)];
  if (block.text == text && block.control.get().options == options) return;
  Rect const rect = subtree_visual_rect(doc, i);
  block.text = std::move(text);
  block.edit_control().options = std::move(options);
  if (doc.mutations.batch_active)
    doc.mutations.attr_settle_ops.push_back({i, rect, 0, 1});
  else
    mark_live_mutation_dirty(doc, i, rect, true);
}

// No element child and no text: what :empty matches.
bool holds_no_content(dom::Element const& e) {
  for (dom::Node const* c = e.first_child(); c; c = c->next_sibling())
    if (c->is_element() || (c->is_text() && !c->as_character_data()->data().empty())) return false;
  return true;
}

// A text write that makes the element empty, or no longer empty, changes what :empty matches,
// and so what reads it (siblings, :has() of ancestors, "of S"): it settles as a change of a name
// only :empty tests. Planned before the write, which takes the areas it repaints; settled after
// the blocks took the new text, since settling may rebuild them. A write that keeps the
// emptiness, or one under sheets without :empty, re-matches nothing.
class EmptinessChange {
 public:
  EmptinessChange(DocumentImpl& doc, dom::Element* element, std::string_view text) {
    if (holds_no_content(*element) == text.empty() || !attr_referenced_by_selectors(doc, kEmptinessName)) return;
    flips_ = true;
    change_.element = element;
    change_.name = kEmptinessName;
    plan_attr_change(doc, change_, clock_);
  }
  void settle(DocumentImpl& doc) {
    if (flips_) settle_attr_change(doc, change_, clock_);
  }

 private:
  AttrChange change_;
  LapClock clock_;
  bool flips_ = false;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// 5. The attribute drivers.

char const* attribute_change_refusal(dom::Element const* element, std::string_view name, std::string_view const* value) {
  if (name.empty()) return "no attribute name";
  dom::Attribute const* held = element->find_attribute(name);
  bool const already = value ? held && held->value() == *value : !held;
  return already ? nullptr : "not applied";
}

bool set_attribute_on_element(DocumentImpl& doc, dom::Element* element, std::string_view name, std::string_view value) {
  if (!element || name.empty()) return false;
  dom::Attribute const* existing = element->find_attribute(name);
  if (existing && existing->value() == value) return false;
  AttrChange c;
  c.element = element;
  c.name = name;
  c.old_value = existing ? std::string(existing->value()) : std::string();
  c.new_value = value;
  MutationTraceTimer timer("set", name);
  LapClock clock;
  plan_attr_change(doc, c, clock);
  if (!element->set_attribute(name, value)) return false;
  double write = clock.lap();
  if (clock.on() && write >= 2.0)
    trace_line("[attr]   set '%.*s' LXB set_attribute=%.2f ms\n", int(name.size()), name.data(), write);
  bool const settled = settle_attr_change(doc, c, clock);
  if (name == "aria-checked" || name == "aria-selected") restyle_after_selection_change(doc, element);
  if (name == "selected") follow_chosen_option(doc, element);
  return settled;
}

bool remove_attribute_on_element(DocumentImpl& doc, dom::Element* element, std::string_view name) {
  if (!element || name.empty()) return false;
  dom::Attribute const* existing = element->find_attribute(name);
  if (!existing) return false;
  AttrChange c;
  c.element = element;
  c.name = name;
  c.old_value = std::string(existing->value());
  c.removal = true;
  MutationTraceTimer timer("remove", name);
  LapClock clock;
  plan_attr_change(doc, c, clock);
  if (!element->remove_attribute(name)) return false;
  clock.lap();
  bool const settled = settle_attr_change(doc, c, clock);
  if (name == "aria-checked" || name == "aria-selected") restyle_after_selection_change(doc, element);
  if (name == "selected") follow_chosen_option(doc, element);
  return settled;
}

// ---------------------------------------------------------------------------------------------
// 6. The reveal check.

namespace {

bool displayed(ResolvedStyle const& style) { return style.computed.display != ComputedStyle::Display::None; }

// A child that collection left out because it was hidden. Not one that never gets a block (a
// skipped tag such as "option"), nor an inline element flattened into its parent's text: that
// one keeps a style slot. Either would otherwise look revealed on every check and cost a rebuild.
bool left_out_hidden(DocumentImpl const& doc, dom::Node const* node) {
  if (!is_hidden_html_child(doc, node)) return false;
  dom::Element const* e = node->as_element();
  return !is_skipped_tag(tag_view(e)) && doc.styles.style_store.lookup(e).is_none();
}

bool body_reveals_child(DocumentImpl& doc) {
  dom::Element* body = doc.model.dom ? doc.model.dom->body() : nullptr;
  if (!doc.styles.resolver || !body) return false;
  for (dom::Node* child = body->first_child(); child; child = child->next_sibling())
    if (left_out_hidden(doc, child) &&
        displayed(doc.styles.resolver->resolve(child->as_element(), doc.styles.root_style)))
      return true;
  return false;
}

// An HTML child of the block's element that collection left out hidden would now be displayed.
bool block_reveals_hidden_child(DocumentImpl& doc, int32_t j) {
  dom::Element* e = element_for_block(doc, j);
  if (!e) return false;
  std::optional<ResolvedStyle> inherited;  // built for the first hidden child only
  for (dom::Node* child = e->first_child(); child; child = child->next_sibling()) {
    if (!left_out_hidden(doc, child)) continue;
    if (!inherited) inherited = stored_style_of(doc, doc.model.blocks[size_t(j)]);
    if (!displayed(doc.styles.resolver->resolve(child->as_element(), *inherited))) continue;
    if (MutationTraceTimer::enabled()) {
      std::string_view tag = child->as_element()->qualified_name(), cls = child->as_element()->class_name();
      trace_line("[reveal] blockless child <%.*s> cls='%.*s' under blk %d\n", int(tag.size()), tag.data(),
                 int(cls.size()), cls.data(), j);
    }
    return true;
  }
  return false;
}

}  // namespace

bool selector_mutation_reveals_hidden_subtree(DocumentImpl& doc, int32_t block) {
  if (block < 0) return body_reveals_child(doc);
  if (size_t(block) >= doc.model.blocks.size() || !doc.styles.resolver) return false;
  int32_t end = subtree_end(doc.model.blocks, block);
  for (int32_t j = block; j < end; ++j)
    if (block_reveals_hidden_child(doc, j)) return true;
  return false;
}

// A hidden child's style changes only with what its parent's style passes down or with its own
// matches; a changed element without a block marks its ancestor's block whole, which then
// passes down. So only blocks whose restyle reached below can reveal a child.
bool restyled_blocks_reveal(DocumentImpl& doc, std::vector<RestyledBlock> const& restyled) {
  if (!doc.styles.resolver) return false;
  for (RestyledBlock const& r : restyled)
    if (r.reaches_below && valid_block_index(doc.model.blocks, r.block) && block_reveals_hidden_child(doc, r.block))
      return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
// 7. Text.

namespace {

// What lies under an element's block: one text block, nothing, or more (element blocks, a
// second text, generated content).
struct TextBlocks {
  int32_t text = -1;
  bool more = false;
};

TextBlocks look_under(DocumentImpl const& doc, int32_t i) {
  TextBlocks found;
  for (int32_t j = i + 1; size_t(j) < doc.model.blocks.size() && is_descendant_of_or_self(doc.model.blocks, j, i);
       ++j) {
    Block const& b = doc.model.blocks[size_t(j)];
    if (b.inline_run) continue;
    if (b.tag == "#text" && found.text < 0) {
      found.text = j;
      continue;
    }
    found.more = true;
    break;
  }
  return found;
}

bool positioned_out_of_flow(DocumentImpl const& doc, int32_t i) {
  auto position = doc.styles.style_store.computed(doc.model.blocks[size_t(i)].element).position;
  return position == ComputedStyle::Position::Absolute || position == ComputedStyle::Position::Fixed;
}

// The element's children were replaced and the blocks under `i`, its block, no longer match the
// DOM (their elements may be destroyed): matched and rebuilt now, or by the open batch's
// settling.
void rebuild_blocks_under(DocumentImpl& doc, dom::Element* element, int32_t i) {
  if (doc.mutations.batch_active) {
    record_structure_root(doc, element);
    return;
  }
  rematch_changed_structure(doc, {i}, false);
  recollect_blocks_from_current_dom(doc);
}

}  // namespace

namespace {

// What a text node gives its container's inline run: its display text, whether it gives any,
// and whether spaces before and after it join the run (text_child in collect.cpp).
struct RunText {
  std::string text;
  bool shown = false, leading = false, trailing = false;
};

RunText run_text(dom::CharacterData const* node, ComputedStyle const& parent) {
  RunText r;
  if (node_is_collapsible_whitespace(node)) return r;
  std::string_view const raw = node->data();
  r.leading = !raw.empty() && is_c_space(raw.front());
  r.trailing = !raw.empty() && is_c_space(raw.back());
  r.text = apply_text_transform(node_text(node, parent.white_space), parent.text_transform);
  r.shown = !r.text.empty();
  return r;
}

}  // namespace

bool set_text_beside_children(DocumentImpl& doc, dom::CharacterData* node, std::string_view text) {
  dom::Node* const parent = node->parent();
  dom::Element* const element = parent ? parent->as_element() : nullptr;
  int32_t const i = element && doc.styles.resolver ? block_index_for_exact_element(doc, element) : -1;
  bool const pending = doc.mutations.batch_global || !doc.mutations.scoped_roots.empty();
  if (i < 0 || pending) {
    node->set_data(text);
    return false;
  }
  BlockList& blocks = doc.model.blocks;
  ComputedStyle const parent_style = doc.styles.style_store.computed(blocks[size_t(i)].element);
  RunText const before = run_text(node, parent_style);
  // The one anonymous text of the element's own runs that shows the node's old text.
  int32_t found = -1;
  int matches = 0;
  for (int32_t j = i + 1; before.shown && size_t(j) < blocks.size(); ++j) {
    int32_t const run = blocks[size_t(j)].parent;
    if (run < i) break;  // past the element's subtree
    Block const& b = blocks[size_t(j)];
    if (run == i || !blocks[size_t(run)].inline_run || blocks[size_t(run)].parent != i) continue;
    if (b.tag != "#text" || !b.flattened_from.is_none() || b.text != before.text) continue;
    found = j;
    ++matches;
  }
  node->set_data(text);
  RunText const after = run_text(node, parent_style);
  if (matches != 1 || !after.shown || after.leading != before.leading || after.trailing != before.trailing) return false;
  int32_t const run = blocks[size_t(found)].parent;
  Rect const rect = subtree_visual_rect(doc, run);
  blocks[size_t(found)].text = after.text;
  mark_live_mutation_dirty(doc, run, rect, true);
  return true;
}

bool set_text_on_element(DocumentImpl& doc, dom::Element* element, std::string_view text) {
  if (!element || element->text_content() == text) return false;
  int32_t i = block_index_for_exact_element(doc, element);
  if (i < 0) return false;
  Rect rect = subtree_visual_rect(doc, i);
  TextBlocks under = look_under(doc, i);
  // Replacing the children destroys every element below (those without blocks too, which
  // :has() still sees); the destroy hook purges what referred to them, and they are matched and
  // their blocks rebuilt below even when the write then fails.
  bool const drops_elements = under.more || element_has_element_child(element);
  std::optional<EmptinessChange> emptiness;
  if (!drops_elements) emptiness.emplace(doc, element, text);
  bool written = element->set_text_content(text);
  if (drops_elements) {
    rebuild_blocks_under(doc, element, i);
    mark_live_mutation_dirty(doc, i, rect, true);
    return written;
  }
  if (!written) return false;
  Block& block = doc.model.blocks[size_t(i)];
  if (under.text >= 0) {
    doc.model.blocks[size_t(under.text)].text = std::string(text);
    block.text.clear();
  } else if (block.tag == "textarea") {
    fill_textarea_state(doc, element, block);  // its text is its value
  } else {
    block.text = std::string(text);
  }
  mark_live_mutation_dirty(doc, i, rect, !positioned_out_of_flow(doc, i));
  emptiness->settle(doc);
  return true;
}

}  // namespace quorvex::detail

// ---------------------------------------------------------------------------------------------
// 8. The public by-id operations.

namespace quorvex {

namespace {

// The block text after the element's text became the DOM's, with the element's white-space and
// text-transform (its anonymous text blocks inherit both and keep no style of their own).
std::string displayed_text(detail::DocumentImpl const& doc, dom::Element const* element, Block const& block) {
  detail::ComputedStyle const& style = doc.styles.style_store.computed(block.element);
  return detail::apply_text_transform(detail::node_text(element, style.white_space), style.text_transform);
}

bool set_attribute_now(detail::DocumentImpl& doc, std::string_view id, std::string_view name, std::string_view value) {
  if (!doc.model.dom || name.empty()) return false;
  return detail::set_attribute_on_element(doc, detail::find_dom_element_by_id(doc, id), name, value);
}

bool remove_attribute_now(detail::DocumentImpl& doc, std::string_view id, std::string_view name) {
  if (!doc.model.dom || name.empty()) return false;
  return detail::remove_attribute_on_element(doc, detail::find_dom_element_by_id(doc, id), name);
}

bool set_text_now(detail::DocumentImpl& doc, std::string_view id, std::string_view text) {
  if (!doc.model.dom) return false;
  dom::Element* element = detail::find_dom_element_by_id(doc, id);
  if (!element || detail::element_has_element_child(element)) return false;
  int32_t i = detail::block_index_for_exact_element(doc, element);
  if (i < 0) return false;
  int32_t first_text = -1;
  for (int32_t j = i + 1;
       size_t(j) < doc.model.blocks.size() && detail::is_descendant_of_or_self(doc.model.blocks, j, i); ++j) {
    Block const& b = doc.model.blocks[size_t(j)];
    if (b.inline_run) continue;
    if (b.tag != "#text") return false;  // generated content: not a plain text holder
    if (first_text < 0) first_text = j;
  }
  // Compared with the DOM's raw text: white space that only shows under `pre` still counts.
  if (element->text_content() == text) return true;
  Rect rect = detail::subtree_visual_rect(doc, i);
  detail::EmptinessChange emptiness(doc, element, text);
  if (!element->set_text_content(text)) return false;
  if (first_text >= 0) {
    doc.model.blocks[size_t(first_text)].text = displayed_text(doc, element, doc.model.blocks[size_t(i)]);
    for (int32_t j = first_text + 1;
         size_t(j) < doc.model.blocks.size() && detail::is_descendant_of_or_self(doc.model.blocks, j, i); ++j)
      if (doc.model.blocks[size_t(j)].tag == "#text") doc.model.blocks[size_t(j)].text.clear();
  } else if (Block& b = doc.model.blocks[size_t(i)]; b.tag == "textarea") {
    detail::fill_textarea_state(doc, element, b);
  } else {
    b.text = displayed_text(doc, element, b);
    b.showing_placeholder = false;
  }
  detail::mark_live_mutation_dirty(doc, i, rect, true);
  emptiness.settle(doc);
  return true;
}

// Why a by-id change that waited answered false, for the log (deferred_changes.hpp): the page or
// the element is missing, else the change's own reason. texts: the id, then the attribute's name
// and (for a set) its value.
template <class OwnReason>
char const* by_id_refusal(detail::DocumentImpl& doc, std::string_view id, OwnReason own) {
  if (!doc.model.dom) return "no page";
  dom::Element const* element = detail::find_dom_element_by_id(doc, id);
  return element ? own(element) : "no such element";
}
char const* set_attribute_refusal(detail::DocumentImpl& doc, std::span<std::string_view const> texts) {
  return by_id_refusal(doc, texts[0], [&](dom::Element const* e) {
    return detail::attribute_change_refusal(e, texts[1], &texts[2]);
  });
}
char const* remove_attribute_refusal(detail::DocumentImpl& doc, std::span<std::string_view const> texts) {
  return by_id_refusal(doc, texts[0],
                       [&](dom::Element const* e) { return detail::attribute_change_refusal(e, texts[1], nullptr); });
}
char const* set_text_refusal(detail::DocumentImpl& doc, std::span<std::string_view const> texts) {
  return by_id_refusal(doc, texts[0], [](dom::Element const*) { return "the element holds more than text"; });
}

constexpr detail::ChangeLabel kSetAttribute{"set_attribute_by_id", 2, &set_attribute_refusal};
constexpr detail::ChangeLabel kRemoveAttribute{"remove_attribute_by_id", 2, &remove_attribute_refusal};
constexpr detail::ChangeLabel kSetText{"set_text_by_id", 1, &set_text_refusal};

}  // namespace

// While the document is at work the change waits (deferred_changes.hpp) and the call answers true.

bool Document::set_attribute_by_id(std::string_view id, std::string_view name, std::string_view value) {
  return detail::change_now_or_later(*impl_, kSetAttribute, &set_attribute_now, id, name, value);
}

bool Document::remove_attribute_by_id(std::string_view id, std::string_view name) {
  return detail::change_now_or_later(*impl_, kRemoveAttribute, &remove_attribute_now, id, name);
}

bool Document::set_text_by_id(std::string_view id, std::string_view text) {
  return detail::change_now_or_later(*impl_, kSetText, &set_text_now, id, text);
}

}  // namespace quorvex
