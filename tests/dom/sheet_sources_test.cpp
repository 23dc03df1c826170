// The sheet sources a parse notes: the same elements, in the same order, as a walk over the tree
// finds, and only for as long as the tree stays as the parse left it.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "dom/dom.hpp"

namespace qd = quorvex::dom;

namespace {

// The walk the notes stand in for: elements named style or link in document order, not into a
// style element.
std::vector<qd::Element*> walked_sources(qd::Document* doc) {
  std::vector<qd::Element*> out;
  qd::Node* n = doc->first_child();
  while (n) {
    qd::Element* e = n->is_element() ? static_cast<qd::Element*>(n) : nullptr;
    if (e && e->qualified_name() == "style") {
      out.push_back(e);
      n = n->next_skipping_children(doc);
      continue;
    }
    if (e && e->qualified_name() == "link") out.push_back(e);
    n = n->next_in_tree(doc);
  }
  return out;
}

std::vector<qd::Element*> noted_sources(qd::Document* doc) {
  std::span<qd::Element* const> noted;
  if (!doc->parsed_sheet_sources(noted)) return {};
  return {noted.begin(), noted.end()};
}

struct SourcesCase {
  char const* html;
  size_t count;  // what the walk finds
};

class ParsedSheetSources : public ::testing::TestWithParam<SourcesCase> {};

TEST_P(ParsedSheetSources, AreWhatAWalkFinds) {
  SourcesCase const& c = GetParam();
  qd::DocumentPtr doc(qd::Document::create());
  ASSERT_TRUE(doc->parse(c.html));
  std::span<qd::Element* const> noted;
  ASSERT_TRUE(doc->parsed_sheet_sources(noted)) << c.html;
  std::vector<qd::Element*> const walked = walked_sources(doc.get());
  EXPECT_EQ(walked.size(), c.count) << c.html;
  EXPECT_EQ(std::vector<qd::Element*>(noted.begin(), noted.end()), walked) << c.html;
}

INSTANTIATE_TEST_SUITE_P(
    Documents, ParsedSheetSources,
    ::testing::Values(
        SourcesCase{"<p>no sheets</p>", 0},
        SourcesCase{"<head><style>a{}</style><link rel=stylesheet href=a.css></head><body><div><style>b{}</style>"
                    "</div><LINK REL=stylesheet href=b.css></body>",
                    4},
        // Template contents are children of the template here, as the walk sees them.
        SourcesCase{"<template><style>t{}</style><link href=t.css></template><style>u{}</style>", 3},
        // Foreign style elements hold markup: what lies inside a style element is no source of its own.
        SourcesCase{"<svg><style><style>x{}</style><link href=x.css /></style><link href=y.css /></svg>"
                    "<math><style><link href=z.css /></style></math>",
                    3},
        // Sources after the body, and the parser moving misplaced ones.
        SourcesCase{"<table><style>s{}</style><tr><td><link href=c.css></td></tr></table></body><style>e{}</style>",
                    3},
        SourcesCase{"<style>a{}</style><style>b{}</style><stylesheet></stylesheet><links></links>", 2}));

TEST(ParsedSheetSources, EndWhenTheTreeChanges) {
  std::vector<std::pair<char const*, std::function<void(qd::Document*)>>> const changes = {
      {"append", [](qd::Document* d) { d->body()->append_child(d->create_element("style")); }},
      {"remove", [](qd::Document* d) { d->head()->first_child()->remove(); }},
      {"destroy", [](qd::Document* d) { qd::destroy(d->body()->first_child()); }},
      {"text content", [](qd::Document* d) { d->body()->set_text_content("x"); }},
      {"fragment", [](qd::Document* d) { qd::destroy(d->parse_fragment(d->body(), "<style>f{}</style>")); }},
  };
  for (auto const& [name, change] : changes) {
    qd::DocumentPtr doc(qd::Document::create());
    ASSERT_TRUE(doc->parse("<style>a{}</style><p>x</p>"));
    ASSERT_EQ(noted_sources(doc.get()).size(), 1u) << name;
    change(doc.get());
    std::span<qd::Element* const> noted;
    EXPECT_FALSE(doc->parsed_sheet_sources(noted)) << name;
    // A new parse notes afresh.
    ASSERT_TRUE(doc->parse("<link href=a.css><style>b{}</style>"));
    EXPECT_EQ(noted_sources(doc.get()), walked_sources(doc.get())) << name;
    EXPECT_EQ(noted_sources(doc.get()).size(), 2u) << name;
  }
}

TEST(ParsedSheetSources, StayThroughChangesThatMoveNoNode) {
  qd::DocumentPtr doc(qd::Document::create());
  EXPECT_TRUE(noted_sources(doc.get()).empty());
  std::span<qd::Element* const> noted;
  EXPECT_FALSE(doc->parsed_sheet_sources(noted));  // no parse yet
  ASSERT_TRUE(doc->parse("<link rel=icon href=a.css><p>x</p>"));
  qd::Element* link = noted_sources(doc.get()).at(0);
  // Attributes are read when the sources are used; a detached new element is no source.
  ASSERT_TRUE(link->set_attribute("rel", "stylesheet"));
  ASSERT_NE(doc->create_element("style"), nullptr);
  ASSERT_TRUE(doc->parsed_sheet_sources(noted));
  EXPECT_EQ(std::vector<qd::Element*>(noted.begin(), noted.end()), walked_sources(doc.get()));
}

}  // namespace
