// Per-node data of several engine layers on one document: separate slots, separate callback
// records, and every layer's data released with its node (leaks show under the sanitizers).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dom/dom.hpp"

namespace qd = quorvex::dom;

namespace {

// What one layer saw: attribute changes and releases, as "layer:label" entries.
struct LayerLog {
  std::string tag;
  qd::Layer layer;
  std::vector<std::string>* events;
};

std::string label(qd::Node const* n) {
  if (auto const* e = n->as_element()) return std::string(e->local_name());
  if (n->is_document()) return "#document";
  return "#text";
}

qd::LayerCallbacks logging_callbacks(LayerLog* log) {
  qd::LayerCallbacks x;
  x.on_attribute_changed = [](qd::Element* e, std::string_view name, void* u) {
    auto* l = static_cast<LayerLog*>(u);
    l->events->push_back(l->tag + ":" + label(e) + "@" + std::string(name));
  };
  x.on_node_destroy = [](qd::Node* n, void* data, void* u) {
    auto* l = static_cast<LayerLog*>(u);
    auto* owned = static_cast<std::string*>(data);
    EXPECT_EQ(n->layer_data(l->layer), nullptr);  // cleared before the release
    l->events->push_back(l->tag + ":" + *owned);
    delete owned;
  };
  x.user = log;
  return x;
}

// Gives the node a heap string in the layer's slot; a leak of it fails the sanitizer build.
void attach(qd::Node* n, qd::Layer layer, std::string const& tag) {
  ASSERT_TRUE(n->set_layer_data(layer, new std::string(tag + "-" + label(n))));
}

class Layers : public ::testing::Test {
 protected:
  void SetUp() override {
    doc.reset(qd::Document::create());
    ASSERT_TRUE(doc->parse("<div><p>t</p></div><i></i>"));
    div = doc->body()->first_element_child();
    ASSERT_TRUE(doc->register_layer(qd::Layer::Cascade, logging_callbacks(&cascade)));
    ASSERT_TRUE(doc->register_layer(qd::Layer::Model, logging_callbacks(&model)));
  }
  std::vector<std::string> events;
  LayerLog cascade{"c", qd::Layer::Cascade, &events};
  LayerLog model{"m", qd::Layer::Model, &events};
  qd::DocumentPtr doc;
  qd::Element* div = nullptr;
};

TEST_F(Layers, EachLayerKeepsItsOwnSlot) {
  attach(div, qd::Layer::Cascade, "c");
  attach(div, qd::Layer::Model, "m");
  EXPECT_EQ(*static_cast<std::string*>(div->layer_data(qd::Layer::Cascade)), "c-div");
  EXPECT_EQ(*static_cast<std::string*>(div->layer_data(qd::Layer::Model)), "m-div");
  EXPECT_EQ(div->layer_data(qd::Layer::Layout), nullptr);
}

TEST_F(Layers, DataNeedsARegisteredReleaseAndALayerHasOneOwner) {
  int x = 0;
  EXPECT_FALSE(div->set_layer_data(qd::Layer::Layout, &x));  // nobody could release it
  EXPECT_EQ(div->layer_data(qd::Layer::Layout), nullptr);
  qd::LayerCallbacks no_release;
  no_release.on_attribute_changed = [](qd::Element*, std::string_view, void*) {};
  ASSERT_TRUE(doc->register_layer(qd::Layer::Layout, no_release));
  EXPECT_FALSE(div->set_layer_data(qd::Layer::Layout, &x));
  EXPECT_FALSE(doc->register_layer(qd::Layer::Cascade, logging_callbacks(&model)));  // taken
  EXPECT_EQ(doc->layer_callbacks(qd::Layer::Cascade).user, &cascade);
}

// Destroying nodes, in whatever way, releases the data of both layers with each node.
TEST_F(Layers, BothLayersAreReleasedWithTheirNodes) {
  struct Case {
    char const* name;
    void (*destroy)(qd::Document*, qd::Element* div);
    std::vector<std::string> expected;
  };
  Case const cases[] = {
      {"destroy subtree",
       [](qd::Document*, qd::Element* div) { qd::destroy(div); },
       {"c:c-div", "m:m-div", "c:c-p", "m:m-p"}},
      {"replace text content",
       [](qd::Document*, qd::Element* div) { ASSERT_TRUE(div->set_text_content("x")); },
       {"c:c-p", "m:m-p"}},
      {"reparse",
       [](qd::Document* d, qd::Element*) { ASSERT_TRUE(d->parse("<b></b>")); },
       {"c:c-div", "m:m-div", "c:c-p", "m:m-p"}},
      {"destroy detached",
       [](qd::Document*, qd::Element* div) {
         ASSERT_TRUE(div->remove());
         qd::destroy(div);
       },
       {"c:c-div", "m:m-div", "c:c-p", "m:m-p"}},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    qd::Element* p = div->first_element_child();
    for (qd::Node* n : {static_cast<qd::Node*>(div), static_cast<qd::Node*>(p)}) {
      attach(n, qd::Layer::Cascade, "c");
      attach(n, qd::Layer::Model, "m");
    }
    c.destroy(doc.get(), div);
    EXPECT_EQ(events, c.expected);
    doc.reset();  // whatever is left goes with the document
    events.clear();
  }
}

// On document destruction every node's data goes, attached or detached, the document node's
// last, so a per-document record kept there outlives the per-node releases.
TEST_F(Layers, DocumentDestructionReleasesEverythingDocumentLast) {
  qd::Element* orphan = doc->create_element("orphan");
  attach(doc.get(), qd::Layer::Cascade, "c");
  attach(doc.get(), qd::Layer::Model, "m");
  attach(div, qd::Layer::Model, "m");
  attach(orphan, qd::Layer::Cascade, "c");
  attach(div->first_child(), qd::Layer::Cascade, "c");
  doc.reset();
  EXPECT_EQ(events, (std::vector<std::string>{"m:m-div", "c:c-p", "c:c-orphan", "c:c-#document", "m:m-#document"}));
}

TEST_F(Layers, UnregisteringReleasesTheLayerEverywhereAndFreesTheSlot) {
  qd::Element* orphan = doc->create_element("orphan");
  attach(doc.get(), qd::Layer::Model, "m");
  attach(div, qd::Layer::Model, "m");
  attach(orphan, qd::Layer::Model, "m");
  attach(div, qd::Layer::Cascade, "c");
  doc->unregister_layer(qd::Layer::Model);
  EXPECT_EQ(events, (std::vector<std::string>{"m:m-div", "m:m-orphan", "m:m-#document"}));
  EXPECT_EQ(div->layer_data(qd::Layer::Model), nullptr);
  EXPECT_NE(div->layer_data(qd::Layer::Cascade), nullptr);
  EXPECT_FALSE(doc->layer_registered(qd::Layer::Model));
  LayerLog tools{"t", qd::Layer::Model, &events};
  EXPECT_TRUE(doc->register_layer(qd::Layer::Model, logging_callbacks(&tools)));
}

TEST_F(Layers, AttributeChangesReachEveryLayerEvenWithHooksParked) {
  doc->set_hooks(qd::Hooks{});
  ASSERT_TRUE(div->set_attribute("Class", "a"));
  ASSERT_TRUE(div->set_attribute("class", "a"));  // unchanged: no notification
  ASSERT_TRUE(div->remove_attribute("class"));
  EXPECT_FALSE(div->remove_attribute("class"));
  EXPECT_EQ(events, (std::vector<std::string>{"c:div@class", "m:div@class", "c:div@class", "m:div@class"}));
}

}  // namespace
