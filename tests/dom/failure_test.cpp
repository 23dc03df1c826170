// Failures inside DOM calls. A hook or layer callback that throws: the exception stops at the
// DOM call, which leaves the tree and the attributes as they were and reports failure;
// destruction always completes. Memory that runs out while a parse converts the parser's
// tree: the parse fails cleanly.
#include <gtest/gtest.h>
#include <gumbo.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "dom/dom.hpp"
#include "dom/parser_heap.hpp"

namespace qd = quorvex::dom;

namespace {

// Throws from whichever callback it is installed as, once armed.
struct Refuser {
  bool armed = false;
  int calls = 0;
  std::vector<std::string> seen;  // attribute values as the layer read them
};

void refuse(void* u) {
  auto* r = static_cast<Refuser*>(u);
  ++r->calls;
  if (r->armed) throw std::runtime_error("refused");
}

class Refusal : public ::testing::Test {
 protected:
  void SetUp() override {
    doc.reset(qd::Document::create());
    ASSERT_TRUE(doc->parse("<div id=d a=1 b=2><p>one</p><p>two</p></div><span></span>"));
    div = doc->body()->first_element_child();
    span = div->next_element_sibling();
    before = qd::outer_html(doc.get());
  }
  void refuse_hook(void (*qd::Hooks::*slot)(qd::Node*, void*)) {
    qd::Hooks h;
    h.*slot = [](qd::Node*, void* u) { refuse(u); };
    h.user = &refuser;
    doc->set_hooks(h);
    refuser.armed = true;
  }
  void refuse_attribute_changes() {
    qd::LayerCallbacks x;
    x.on_attribute_changed = [](qd::Element* e, std::string_view name, void* u) {
      static_cast<Refuser*>(u)->seen.emplace_back(e->get_attribute(name));
      refuse(u);
    };
    x.user = &refuser;
    ASSERT_TRUE(doc->register_layer(qd::Layer::Model, x));
    refuser.armed = true;
  }
  std::string html() const { return qd::outer_html(doc.get()); }

