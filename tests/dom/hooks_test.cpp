// Lifetime hooks (read, replace, chain, park) and the document's user pointer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dom/dom.hpp"

namespace qd = quorvex::dom;

namespace {

// Records what the lifetime hooks report while nodes are appended, moved, removed and destroyed.
// The callbacks reach the counters through the user pointer and log each event as a sign and a
// label: "+" for inserted, "-" for removed, "x" for destroyed. The fixture parses its page before
// it installs the hooks, so the log starts empty and holds what the test itself does. The last
// test leaves the hooks aside and covers the document's user pointer.
struct Counters {
  int inserted = 0, removed = 0, destroyed = 0;
  std::vector<std::string> log;
};

// The destroyed callback calls this too, so it relies on a node still knowing its kind and name at
// that moment.
std::string label(qd::Node* n) {
  if (auto* e = n->as_element()) return std::string(e->local_name());
  if (n->is_text()) return "#text";
  if (n->is_document()) return "#document";
  return "#other";
}

qd::Hooks counting_hooks(Counters* c) {
  qd::Hooks h;
  h.inserted = [](qd::Node* n, void* u) {
    auto* k = static_cast<Counters*>(u);
    ++k->inserted;
    EXPECT_NE(n->parent(), nullptr);  // after linking
    k->log.push_back("+" + label(n));
  };
  h.removed = [](qd::Node* n, void* u) {
    auto* k = static_cast<Counters*>(u);
    ++k->removed;
    EXPECT_NE(n->parent(), nullptr);  // still linked
    k->log.push_back("-" + label(n));
  };
  h.destroyed = [](qd::Node* n, void* u) {
    auto* k = static_cast<Counters*>(u);
    ++k->destroyed;
    k->log.push_back("x" + label(n));
  };
  h.user = c;
  return h;
}

class Hooks : public ::testing::Test {
 protected:
  void SetUp() override {
    doc.reset(qd::Document::create());
    ASSERT_TRUE(doc->parse("<div id=a><p>t</p></div>"));
    div = doc->body()->first_element_child();
    doc->set_hooks(counting_hooks(&c));
  }
  // Declared before the document on purpose: members are destroyed in reverse order, so the
  // document goes first and its destroyed hooks can still write here.
  Counters c;
  qd::DocumentPtr doc;
  qd::Element* div = nullptr;
};

TEST_F(Hooks, AppendAndInsertBeforeFireInsertedForTheTopNodeOnly) {
  qd::Element* span = doc->create_element("span");
  span->append_child(doc->create_text("x"));  // detached parent: still an insertion
  // Drops the "+#text" entry logged just above, so that the expected log shows that inserting the
  // span reports nothing for the text inside it.
  c = Counters{};
  ASSERT_TRUE(div->append_child(span));
  ASSERT_TRUE(div->insert_before(doc->create_element("i"), div->first_child()));
  EXPECT_EQ(c.inserted, 2);
  EXPECT_EQ(c.removed, 0);
  EXPECT_EQ(c.log, (std::vector<std::string>{"+span", "+i"}));
}

TEST_F(Hooks, MovingAnAttachedNodeRemovesThenInserts) {
  qd::Node* p = div->first_child();
  ASSERT_TRUE(doc->body()->append_child(p));
  // A single append call gives both events, the removal first, while the node still has its old
  // parent.
  EXPECT_EQ(c.log, (std::vector<std::string>{"-p", "+p"}));
}

TEST_F(Hooks, RemoveFiresAndRemoveWithoutHooksDoesNot) {
  qd::Node* p = div->first_child();
  ASSERT_TRUE(p->remove());
  EXPECT_EQ(c.removed, 1);
  ASSERT_TRUE(div->append_child(p));
  ASSERT_TRUE(p->remove_without_hooks());
  EXPECT_EQ(c.removed, 1);
  // This one insertion is the append between the two removals.
  EXPECT_EQ(c.inserted, 1);
  EXPECT_EQ(p->parent(), nullptr);
}

TEST_F(Hooks, DestroySubtreeFiresForEveryNodeInPreorder) {
  qd::destroy(div);
  // The removal is reported once, for the top of the subtree, but the destruction for each node in
  // it, parents before children.
  EXPECT_EQ(c.log, (std::vector<std::string>{"-div", "xdiv", "xp", "x#text"}));
}

TEST_F(Hooks, DestroyDocumentFiresForEveryNodeIncludingDetachedOnes) {
  doc->create_element("orphan");
  doc.reset();
  // document, html, head, body, div, p, text, and the orphan
  EXPECT_EQ(c.destroyed, 8);
  // Tearing down the whole document takes nothing out of a parent first, so no removal is
  // reported, unlike when a subtree is destroyed.
  EXPECT_EQ(c.removed, 0);
  EXPECT_EQ(c.log.front(), "x#document");
  EXPECT_EQ(c.log.back(), "xorphan");
}

TEST_F(Hooks, SetTextContentRemovesAndDestroysChildrenThenInserts) {
  ASSERT_TRUE(div->set_text_content("new"));
  // The old paragraph is fully gone before the new text node goes in.
  EXPECT_EQ(c.log, (std::vector<std::string>{"-p", "xp", "x#text", "+#text"}));
}

TEST_F(Hooks, ParkedHooksDoNotFireAndChainedHooksCallThePrevious) {
  // Setting hooks hands back the record it replaces, which is what lets a caller park the hooks
  // and restore them later.
  qd::Hooks saved = doc->set_hooks(qd::Hooks{});
  EXPECT_TRUE(doc->hooks().empty());
  qd::Node* p = div->first_child();
  p->remove();
  div->append_child(p);
  qd::destroy(doc->create_element("gone"));
  EXPECT_EQ(c.inserted + c.removed + c.destroyed, 0);
  doc->set_hooks(saved);
  EXPECT_EQ(doc->hooks().user, &c);

  // A second client chains to the first through the saved record.
  struct Chain {
    qd::Hooks previous;
    int seen = 0;
  } chain;
  // The current record has to be copied before it is replaced below, or the first client's
  // callbacks would be lost.
  chain.previous = doc->hooks();
  qd::Hooks mine;
  mine.removed = [](qd::Node* n, void* u) {
    auto* ch = static_cast<Chain*>(u);
    ++ch->seen;
    if (ch->previous.removed) ch->previous.removed(n, ch->previous.user);
  };
  mine.user = &chain;
  doc->set_hooks(mine);
  p->remove();
  EXPECT_EQ(chain.seen, 1);
  // The parked changes were not counted, so this 1 can come only from the chained call.
  EXPECT_EQ(c.removed, 1);
}

TEST(DocumentUserData, ReachableFromEveryNode) {
  qd::DocumentPtr doc(qd::Document::create());
  int record = 0;
  EXPECT_EQ(doc->user_data(), nullptr);
  doc->set_user_data(&record);
  // The pointer is set before the parse, so this also shows that parsing keeps it.
  ASSERT_TRUE(doc->parse("<b>x</b>"));
  EXPECT_EQ(doc->body()->first_child()->owner_document()->user_data(), &record);
}

}  // namespace
