// The immediate-mode runtime's element operations: positional reconciling by tag and key, texts,
// leftovers, misuse outside a run; its state slots; and what stays sound when a view function or
// handler throws or replaces the view function while it runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/document/document_impl.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/model/imm_runtime.hpp"
#include "quorvex/document.hpp"

namespace {

using quorvex::Document;
using quorvex::detail::imm_active_runtime;
using quorvex::detail::ImmRuntime;
namespace dom = quorvex::dom;

// The active runtime pointer is dereferenced unchecked, and it is null when nothing runs, so call
// this only from inside a view function or a click handler.
ImmRuntime& rt() { return *imm_active_runtime(); }

// Looked up afresh on each call, so it still gives the right body after set_html has replaced the
// DOM.
dom::Element* body(Document& doc) { return doc.impl().model.dom->body(); }

// A snapshot of raw pointers that owns nothing: a node destroyed by a later run leaves a dangling
// entry, which may be compared but not read.
std::vector<dom::Node*> children(dom::Node* parent) {
  std::vector<dom::Node*> out;
  for (dom::Node* n = parent->first_child(); n; n = n->next_sibling()) out.push_back(n);
  return out;
}

// An element gives its id and a text gives "#" plus its content, joined by spaces, so the texts
// "t" and "after" read "#t #after". No children give an empty string.
std::string ids(dom::Node* parent) {
  std::string out;
  for (dom::Node* n : children(parent)) {
    if (!out.empty()) out += ' ';
    out += n->is_element() ? std::string(n->as_element()->id()) : "#" + n->text_content();
  }
  return out;
}

// Counts in the block list rather than in the DOM, to show that the blocks were rebuilt after a
// run.
int blocks_with_id(Document& doc, std::string_view id) {
  int n = 0;
  for (quorvex::Block const& b : doc.impl().model.blocks)
    if (quorvex::detail::block_id(doc.impl(), b) == id) ++n;
  return n;
}

// A view whose calls a test changes between runs.
struct Keys {
  // One element is opened per key, in this order. The views capture the struct by reference, so a
  // change here reaches the next run.
  std::vector<uint64_t> keys;
  std::string tag = "div";
};

// Matching goes by position with no look ahead. In the second run key 1 meets key 1 and is kept,
// then key 3 meets the old key 2. That mismatch discards the old 2 and 3 even though a matching 3
// came next.
TEST(ImmElements, KeysOneTwoThreeThenOneThreeKeepsOneAndRecreatesThree) {
  Document doc;
  Keys view{{1, 2, 3}};
  doc.set_imm_view([&] {
    for (uint64_t k : view.keys) {
      rt().open_element(view.tag, k);
      rt().close_element();
    }
  });
  doc.tick_imm();
  std::vector<dom::Node*> const first = children(body(doc));
  ASSERT_EQ(ids(body(doc)), "qvx-imm-0000000000000001 qvx-imm-0000000000000002 qvx-imm-0000000000000003");
  // Marks tell nodes apart (a new node may take a destroyed one's memory).
  for (dom::Node* n : first) n->as_element()->set_attribute("data-old", "");
  view.keys = {1, 3};
  // The document cannot see that a captured variable changed, so the view has to be marked dirty
  // before the tick.
  doc.invalidate_imm();
  doc.tick_imm();
  std::vector<dom::Node*> const second = children(body(doc));
  ASSERT_EQ(ids(body(doc)), "qvx-imm-0000000000000001 qvx-imm-0000000000000003");
  EXPECT_EQ(second[0], first[0]);
  EXPECT_TRUE(second[0]->as_element()->has_attribute("data-old"));
  // Key 3 now sits where key 2 was: it was made anew (the old node for 3 was destroyed).
  EXPECT_FALSE(second[1]->as_element()->has_attribute("data-old"));
  // The leading 1 is the document node. With the two live divs that makes 6, so an old node that
  // was detached but still counted would show here.
  EXPECT_EQ(doc.impl().model.dom->node_count(), 1 + 3 /*html head body*/ + 2);
}

TEST(ImmElements, TheSameCallsTouchNothing) {
  Document doc;
  doc.set_imm_view([&] {
    dom::Element* panel = rt().open_element("section", 0x10, "panel big");
    ImmRuntime::set_attr(panel, "data-x", "1");
    rt().open_element("span", 0x11);
    rt().append_text_to_current("hello");
    rt().close_element();
    // The span is closed by now, so this text goes into the section, as its second child.
    rt().append_text_to_current("tail");
    rt().close_element();
  });
  doc.tick_imm();
  dom::Document& d = *doc.impl().model.dom;
  std::vector<dom::Node*> const before = children(body(doc));
  dom::Node* const span = before[0]->first_child();
  // Taken after the first run, and the counting layer is registered later still, so building the
  // tree does not count as a change.
  uint64_t const version = d.tree_version();
  int attribute_writes = 0;
  dom::LayerCallbacks counting;
  // The counter travels through the user pointer because the lambda captures nothing.
  counting.on_attribute_changed = [](dom::Element*, std::string_view, void* user) { ++*static_cast<int*>(user); };
  counting.user = &attribute_writes;
  ASSERT_TRUE(d.register_layer(dom::Layer::Tools, counting));
  for (int i = 0; i < 3; ++i) {
    // Without this the ticks might not run the view at all, and the zero counts below would prove
    // nothing.
    doc.invalidate_imm();
    doc.tick_imm();
  }
  EXPECT_EQ(d.tree_version(), version);
  // Writing an attribute again with the value it already has would leave the same markup, so the
  // writes are counted as well as compared by result.
  EXPECT_EQ(attribute_writes, 0);
  EXPECT_EQ(children(body(doc)), before);
  EXPECT_EQ(before[0]->first_child(), span);
  EXPECT_EQ(dom::outer_html(before[0]),
            "<section id=\"qvx-imm-0000000000000010\" class=\"panel big\" data-x=\"1\">"
            "<span id=\"qvx-imm-0000000000000011\">hello</span>tail</section>");
}

TEST(ImmElements, ATagOrKeyChangeAtAPositionReplacesTheElement) {
  struct Case {
    char const* tag;
    uint64_t key;
  };
  // The first case changes only the tag and the second only the key, so each is shown to be enough
  // by itself to replace the element.
  for (Case c : {Case{"p", 7}, Case{"div", 8}}) {
    Document doc;
    Keys view{{7}};
    doc.set_imm_view([&] {
      for (uint64_t k : view.keys) {
        rt().open_element(view.tag, k);
        rt().close_element();
      }
    });
    doc.tick_imm();
    // A mark on the old element (pointers could repeat: the new one may take the old memory).
    body(doc)->first_element_child()->set_attribute("data-old", "");
    view.keys = {c.key};
    view.tag = c.tag;
    doc.invalidate_imm();
    doc.tick_imm();
    // Exactly one child: the old element is gone and not merely pushed behind the new one.
    ASSERT_EQ(children(body(doc)).size(), 1u);
    dom::Element* now = body(doc)->first_element_child();
    EXPECT_FALSE(now->has_attribute("data-old")) << c.tag;
    EXPECT_EQ(now->local_name(), c.tag);
  }
}

TEST(ImmElements, ClassesFollowEachRunAndSetAttributesStay) {
  Document doc;
  std::string classes = "a b";
  doc.set_imm_view([&] {
    dom::Element* e = rt().open_element("div", 1, classes);
    // True in the first run only. The later runs never mention the title, which shows that an
    // attribute no longer set is left alone, while an empty class argument removes the class.
    if (classes == "a b") ImmRuntime::set_attr(e, "title", "kept");
    rt().close_element();
  });
  doc.tick_imm();
  dom::Element* e = body(doc)->first_element_child();
  EXPECT_EQ(e->class_name(), "a b");
  classes = "";
  doc.invalidate_imm();
  doc.tick_imm();
  // An assertion, because the lines below go on using e, which would dangle if the element had
  // been replaced.
  ASSERT_EQ(body(doc)->first_element_child(), e);
  EXPECT_FALSE(e->has_attribute("class"));
  EXPECT_EQ(e->get_attribute("title"), "kept");
  classes = "c";
  doc.invalidate_imm();
  doc.tick_imm();
  EXPECT_EQ(e->class_name(), "c");
  // The free setters never remove and ignore null elements and empty names or classes.
  ImmRuntime::set_class(e, "");
  ImmRuntime::set_attr(e, "", "x");
  ImmRuntime::set_class(nullptr, "x");
  ImmRuntime::set_attr(nullptr, "x", "y");
  EXPECT_EQ(e->class_name(), "c");
}

TEST(ImmElements, TextsAreReusedReplacedAndEmptyTextsConsumeNothing) {
  Document doc;
  std::vector<std::string> texts{"one", "two"};
  doc.set_imm_view([&] {
    rt().open_element("p", 1);
    for (std::string const& t : texts) rt().append_text_to_current(t);
    rt().close_element();
  });
  doc.tick_imm();
  dom::Element* p = body(doc)->first_element_child();
  std::vector<dom::Node*> const before = children(p);
  ASSERT_EQ(before.size(), 2u);
  // Empty strings take no position, so "uno" lands in the first old node and "two" in the second.
  // If they did, "uno" would meet the second node instead.
  texts = {"", "uno", "", "two"};
  doc.invalidate_imm();
  doc.tick_imm();
  EXPECT_EQ(children(p), before);
  EXPECT_EQ(p->text_content(), "unotwo");
  texts = {"uno"};  // the second text node is a leftover of the closed element
  doc.invalidate_imm();
  doc.tick_imm();
  EXPECT_EQ(children(p), std::vector<dom::Node*>{before[0]});
}

// The last check compares content, so it holds whether the second text node is kept or made anew.
TEST(ImmElements, AnElementWhereATextWasReplacesItAndWhatFollows) {
  Document doc;
  bool element = false;
  doc.set_imm_view([&] {
    if (element) {
      rt().open_element("b", 2);
      rt().close_element();
    } else {
      rt().append_text_to_current("t");
    }
    rt().append_text_to_current("after");
  });
  doc.tick_imm();
  EXPECT_EQ(ids(body(doc)), "#t #after");
  element = true;
  doc.invalidate_imm();
  doc.tick_imm();
  EXPECT_EQ(ids(body(doc)), "qvx-imm-0000000000000002 #after");
}

// Leftovers are removed when a level closes, and at the end of the run for the innermost open
// level only. The short run stops with 1 and 2 open, so only the level of 2 is cleaned, while
// those of 1 and the body keep children the run never reached.
TEST(ImmElements, OnlyTheInnermostOpenLevelIsCleanedWhenTheViewLeavesElementsOpen) {
  Document doc;
  bool full = true;
  doc.set_imm_view([&] {
    rt().open_element("div", 1);
    rt().open_element("div", 2);
    if (full) {
      rt().append_text_to_current("inner");
      rt().close_element();
      rt().open_element("div", 3);
      rt().close_element();
      rt().close_element();
      rt().open_element("div", 4);
      rt().close_element();
    }
  });
  doc.tick_imm();
  ASSERT_EQ(ids(body(doc)), "qvx-imm-0000000000000001 qvx-imm-0000000000000004");
  full = false;
  doc.invalidate_imm();
  doc.tick_imm();
  dom::Element* one = body(doc)->first_element_child();
  // Key 2's text went (innermost level); key 3 inside key 1 and key 4 in the body stay.
  EXPECT_EQ(ids(body(doc)), "qvx-imm-0000000000000001 qvx-imm-0000000000000004");
  EXPECT_EQ(ids(one), "qvx-imm-0000000000000002 qvx-imm-0000000000000003");
  EXPECT_EQ(one->first_child()->first_child(), nullptr);
}

TEST(ImmElements, EveryOperationOutsideARunDoesNothing) {
  Document doc;
  doc.set_imm_view([] {});
  doc.tick_imm();
  // Taken from the document, since rt() would dereference null once the tick is over.
  ImmRuntime& runtime = *doc.impl().model.imm_runtime;
  size_t const nodes = doc.impl().model.dom->node_count();
  EXPECT_EQ(runtime.open_element("div", 1), nullptr);
  runtime.close_element();
  runtime.append_text_to_current("x");
  EXPECT_EQ(doc.impl().model.dom->node_count(), nodes);
  EXPECT_FALSE(runtime.running());
}

TEST(ImmElements, AnInvalidTagYieldsNullWithTheStacksBalanced) {
  Document doc;
  // A non-null start value, never dereferenced, so that the null seen later must have come from
  // open_element.
  dom::Element* bad = reinterpret_cast<dom::Element*>(1);
  doc.set_imm_view([&] {
    rt().open_element("div", 1);
    bad = rt().open_element("no tag", 2);
    rt().append_text_to_current("into the parent");
    // This pairs with the failed open and must not close div 1. A view can therefore close every
    // open without looking at the result.
    rt().close_element();
    rt().append_text_to_current("still in 1");
    rt().close_element();
    rt().open_element("p", 3);
    rt().close_element();
  });
  doc.tick_imm();
  EXPECT_EQ(bad, nullptr);
  EXPECT_EQ(ids(body(doc)), "qvx-imm-0000000000000001 qvx-imm-0000000000000003");
  EXPECT_EQ(body(doc)->first_element_child()->text_content(), "into the parentstill in 1");
}

TEST(ImmElements, DestroyedElementsDropTheirWeakHandlesAndTheHooksComeBack) {
  Document doc;
  bool two = true;
  doc.set_imm_view([&] {
    rt().open_element("div", 1);
    rt().close_element();
    if (two) {
      rt().open_element("div", 2);
      rt().close_element();
    }
  });
  doc.tick_imm();
  quorvex::DomHandle const handle = doc.weak_handle_for_id("qvx-imm-0000000000000002");
  ASSERT_TRUE(doc.weak_handle_valid(handle));
  // Copied before the second run, so hooks changed during that run and not put back would show up
  // in the comparison.
  dom::Hooks const hooks = doc.impl().model.dom->hooks();
  two = false;
  doc.invalidate_imm();
  doc.tick_imm();
  EXPECT_FALSE(doc.weak_handle_valid(handle));
  dom::Hooks const after = doc.impl().model.dom->hooks();
  EXPECT_EQ(after.removed, hooks.removed);
  EXPECT_EQ(after.destroyed, hooks.destroyed);
  // Equality alone would also hold if both were null.
  EXPECT_NE(after.destroyed, nullptr);
  // The blocks follow the DOM.
  EXPECT_EQ(blocks_with_id(doc, "qvx-imm-0000000000000002"), 0);
  EXPECT_EQ(blocks_with_id(doc, "qvx-imm-0000000000000001"), 1);
}

// ---- faults ----

TEST(ImmFaults, AThrowingViewRestoresTheActiveRuntimeAndLeavesNoRunOpen) {
  Document doc;
  bool fail = true;
  doc.set_imm_view([&] {
    rt().open_element("div", 1);
    if (fail) throw std::runtime_error("view");
    rt().close_element();
  });
  // A made-up address that is only compared. It is not null, so the test can tell putting the
  // former value back from simply clearing it.
  ImmRuntime* const outer = reinterpret_cast<ImmRuntime*>(0x10);
  imm_active_runtime() = outer;  // a runtime already running further out
  EXPECT_THROW(doc.tick_imm(), std::runtime_error);
  EXPECT_EQ(imm_active_runtime(), outer);
  // The pointer outlives this test and must not keep the made-up address.
  imm_active_runtime() = nullptr;
  ImmRuntime& runtime = *doc.impl().model.imm_runtime;
  EXPECT_FALSE(runtime.running());
  EXPECT_EQ(runtime.open_element("div", 9), nullptr);
  EXPECT_TRUE(doc.imm_dirty());  // the run did not complete
  fail = false;
  // No invalidate_imm is needed, as the failed run left the view dirty.
  doc.tick_imm();
  EXPECT_EQ(ids(body(doc)), "qvx-imm-0000000000000001");
  EXPECT_FALSE(doc.imm_dirty());
}

TEST(ImmFaults, AThrowingClickHandlerRestoresTheActiveRuntime) {
  Document doc;
  // No element is opened for key 5: the handler is found from the id text alone, "qvx-imm-" and
  // the key as 16 hex digits.
  doc.set_imm_view([] { rt().register_click(5, [] { throw std::runtime_error("click"); }); });
  doc.tick_imm();
  EXPECT_THROW(doc.invoke_imm_click("qvx-imm-0000000000000005"), std::runtime_error);
  EXPECT_EQ(imm_active_runtime(), nullptr);
}

TEST(ImmFaults, ReplacingTheViewFromInsideItKeepsTheRunningOneAlive) {
  Document doc;
  std::vector<std::string> log;
  auto second = [&] { log.push_back("second"); };
  // The running callable's captures must stay valid after set_view_fn replaced it.
  std::string const own = "first";
  // own is captured by value so that it lives inside the callable. A reference would read the
  // test's local and prove nothing about the callable's lifetime.
  doc.set_imm_view([&, own] {
    rt().set_view_fn(second);
    log.push_back(own);  // reads a capture of the replaced callable
    rt().open_element("div", 1);
    rt().close_element();
  });
  doc.tick_imm();
  // The replaced view finishes its run, and the new one waits for the next tick.
  EXPECT_EQ(log, std::vector<std::string>{"first"});
  EXPECT_TRUE(doc.imm_dirty());  // the new view has not run yet
  doc.tick_imm();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
  EXPECT_FALSE(doc.imm_dirty());
  EXPECT_EQ(ids(body(doc)), "");  // the second view builds nothing
}

TEST(ImmFaults, AViewThatLoadsAPageEndsItsRunAndBuildsIntoTheNewPageNextTime) {
  Document doc;
  int runs = 0;
  doc.set_imm_view([&] {
    rt().open_element("div", 1);
    if (++runs == 1) doc.set_html("<p id=new>page</p>");  // the open div goes with the old DOM
    rt().append_text_to_current("x");
    rt().open_element("div", 2);
    rt().close_element();
    rt().close_element();
  });
  doc.tick_imm();
  EXPECT_TRUE(doc.imm_dirty());
  // Everything the view did after set_html left the new page untouched, including the calls for
  // div 2 and the text.
  EXPECT_EQ(ids(body(doc)), "new");
  doc.tick_imm();
  EXPECT_EQ(runs, 2);
  EXPECT_FALSE(doc.imm_dirty());
  EXPECT_EQ(ids(body(doc)), "qvx-imm-0000000000000001");  // the page's paragraph was a leftover
}

TEST(ImmFaults, ARunStartedInsideARunStartsNothing) {
  Document doc;
  int runs = 0;
  doc.set_imm_view([&] {
    ++runs;
    rt().open_element("div", 1);
    // The nested call returns without calling the view. If it did call it, the view would recurse
    // without end.
    rt().run_view_fn();
    rt().close_element();
  });
  doc.tick_imm();
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(ids(body(doc)), "qvx-imm-0000000000000001");
}

TEST(ImmFaults, AnEmptyClickHandlerRaisesBadFunctionCall) {
  Document doc;
  // Registering accepts the empty function, and the exception comes only when the click calls it.
  doc.set_imm_view([] { rt().register_click(6, {}); });
  doc.tick_imm();
  EXPECT_THROW(doc.invoke_imm_click("qvx-imm-0000000000000006"), std::bad_function_call);
  EXPECT_EQ(imm_active_runtime(), nullptr);
}

// ---- state slots ----

struct Counted {
  // Shared by all instances and kept between tests, so a test resets them before counting.
  static inline int made = 0, gone = 0;
  int value = 41;
  Counted() { ++made; }
  ~Counted() { ++gone; }
};

// Stricter than the alignment ordinary allocation usually gives, so a slot that ignored the
// request would be likely to fail.
struct alignas(64) Wide {
  char bytes[64];
};

TEST(ImmSlots, ASlotIsMadeOnceAndDestroyedWithTheRuntime) {
  Counted::made = Counted::gone = 0;
  {
    ImmRuntime runtime;
    Counted* a = runtime.state<Counted>(1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->value, 41);
    a->value = 7;
    EXPECT_EQ(runtime.state<Counted>(1), a);
    EXPECT_EQ(runtime.state<Counted>(1)->value, 7);
    EXPECT_NE(runtime.state<Counted>(2), a);
    // Three requests for key 1 and one for key 2 construct two objects, one per key.
    EXPECT_EQ(Counted::made, 2);
    EXPECT_EQ(Counted::gone, 0);
  }
  EXPECT_EQ(Counted::gone, 2);
}

TEST(ImmSlots, StorageHasTheAlignmentAskedFor) {
  ImmRuntime runtime;
  // Several keys, since a single address could be aligned by luck.
  for (uint64_t key = 0; key < 8; ++key) {
    Wide* w = runtime.state<Wide>(key);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(w) % 64, 0u);
  }
}

