// Pages for the hover tests of the App: a board of cards built by a View, whose rebuilds add toasts
// above or below the cards, change a heading or a card's text, and whose cards can be clicked; a
// virtual list. Readers of what is hovered (the :hover state the styles see, and the document's
// hovered element) and of what lies under a point, so that every expectation is the hit test's.
#pragma once

#include <string>
#include <vector>

#include "framework/document/document_impl.hpp"
#include "framework/document/frame/geometry.hpp"
#include "framework/document/frame/hit_test.hpp"
#include "framework/document/model/blocks.hpp"
#include "quorvex/app.hpp"

namespace quorvex::test {

// The names ("data-qvx-name") of the named elements of the document whose style state holds
// `bit`, in document order; the name of the element under `p`, the deepest named one.
inline std::vector<std::string> names_in_state(Document& document, uint8_t bit) {
  detail::DocumentImpl& doc = document.impl();
  std::vector<std::string> out;
  dom::Node* root = doc.model.dom ? doc.model.dom->document_element() : nullptr;
  for (dom::Node* n = root; n; n = n->next_in_tree(root)) {
    dom::Element* const e = n->as_element();
    if (!e || e->get_attribute("data-qvx-name").empty()) continue;
    detail::ElementId const id = doc.styles.style_store.lookup(e);
    if (!id.is_none() && doc.styles.style_store.is_current(id) && (doc.styles.style_store.state_bits(id) & bit))
      out.emplace_back(e->get_attribute("data-qvx-name"));
  }
  return out;
}

inline std::string name_at(Document& document, Point p) {
  detail::DocumentImpl& doc = document.impl();
  std::string found = "none";
  for (int32_t i = 0; i < int32_t(doc.model.blocks.size()); ++i) {
    dom::Element const* e = detail::element_for_block(doc, i);
    if (!e || e->get_attribute("data-qvx-name").empty()) continue;
    Rect const r = detail::block_border_visual_rect(doc, i);
    if (r.x <= p.x && p.x < r.x + r.w && r.y <= p.y && p.y < r.y + r.h) found = e->get_attribute("data-qvx-name");
  }
  return found;
}

// The named entries of the hover chain as handed out, innermost first.
inline std::vector<std::string> chain_names(std::vector<Document::HoverInfo> const& chain) {
  std::vector<std::string> out;
  for (Document::HoverInfo const& info : chain)
    for (auto const& [name, value] : info.attrs)
      if (name == "data-qvx-name" && !value.empty()) out.push_back(value);
  return out;
}

// The name of the deepest named element of the document's hover chain (hit by the last pointer
// event, or by the replay of the resting pointer).
inline std::string hovered_name(Document& document) {
  std::vector<std::string> const names = chain_names(document.hovered_info_chain());
  return names.empty() ? "none" : names.front();
}

inline Point centre_of(Document& document, std::string_view name) {
  detail::DocumentImpl& doc = document.impl();
  for (int32_t i = 0; i < int32_t(doc.model.blocks.size()); ++i) {
    dom::Element const* e = detail::element_for_block(doc, i);
    if (!e || e->get_attribute("data-qvx-name") != name) continue;
    Rect const r = detail::block_border_visual_rect(doc, i);
    return {r.x + r.w / 2, r.y + r.h / 2};
  }
  return {-1, -1};
}

// The named ancestors of the element under `p`, innermost first: the chain a hit there gives.
inline std::vector<std::string> named_path_at(Document& document, Point p) {
  detail::DocumentImpl& doc = document.impl();
  std::vector<std::string> out;
  for (int32_t i = detail::hit_test_blocks(doc, p.x, p.y); detail::valid_block_index(doc.model.blocks, i);
       i = doc.model.blocks[size_t(i)].parent) {
    dom::Element const* e = detail::element_for_block(doc, i);
    if (e && !e->get_attribute("data-qvx-name").empty()) out.emplace_back(e->get_attribute("data-qvx-name"));
    if (doc.model.blocks[size_t(i)].parent >= i) break;
  }
  return out;
}

// A heading that takes several lines in a narrow window: the cards below it move down.
inline constexpr char const* kLongHeading =
    "Board: four cards in three columns, two of them late, one blocked by review, one waiting for a "
    "release that has not been planned yet";

// Cards "card-a" .. "card-d" (buttons: the framework's sheet lights them on hover), a heading,
// and the toasts the state asks for above or below them. A click on a card selects it, shows a
// toast below the cards and rebuilds the view at once, as a host without a frame loop does.
struct Board {
  App& app;
  std::string heading = "Board";
  std::vector<std::string> cards{"a", "b", "c", "d"};
  std::vector<std::string> toasts_above, toasts_below;
  std::string selected;
  int clicks = 0;

