// Private helpers shared by the DOM's source files.
#pragma once

#include <exception>
#include <new>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "dom/dom.hpp"

namespace quorvex::dom {

// Interns names (tags, attributes) per document: every element and attribute name is a view
// into this table, which lives as long as the document.
class NameTable {
 public:
  NameTable() = default;
  NameTable(NameTable const&) = delete;
  NameTable& operator=(NameTable const&) = delete;
  ~NameTable();
  // Throws std::bad_alloc when memory runs out.
  std::string_view intern(std::string_view name);
  // Interns the ASCII-lower-cased form.
  std::string_view intern_lower(std::string_view name);

 private:
  struct Chunk {
    Chunk* next;
    size_t used;
    size_t capacity;
    char* data() { return reinterpret_cast<char*>(this + 1); }
  };
  char* store(std::string_view name);

  std::unordered_set<std::string_view, std::hash<std::string_view>, std::equal_to<std::string_view>,
                     mem::StdAllocator<std::string_view>>
      set_;
  Chunk* chunks_ = nullptr;
};

// Per-document storage for nodes: size classes of 16 bytes carved from growing chunks, with a
// free list per class. Parsing allocates many small nodes at once; taking them from a few
// chunks avoids a general-purpose allocation per node (costly on a heap fragmented by the
// parser's own work) and keeps a document's nodes close together.
class NodePool {
 public:
  NodePool() = default;
  NodePool(NodePool const&) = delete;
  NodePool& operator=(NodePool const&) = delete;
  ~NodePool();
  // Throws std::bad_alloc.
  void* allocate(size_t size);
  void release(void* block, size_t size);

 private:
  static constexpr size_t kGranule = 16;
  static constexpr size_t kClasses = 16;  // up to 256 bytes; larger sizes go to mem:: directly
  struct FreeBlock {
    FreeBlock* next;
  };
  struct Chunk {
    Chunk* next;
    size_t size;
  };
  FreeBlock* free_[kClasses] = {};
  Chunk* chunks_ = nullptr;
  char* bump_ = nullptr;
  size_t left_ = 0;
  size_t next_chunk_ = 4096;
};

// The document's elements by id, for element_by_id() (ids.hpp): every element of the document's
// tree with a non-empty id, listed under it. Built by a walk on the first look-up, then kept with
// every link, unlink and id change, so that a look-up costs no walk. parse() drops it (the next
// look-up builds it again), and so does running out of memory; while it is not built, nothing
// keeps it. A list of several elements (duplicate ids) is put in document order when asked.
class IdIndex {
 public:
  // `child` was just linked into its parent; `node` is about to be unlinked from its parent.
  void linked(Node* child) noexcept;
  void unlinking(Node* node) noexcept;
  // Around a change of the element's id: forget() before it, note() after it.
  void forget(Element* element) noexcept;
  void note(Element* element) noexcept;
  Element* find(Document const& doc, std::string_view id, Node const* within) noexcept;
  void drop() noexcept;
  // Linking inside a detached fragment (the fragment parser) needs no upkeep.
  void pause(bool paused) { paused_ = paused; }

 private:
  struct Entry {
    std::vector<Element*, mem::StdAllocator<Element*>> elements;
    bool ordered = true;
  };
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
  };
  struct Equal {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return a == b; }
  };
  using Map = std::unordered_map<String, Entry, Hash, Equal, mem::StdAllocator<std::pair<String const, Entry>>>;

  bool active() const { return built_ && !paused_; }
  void add(Element* element) noexcept;
  void remove(Element* element) noexcept;
  void build(Document const& doc) noexcept;

  Map map_;
  bool built_ = false;
  bool paused_ = false;
};

struct Document::Impl {
  NodePool pool;
  NameTable names;
  // Detached subtrees (roots without a parent) other than the document, so that destroying
  // the document frees them too.
  std::unordered_set<Node*, std::hash<Node*>, std::equal_to<Node*>, mem::StdAllocator<Node*>> detached;
  // What the last parse() noted of its sheet sources (see Document::parsed_sheet_sources()),
  // true while the tree version is `sheet_sources_version`.
  std::vector<Element*, mem::StdAllocator<Element*>> sheet_sources;
  uint64_t sheet_sources_version = 0;
  bool sheet_sources_valid = false;
  IdIndex ids;
};