// A slot keeps the size and alignment of its first request, here 4 and 4. Later requests must fit
// within both: 2 and 1 do, while size 8 or alignment 64 gives null instead of storage that is too
// small.
TEST(ImmSlots, ALargerOrStricterSecondRequestIsRefusedNotOverrun) {
  ImmRuntime runtime;
  void* small = runtime.get_or_create_slot(1, 4, 4, nullptr, nullptr);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(runtime.get_or_create_slot(1, 4, 4, nullptr, nullptr), small);
  EXPECT_EQ(runtime.get_or_create_slot(1, 2, 1, nullptr, nullptr), small);  // smaller fits
  EXPECT_EQ(runtime.get_or_create_slot(1, 8, 4, nullptr, nullptr), nullptr);
  EXPECT_EQ(runtime.get_or_create_slot(1, 4, 64, nullptr, nullptr), nullptr);
  // The typed call goes through the same check, so reusing a key with a larger type gives null and
  // the caller must test for it.
  EXPECT_EQ(runtime.state<Wide>(1), nullptr);
  // None of these is a power of two. Key 9 has no slot yet, so the refusal comes from the
  // alignment alone.
  for (size_t bad : {size_t(0), size_t(3), size_t(24)})
    EXPECT_EQ(runtime.get_or_create_slot(9, 8, bad, nullptr, nullptr), nullptr) << bad;
}

