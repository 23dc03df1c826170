// Selector validity and matching against Chromium: every selector of the table, on every
// document, must be rejected when Chromium rejects it and otherwise match exactly the elements
// Chromium's querySelectorAll returns. The data comes from tools/reference/selector_matches.py.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "css/selector.hpp"
#include "dom/dom.hpp"
#include "json.hpp"

namespace quorvex::css {
namespace {

using testing::Json;
using testing::JsonReader;

Json load_table() {
  std::ifstream in(std::string(QUORVEX_TEST_DATA) + "/selectors/chromium_selectors.json");
  std::stringstream text;
  text << in.rdbuf();
  Json table;
  EXPECT_TRUE(JsonReader(text.str()).read(table)) << "unreadable selector table";
  return table;
}

std::vector<dom::Element*> elements_of(dom::Document& doc) {
  std::vector<dom::Element*> out;
  for (dom::Node* n = &doc; n; n = n->next_in_tree(nullptr))
    if (dom::Element* e = n->as_element()) out.push_back(e);
  return out;
}

// "[1,4]", for messages.
std::string describe(bool, std::vector<size_t> const& indices) {
  std::string s = "[";
  for (size_t i = 0; i < indices.size(); ++i) s += (i ? "," : "") + std::to_string(indices[i]);
  return s + "]";
}

TEST(SelectorTable, MatchesChromium) {
  Json const table = load_table();
  Json const* selectors = table.get("selectors");
  Json const* documents = table.get("documents");
  ASSERT_TRUE(selectors && documents);
  size_t checked = 0;
  for (Json const& d : documents->items) {
    std::string const& name = d.get("name")->string;
    dom::DocumentPtr doc(dom::Document::create());
    ASSERT_TRUE(doc->parse(d.get("html")->string)) << name;
    std::vector<dom::Element*> const elements = elements_of(*doc);
    // The trees must agree before the matches can.
    Json const& tags = *d.get("tags");
    ASSERT_EQ(elements.size(), tags.items.size()) << name;
    for (size_t i = 0; i < elements.size(); ++i) ASSERT_EQ(elements[i]->local_name(), tags.items[i].string) << name;
    EXPECT_EQ(doc->quirks_mode() == dom::QuirksMode::Quirks, d.get("mode")->string == "BackCompat") << name;
    Json const& results = *d.get("results");
    ASSERT_EQ(results.items.size(), selectors->items.size());
    for (size_t s = 0; s < selectors->items.size(); ++s) {
      std::string const& text = selectors->items[s].string;
      Json const& expected = results.items[s];
      std::vector<size_t> want;
      for (Json const& index : expected.items) want.push_back(size_t(index.number));
      bool const want_valid = expected.type != Json::Type::Null;
      auto parsed = parse_selector_list(text);
      std::vector<size_t> got;
      if (parsed)
        for (size_t i = 0; i < elements.size(); ++i)
          if (match_specificity(parsed->list, *elements[i]) >= 0) got.push_back(i);
      if (parsed == nullptr || !want_valid) {
        if (parsed != nullptr || want_valid)
          ADD_FAILURE() << "'" << text << "' on " << name << ": " << (want_valid ? "valid" : "invalid")
                        << " in Chromium";
      } else if (got != want) {
        ADD_FAILURE() << "'" << text << "' on " << name << ": ours " << describe(true, got) << ", Chromium "
                      << describe(true, want);
      }
      ++checked;
    }
  }
  EXPECT_GT(checked, 1000u);
}

}  // namespace
}  // namespace quorvex::css
