// Selector validity and matching against Chromium: every selector of the table, on every
// document, must be rejected when Chromium rejects it and otherwise match exactly the elements
// Chromium's querySelectorAll returns. The data comes from tools/reference/selector_matches.py.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "css/cascade.hpp"
#include "css/selector.hpp"
#include "dom/dom.hpp"
#include "json.hpp"

namespace quorvex::css {
namespace {

using testing::Json;

Json load_table() {
  std::ifstream in(std::string(QUORVEX_TEST_DATA) + "/selectors/chromium_selectors.json");
  std::stringstream text;
  text << in.rdbuf();
  Json table;
  EXPECT_TRUE(testing::read_json(text.str(), table)) << "unreadable selector table";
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
  Json const* selectors = table.find("selectors");
  Json const* documents = table.find("documents");
  ASSERT_TRUE(selectors && documents);
  size_t checked = 0;
  for (Json const& d : documents->array) {
    std::string const& name = d.find("name")->string;
    dom::DocumentPtr doc(dom::Document::create());
    ASSERT_TRUE(doc->parse(d.find("html")->string)) << name;
    std::vector<dom::Element*> const elements = elements_of(*doc);
    // The trees must agree before the matches can.
    Json const& tags = *d.find("tags");
    ASSERT_EQ(elements.size(), tags.array.size()) << name;
    for (size_t i = 0; i < elements.size(); ++i) ASSERT_EQ(elements[i]->local_name(), tags.array[i].string) << name;
    EXPECT_EQ(doc->quirks_mode() == dom::QuirksMode::Quirks, d.find("mode")->string == "BackCompat") << name;
    Json const& results = *d.find("results");
    ASSERT_EQ(results.array.size(), selectors->array.size());
    for (size_t s = 0; s < selectors->array.size(); ++s) {
      std::string const& text = selectors->array[s].string;
      Json const& expected = results.array[s];
      std::vector<size_t> want;
      for (Json const& index : expected.array) want.push_back(size_t(index.number));
      bool const want_valid = expected.kind != Json::Kind::Null;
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

// The same table through the cascade: every valid selector becomes a rule of one sheet, and the
// rules each element gets (by attaching, by rematching the document, by rematching each element
// on its own) must be those Chromium's matches give it. This runs the rule index, its filters
// and its shared match sets against the browser.
TEST(SelectorTable, CascadeMatchesChromium) {
  Json const table = load_table();
  std::vector<std::string> const selectors = [&] {
    std::vector<std::string> out;
    for (Json const& sel : table.find("selectors")->array) out.push_back(sel.string);
    return out;
  }();
  for (Json const& d : table.find("documents")->array) {
    std::string const& name = d.find("name")->string;
    std::string sheet;
    std::vector<size_t> rule_of;  // selector index of each rule
    for (size_t s = 0; s < selectors.size(); ++s) {
      if (d.find("results")->array[s].kind == Json::Kind::Null) continue;
      sheet += selectors[s] + " { --m" + std::to_string(rule_of.size()) + ": 1 }\n";
      rule_of.push_back(s);
    }
    dom::DocumentPtr doc(dom::Document::create());
    ASSERT_TRUE(doc->parse(d.find("html")->string));
    std::vector<dom::Element*> const elements = elements_of(*doc);
    // Per element, the selectors Chromium matched there.
    std::vector<std::vector<size_t>> want(elements.size());
    for (size_t s = 0; s < selectors.size(); ++s)
      for (Json const& index : d.find("results")->array[s].array) want[size_t(index.number)].push_back(s);
    DocumentStyles* styles = DocumentStyles::of(*doc);
    ASSERT_NE(styles, nullptr);
    ASSERT_TRUE(styles->attach(Stylesheet::parse(sheet)));
    for (int pass = 0; pass < 3; ++pass) {
      if (pass == 1) styles->rematch_subtree(*doc);
      for (size_t i = 0; i < elements.size(); ++i) {
        if (pass == 2) styles->rematch(*elements[i]);
        std::vector<size_t> got;
        for (CascadeEntry const& e : cascade_entries(*elements[i]))
          got.push_back(rule_of[std::stoul(std::string(e.declaration->name.substr(3)))]);
        std::sort(got.begin(), got.end());
        if (got != want[i]) {
          std::string missing, extra;
          for (size_t s : want[i])
            if (!std::binary_search(got.begin(), got.end(), s)) missing += " '" + selectors[s] + "'";
          for (size_t s : got)
            if (!std::binary_search(want[i].begin(), want[i].end(), s)) extra += " '" + selectors[s] + "'";
          ADD_FAILURE() << name << " element " << i << " <" << elements[i]->local_name() << "> pass " << pass
                        << ": missing" << missing << "; extra" << extra;
        }
      }
    }
  }
}

}  // namespace
}  // namespace quorvex::css
