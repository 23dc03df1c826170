// Sinks for View tests: one that records every call as text, and one that replays the calls
// into a model document (as the document's own sink would) and checks the sink contract.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "quorvex/view.hpp"

namespace quorvex::testing_support {

// FNV-1a 64, written out again so tests check the View against an independent computation.
struct TestFnv {
  uint64_t h = 0xcbf29ce484222325ull;
  TestFnv& bytes(std::string_view s) {
    // Read as unsigned char: where char is signed, a byte of 0x80 or more would be sign-extended
    // and flip the upper bits of h too.
    for (unsigned char c : s) h = (h ^ c) * 0x100000001b3ull;
    return *this;
  }
  TestFnv& u64(uint64_t v) {
    // Feeds all eight bytes, lowest first, whatever the byte order of the host: u64(1) hashes 01
    // and then seven 00 bytes.
    for (int i = 0; i < 8; ++i) h = (h ^ ((v >> (8 * i)) & 0xff)) * 0x100000001b3ull;
    return *this;
  }
};

// The order parent, kind, key is part of the id; hashing the same parts in another order gives a
// different value.
inline uint64_t keyed_id(uint64_t parent, WidgetKind kind, std::string_view key) {
  return TestFnv{}.u64(parent).u64(uint64_t(int64_t(kind))).bytes(key).h;
}
// Resumes from the finished keyed hash instead of starting anew, and feeds cursor + 1, so cursor 0
// adds the value 1.
inline uint64_t keyed_id_at(uint64_t parent, WidgetKind kind, std::string_view key, uint64_t cursor) {
  return TestFnv{keyed_id(parent, kind, key)}.u64(cursor + 1).h;
}
// The column is hashed as well as the line, so two calls on one source line still get different
// ids.
inline uint64_t located_id(uint64_t parent, WidgetKind kind, std::source_location const& loc) {
  return TestFnv{}.u64(parent).u64(uint64_t(int64_t(kind))).bytes(loc.file_name()).u64(loc.line()).u64(loc.column()).h;
}
inline std::string element_id(uint64_t id) {
  char buf[32];
  // Padded to 16 hex digits, so each id has the same length: 0x2a becomes "qvx-000000000000002a",
  // 20 characters that fit the buffer with room to spare.
  std::snprintf(buf, sizeof buf, "qvx-%016llx", static_cast<unsigned long long>(id));
  return buf;
}

// Every call as one line: "create_element <id> <parent|-> <index> <tag>", "remove <id>", ...
class RecordingSink : public ViewSink {
 public:
  // In order of arrival, so tests can compare whole sequences.
  std::vector<std::string> calls;

  void create_element(WidgetNode const& n, WidgetNode const* p, std::size_t i) override {
    calls.push_back("create_element " + n.element_id + " " + parent_of(p) + " " + std::to_string(i) + " " + n.tag);
  }
  void create_text(WidgetNode const& n, WidgetNode const* p, std::size_t i) override {
    calls.push_back("create_text " + n.element_id + " " + parent_of(p) + " " + std::to_string(i));
  }
  void create_raw_html(WidgetNode const& n, WidgetNode const* p, std::size_t i) override {
    calls.push_back("create_raw_html " + n.element_id + " " + parent_of(p) + " " + std::to_string(i));
  }
  void remove(WidgetNode const& n) override { calls.push_back("remove " + n.element_id); }
  void set_text(WidgetNode const& n, std::string_view t) override {
    calls.push_back("set_text " + n.element_id + " " + std::string(t));
  }
  void set_raw_html(WidgetNode const& n, std::string_view t) override {
    calls.push_back("set_raw_html " + n.element_id + " " + std::string(t));
  }
  void set_attribute(WidgetNode const& n, std::string_view k, std::string_view v) override {
    calls.push_back("set_attribute " + n.element_id + " " + std::string(k) + "=" + std::string(v));
  }
  void remove_attribute(WidgetNode const& n, std::string_view k) override {
    calls.push_back("remove_attribute " + n.element_id + " " + std::string(k));
  }

 private:
  static std::string parent_of(WidgetNode const* p) { return p ? p->element_id : "-"; }
};

// A model document kept only from sink calls. `errors` collects every breach of the contract
// (unknown parent, index that is not an append, operation on an unknown id, double creation).
class MirrorSink : public ViewSink {
 public:
  // The create functions fill this by position (tag, parent, children, attrs, text), so reordering
  // the fields breaks them.
  struct Element {
    std::string tag;  // "#text" for text nodes
    // Empty for children of the root, which has no Element of its own; remove() uses this to find
    // the list holding the id.
    std::string parent;
    std::vector<std::string> children;
    std::map<std::string, std::string> attrs;
    std::string text;
  };
  std::map<std::string, Element> elements;
  std::vector<std::string> root_children;
  std::vector<std::string> errors;
  // Counts each sink call, including those that end up in `errors`.
  int calls = 0;

