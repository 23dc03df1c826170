// Elements by id through the document's index: after each change of ids and of the tree (ids set,
// changed and removed, subtrees removed, moved, destroyed and inserted again, fragments, text
// content, a new parse) every id finds what a walk of the tree finds, the first element in
// document order, inside the body or in the whole tree.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "dom/ids.hpp"

namespace qd = quorvex::dom;

namespace {

// Checks the document's id lookup against a plain walk of the tree, which serves as the reference.
// One test runs fixed scenarios, each on a fresh document that is queried before and after a
// single change. The other makes a long seeded series of random changes to one document and stops
// at the first step that fails. Both compare through the same helper, which asks for each known id
// over the whole tree and again inside the body.
qd::Element* walk_for(qd::Node* root, std::string_view id) {
  if (!root || id.empty()) return nullptr;
  for (qd::Node* n = root; n; n = n->next_in_tree(root))
    if (qd::Element* e = n->as_element(); e && e->id() == id) return e;
  return nullptr;
}

// The element whose "n" attribute is `name`, found by a walk (null for none).
qd::Element* named(qd::Document& doc, std::string_view name) {
  // The walk covers the attached tree alone, so a scenario has to fetch an element before it takes
  // it out. The "n" attribute stays apart from the ids, which lets a scenario name one element
  // even when ids repeat or change.
  for (qd::Node* n = &doc; n; n = n->next_in_tree(&doc))
    if (qd::Element* e = n->as_element(); e && e->get_attribute("n") == name) return e;
  return nullptr;
}

// The scenarios and the random changes draw their ids from this list. An id used there but missing
// here would not be compared with the walk.
char const* const kIds[] = {"a", "b", "x", "s", "h", "new"};

// Every id answers as the walk does, over the whole tree and inside the body.
void expect_as_walk(qd::Document& doc, std::string const& step) {
  for (char const* id : kIds) {
    EXPECT_EQ(qd::element_by_id(doc, id), walk_for(&doc, id)) << step << ": " << id;
    // The two scopes can differ: when a title in the head and a paragraph in the body share the id
    // "h", the whole tree gives the title and the body gives the paragraph.
    EXPECT_EQ(qd::element_by_id(doc, id, doc.body()), walk_for(doc.body(), id)) << step << ": " << id << " in the body";
  }
  EXPECT_EQ(qd::element_by_id(doc, ""), nullptr) << step;
}

struct Case {
  char const* name;
  char const* markup;
  std::function<void(qd::Document&)> change;
  // The element (by its "n") that `id` finds over the whole tree afterwards; "" for none.
  char const* id;
  char const* finds;
};

TEST(Ids, TheIndexFollowsEveryChangeOfIdsAndOfTheTree) {
  // Several cases change the order of the tree and no id at all. With p 1 and p 2 both carrying
  // "x", appending p 1 to the body again makes the order p 2, p 1, so "x" has to switch from 1 to
  // 2. The case that sets "ID" in capitals expects it to change the existing id.
  Case const cases[] = {
      {"an id set", "<p n=1></p>", [](qd::Document& d) { ASSERT_TRUE(named(d, "1")->set_attribute("id", "a")); },
       "a", "1"},
      {"an id changed", "<p n=1 id=b></p>", [](qd::Document& d) { ASSERT_TRUE(named(d, "1")->set_attribute("ID", "a")); },
       "a", "1"},
      {"the old id after a change", "<p n=1 id=b></p>",
       [](qd::Document& d) { ASSERT_TRUE(named(d, "1")->set_attribute("id", "a")); }, "b", ""},
      {"an id removed", "<p n=1 id=a></p>", [](qd::Document& d) { ASSERT_TRUE(named(d, "1")->remove_attribute("id")); },
       "a", ""},
      {"duplicates: the first", "<p n=1 id=x></p><p n=2 id=x></p>", [](qd::Document&) {}, "x", "1"},
      {"duplicates: the first removed", "<p n=1 id=x></p><p n=2 id=x></p>",
       [](qd::Document& d) { ASSERT_TRUE(named(d, "1")->remove()); }, "x", "2"},
      {"duplicates: the first moved after the second", "<p n=1 id=x></p><p n=2 id=x></p>",
       [](qd::Document& d) { ASSERT_TRUE(d.body()->append_child(named(d, "1"))); }, "x", "2"},
      {"duplicates: the second moved before the first", "<p n=1 id=x></p><div><p n=2 id=x></p></div>",
       [](qd::Document& d) { ASSERT_TRUE(d.body()->insert_before(named(d, "2"), d.body()->first_child())); }, "x",
       "2"},
      {"duplicates: an ancestor's id wins over its descendant's", "<div n=1><p n=2 id=x></p></div>",
       [](qd::Document& d) { ASSERT_TRUE(named(d, "1")->set_attribute("id", "x")); }, "x", "1"},
      {"duplicates: the first's id changed", "<p n=1 id=x></p><p n=2 id=x></p>",
       [](qd::Document& d) { ASSERT_TRUE(named(d, "1")->set_attribute("id", "a")); }, "x", "2"},
      {"a subtree removed", "<div id=s><p id=a><b n=1 id=b></b></p></div>",
       [](qd::Document& d) { ASSERT_TRUE(qd::element_by_id(d, "s")->remove()); }, "b", ""},
      {"a subtree removed and inserted again", "<div id=s><p id=a><b n=1 id=b></b></p></div><i></i>",
       [](qd::Document& d) {
         qd::Element* s = qd::element_by_id(d, "s");
         ASSERT_TRUE(s->remove());
         // Only the outer div is moved, yet the id two levels below it must be found again.
         ASSERT_TRUE(d.body()->append_child(s));
       },
       "b", "1"},
      {"an id changed while its subtree is out", "<div id=s><p n=1 id=a></p></div>",
       [](qd::Document& d) {
         qd::Element* s = qd::element_by_id(d, "s");
         // Fetched while still attached, since the walk could not reach it after the removal.
         qd::Element* p = named(d, "1");
         ASSERT_TRUE(s->remove());
         // On return the subtree must be found under the id it has now. The comparison afterwards
         // also asks for "a", which must find nothing.
         ASSERT_TRUE(p->set_attribute("id", "new"));
         ASSERT_TRUE(d.body()->append_child(s));
       },
       "new", "1"},
      {"a subtree destroyed", "<div id=s><p id=a></p></div>", [](qd::Document& d) { qd::destroy(qd::element_by_id(d, "s")); },
       "a", ""},
      {"children replaced by text", "<div id=s><p id=a></p></div>",
       [](qd::Document& d) { ASSERT_TRUE(qd::element_by_id(d, "s")->set_text_content("t")); }, "a", ""},
      {"a detached element", "<p></p>",
       [](qd::Document& d) {
         qd::Element* e = d.create_element("p");
         ASSERT_TRUE(e->set_attribute("id", "new"));
         qd::Element* holder = d.create_element("div");
         // The holder is not put into the tree, so an id below it must stay unfound even though
         // the document created both elements.
         ASSERT_TRUE(holder->append_child(e));
       },
       "new", ""},
      {"a detached subtree joining the tree", "<p></p>",
       [](qd::Document& d) {
         qd::Element* e = d.create_element("p");
         ASSERT_TRUE(e->set_attribute("n", "1"));
         ASSERT_TRUE(e->set_attribute("id", "new"));
         qd::Element* holder = d.create_element("div");
         ASSERT_TRUE(holder->append_child(e));
         // The inserted node has no id of its own; the one to be found sits on its child.
         ASSERT_TRUE(d.body()->append_child(holder));
       },
       "new", "1"},
      {"a fragment's children inserted", "<p id=a></p>",
       [](qd::Document& d) {
         qd::Fragment* f = d.parse_fragment(d.body(), "<i n=1 id=new></i><b id=x></b>");
         ASSERT_NE(f, nullptr);
         // A fragment belongs to the document but is not part of its tree, so its ids must not
         // answer until its children are inserted.
         EXPECT_EQ(qd::element_by_id(d, "new"), nullptr);
         ASSERT_TRUE(d.body()->insert_before(f, d.body()->first_child()));
         qd::destroy(f);
       },
       "new", "1"},
      {"a new parse", "<p id=a></p>", [](qd::Document& d) { ASSERT_TRUE(d.parse("<b n=1 id=b></b>")); }, "b", "1"},
      {"the old tree after a new parse", "<p id=a></p>", [](qd::Document& d) { ASSERT_TRUE(d.parse("<b></b>")); }, "a",
       ""},
      {"an id in the head, then the body", "<title id=h n=1></title><p id=h n=2></p>", [](qd::Document&) {}, "h", "1"},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    qd::DocumentPtr doc(qd::Document::create());
    ASSERT_TRUE(doc->parse(c.markup));
    expect_as_walk(*doc, "before");  // builds the index, which the change must keep
    // A failed ASSERT inside the change leaves just that lambda, so the checks below still run.
    c.change(*doc);
    // Looked up after the change, because a change such as a new parse replaces the elements.
    qd::Element* const want = *c.finds ? named(*doc, c.finds) : nullptr;
    if (*c.finds) {
      // Without this, a mistyped "n" would make both sides null and the comparison below would
      // pass for nothing.
      ASSERT_NE(want, nullptr);
    }
    EXPECT_EQ(qd::element_by_id(*doc, c.id), want);
    expect_as_walk(*doc, "after");
  }
}

// Random changes over a small page, each followed by every id compared with a walk.
TEST(Ids, RandomChangesKeepEveryIdAsAWalkFindsIt) {
  // The fixed seed gives the same numbers on each run, so a failing step can be reproduced.
  std::mt19937 random(99);
  qd::DocumentPtr doc(qd::Document::create());
  ASSERT_TRUE(doc->parse("<div id=a><p id=x><b id=b></b></p><p id=x></p></div><ul id=s><li id=a></li></ul>"));
  std::vector<qd::Node*> out;  // removed subtrees, to insert again
  // The root itself is among the candidates, so the body can be picked; the remove and destroy
  // branches have to exclude it.
  auto pick = [&](qd::Node* root) {
    std::vector<qd::Element*> all;
    for (qd::Node* n = root; n; n = n->next_in_tree(root))
      if (qd::Element* e = n->as_element()) all.push_back(e);
    return all.empty() ? nullptr : all[random() % all.size()];
  };
  for (int step = 0; step < 400; ++step) {
    qd::Element* e = pick(doc->body());
    std::string what;
    // Inserting takes two of the seven values and removing one, so removed subtrees tend to find
    // their way back. A branch that breaks early leaves the description empty, and the step is
    // then a plain comparison without a change.
    switch (random() % 7) {
      case 0:
        what = "set id";
        e->set_attribute("id", kIds[random() % std::size(kIds)]);
        break;
      case 1:
        what = "remove id";
        e->remove_attribute("id");
        break;
      case 2:
        // The next step picks from the body, so taking it out would leave nothing to pick from and
        // a null element to work on.
        if (e == doc->body()) break;
        what = "remove";
        if (e->remove()) out.push_back(e);
        break;
      case 3:
      case 4:
        if (out.empty()) break;
        what = "insert";
        {
          qd::Node* back = out.back();
          out.pop_back();
          if (random() % 2 && back->first_child()) {
            // An id changed while out of the tree.
            if (qd::Element* inner = pick(back)) inner->set_attribute("id", kIds[random() % std::size(kIds)]);
          }
          qd::Node* ref = e->first_child();
          // A refused insertion puts the subtree back on the list, so a later step can try again.
          if (!e->insert_before(back, random() % 2 ? ref : nullptr)) out.push_back(back);
        }
        break;
      case 5:
        what = "new element";
        {
          qd::Element* made = doc->create_element("i");
          made->set_attribute("id", kIds[random() % std::size(kIds)]);
          e->insert_before(made, e->first_child());
        }
        break;
      case 6:
        // Destroys about one time in four when this value comes up, so the small page is not used
        // up too fast. The element comes from the attached tree while the list holds removed
        // subtrees, so no pointer in the list is left dangling.
        if (e == doc->body() || random() % 4) break;
        what = "destroy";
        qd::destroy(e);
        break;
    }
    expect_as_walk(*doc, "step " + std::to_string(step) + " (" + what + ")");
    // Once the lookup and the walk disagree, later steps would mostly repeat the same failure, so
    // the run ends at the step that caused it.
    if (HasFailure()) return;
  }
}

}  // namespace
