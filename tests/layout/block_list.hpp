// Hand-built block lists for the layout tests: a document record without a DOM whose blocks and
// computed styles are set directly, and a painter with fixed, simple metrics.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <initializer_list>
#include <utility>

#include "../render/render_test_document.hpp"
#include "dom/dom.hpp"
#include "framework/document/document_impl.hpp"

namespace quorvex::test {

using CS = detail::ComputedStyle;

// Blocks added in pre-order, each with its own synthetic style slot.
class BlockBuilder {
 public:
  detail::DocumentImpl doc;

  int add(int parent, CS const& style = CS(), std::string tag = "div") {
    Block b;
    b.element = doc.styles.style_store.acquire_synthetic();
    doc.styles.style_store.set_computed(b.element, style);
    b.tag = std::move(tag);
    b.parent = parent;
    doc.model.blocks.push_back(std::move(b));
    return int(doc.model.blocks.size()) - 1;
  }
  int text(int parent, std::string text, CS const& style = CS()) {
    int const i = add(parent, style, "#text");
    doc.model.blocks[size_t(i)].text = std::move(text);
    return i;
  }
  int run(int parent) {
    CS s;
    s.display = CS::Display::Flex;
    s.flex_wrap = CS::FlexWrap::Wrap;
    s.align_items = CS::AlignItems::Baseline;
    int const i = add(parent, s, "");
    doc.model.blocks[size_t(i)].inline_run = true;
    return i;
  }
  // Puts a detached element with these attributes behind the block (blocks read their id, classes
  // and attributes from their element); its style stays the block's.
  void give_element(int i, std::initializer_list<std::pair<std::string_view, std::string_view>> attrs) {
    Block& b = doc.model.blocks[size_t(i)];
    dom::Element* e = elements_->create_element(b.tag.empty() ? std::string_view("div") : b.tag.view());
    for (auto const& [name, value] : attrs) e->set_attribute(name, value);
    detail::ComputedStyle const style = doc.styles.style_store.computed(b.element);
    b.element = doc.styles.style_store.acquire(e);
    doc.styles.style_store.set_computed(b.element, style);
  }
  Block& operator[](int i) { return doc.model.blocks[size_t(i)]; }
  CS const& style(int i) const { return doc.styles.style_store.computed(doc.model.blocks[size_t(i)].element); }
  Rect rect(int i) const { return doc.model.blocks[size_t(i)].rect; }

 private:
  dom::DocumentPtr elements_{dom::Document::create()};
};

// A column flex container 100 px tall over two 80 px items with a 6 px bottom margin; the first
// (`shrunk`) holds its 80 px as a child under 4 px of padding, so the engine shrinks it below its
// content, while the second's own height holds it.
struct ShrunkColumn {
  int column, shrunk, other;
};
inline ShrunkColumn add_shrunk_column(BlockBuilder& b) {
  CS column;
  column.display = CS::Display::Flex;
  column.flex_direction = CS::FlexDirection::Column;
  column.height = 100;
  int const col = b.add(-1, column);
  CS item;
  item.padding_top = 4;
  int const a = b.add(col, item);
  CS tall;
  tall.height = 80;
  tall.margin_bottom = 6;
  b.add(a, tall);
  return {col, a, b.add(col, tall)};
}

// Fonts are numbered by size; a character is half the font size wide; every font has the same
// ascent and line height; text boxes wrap by characters.
// An average advance and a glyph box width (times the font size) are given when set.
class FixedPainter : public NullPainter {
 public:
  float ascent = 12, line_height = 16;
  float avg_char = 0, max_char = 0;
  Size image{200, 100};

  uint32_t resolve_font(std::string_view, int size, int, bool) override { return uint32_t(size > 0 ? size : 16); }
  int measure_text(uint32_t font, std::string_view text) override {
    return int(std::ceil(float(text.size()) * float(font) * 0.5f));
  }
  TextMetrics text_metrics(uint32_t font) override {
    return {ascent, line_height - ascent, line_height, avg_char * float(font), max_char * float(font)};
  }
  Size measure_text_box(uint32_t font, std::string_view text, float max_width, float lh, float) override {
    float const w = float(text.size()) * float(font) * 0.5f;
    float const lines = max_width >= 60000 || w <= max_width ? 1.0f : std::ceil(w / std::max(max_width, 1.0f));
    float const line = lh > 0 ? lh * float(font) : line_height;
    return {int(std::ceil(std::min(w, max_width))), int(std::ceil(line * lines))};
  }
  uint32_t load_image(std::string_view path) override { return path.empty() ? 0 : 7; }
  Size image_size(uint32_t id) override { return id == 7 ? image : Size{}; }
};

}  // namespace quorvex::test