  explicit Board(App& a) : app(a) {
    app.set_view([this](View& v) {
      v.paragraph(heading, {}, "heading");
      for (std::string const& t : toasts_above) v.paragraph("toast " + t, {}, "top-" + t);
      for (std::string const& c : cards) {
        v.button("card " + c + (c == selected ? " (selected)" : ""), c == selected, "card-" + c).on_click([this, c] {
          ++clicks;
          selected = c;
          toasts_below = {"picked-" + c};
          app.rebuild_view();
        });
      }
      for (std::string const& t : toasts_below) v.paragraph("toast " + t, {}, "bottom-" + t);
    });
  }
};

// A virtual list of 1000 rows in a host box.
struct ListPage {
  VirtualListProvider provider;

  explicit ListPage(App& app) {
    provider.item_count = [] { return std::size_t(1000); };
    provider.item_text = [](std::size_t i) { return "row " + std::to_string(i); };
    app.set_view([this](View& v) {
      View::Scope host = v.container("qvx-virtual-host");
      v.virtual_list("rows", provider);
    });
  }
};

// A shelf of two items and a tray, each named, for changes made between passes through widget
// references: the shelf is the items' parent, the tray their sibling.
struct Shelf {
  explicit Shelf(App& app) {
    app.set_view([](View& v) {
      View::Scope shelf = v.container({}, "shelf");
      v.button("item a", false, "item-a");
      v.button("item b", false, "item-b");
      View::Scope tray = v.container({}, "tray");
      v.paragraph("tray", {}, "tray-note");
    });
  }
};

// Items of 50 px in a 60 px scroller, for the wheel; the page is loaded as HTML.
inline constexpr char const* kScrollerPage =
    "<style>body{margin:0} #box{overflow:auto;height:60px;width:200px}"
    " .item{height:50px} .item:hover{background:rgb(200,30,30)}</style>"
    "<div id=box data-qvx-name=box><div class=item data-qvx-name=item0>0</div>"
    "<div class=item data-qvx-name=item1>1</div><div class=item data-qvx-name=item2>2</div></div>";

// The row elements of the list named "rows" whose style state holds `bit`, by "data-index"; the
// row element under a point.
inline std::vector<std::string> rows_in_state(Document& document, uint8_t bit) {
  detail::DocumentImpl& doc = document.impl();
  std::vector<std::string> out;
  dom::Node* root = doc.model.dom ? doc.model.dom->document_element() : nullptr;
  for (dom::Node* n = root; n; n = n->next_in_tree(root)) {
    dom::Element* const e = n->as_element();
    if (!e || e->get_attribute("data-index").empty()) continue;
    detail::ElementId const id = doc.styles.style_store.lookup(e);
    if (!id.is_none() && doc.styles.style_store.is_current(id) && (doc.styles.style_store.state_bits(id) & bit))
      out.emplace_back(e->get_attribute("data-index"));
  }
  return out;
}

inline std::string row_at(Document& document, Point p) {
  detail::DocumentImpl& doc = document.impl();
  for (int32_t i = 0; i < int32_t(doc.model.blocks.size()); ++i) {
    dom::Element const* e = detail::element_for_block(doc, i);
    if (!e || e->get_attribute("data-index").empty()) continue;
    Rect const r = detail::block_border_visual_rect(doc, i);
    if (r.x <= p.x && p.x < r.x + r.w && r.y <= p.y && p.y < r.y + r.h) return std::string(e->get_attribute("data-index"));
  }
  return "none";
}

}  // namespace quorvex::test
