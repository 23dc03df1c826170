// The document model's own part of the record: the page (its HTML, user stylesheet and host
// callbacks), the DOM with the hooks chained to, the block list, the immediate-mode runtime the
// document hosts, the weak-handle table and the document id.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "dom/dom.hpp"
#include "framework/document/model/block.hpp"
#include "quorvex/document.hpp"
#include "quorvex/painter.hpp"

namespace quorvex::detail {

// One slot of the weak-handle table (DomHandle::node_slot is its index + 1).
struct DomWeakSlot {
  dom::Node* node = nullptr;  // null: free
  uint32_t generation = 0;    // 1 when first used, advanced on every invalidation, never 0 after
};

// generation + 1, skipping 0.
void advance_generation(DomWeakSlot& slot);

class ImmRuntime;
struct ImmRuntimeDeleter {
  void operator()(ImmRuntime* runtime) const;
};

// A process-unique document id: 1, 2, 3, ...; never 0. Safe from any thread.
uint32_t next_document_id();

struct ModelState {
  ModelState();
  ModelState(ModelState const&) = delete;
  ModelState& operator=(ModelState const&) = delete;

  std::string html;
  std::string user_css;
  std::string user_css_base;
  Document::ResourceLoader resource_loader;
  BlockList blocks;
  std::unordered_map<std::string, std::function<void(Painter&, Rect const&)>> custom_paints;
  std::unique_ptr<ImmRuntime, ImmRuntimeDeleter> imm_runtime;
  dom::Document* dom = nullptr;
  // The hooks installed before ours (their removed and destroyed callbacks are chained to).
  dom::Hooks saved_hooks;
  uint32_t document_id;
  std::vector<DomWeakSlot> weak_slots;

  // Beyond the listed members: the block of each style-store slot (by slot index; -1 none), kept
  // by append_block so that element-to-block lookups need no scan, the guard that refuses a
  // load started while one runs, and the index of free weak slots.
  std::vector<int32_t> block_of_slot;
  bool loading = false;
  // Some block carries the vector-field class (set when such a block is appended or gains the
  // class, cleared with the list): layout skips the controls' scan on pages without one.
  bool has_vec_blocks = false;
  // Likewise for the colour field's parts: a press looks for one outside the hovered chain (an
  // overlay) only on pages that have one.
  bool has_colorfield_parts = false;
  // Advanced by every DOM the document creates: a new DOM may take the old one's address, so
  // holders of DOM pointers (the immediate-mode runtime) compare this, not the pointer.
  uint64_t dom_generation = 0;
  // The free weak slots (node null) as a min-heap of indices, so that a new handle takes the
  // first free slot without scanning the table.
  std::vector<uint32_t> weak_free_slots;

  // A load: no blocks, and every weak handle issued so far invalid.
  void reset_for_load();
};

}  // namespace quorvex::detail
