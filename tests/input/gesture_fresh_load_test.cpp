// Random pointer gestures over a framework tree (hovers, clicks on rows and chevrons, row drags
// that drop or not) under :hover and :active rules of every reach (on the row itself, on labels
// below a hovered or pressed row or tree, hidden tips a hovered row shows, inherited and
// layout-affecting values) leave the rows shown and hidden as the tree's rule says, and the
// blocks, the styles and the layout equal to those of a fresh load of the resulting DOM with the
// interaction states of the pointer's place, and no state bit on an element the pointer is not
// over or pressing.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "block_dump.hpp"
#include "control_test_helpers.hpp"
#include "framework/document/controls/control_values.hpp"
#include "framework/document/controls/tree_controls.hpp"
#include "framework/document/styles/rebuild.hpp"

namespace quorvex::detail {
namespace {

using test::ControlPage;

constexpr char kSheet[] =
    "<style>body{margin:0} .plx-tree{width:300px} .plx-tree__row{display:flex;height:20px;color:rgb(10,10,10)} "
    ".plx-tree__row[hidden]{display:none} .plx-tree__chevron{width:10px;height:10px} "
    ".plx-tree__row--drop-before{border-top:2px solid blue} .plx-tree__row--drop-after{border-bottom:2px solid blue} "
    ".plx-tree__row--drop-into{background:#ccd} .tip{display:none} "
    ".plx-tree__row:hover{background:#eee} .plx-tree__row:active{color:rgb(200,0,0)} "
    ".plx-tree:hover .label{font-size:13px} .plx-tree__row:active .label{padding-left:3px} "
    ".plx-tree__row:hover .tip{display:block;height:6px} div:hover > span{text-decoration:underline} "
    "body:active{background:#fafafa} .plx-tree__row--draggable:active .label{font-size:11px}</style>";

// Rows r0..: depth, an open, closed or no chevron, a label and a tip; the rows' hidden attributes
// and the chevrons' leaf classes as the tree keeps them; `extra_rules` added to the sheet.
std::string page(std::mt19937& rng, int rows, std::string const& extra_rules) {
  struct Row {
    int depth;
    int chevron;  // 0 none, 1 closed, 2 open
  };
  std::vector<Row> list;
  int depth = 0;
  for (int i = 0; i < rows; ++i) {
    depth = i == 0 ? 0 : std::min<int>(depth + 1, int(rng() % 3));
    list.push_back({depth, int(rng() % 3)});
  }
  std::string html = std::string(kSheet) + "<style>" + extra_rules +
                     "</style><div id=tree class=plx-tree data-qvx-name=tree data-plx-select=single>";
  for (int i = 0; i < rows; ++i) {
    std::string const n = std::to_string(i);
    // Shown while every row it hangs under has a chevron open over a child one level deeper, or
    // no chevron.
    auto has_child = [&](int r) {
      for (int j = r + 1; j < rows && list[size_t(j)].depth > list[size_t(r)].depth; ++j)
        if (list[size_t(j)].depth == list[size_t(r)].depth + 1) return true;
      return false;
    };
    bool shown = true;
    for (int r = i, below = list[size_t(i)].depth; r-- > 0 && below > 0;) {
      if (list[size_t(r)].depth >= below) continue;
      below = list[size_t(r)].depth;
      shown = shown && (list[size_t(r)].chevron == 0 || (list[size_t(r)].chevron == 2 && has_child(r)));
    }
    html += "<div id=r" + n + " class=plx-tree__row style='--depth:" + std::to_string(list[size_t(i)].depth) +
            "' data-plx-value=r" + n + (shown ? ">" : " hidden>");
    if (list[size_t(i)].chevron)
      html += "<span id=c" + n + " class='plx-tree__chevron" + (list[size_t(i)].chevron == 2 ? " plx-tree__chevron--open" : "") +
              (has_child(i) ? "" : " plx-tree__chevron--leaf") + "'></span>";
    html += "<span id=l" + n + " class=label>row " + n + "</span><div id=t" + n + " class=tip></div></div>";
  }
  return html + "</div><div id=after style='height:40px'>after</div>";
}

// The rows in order as "id depth", "-" before a hidden one and "L" after one whose chevron is a
// leaf; with `expected`, the hidden marks and leaves as the tree's rule gives them instead.
std::string rows_of(ControlPage& p, bool expected) {
  std::vector<dom::Element*> rows;
  collect_tree_rows(p.el("tree"), rows);
  std::vector<int> depths;
  for (dom::Element* r : rows) depths.push_back(tree_row_depth(r));
  auto chevron = [&](size_t i) { return first_descendant_with_class(rows[i], "plx-tree__chevron"); };
  auto has_child = [&](size_t i) {
    for (size_t j = i + 1; j < rows.size() && depths[j] > depths[i]; ++j)
      if (depths[j] == depths[i] + 1) return true;
    return false;
  };
  std::string out;
  for (size_t i = 0; i < rows.size(); ++i) {
    bool hidden = rows[i]->has_attribute("hidden");
    bool leaf = chevron(i) && class_list_contains(chevron(i), "plx-tree__chevron--leaf");
    if (expected) {
      hidden = false;
      for (size_t r = i, below = size_t(depths[i]); r-- > 0 && below > 0;) {
        if (size_t(depths[r]) >= below) continue;
        below = size_t(depths[r]);
        bool const open = !chevron(r) || (has_child(r) && class_list_contains(chevron(r), "plx-tree__chevron--open"));
        hidden = hidden || !open;
      }
      leaf = chevron(i) && !has_child(i);
    }
    out += std::string(out.empty() ? "" : " ") + (hidden ? "-" : "") + std::string(rows[i]->get_attribute("id")) +
           std::to_string(depths[i]) + (leaf ? "L" : "");
  }
  return out;
}

// The state bits of every element with an id, as "id:bits" for those that have any.
std::vector<std::string> state_bits_of(Document& doc) {
  std::vector<std::string> out;
  DocumentImpl& d = doc.impl();
  dom::Node* root = d.model.dom->document_element();
  for (dom::Node* n = root; n; n = n->next_in_tree(root)) {
    dom::Element* e = n->as_element();
    if (!e) continue;
    ElementId const id = d.styles.style_store.lookup(e);
    uint8_t const bits = d.styles.style_store.is_current(id) ? d.styles.style_store.state_bits(id) : 0;
    if (bits) out.push_back(std::string(e->local_name()) + "#" + std::string(e->get_attribute("id")) + ":" +
                            std::to_string(bits));
  }
  return out;
}

// Every block: the dump line's facts, its laid-out box and the style fields layout and paint read.
// What lies below a block that displays nothing is neither laid out nor painted, so how it is
// split into blocks does not count (a restyle keeps the split of its last display): left out,
// the kept blocks numbered among themselves.
std::vector<std::string> blocks_of(Document& doc) {
  DocumentImpl& d = doc.impl();
  std::vector<std::string> out;
  std::vector<int32_t> kept(d.model.blocks.size(), -1);
  std::vector<uint8_t> none(d.model.blocks.size(), 0);
  for (size_t i = 0; i < d.model.blocks.size(); ++i) {
    Block const& b = d.model.blocks[i];
    bool const element = element_for_block(d, int32_t(i)) != nullptr;
    bool const displays_nothing =
        element && d.styles.style_store.computed(b.element).display == ComputedStyle::Display::None;
    if (b.parent >= 0 && (none[size_t(b.parent)] || kept[size_t(b.parent)] < 0)) {
      none[i] = 1;
      continue;
    }
    none[i] = displays_nothing;
    kept[i] = int32_t(out.size());
    std::string line = std::to_string(kept[i]) + " " + std::string(b.inline_run ? "[run]" : b.tag.view()) + " ^" +
                       std::to_string(b.parent >= 0 ? kept[size_t(b.parent)] : -1) + " '" + b.text + "' @" +
                       std::to_string(b.rect.x) + "," + std::to_string(b.rect.y) + " " + std::to_string(b.rect.w) +
                       "x" + std::to_string(b.rect.h);
    if (dom::Element const* e = element_for_block(d, int32_t(i))) {
      ComputedStyle const& c = d.styles.style_store.computed(b.element);
      AnimatedStyle const& a = d.styles.style_store.animated(b.element);
      line += " #" + std::string(e->get_attribute("id")) + " colour " + std::to_string(a.color) + " bg " +
              std::to_string(a.background_color) + " font " + std::to_string(c.font_size) + " pad " +
              std::to_string(c.padding_left) + " display " + std::to_string(int(c.display)) + " deco " +
              std::to_string(int(c.text_decoration)) + " border " + std::to_string(c.border_top_width) + "/" +
              std::to_string(c.border_bottom_width);
    }
    out.push_back(line);
  }
  return out;
}

// The same DOM loaded afresh, with hover on the elements with blocks from `hovered` up and active
// on those from `active` up (ids of the live document's elements; empty for none), styled by a full
// collection.
void load_fresh(ControlPage& fresh, std::string const& hovered, std::string const& active) {
  DocumentImpl& d = fresh.impl();
  auto mark = [&](std::string const& id, uint8_t bit) {
    if (id.empty()) return;
    for (dom::Element* e = fresh.el(id); e; e = e->parent_element())
      if (block_index_for_exact_element(d, e) >= 0) d.styles.style_store.state_bits(d.styles.style_store.acquire(e)) |= bit;
  };
  mark(hovered, kStateHover);
  mark(active, kStateActive);
  recollect_blocks_from_current_dom(d);
  fresh.doc.layout(400, 300);
}

std::string id_of_block(DocumentImpl& d, int32_t block) {
  dom::Element* e = element_for_block_or_ancestor(d, block);
  return e ? std::string(e->get_attribute("id")) : std::string();
}

// The first line where the two lists differ, as "live | fresh"; empty when they are equal.
std::string first_difference(std::vector<std::string> const& live, std::vector<std::string> const& fresh) {
  for (size_t i = 0; i < std::max(live.size(), fresh.size()); ++i) {
    std::string const a = i < live.size() ? live[i] : "<none>", b = i < fresh.size() ? fresh[i] : "<none>";
    if (a != b) return a + " | " + b;
  }
  return {};
}

Point random_point(std::mt19937& rng) { return {int32_t(5 + rng() % 290), int32_t(rng() % 260)}; }

TEST(GestureFreshLoad, HoversClicksAndDropsLeaveWhatAFreshLoadGives) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    std::mt19937 rng(seed);
    // Every other page has a rule that reads the rows' positions: a drop there cannot keep the
    // moved rows' blocks as they are.
    ControlPage live(page(rng, 6 + int(seed % 4) * 3, seed % 2 ? "" : ".plx-tree__row:nth-child(2n){padding-left:2px}"));
    for (int step = 0; step < 30; ++step) {
      int const kind = int(rng() % 4);
      bool held = false;
      Point const a = random_point(rng), b = random_point(rng);
      if (kind == 0) {
        live.drag(a.x, a.y);
      } else if (kind == 1) {
        live.click(a.x, a.y);
      } else {
        // A row drag: past the threshold, onto another place, released unless the step checks
        // the held press.
        live.press(a.x, a.y);
        live.drag(a.x, a.y + (a.y > 100 ? -12 : 12));
        live.drag(b.x, b.y);
        held = kind == 3 && rng() % 2;
        if (!held) live.release(b.x, b.y);
      }
      live.doc.layout(400, 300);
      DocumentImpl& d = live.impl();
      std::string const hovered = id_of_block(d, d.input.hovered_block), active = id_of_block(d, d.input.active_block);
      std::string const markup = dom::outer_html(d.model.dom->document_element());
      ControlPage fresh(markup);
      load_fresh(fresh, hovered, active);
      SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step) + " kind " + std::to_string(kind));
      ASSERT_EQ(test::check_preorder(d.model.blocks), "");
      ASSERT_EQ(rows_of(live, false), rows_of(live, true));
      ASSERT_EQ(state_bits_of(live.doc), state_bits_of(fresh.doc));
      ASSERT_EQ(first_difference(blocks_of(live.doc), blocks_of(fresh.doc)), "");
      if (held) live.release(b.x, b.y);
      live.changes();
    }
  }
}

}  // namespace
}  // namespace quorvex::detail
