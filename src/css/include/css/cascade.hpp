// The cascade bound to a DOM document: attached stylesheets, per-element matched and inline
// declarations, and the walks over an element's winning declarations.
//
// Matching is explicit: attaching a sheet matches every element of the document, rematch()
// re-matches one element, and subtrees inserted while the document's insert hook is live are
// matched on insertion. Anything else (attribute, class or structure changes) leaves an
// element's matches stale until the owner rematches it. Inline `style` is different: it is
// re-parsed on every change of the attribute.
//
// Interaction states: the cascade's own matching never matches :hover, :active or :focus, so
// that rules with them stay out of the cascade and the owner can lay them over the styles it
// resolved, in an order of its own. matches() and the other public matching calls of
// css/selector.hpp read them through the reader set here.
//
// Precedence: a declaration beats another when its packed specificity is higher (bit 28
// !important, bit 27 inline, ids << 18, classes << 9, types); at equal specificity the later one
// wins, where sheets count in the order they were attached and declarations in source order.
// The rules of a user-agent sheet (Stylesheet::user_agent) count with specificity 0.
// walk_styles() ranks the declarations of each property as written (a shorthand and its
// longhands are different properties there); walk_longhands() ranks every longhand against the
// shorthands that set it, so `margin-left: 5px; margin: 0` gives a left margin of 0.
//
// Errors: nothing here throws. When memory runs out, attach() returns false and an element
// whose matching could not complete is left with no cascade data (as if never matched).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "css/declaration.hpp"
#include "css/stylesheet.hpp"
#include "css/values.hpp"
#include "dom/dom.hpp"
#include "quorvex/memory.hpp"

namespace quorvex::css {

struct CascadeEntry {
  Declaration const* declaration = nullptr;
  uint32_t specificity = 0;  // packed, with the inline and !important bits
  // Source order at equal specificity: sheet declarations are numbered across all sheets in
  // attach order; inline declarations (always marked by the inline bit) in their own order.
  uint32_t order = 0;
};

// True when `a` beats `b` by the precedence stated at the top of this header.
inline bool outranks(CascadeEntry const& a, CascadeEntry const& b) {
  return a.specificity != b.specificity ? a.specificity > b.specificity : a.order > b.order;
}

class DocumentStyles {
 public:
  // The document's cascade, created on first use; null when memory runs out or another owner
  // registered the document's cascade layer. It lives in the document node's cascade layer slot
  // and is destroyed with the document. Creating it registers the cascade layer and chains an
  // insert hook in front of the hooks already installed.
  static DocumentStyles* of(dom::Document& document);
  // Null when the document has none.
  static DocumentStyles* find(dom::Document const& document);

  DocumentStyles(DocumentStyles const&) = delete;
  DocumentStyles& operator=(DocumentStyles const&) = delete;

  // Makes `sheets` the attached sheets, in that order, in one walk over the document tree: the
  // sheets at the front that are attached already, in the same places, keep their matches; the
  // others are detached and the remaining ones matched onto every element. Detached sheets stay
  // alive while elements outside the tree point into them (those keep their matches until they
  // are inserted), and a sheet attached again reuses what attaching it the first time built.
  // False, with nothing changed, for a null sheet or when memory runs out before matching
  // starts; an element whose matching then runs out of memory is left with no cascade data (as
  // if never matched).
  bool set_stylesheets(std::span<std::shared_ptr<Stylesheet const> const> sheets);
  // set_stylesheets() with `sheet` after those attached: its style rules matched onto every
  // element of the document tree.
  bool attach(std::shared_ptr<Stylesheet const> sheet);
  // set_stylesheets() with none: elements of the document tree keep only their inline
  // declarations until sheets are attached again (attach order then starts afresh).
  bool detach_all();
  size_t stylesheet_count() const;
  Stylesheet const& stylesheet(size_t i) const;

  // Drops the element's sheet matches and matches it again against every attached sheet; its
  // inline declarations are kept.
  void rematch(dom::Element& element);
  // rematch() on each of `elements` in turn, as one matching pass: what matching one element
  // finds out (an ancestor's :has() answer) serves the others. The tree must not change during
  // the call.
  void rematch(std::span<dom::Element* const> elements);
  // rematch() on every element of the subtree of `root` (inclusive), in document order.
  void rematch_subtree(dom::Node& root);
  // rematch() after a change that only `selectors` (selectors of the attached sheets' style
  // rules) can see: the element keeps its matches of every other selector and is matched again
  // against these alone. An element never matched gets a full match.
  void rematch_selectors(dom::Element& element, std::span<ComplexSelector const* const> selectors);
  // rematch_selectors() of each of `elements` in turn; those whose matches changed are appended
  // to `changed`.
  void rematch_selectors(std::span<dom::Element* const> elements, std::span<ComplexSelector const* const> selectors,
                         std::vector<dom::Element*>& changed);
  // Re-reads the element's `style` attribute. Happens by itself on every change of the
  // attribute; call it for elements created by the parser, which reports no changes.
  void parse_inline_style(dom::Element& element);