  void create_element(WidgetNode const& n, WidgetNode const* p, std::size_t i) override {
    Element e{n.tag, {}, {}, {}, n.text};
    // What the node already carries when created belongs to the creation, so it is copied here
    // rather than awaited as separate set_attribute calls.
    for (auto const& a : n.attrs) e.attrs[a.name] = a.value;
    create(n, p, i, std::move(e));
  }
  void create_text(WidgetNode const& n, WidgetNode const* p, std::size_t i) override {
    create(n, p, i, Element{"#text", {}, {}, {}, n.text});
  }
  void create_raw_html(WidgetNode const& n, WidgetNode const* p, std::size_t i) override {
    create(n, p, i, Element{"#html", {}, {}, {}, n.text});
  }
  void remove(WidgetNode const& n) override {
    ++calls;
    auto it = elements.find(n.element_id);
    if (it == elements.end()) return fail("remove of unknown " + n.element_id);
    auto& siblings = it->second.parent.empty() ? root_children : elements[it->second.parent].children;
    // erase_subtree does not touch the parent's list, so the id is unlinked here; otherwise
    // expect_mirrors would find a child too many.
    std::erase(siblings, n.element_id);
    erase_subtree(n.element_id);
  }
  // known() never returns null, so the setters write without checking; an unknown id is recorded
  // as an error there.
  void set_text(WidgetNode const& n, std::string_view t) override { known(n)->text = t; }
  void set_raw_html(WidgetNode const& n, std::string_view t) override { known(n)->text = t; }
  void set_attribute(WidgetNode const& n, std::string_view k, std::string_view v) override {
    known(n)->attrs[std::string(k)] = v;
  }
  void remove_attribute(WidgetNode const& n, std::string_view k) override {
    // Stricter than a real document: removing an attribute the model does not have counts as a
    // breach.
    if (known(n)->attrs.erase(std::string(k)) == 0) fail("remove of absent attribute " + std::string(k));
  }

  // The model equals the View's tree: same elements, order, tags, attributes and texts.
  void expect_mirrors(View const& view) const {
    // The message is evaluated only on failure, when `errors` has a front element.
    EXPECT_TRUE(errors.empty()) << errors.front();
    // Pairs each tree node with the model's list of its child ids. The root is paired with
    // root_children by hand.
    std::vector<std::pair<WidgetNode const*, std::vector<std::string> const*>> work{{&view.root(), &root_children}};
    size_t seen = 0;
    while (!work.empty()) {
      auto [node, ids] = work.back();
      work.pop_back();
      // Must stop the function on a mismatch, since the loop below indexes both lists with the
      // same i.
      ASSERT_EQ(node->children.size(), ids->size()) << "children of " << node->element_id;
      for (size_t i = 0; i < ids->size(); ++i) {
        WidgetNode const& child = node->children[i];
        ASSERT_EQ(child.element_id, (*ids)[i]);
        Element const& e = elements.at(child.element_id);
        ++seen;
        EXPECT_EQ(e.text, child.text) << child.element_id;
        // Text and raw HTML nodes have only a marker such as "#text" as tag in the model and no
        // attributes, so just their text is compared.
        if (child.kind != WidgetKind::Text && child.kind != WidgetKind::RawHtml) {
          EXPECT_EQ(e.tag, child.tag) << child.element_id;
          // Compared as maps, so the order of attributes does not matter.
          std::map<std::string, std::string> attrs;
          for (auto const& a : child.attrs) attrs[a.name] = a.value;
          EXPECT_EQ(e.attrs, attrs) << child.element_id;
        }
        work.push_back({&child, &e.children});
      }
    }
    // Finds elements the walk cannot reach: if the tree has 5 nodes and the model still holds 6,
    // one was left behind.
    EXPECT_EQ(seen, elements.size());
  }

 private:
  void fail(std::string message) { errors.push_back(std::move(message)); }
  Element* known(WidgetNode const& n) {
    ++calls;
    auto it = elements.find(n.element_id);
    if (it != elements.end()) return &it->second;
    fail("operation on unknown " + n.element_id);
    return &scratch_;
  }
  void create(WidgetNode const& n, WidgetNode const* p, std::size_t i, Element e) {
    ++calls;
    // A duplicate id or an unknown parent drops the creation, while a wrong index is only recorded
    // and the node is appended anyway.
    if (elements.count(n.element_id)) return fail("second creation of " + n.element_id);
    if (p && !elements.count(p->element_id)) return fail("creation under unknown " + p->element_id);
    e.parent = p ? p->element_id : "";
    auto& siblings = p ? elements[p->element_id].children : root_children;
    // With two siblings present only index 2 is accepted; 0 or 1 would be an insertion.
    if (i != siblings.size()) fail("creation of " + n.element_id + " is not an append");
    siblings.push_back(n.element_id);
    elements[n.element_id] = std::move(e);
  }
  void erase_subtree(std::string const& id) {
    // Holds copies of the ids, because erasing an element destroys the list its children's ids
    // came from.
    std::vector<std::string> work{id};
    while (!work.empty()) {
      auto it = elements.find(work.back());
      work.pop_back();
      if (it == elements.end()) continue;
      for (auto const& c : it->second.children) work.push_back(c);
      elements.erase(it);
    }
  }
  // Shared by all operations on unknown ids and never part of `elements`, so what is written here
  // is not compared.
  Element scratch_;
};

// open_node without a location argument at every call site of the tests.
inline WidgetNode& open(View& v, WidgetKind kind, std::string_view tag, std::string_view key, bool keep_open = false,
                        std::string_view classes = {}, std::source_location loc = std::source_location::current()) {
  // As a default argument, `loc` is the position of the calling test; passing it on keeps
  // open_node from seeing this line for every node.
  return v.open_node(kind, tag, classes, key, loc, keep_open);
}

}  // namespace quorvex::testing_support