// Client callbacks (hooks and layer callbacks) are called only through this guard, so that no
// exception of theirs crosses a DOM call: it is logged as a warning and the call sees false.
void report_client_failure(char const* what) noexcept;
template <class Fn, class... Args>
bool call_client(Fn fn, Args... args) noexcept {
  if (!fn) return true;
  try {
    fn(args...);
    return true;
  } catch (std::exception const& e) {
    report_client_failure(e.what());
  } catch (...) {
    report_client_failure(nullptr);
  }
  return false;
}

bool valid_name(std::string_view name);
bool valid_utf8(std::string_view s);
// Appends `s` with every ill-formed sequence replaced by U+FFFD (one per maximal subpart, as
// the Encoding standard's decoder does). Throws std::bad_alloc.
void append_repaired_utf8(String& out, std::string_view s);
bool ascii_iequal(std::string_view a, std::string_view b);
inline char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }
bool has_upper(std::string_view s);

// Raw tree surgery and construction for the library's own files.
struct TreeAccess {
  template <class T, class... Args>
  static T* make(Args&&... args) {
    void* p = mem::allocate(sizeof(T), alignof(T));
    if (!p) return nullptr;
    return ::new (p) T(std::forward<Args>(args)...);
  }
  // A node from the document's pool; throws std::bad_alloc.
  template <class T, class... Args>
  static T* make_node(Document* doc, Args&&... args) {
    static_assert(alignof(T) <= 16);
    return ::new (doc->impl_->pool.allocate(sizeof(T))) T(doc, std::forward<Args>(args)...);
  }

  // Allocation of new nodes: counted in the document and registered as detached roots.
  // Throw std::bad_alloc.
  static Element* new_element(Document* doc, std::string_view interned_name, Namespace ns);
  static Text* new_text(Document* doc, std::string_view data);
  static Comment* new_comment(Document* doc, std::string_view data);
  static Doctype* new_doctype(Document* doc, std::string_view name, std::string_view pub, std::string_view sys);
  static Fragment* new_fragment(Document* doc);
  // Nodes made by the parser go straight into their parent: no detached registration.
  static Element* new_element_raw(Document* doc, std::string_view interned_name, Namespace ns);
  static Text* new_text_raw(Document* doc, std::string_view data);
  static Comment* new_comment_raw(Document* doc, std::string_view data);

  // Linking without notifications or checks.
  static void link_last(Node* parent, Node* child);
  static void link_before(Node* parent, Node* child, Node* reference);
  static void unlink(Node* node);

  // Frees one node's own storage (no hooks, no links touched).
  static void free_one(Node* node);
  // Fires destroyed hooks and releases layer data over a subtree, then frees it. The root must
  // already be unlinked and unregistered.
  static void destroy_detached_subtree(Node* root);
  // Hooks and layer releases over a subtree; a document node's layer data is left for the end.
  static void fire_destroyed(Node* root);

  // Layers (layers.cpp).
  static void release_layer(Node* node, Layer layer);
  static void release_layers(Node* node);
  static void free_layer_slots(Node* node);
  static void set_layer_slots(Node* node, detail::LayerSlots* slots) { node->layers_ = slots; }
  // Tells every layer, in order; stops at a layer that throws and returns false.
  static bool notify_attribute_changed(Element* element, std::string_view name);
  static void free_subtree(Node* root);

  static IdIndex& ids(Document* doc) { return doc->impl_->ids; }

  static void mark_detached(Node* node);
  static void mark_attached(Node* node);

  static Attribute make_attribute(std::string_view interned_name, std::string_view value, AttrNamespace ns) {
    Attribute a;
    a.name_ = interned_name.data();
    a.value_.assign(value.data(), value.size());
    a.ns_ = ns;
    return a;
  }
  static void reserve_attributes(Element* e, size_t n) { e->attrs_.reserve(n); }
  static void push_attribute(Element* e, Attribute&& a) { e->attrs_.push_back(std::move(a)); }
  static void finish_attributes(Element* e) { e->refresh_cached_indexes(); }
  static void append_data(CharacterData* c, std::string_view more) { c->data_.append(more.data(), more.size()); }
  static NameTable& names(Document* doc) { return doc->impl_->names; }
  static Document::Impl* impl(Document* doc) { return doc->impl_; }
  static void set_doc_count(Document* doc, long delta) { doc->node_count_ += size_t(delta); }
};

}  // namespace quorvex::dom
