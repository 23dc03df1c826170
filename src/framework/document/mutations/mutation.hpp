// Attribute and text mutation of a loaded document: every change of an element's attributes or
// text (by id from the application, from the document's view sink, from the controls) goes
// through here, is written into the DOM and then settled with the least work the stylesheets'
// selectors allow (selector_deps.hpp): nothing but a repaint for attributes no selector tests, a
// re-match of the element alone or of a subtree, a restyle of a block or a subtree, a rebuild of
// the block list when generated content or hidden elements can appear. While a mutation batch is
// open (batch.hpp) a change is only recorded, and the batch settles all of them at once.
//
// Rules:
//  - A change that changes nothing returns false and does nothing (no DOM write, no trace line).
//  - Dirty areas are taken before the change, so that both the old and the new look repaint.
//  - Replacing the text of an element whose blocks are more than one text (element children,
//    generated content) rebuilds its blocks: the destroyed children's blocks go with them, and
//    the DOM's destroy hook purges every map that pointed at them.
//  - Texts compare raw (the DOM's text content), so white space that only `pre` shows is a change.
//  - A text write that makes an element empty, or no longer empty, is settled as a change that
//    only :empty tests (selector_deps.hpp: kEmptinessName); one that replaces element children
//    as a change of structure (batch.hpp: rematch_changed_structure).
//  - A select shows its chosen option's text: a change of an option's "selected" reads it again.
//  - Failures return false and leave what was done: a failed DOM write changes nothing.
//
// Trace: with QUORVEX_MENU_TRACE in the environment (read once per process), slow steps write
// "[attr] ..." lines and the reveal check "[reveal] ..." lines to standard error.
// Threading: UI thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <string_view>
#include <vector>

#include "framework/document/document_impl.hpp"

namespace quorvex::detail {

// "class", "id", "type", "role", "hidden", "checked", "disabled", and every "aria-*" and
// "data-*" name: the names selectors are expected to test.
bool attr_affects_style(std::string_view name);
// The inline style text is made only of declarations of box-local properties (sizes, insets,
// margins, paddings, borders, backgrounds, opacity, transform, ...), whose change restyles the
// element's own block and not its descendants. Empty text counts as local.
bool inline_style_is_local(std::string_view text);

// True when the attribute was changed and settled (or recorded in the open batch).
bool set_attribute_on_element(DocumentImpl& doc, dom::Element* element, std::string_view name, std::string_view value);
// False when the element does not have the attribute.
bool remove_attribute_on_element(DocumentImpl& doc, dom::Element* element, std::string_view name);
// Why setting `name` to `*value` (or removing it, for a null value) on `element` answered false:
// null when the element already holds what was asked, which is no failure.
char const* attribute_change_refusal(dom::Element const* element, std::string_view name, std::string_view const* value);
// Replaces the element's children with one text node; false for an element without a block or
// an unchanged text.
bool set_text_on_element(DocumentImpl& doc, dom::Element* element, std::string_view text);
// Writes `text` into a text node that stands beside other children of its parent element, and
// into the anonymous text block it made, when that block can be told for sure (the parent's
// block holds one text of the node's old display text in its inline runs, no structural change
// of the open batch awaits, and the node's text neither appears, disappears nor changes the
// spaces around it). False when the blocks were not written: the node's data is written all
// the same, and its parent's blocks must be collected again.
bool set_text_beside_children(DocumentImpl& doc, dom::CharacterData* node, std::string_view text);
// Whether a child element of the subtree of `block` (of the body for -1) that has no block would
// now be displayed: its blocks must be collected.
bool selector_mutation_reveals_hidden_subtree(DocumentImpl& doc, int32_t block);
struct RestyledBlock;  // restyle.hpp
// The same for the children of the restyled blocks whose restyle reached below them
// (restyle_marked_blocks).
bool restyled_blocks_reveal(DocumentImpl& doc, std::vector<RestyledBlock> const& restyled);

// Times one attribute mutation; the destructor writes "[attr] <op> '<name>' took ... ms" when the
// trace is on and the mutation took 0.5 ms or more.
class MutationTraceTimer {
 public:
  MutationTraceTimer(char const* op, std::string_view name);
  ~MutationTraceTimer();
  MutationTraceTimer(MutationTraceTimer const&) = delete;
  MutationTraceTimer& operator=(MutationTraceTimer const&) = delete;

  // QUORVEX_MENU_TRACE is set (any value); read once per process.
  static bool enabled();

  char const* op;
  std::string_view name;
  std::chrono::steady_clock::time_point start;
};

}  // namespace quorvex::detail