  Refuser refuser;
  qd::DocumentPtr doc;
  qd::Element* div = nullptr;
  qd::Element* span = nullptr;
  std::string before;
};

TEST_F(Refusal, RefusedInsertionsLeaveTheTreeAsItWas) {
  struct Case {
    char const* name;
    bool (*insert)(qd::Document*, qd::Element* div, qd::Element* span, qd::Node*& moved);
    qd::Node* (*parent_after)(qd::Element* div);  // where the node still is
  };
  auto detached = [](qd::Element*) -> qd::Node* { return nullptr; };
  auto in_div = [](qd::Element* div) -> qd::Node* { return div; };
  Case const cases[] = {
      {"append a new node",
       [](qd::Document* d, qd::Element* div, qd::Element*, qd::Node*& moved) {
         moved = d->create_element("new");
         return div->append_child(moved);
       },
       detached},
      {"insert a new node before",
       [](qd::Document* d, qd::Element* div, qd::Element*, qd::Node*& moved) {
         moved = d->create_text("t");
         return div->insert_before(moved, div->first_child());
       },
       detached},
      {"move the first child to the end",
       [](qd::Document*, qd::Element* div, qd::Element*, qd::Node*& moved) {
         moved = div->first_child();
         return div->append_child(moved);
       },
       in_div},
      {"move the last child elsewhere",
       [](qd::Document*, qd::Element* div, qd::Element* span, qd::Node*& moved) {
         moved = div->last_child();
         return span->append_child(moved);
       },
       in_div},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    qd::Node* moved = nullptr;
    refuse_hook(&qd::Hooks::inserted);
    EXPECT_FALSE(c.insert(doc.get(), div, span, moved));
    EXPECT_EQ(html(), before);
    EXPECT_EQ(moved->parent(), c.parent_after(div));
    EXPECT_EQ(refuser.calls, 1);
    refuser = Refuser{};
  }
}

TEST_F(Refusal, ARefusedFragmentChildAndTheRestStayInTheFragment) {
  qd::Fragment* f = doc->parse_fragment(div, "<i>1</i><i>2</i><i>3</i>");
  ASSERT_NE(f, nullptr);
  qd::Hooks h;
  h.inserted = [](qd::Node*, void* u) {
    auto* r = static_cast<Refuser*>(u);
    r->armed = ++r->calls == 2;  // the second child is refused
    if (r->armed) throw std::runtime_error("refused");
  };
  h.user = &refuser;
  doc->set_hooks(h);
  EXPECT_FALSE(span->append_child(f));
  EXPECT_EQ(qd::outer_html(span), "<span><i>1</i></span>");
  EXPECT_EQ(qd::inner_html(f), "<i>2</i><i>3</i>");
  qd::destroy(f);
}

TEST_F(Refusal, ARefusedRemovalKeepsTheNode) {
  refuse_hook(&qd::Hooks::removed);
  qd::Node* p = div->first_child();
  EXPECT_FALSE(p->remove());
  EXPECT_EQ(p->parent(), div);
  EXPECT_EQ(html(), before);
  // Moving it needs its removal first, so the move is refused as well.
  EXPECT_FALSE(span->append_child(p));
  EXPECT_EQ(html(), before);
}

TEST_F(Refusal, RefusedAttributeChangesLeaveTheAttributesAsTheyWere) {
  struct Case {
    char const* name;
    bool (*change)(qd::Element*);
    std::vector<std::string> seen;  // the value the layer read, then the restored one
  };
  Case const cases[] = {
      {"replace a value", [](qd::Element* e) { return e->set_attribute("a", "changed"); }, {"changed", "1"}},
      {"add an attribute", [](qd::Element* e) { return e->set_attribute("c", "new"); }, {"new", ""}},
      {"remove the first", [](qd::Element* e) { return e->remove_attribute("id"); }, {"", "d"}},
      {"remove one between", [](qd::Element* e) { return e->remove_attribute("a"); }, {"", "1"}},
      {"replace the id", [](qd::Element* e) { return e->set_attribute("id", "x"); }, {"x", "d"}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    refuse_attribute_changes();
    EXPECT_FALSE(c.change(div));
    EXPECT_EQ(html(), before);  // names, values and their order
    EXPECT_EQ(div->id(), "d");
    EXPECT_EQ(refuser.seen, c.seen);
    refuser = Refuser{};
  }
}

TEST_F(Refusal, AChangeStandsOnceNoLayerRefusesIt) {
  refuse_attribute_changes();
  refuser.armed = false;
  EXPECT_TRUE(div->set_attribute("a", "changed"));
  EXPECT_EQ(div->get_attribute("a"), "changed");
  EXPECT_EQ(refuser.seen, (std::vector<std::string>{"changed"}));
}

TEST_F(Refusal, RefusedTextNodeOfSetTextContentIsNotLeftBehind) {
  size_t nodes = doc->node_count();
  refuse_hook(&qd::Hooks::inserted);
  EXPECT_FALSE(div->set_text_content("new"));
  EXPECT_EQ(div->first_child(), nullptr);
  EXPECT_EQ(doc->node_count(), nodes - 4);  // two p and their texts; the new text is gone too
}

// Destruction cannot be refused: a throwing hook or release still lets every node and every
// layer's data go (the sanitizer build reports what would leak).
TEST_F(Refusal, DestructionCompletesWhatEverTheCallbacksThrow) {
  qd::Hooks h;
  h.removed = [](qd::Node*, void*) { throw std::runtime_error("removed"); };
  h.destroyed = [](qd::Node*, void*) { throw std::runtime_error("destroyed"); };
  doc->set_hooks(h);
  qd::LayerCallbacks x;
  x.on_node_destroy = [](qd::Node*, void* data, void*) {
    delete static_cast<int*>(data);
    throw std::runtime_error("release");
  };
  ASSERT_TRUE(doc->register_layer(qd::Layer::Layout, x));
  for (qd::Node* n = div; n; n = n->next_in_tree(div)) ASSERT_TRUE(n->set_layer_data(qd::Layer::Layout, new int(1)));
  ASSERT_TRUE(span->set_layer_data(qd::Layer::Layout, new int(2)));
  size_t nodes = doc->node_count();
  qd::destroy(div);
  EXPECT_EQ(doc->node_count(), nodes - 5);
  EXPECT_EQ(qd::inner_html(doc->body()), "<span></span>");
  doc.reset();
}

// ---- memory running out while the parser's tree is converted ------------------------------

// Counts the allocations that reach the host and refuses every one past `limit`.
struct Budget {
  uint64_t count = 0;
  uint64_t limit = UINT64_MAX;
};

quorvex::Allocator budget_allocator(Budget* budget) {
  quorvex::Allocator a;
  a.alloc = [](size_t size, size_t alignment, void* user) -> void* {
    auto* b = static_cast<Budget*>(user);
    if (++b->count > b->limit) return nullptr;
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
  };
  a.free = [](void* block, void*) { std::free(block); };
  a.user = budget;
  return a;
}

// The allocations the parser itself makes for `html` through the parse's heap (it cannot survive
// a refusal, so the test refuses only those that come after).
uint64_t parser_allocations(std::string_view html, Budget& budget) {
  qd::detail::ParserHeap heap;
  GumboOptions o = kGumboDefaultOptions;
  o.allocator = [](void* h, size_t size) { return static_cast<qd::detail::ParserHeap*>(h)->allocate(size); };
  o.deallocator = [](void* h, void* p) { static_cast<qd::detail::ParserHeap*>(h)->release(p); };
  o.userdata = &heap;
  o.max_errors = 0;
  budget.count = 0;
  GumboOutput* out = gumbo_parse_with_options(&o, html.data(), html.size());
  uint64_t made = budget.count;
  gumbo_destroy_output(&o, out);
  return made;
}

// Every allocation of the conversion refused in turn: the parse reports failure, leaves the
// document empty, and every block of both trees comes back.
TEST(ParseOutOfMemory, ARefusalAnywhereInTheConversionFreesBothTrees) {
  std::string const html =
      "<!DOCTYPE html><title>t</title><div id=a class='b c'><p>some text that is long enough<!-- note "
      "--><svg viewBox='0 0 1 1'><g><rect/></g></svg></p><ul><li>one<li>two</ul></div>tail";
  Budget budget;
  quorvex::Allocator host = budget_allocator(&budget);
  quorvex::Allocator const* previous = quorvex::mem::set_allocator(&host);
  uint64_t parser_made = parser_allocations(html, budget);
  uint64_t all = 0;
  {
    qd::DocumentPtr doc(qd::Document::create());
    budget.count = 0;
    ASSERT_TRUE(doc->parse(html));
    all = budget.count;
  }
  ASSERT_GT(all, parser_made + 10);  // the conversion allocates too
  for (uint64_t limit = parser_made; limit < all; ++limit) {
    SCOPED_TRACE(limit);
    uint64_t live = quorvex::mem::stats().live_bytes;
    {
      qd::DocumentPtr doc(qd::Document::create());
      budget.count = 0;
      budget.limit = limit;
      EXPECT_FALSE(doc->parse(html));
      budget.limit = UINT64_MAX;
      EXPECT_EQ(doc->first_child(), nullptr);
    }
    EXPECT_EQ(quorvex::mem::stats().live_bytes, live);
  }
  quorvex::mem::set_allocator(previous);
}

// The parse's heap: blocks of every size are distinct, aligned and hold what is written; a freed
// block is handed out again for its size; a drained heap gives chunks back as they empty; a
// refused chunk or large block is reported as null and leaves the heap usable; and the heap's end
// returns every byte.
TEST(ParserHeap, ReusesBlocksByClassUntilDrainedAndReturnsEveryChunk) {
  uint64_t const live = quorvex::mem::stats().live_bytes;
  {
    qd::detail::ParserHeap heap;
    std::vector<std::pair<unsigned char*, size_t>> blocks;
    for (size_t size : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(9), size_t(120), size_t(248), size_t(249),
                        size_t(4000), size_t(70000)}) {
      for (int k = 0; k < 300; ++k) {
        auto* p = static_cast<unsigned char*>(heap.allocate(size));
        ASSERT_NE(p, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 8, 0u) << size;
        std::memset(p, int(blocks.size() & 0xff), size);
        blocks.push_back({p, size});
      }
    }
    for (size_t i = 0; i < blocks.size(); ++i)
      for (size_t j = 0; j < blocks[i].second; ++j)
        ASSERT_EQ(blocks[i].first[j], (unsigned char)(i & 0xff)) << i;
    // Freed small blocks come back for a request of their class; large ones go to the allocator.
    unsigned char* small = blocks[5 * 300].first;  // 120 bytes
    heap.release(small);
    EXPECT_EQ(heap.allocate(118), small);
    for (auto& [p, size] : blocks)
      if (p != small) heap.release(p);
    heap.release(small);
    heap.release(nullptr);
  }
  EXPECT_EQ(quorvex::mem::stats().live_bytes, live);

  // Once drained, a chunk goes as soon as its last block does, and nothing is reused.
  {
    qd::detail::ParserHeap heap;
    std::vector<void*> blocks;
    for (int i = 0; i < 3000; ++i) blocks.push_back(heap.allocate(120));  // six chunks of 128-byte blocks
    uint64_t const full = quorvex::mem::stats().live_bytes;
    heap.drain();
    for (size_t i = 0; i < blocks.size() / 2; ++i) heap.release(blocks[i]);
    EXPECT_GE(full - quorvex::mem::stats().live_bytes, 2u * 64 * 1024);
    void* late = heap.allocate(120);
    EXPECT_NE(late, blocks[0]);
    for (size_t i = blocks.size() / 2; i < blocks.size(); ++i) heap.release(blocks[i]);
    heap.release(late);
    EXPECT_LT(quorvex::mem::stats().live_bytes - live, 4096u);  // the chunk records only
  }
  EXPECT_EQ(quorvex::mem::stats().live_bytes, live);

  Budget budget;
  quorvex::Allocator host = budget_allocator(&budget);
  quorvex::Allocator const* previous = quorvex::mem::set_allocator(&host);
  {
    qd::detail::ParserHeap heap;
    budget.limit = 0;
    EXPECT_EQ(heap.allocate(16), nullptr);
    EXPECT_EQ(heap.allocate(5000), nullptr);
    budget.limit = UINT64_MAX;
    void* p = heap.allocate(16);
    EXPECT_NE(p, nullptr);
    heap.release(p);
  }
  quorvex::mem::set_allocator(previous);
  EXPECT_EQ(quorvex::mem::stats().live_bytes, live);
}

// Blocks freed and taken again while the parser runs, and the ends of chunks too short for the
// next block (handed to the free lists), are all counted right when the heap is drained: each
// chunk goes with its last live block, not before and not never.
TEST(ParserHeap, DrainCountsTheBlocksReusedAndLeftFreeBeforeIt) {
  uint64_t const live = quorvex::mem::stats().live_bytes;
  {
    qd::detail::ParserHeap heap;
    // 200-byte blocks take 208 bytes: 315 fill the first chunk but for 16 bytes, which go to the
    // free lists when the second chunk is taken. Then blocks of 208 and 48 bytes mixed.
    std::vector<unsigned char*> blocks;
    for (int i = 0; i < 2400; ++i) {
      size_t const size = i < 400 || i % 3 ? 200 : 40;
      auto* p = static_cast<unsigned char*>(heap.allocate(size));
      std::memset(p, 0x5a, size);
      blocks.push_back(p);
    }
    for (size_t i = 0; i < blocks.size(); i += 2) heap.release(blocks[i]);
    // Half of those come back; the rest stay free.
    for (size_t i = 0; i < blocks.size(); i += 4) blocks[i] = static_cast<unsigned char*>(heap.allocate(40));
    std::vector<unsigned char*> held{blocks[1]};  // first: a block of the first chunk
    for (size_t i = 2; i < blocks.size(); ++i)
      if (i % 2 == 1 || i % 4 == 0) held.push_back(blocks[i]);
    held.push_back(blocks[0]);
    heap.drain();
    // All but the first block held: only its chunk stays.
    for (size_t i = 1; i < held.size(); ++i) heap.release(held[i]);
    uint64_t const one_chunk = quorvex::mem::stats().live_bytes - live;
    EXPECT_GE(one_chunk, 64u * 1024);
    EXPECT_LT(one_chunk, 64u * 1024 + 4096);
    std::memset(held[0], 0x33, 200);  // still the heap's
    heap.release(held[0]);
    EXPECT_LT(quorvex::mem::stats().live_bytes - live, 4096u);  // the chunk records only
  }
  EXPECT_EQ(quorvex::mem::stats().live_bytes, live);
}

}  // namespace