  // The reader of the document's element states (ElementState bits); null for none. The reader
  // must not throw.
  void set_element_state_reader(ElementStateFn reader, void* user) {
    state_reader_ = reader;
    state_user_ = user;
  }
  // The element's states as the reader reports them; 0 without a reader.
  uint8_t element_state(dom::Element const& element) const {
    return state_reader_ ? state_reader_(element, state_user_) : 0;
  }

 private:
  struct State;  // sheets, shared match sets, element records; see cascade/cascade.cpp
  friend bool matched(dom::Element const& element, ComplexSelector const& selector);

  DocumentStyles(dom::Document& document, State* state);
  ~DocumentStyles();

  dom::Document& document_;
  dom::Hooks chained_;  // the hooks that were installed before ours
  State* state_;
  ElementStateFn state_reader_ = nullptr;
  void* state_user_ = nullptr;

  static void on_inserted(dom::Node* node, void* user);
  static void on_removed(dom::Node* node, void* user);
  static void on_destroyed(dom::Node* node, void* user);
  static void on_attribute_changed(dom::Element* element, std::string_view name, void* user);
  static void on_node_destroy(dom::Node* node, void* data, void* user);
};

// Every declaration that applies to the element (sheet matches and inline), ordered by
// property (custom properties by name), the winner of each property first, then the
// overridden ones by descending precedence. Empty for an element never matched. Valid until the
// element is rematched or its inline style changes.
std::span<CascadeEntry const> cascade_entries(dom::Element const& element);

// Calls `fn` for the winning declaration of each property in ascending property id (custom
// properties once per name), with its specificity and overridden = false; with
// `with_overridden` also for each losing declaration right after its winner (overridden =
// true). A non-zero return stops the walk and is returned.
using StyleWalkFn = int (*)(dom::Element const& element, Declaration const& declaration, uint32_t specificity,
                            bool overridden, void* context);
int walk_styles(dom::Element const& element, StyleWalkFn fn, void* context, bool with_overridden = false);

// The winner of one longhand: the declaration that sets it (a shorthand or the longhand
// itself), ranked by importance, specificity and source order against every declaration that
// sets the same longhand.
struct LonghandWinner {
  Longhand longhand;
  Declaration const* declaration = nullptr;
  // The longhand's value, taken out of a shorthand's record where needed (valid during the
  // call); null when the winning declaration is unparsed (var(), calc()): its `raw` text is
  // then to be substituted and parsed for `declaration->id`, and its longhand taken from that.
  PropertyValue const* value = nullptr;
  uint32_t specificity = 0;
  uint32_t order = 0;
};
// Calls `fn` for every longhand some declaration of the element sets, in ascending longhand
// number; custom properties are not longhands (walk_styles() has them). A non-zero return
// stops the walk and is returned; -1 also when memory ran out for a shorthand's part.
using LonghandWalkFn = int (*)(dom::Element const& element, LonghandWinner const& winner, void* context);
int walk_longhands(dom::Element const& element, LonghandWalkFn fn, void* context);

// What the element's last matching recorded, for owners that keep results per set of matches.
// The serial names the selectors the element matched: elements with equal serials matched the
// same selectors of the same attached sheets, and a serial is never used for other matches. 0
// for an element the cascade holds no data for, 1 for one that matched no sheet rule.
uint64_t match_serial(dom::Element const& element);
// Whether the element's last matching matched `selector`, a selector of an attached sheet (a
// combined sheet's rules share their parts' selectors): as the cascade matches, without the
// element states; a selector ending in a pseudo-element counts when it matches the element the
// pseudo-element belongs to (matches_originating()). False for a selector of no attached sheet,
// and for one of a rule without declarations, which the cascade leaves out.
bool matched(dom::Element const& element, ComplexSelector const& selector);

// Bytes of cascade data held for one element (for accounting and benchmarks).
size_t cascade_bytes(dom::Element const& element);

}  // namespace quorvex::css
