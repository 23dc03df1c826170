// View mutation batches: Document::begin_view_mutations opens one and hands out the document's
// sink, the View emits a rebuild's differences into it, and Document::end_view_mutations closes
// and settles it once. While the batch is open, structural changes only record their nearest
// block (scoped_roots) or ask for a whole-document settle (batch_global), attribute changes only
// record an AttrSettleOp, and the DOM's insert hook is parked so that inserted nodes are not
// matched one by one.
//
// Settling takes the first path that applies:
//  - global: the whole document is re-matched and its blocks rebuilt (dock_structure.hpp);
//  - structural: the topmost changed subtrees (and attribute changes outside them) re-matched,
//    with what :has() and :empty carry beyond them, then one rebuild of the block list;
//  - attribute-only: re-match where selectors need it, restyle the topmost changed blocks,
//    rebuild only when a hidden element appeared.
// The layout pass settles an open batch at its start and leaves it open.
//
// Trace: "[batch] ..." lines under QUORVEX_MENU_TRACE; "[attrcheck] ..." when a batch that is
// not open is ended under QUORVEX_ATTR_CHECK. UI thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/document/document_impl.hpp"

namespace quorvex::detail {

// Settles what the open batch recorded and empties the records; the batch stays as it is.
void settle_view_batch(DocumentImpl& doc);
// Re-matches what changes of children under the blocks `roots` (the topmost changed ones) can
// have changed: their subtrees and, as far as the sheets' :has() and :empty tests reach
// (structure_change_reach), their parents' subtrees, their ancestors and those ancestors' earlier
// siblings, and the parent's subtree of each of those on which a far-read :has() can sit; the
// whole document when one such :has() can sit anywhere, or with `whole`. True when the whole
// document was re-matched.
bool rematch_changed_structure(DocumentImpl& doc, std::vector<int32_t> const& roots, bool whole);
// Moves the DOM's node-insert hook into `saved_insert_hook` (a batch is open).
void park_insert_hook(DocumentImpl& doc);
// Gives the DOM its node-insert hook back and empties `saved_insert_hook`.
void restore_insert_hook(DocumentImpl& doc);

// The structure roots sorted, each root inside an earlier kept one dropped: the topmost changed
// subtrees in ascending order.
std::vector<int32_t> fold_structure_roots(BlockList const& blocks, std::vector<int32_t> roots);
// The ops sorted by block, each folded into the kept root that equals or contains its block (ops
// of block -1 only into -1), rematch and layout ORed; a folded op's rectangle is dropped.
std::vector<AttrSettleOp> merge_attr_settle_ops(BlockList const& blocks, std::vector<AttrSettleOp> ops);

}  // namespace quorvex::detail
