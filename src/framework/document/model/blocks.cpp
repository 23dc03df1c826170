// Block accessors and the lookups between elements and blocks.
#include "framework/document/model/blocks.hpp"

#include <array>
#include <charconv>
#include <mutex>
#include <ostream>
#include <unordered_set>

#include "dom/ids.hpp"
#include "framework/core/ascii.hpp"
#include "framework/core/framework_names.hpp"
#include "framework/document/collect/text_controls.hpp"
#include "framework/document/model/dom_access.hpp"

namespace quorvex {

// ---- the record ----

namespace {

struct TagTable {
  // Guards `names` for lookups and inserts alike, since blocks on different threads share the one
  // table.
  std::mutex mutex;
  std::unordered_set<std::string, detail::StringHash, std::equal_to<>> names;
};

TagTable& tag_table() {
  static TagTable* table = new TagTable;  // never destroyed: blocks may outlive static teardown
  return *table;
}

}  // namespace

// An empty tag returns before touching either table, and str() answers a null `s_` with an empty
// string. Any other tag ends up pointing at the one interned copy of its text.
BlockTag::BlockTag(std::string_view tag) {
  if (tag.empty()) return;
  // A load makes a tag per box from a handful of names: the names met last on this thread are
  // tried before the locked table. Interned names never die, so a remembered one stays valid.
  thread_local std::array<std::string const*, 16> recent{};
  // Length, first and last byte pick one of 16 slots: "div" gives 5 ^ 4 ^ 8 = 9 in the low four
  // bits, "span" gives 7. "p" also lands on 7, so it and "span" displace each other. That costs
  // only a trip to the locked table, because the text is compared before a slot is used.
  std::string const*& seen = recent[((tag.size() * 7) ^ uint8_t(tag.front()) ^ (uint8_t(tag.back()) << 2)) & 15];
  if (seen && *seen == tag) {
    s_ = seen;
    return;
  }
  TagTable& t = tag_table();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto it = t.names.find(tag);
  // The std::string is built only on a miss; the lookup itself works on the view.
  if (it == t.names.end()) it = t.names.emplace(tag).first;
  // Elements of an unordered_set keep their address when it rehashes, so this pointer survives
  // later inserts. Erasing a name would leave dangling pointers in tags and in the per-thread
  // slots.
  s_ = seen = &*it;
}

std::ostream& operator<<(std::ostream& out, BlockTag tag) { return out << tag.view(); }

// Returns a reference, so the empty case needs a string with static lifetime rather than a
// temporary.
std::string const& BlockTag::str() const {
  static std::string const empty;
  return s_ ? *s_ : empty;
}

void Block::set_paint_extras(detail::ResolvedStyle const& style, detail::GridTrackHints const& tracks,
                             uint8_t track_count) {
  // A block with none of these holds no record at all. Resetting also drops what an earlier style
  // left behind when a block is restyled to plain.
  if (!style.box_shadows && !style.gradient_stops && !style.background_layers && track_count == 0) {
    extras.reset();
    return;
  }
  BlockPaintExtras& e = extras.edit();
  e.box_shadows = style.box_shadows;
  e.gradient_stops = style.gradient_stops;
  e.background_layers = style.background_layers;
  e.grid_tracks = tracks;
  e.grid_track_count = track_count;
}

void Block::set_animation(detail::AnimatedStyle const& base, detail::ResolvedStyle::CssAnimation const& animation,
                          std::chrono::steady_clock::time_point start) {
  // Disabling drops the whole record, the start time and base style included, so enabling again
  // begins from the arguments of that later call.
  if (!animation.enabled) {
    keyframes.reset();
    return;
  }
  BlockAnimation& a = keyframes.edit();
  a.base_animated = base;
  a.animation = animation;
  a.animation_start = start;
}

}  // namespace quorvex