TEST(ImmSlots, AThrowingConstructorLeavesNoSlot) {
  ImmRuntime runtime;
  // Static so that the lambda can use it without a capture, and set to zero again below in case
  // the test is repeated in one process.
  static int tries = 0;
  tries = 0;
  auto construct = [](void* p) {
    if (++tries == 1) throw std::runtime_error("construct");
    *static_cast<int*>(p) = 5;
  };
  EXPECT_THROW(runtime.get_or_create_slot(3, sizeof(int), alignof(int), construct, nullptr), std::runtime_error);
  int* value = static_cast<int*>(runtime.get_or_create_slot(3, sizeof(int), alignof(int), construct, nullptr));
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(*value, 5);
  // The second request ran the constructor again. Had the failed slot been kept, this would be 1
  // and the caller would hold unconstructed storage.
  EXPECT_EQ(tries, 2);
}

TEST(ImmSlots, StateSurvivesRunsAndDrivesTheView) {
  Document doc;
  doc.set_imm_view([&] {
    // Fetched again by key in each run. A new int slot starts at 0, as the first text shows.
    int& count = *rt().state<int>(0xc0);
    rt().open_element("button", 0xb0);
    rt().append_text_to_current(std::to_string(count));
    rt().close_element();
    // The handler captures nothing and reaches the count through rt(), which works because the
    // runtime is active during a click. 0xc0 is the key of the count and 0xb0 that of the button.
    rt().register_click(0xb0, [] { ++*rt().state<int>(0xc0); });
  });
  doc.tick_imm();
  EXPECT_EQ(body(doc)->text_content(), "0");
  EXPECT_TRUE(doc.invoke_imm_click("qvx-imm-00000000000000b0"));
  EXPECT_TRUE(doc.invoke_imm_click("qvx-imm-00000000000000b0"));
  // There is no invalidate_imm before this tick, so the handled clicks are enough to make the view
  // run again.
  doc.tick_imm();
  EXPECT_EQ(body(doc)->text_content(), "2");
}

}  // namespace
