// The model part: document ids, and what a load resets.
#include "framework/document/model/model_state.hpp"

#include <atomic>
#include <numeric>

#include "framework/document/model/imm_runtime.hpp"

namespace quorvex::detail {

namespace {
std::atomic<uint32_t> g_document_ids{0};
}  // namespace

void advance_generation(DomWeakSlot& slot) {
  ++slot.generation;
  if (slot.generation == 0) slot.generation = 1;
}

uint32_t next_document_id() {
  uint32_t id = g_document_ids.fetch_add(1);
  if (id != 0) return id;
  // Skip 0, also when the counter wraps.
  id = g_document_ids.fetch_add(1);
  return id != 0 ? id : 1;
}

void ImmRuntimeDeleter::operator()(ImmRuntime* runtime) const { delete runtime; }

ModelState::ModelState() : document_id(next_document_id()) {}

void ModelState::reset_for_load() {
  blocks.clear();
  block_of_slot.clear();
  has_vec_blocks = false;
  has_colorfield_parts = false;
  // Every weak handle issued so far dies.
  for (DomWeakSlot& slot : weak_slots) {
    slot.node = nullptr;
    advance_generation(slot);
  }
  // Ascending indices already form a min-heap.
  weak_free_slots.resize(weak_slots.size());
  std::iota(weak_free_slots.begin(), weak_free_slots.end(), uint32_t(0));
}

}  // namespace quorvex::detail