namespace quorvex::detail {

// ---- one block ----

namespace {

// The value of the first attribute of that name (exact bytes), or nothing.
std::optional<std::string_view> attr_of(dom::Element const* element, std::string_view name) {
  // Callers check the element for null first; this loop dereferences it at once.
  for (dom::Attribute const& a : element->attributes())
    if (a.name() == name) return a.value();
  return std::nullopt;
}

}  // namespace

// The block keeps a slot id, not a pointer, and resolves it on each call. The readers below all go
// through here and must handle null; the views they return point into the DOM element's data, so
// copy them before changing the DOM.
dom::Element const* block_dom_element(DocumentImpl const& doc, Block const& block) {
  return doc.styles.style_store.element_of(block.element);
}

std::string_view block_id(DocumentImpl const& doc, Block const& block) {
  dom::Element const* e = block_dom_element(doc, block);
  return e ? e->id() : std::string_view();
}

std::string_view block_class_name(DocumentImpl const& doc, Block const& block) {
  dom::Element const* e = block_dom_element(doc, block);
  return e ? e->class_name() : std::string_view();
}

bool block_has_class(DocumentImpl const& doc, Block const& block, std::string_view name) {
  return !name.empty() && class_tokens_contain(block_class_name(doc, block), name);
}

std::span<dom::Attribute const> block_attrs(DocumentImpl const& doc, Block const& block) {
  dom::Element const* e = block_dom_element(doc, block);
  return e ? e->attributes() : std::span<dom::Attribute const>();
}

// Absent and empty stay distinct: `disabled=""` gives an engaged optional holding an empty view,
// which is why block_has_attr can test has_value().
std::optional<std::string_view> block_attr_value(DocumentImpl const& doc, Block const& block, std::string_view name) {
  dom::Element const* e = block_dom_element(doc, block);
  return e ? attr_of(e, name) : std::nullopt;
}

bool block_has_attr(DocumentImpl const& doc, Block const& block, std::string_view name) {
  return block_attr_value(doc, block, name).has_value();
}

// With limits 1 to 1000, " 12px" skips the space, reads 12 and ignores the rest; "0" becomes 1;
// "px" returns the fallback as given, even if that lies outside the limits.
int32_t attr_value_int(std::optional<std::string_view> value, int32_t fallback, int32_t min, int32_t max) {
  if (!value || value->empty()) return fallback;
  std::string_view s = *value;
  size_t i = 0;
  while (i < s.size() && is_c_space(s[i])) ++i;
  if (i < s.size() && s[i] == '+') ++i;
  int64_t n = 0;
  auto [end, ec] = std::from_chars(s.data() + i, s.data() + s.size(), n);
  // from_chars hands back its start pointer when it finds no digits. On overflow it moves past the
  // digits but leaves `n` untouched, so the error code needs its own check afterwards.
  if (end == s.data() + i) return fallback;
  // Out of range: saturate like the C library's strtol.
  if (ec == std::errc::result_out_of_range) n = (i < s.size() && s[i] == '-') ? INT64_MIN : INT64_MAX;
  // Clamping happens in 64 bits, before the cast, so 5000000000 with a maximum of 1000 gives 1000
  // and not a wrapped 32-bit value.
  if (n < min) n = min;
  if (n > max) n = max;
  return int32_t(n);
}

double attr_value_double(std::optional<std::string_view> value, double fallback) {
  if (!value || value->empty()) return fallback;
  NumberRead n = read_leading_number(*value);
  return n.length > 0 ? n.value : fallback;
}

int32_t block_attr_int(DocumentImpl const& doc, Block const& block, std::string_view name, int32_t fallback,
                       int32_t min, int32_t max) {
  return attr_value_int(block_attr_value(doc, block, name), fallback, min, max);
}

double block_attr_double(DocumentImpl const& doc, Block const& block, std::string_view name, double fallback) {
  return attr_value_double(block_attr_value(doc, block, name), fallback);
}

void refresh_block_metadata_from_element(Block& block, dom::Element const* element) {
  if (!element) return;
  // edit_control() is reached only for img, input and textarea, so other tags leave here without
  // their control data being touched.
  if (block.tag == "img") block.edit_control().src = attr_string(element, "src");
  bool input = block.tag == "input";
  if (!input && block.tag != "textarea") return;
  BlockControl& control = block.edit_control();
  control.placeholder = attr_string(element, "placeholder");
  block.disabled = has_attr(element, "disabled");
  if (!input) {
    block.accepts_text = true;
    // A missing or non-numeric value gives 2 rows, "0" gives 1 and "5000" gives 1000; the columns
    // below work the same way with 20.
    control.rows = attr_value_int(attr_of(element, "rows"), 2, 1, 1000);
    control.cols = attr_value_int(attr_of(element, "cols"), 20, 1, 1000);
    return;
  }
  control.type = attr_string(element, "type");
  control.role = attr_string(element, "role");
  block.checked = has_attr(element, "checked");
  // Judged from the type stored just above, so control.type has to be refreshed first.
  block.accepts_text = input_type_accepts_text(control.type);
}

// ---- the list ----

int32_t nearest_block_with_tag(BlockList const& blocks, int32_t index, std::string_view tag) {
  for (int32_t i = index; valid_block_index(blocks, i); i = blocks[size_t(i)].parent) {
    if (blocks[size_t(i)].tag == tag) return i;
    // Parents sit earlier in the list than their children, so each step must lower the index. A
    // parent of -1 passes this test and ends the loop at the validity check.
    if (blocks[size_t(i)].parent >= i) break;  // a damaged list cannot loop
  }
  return -1;
}

namespace {

// Points the slot at the block about to be appended at `index`.
void index_slot(DocumentImpl& doc, ElementId element, int32_t index) {
  if (element.is_none()) return;
  // New entries start at -1, meaning no block. With three entries and slot 7, the table grows to
  // eight and entries 3 to 6 stay -1. If several blocks name one slot, the last one appended is
  // the one found.
  if (doc.model.block_of_slot.size() <= element.index) doc.model.block_of_slot.resize(size_t(element.index) + 1, -1);
  doc.model.block_of_slot[element.index] = index;
}

// Asks for the storage some blocks past the list's end, to be written. A load appends every
// block, and on a large page that storage is not in cache: each line written would be read from
// memory first, one block after another, while the walk waits.
void prefetch_past_end(BlockList const& blocks) {
  constexpr size_t kAhead = 8;
  // Stays inside the reserved storage: near the capacity there is no slot that far ahead, and the
  // vector is about to move its blocks elsewhere anyway.
  if (blocks.size() + kAhead >= blocks.capacity()) return;
  auto const* at = reinterpret_cast<char const*>(blocks.data() + blocks.size() + kAhead);
  // A block need not start on a 64-byte boundary and may spill into one more line, hence the extra
  // 64. The second argument, 1, announces a write.
  for (size_t line = 0; line < sizeof(Block) + 64; line += 64) __builtin_prefetch(at + line, 1);
}

}  // namespace

// The slot and the class flags are taken from `block` before the push, because the move may empty
// it. The index is the list size before the push.
int32_t append_block(DocumentImpl& doc, Block&& block) {
  auto index = int32_t(doc.model.blocks.size());
  index_slot(doc, block.element, index);
  note_block_classes(doc, block);
  prefetch_past_end(doc.model.blocks);
  doc.model.blocks.push_back(std::move(block));
  return index;
}

// Fills the slot index as append_block does, but leaves the document-wide class flags alone.
int32_t append_empty_block(DocumentImpl& doc, ElementId element) {
  auto index = int32_t(doc.model.blocks.size());
  index_slot(doc, element, index);
  prefetch_past_end(doc.model.blocks);
  doc.model.blocks.emplace_back().element = element;
  return index;
}

std::vector<int32_t> animated_blocks_of(BlockList const& blocks) {
  std::vector<int32_t> found;
  // An enabled animation with name_id 0 names nothing and is left out. Indices come out in
  // ascending order.
  for (size_t i = 0; i < blocks.size(); ++i)
    if (blocks[i].animation().enabled && blocks[i].animation().name_id != 0) found.push_back(int32_t(i));
  return found;
}

void clear_blocks(DocumentImpl& doc) {
  doc.model.blocks.clear();
  doc.model.block_of_slot.clear();
  // note_block_classes only ever raises these flags, so emptying the list is where they go back to
  // false.
  doc.model.has_vec_blocks = false;
  doc.model.has_colorfield_parts = false;
}

void note_block_classes(DocumentImpl& doc, Block const& block) {
  // Once both flags are up, no class token can change anything. They are not lowered when a class
  // is removed: true means that some block noted since the last clear had such a class.
  if (doc.model.has_vec_blocks && doc.model.has_colorfield_parts) return;
  // One pass over the class tokens: every block of a load comes through here.
  for_each_class_token(block_class_name(doc, block), [&doc](std::string_view token) {
    if (token == names::kVec) doc.model.has_vec_blocks = true;
    if (token == names::kColorfieldChip || token == names::kColorSquare || token == names::kHueBar)
      doc.model.has_colorfield_parts = true;
    // False keeps the pass going, since a later token may raise the other flag.
    return false;
  });
}

// ---- elements and blocks ----

int32_t block_index_for_exact_element(DocumentImpl const& doc, dom::Element const* element) {
  if (!element) return -1;
  ElementId id = doc.styles.style_store.lookup(element);
  if (id.is_none() || id.index >= doc.model.block_of_slot.size()) return -1;
  int32_t index = doc.model.block_of_slot[id.index];
  // The slot entry alone is not proof: the block it points to must still carry this same id,
  // otherwise a stale entry would name another element's block.
  return valid_block_index(doc.model.blocks, index) && doc.model.blocks[size_t(index)].element == id ? index : -1;
}

dom::Element* element_for_block(DocumentImpl const& doc, int32_t index) {
  if (!valid_block_index(doc.model.blocks, index)) return nullptr;
  return doc.styles.style_store.element_of(doc.model.blocks[size_t(index)].element);
}

// Serves blocks without an element of their own, such as anonymous ones: it climbs the block
// parents until one resolves, with the same guard against loops as nearest_block_with_tag.
dom::Element* element_for_block_or_ancestor(DocumentImpl const& doc, int32_t index) {
  for (int32_t i = index; valid_block_index(doc.model.blocks, i); i = doc.model.blocks[size_t(i)].parent) {
    if (dom::Element* e = element_for_block(doc, i)) return e;
    if (doc.model.blocks[size_t(i)].parent >= i) break;
  }
  return nullptr;
}

int32_t block_index_for_element_or_ancestor(DocumentImpl const& doc, dom::Node const* node) {
  // Climbs the DOM, not the block list, so a text node or an element without a block answers with
  // its closest ancestor that has one.
  for (dom::Node const* n = node; n; n = n->parent()) {
    if (!n->is_element()) continue;
    int32_t index = block_index_for_exact_element(doc, n->as_element());
    if (index >= 0) return index;
  }
  return -1;
}

// The DOM's own index of ids answers: the first element with the id in document order, within
// the body (the whole document without one).
dom::Element* find_dom_element_by_id(DocumentImpl const& doc, std::string_view id) {
  if (!doc.model.dom) return nullptr;
  return dom::element_by_id(*doc.model.dom, id, document_dom_root(doc));
}

dom::Node* document_dom_root(DocumentImpl const& doc) {
  if (!doc.model.dom) return nullptr;
  if (dom::Element* body = doc.model.dom->body()) return body;
  return doc.model.dom;
}

}  // namespace quorvex::detail
