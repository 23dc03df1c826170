#include "page_view.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "css/cascade.hpp"
#include "css/stylesheet.hpp"

namespace quorvex::preview {

// Elements and text runs alike; text runs are the anonymous flex items CSS makes of them.
struct PageView::Box {
  PageView const* view = nullptr;
  flex::Node* node = nullptr;
  BoxStyle style;
  bool is_text = false;
  std::string text;  // white space collapsed
};

namespace {

// What browsers give every page before its own sheets. It shares the page's cascade, so its
// selectors sit in :where() (no specificity) to lose against any page rule. Blocks lay out as
// flex columns here, so vertical margins add up instead of collapsing.
constexpr char kDefaultSheet[] = R"(
:where(head, script, style, title, meta, link, template) { display: none }
:where(body) { margin: 8px }
:where(h1) { font-size: 2em; font-weight: bold; margin: 0.67em 0 }
:where(h2) { font-size: 1.5em; font-weight: bold; margin: 0.83em 0 }
:where(h3) { font-size: 1.17em; font-weight: bold; margin: 1em 0 }
:where(h4) { font-weight: bold; margin: 1.33em 0 }
:where(p) { margin: 1em 0 }
:where(b, strong, th) { font-weight: bold }
:where(small) { font-size: smaller }
:where(ul, ol) { padding-left: 40px; margin: 1em 0 }
)";

// CSS white-space: normal: runs of blanks become one space; the ends are trimmed, as for the
// text of an anonymous flex item.
std::string collapse_space(std::string_view in) {
  std::string out;
  bool blank = false;
  for (char c : in) {
    if (c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f') {
      blank = !out.empty();
      continue;
    }
    if (blank) out += ' ';
    blank = false;
    out += c;
  }
  return out;
}

// Rows of `text` broken at `width`; calls fn(row text, row width) for each.
template <class Fn>
void for_each_row(vg::FontStore& fonts, vg::TextStyle const& style, std::string_view text, float width, Fn fn) {
  std::array<vg::TextRow, 32> rows;
  while (!text.empty()) {
    size_t const n = fonts.break_lines(style, text, width, rows);
    if (n == 0) break;
    for (size_t i = 0; i < n; ++i) fn(text.substr(rows[i].start, rows[i].end - rows[i].start), rows[i].width);
    if (n < rows.size() || rows[n - 1].next >= text.size()) break;
    text = text.substr(rows[n - 1].next);
  }
}

}  // namespace

PageView::PageView(vg::FontStore& fonts, int regular, int bold) : fonts_(fonts), regular_(regular), bold_(bold) {}
PageView::~PageView() = default;

vg::TextStyle PageView::text_style(BoxStyle const& s) const {
  vg::TextStyle t;
  t.font = s.bold ? bold_ : regular_;
  t.size = s.font_size;
  t.align = vg::AlignLeft | vg::AlignBaseline;
  return t;
}

float PageView::line_height(BoxStyle const& s) const {
  return s.line_height > 0 ? s.line_height : fonts_.metrics(text_style(s)).line_height;
}

flex::Size PageView::measure_text(flex::Node const& node, float width, flex::MeasureMode width_mode, float,
                                  flex::MeasureMode) {
  Box const& box = *static_cast<Box const*>(node.context());
  PageView const& view = *box.view;
  vg::TextStyle const style = view.text_style(box.style);
  float const full = view.fonts_.text_bounds(style, 0, 0, box.text);
  float w = full;
  int rows = 1;
  if (width_mode != flex::MeasureMode::Undefined && full > width) {
    w = 0;
    rows = 0;
    for_each_row(view.fonts_, style, box.text, width, [&](std::string_view, float row_width) {
      w = std::max(w, row_width);
      ++rows;
    });
    w = std::min(std::ceil(w), width);
  } else {
    w = std::ceil(w);
  }
  if (width_mode == flex::MeasureMode::Exactly) w = width;
  return {w, float(rows) * view.line_height(box.style)};
}

// The first line's baseline: half the leading, then the ascender (as paint_text places it).
float PageView::text_baseline(flex::Node const& node, float, float) {
  Box const& box = *static_cast<Box const*>(node.context());
  PageView const& view = *box.view;
  vg::TextMetrics const m = view.fonts_.metrics(view.text_style(box.style));
  return (view.line_height(box.style) - (m.ascender - m.descender)) * 0.5f + m.ascender;
}

bool PageView::load(std::string_view html, std::string& error) {
  document_.reset(dom::Document::create());
  if (!document_ || !document_->parse(html)) {
    error = "out of memory while parsing the page";
    return false;
  }
  dom::Document& doc = *document_;
  css::DocumentStyles* const cascade = css::DocumentStyles::of(doc);
  if (!cascade) {
    error = "out of memory while styling the page";
    return false;
  }
  css::DocumentStyles& styles = *cascade;
  styles.attach(css::Stylesheet::parse(kDefaultSheet));
  for (dom::Node* n = doc.first_child(); n; n = n->next_in_tree(&doc)) {
    dom::Element* e = n->as_element();
    if (!e) continue;
    if (e->is(dom::Namespace::Html, "style")) styles.attach(css::Stylesheet::parse(e->text_content()));
    if (e->has_attribute("style")) styles.parse_inline_style(*e);
  }
  dom::Element* root = doc.document_element();
  if (!root) {
    error = "the page has no root element";
    return false;
  }

  // The viewport is the initial containing block: the root's percentages refer to it.
  boxes_.clear();
  viewport_ = std::make_unique<flex::Node>();
  viewport_->set_flex_direction(flex::FlexDirection::Column);
  viewport_->set_align_items(flex::Align::Stretch);

  // Pre-order walk with an explicit stack: hostile nesting cannot exhaust the call stack.
  struct Pending {
    dom::Node* node;
    flex::Node* parent;
    Box const* parent_box;
  };
  std::vector<Pending> stack{{root, viewport_.get(), nullptr}};
  std::vector<dom::Node*> children;
  Box const* body_box = nullptr;
  while (!stack.empty()) {
    Pending const p = stack.back();
    stack.pop_back();
    auto box = std::make_unique<Box>();
    box->view = this;
    if (dom::Text const* t = p.node->as_text()) {
      box->text = collapse_space(t->data());
      if (box->text.empty() || !p.parent_box) continue;
      box->is_text = true;
      box->style = p.parent_box->style;  // inherited text properties; a plain item otherwise
      box->style.layout = flex::Style{};
      box->style.layout.flex_shrink = p.parent_box->style.flex_container ? 1 : 0;
      box->style.layout.box_sizing = flex::BoxSizing::ContentBox;
      box->style.background = box->style.shadow_color = {0, 0, 0, 0};
      box->style.has_gradient = box->style.has_shadow = false;
      box->style.opacity = 1;
    } else if (dom::Element const* e = p.node->as_element()) {
      box->style = compute_style(*e, p.parent_box ? &p.parent_box->style : nullptr);
      if (box->style.hidden) continue;
      if (e == doc.body()) body_box = box.get();
    } else {
      continue;  // comments
    }
    auto node = std::make_unique<flex::Node>();
    node->set_style(box->style.layout);
    node->set_context(box.get());
    if (box->is_text) {
      node->set_measure_function(&PageView::measure_text);
      node->set_baseline_function(&PageView::text_baseline);
      // The engine has no automatic minimum size: a text run never gets narrower than
      // its longest word.
      vg::TextStyle const ts = text_style(box->style);
      float longest = 0;
      std::string_view rest = box->text;
      while (!rest.empty()) {
        size_t const sp = rest.find(' ');
        longest = std::max(longest, fonts_.text_bounds(ts, 0, 0, rest.substr(0, sp)));
        rest = sp == std::string_view::npos ? std::string_view{} : rest.substr(sp + 1);
      }
      node->set_min_width(std::ceil(longest));
    }
    box->node = &p.parent->append_child(std::move(node));
    if (!box->is_text) {
      children.clear();
      for (dom::Node* c = p.node->first_child(); c; c = c->next_sibling()) children.push_back(c);
      for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({*it, box->node, box.get()});
    }
    boxes_.push_back(std::move(box));
  }

  // CSS paints the root's background over the whole canvas, or the body's when the root has none.
  canvas_ = {1, 1, 1, 1};
  Box const* root_box = boxes_.empty() ? nullptr : boxes_.front().get();
  if (root_box && root_box->style.background.a > 0)
    canvas_ = root_box->style.background;
  else if (body_box && body_box->style.background.a > 0)
    canvas_ = body_box->style.background;
  width_ = height_ = -1;
  return true;
}

void PageView::layout(float width, float height) {
  if (!viewport_ || (width == width_ && height == height_)) return;
  width_ = width;
  height_ = height;
  viewport_->set_width(width);
  viewport_->set_height(height);
  flex::calculate_layout(*viewport_, width, height);
  content_height_ = 0;
  std::vector<std::pair<flex::Node const*, float>> stack{{viewport_.get(), 0.0f}};
  while (!stack.empty()) {
    auto const [node, top] = stack.back();
    stack.pop_back();
    float const y = top + node->layout().top;
    content_height_ = std::max(content_height_, y + node->layout().height);
    for (size_t i = 0; i < node->child_count(); ++i) stack.push_back({node->child(i), y});
  }
}

void PageView::paint(vg::Context& ctx, vg::TextRenderer& text, float scroll_y) const {
  if (!viewport_) return;
  ctx.save();
  ctx.translate(0, -scroll_y);
  struct Item {
    flex::Node const* node;
    float x, y, alpha;
  };
  std::vector<Item> stack;
  for (size_t i = viewport_->child_count(); i-- > 0;) stack.push_back({viewport_->child(i), 0, 0, 1});
  while (!stack.empty()) {
    Item const it = stack.back();
    stack.pop_back();
    flex::Layout const& l = it.node->layout();
    Box const& box = *static_cast<Box const*>(it.node->context());
    float const x = it.x + l.left, y = it.y + l.top;
    float const alpha = it.alpha * box.style.opacity;
    ctx.set_global_alpha(alpha);
    if (box.is_text)
      paint_text(text, ctx, box, x, y, l.width);
    else
      paint_box(ctx, box, x, y, l.width, l.height);
    for (size_t i = it.node->child_count(); i-- > 0;) stack.push_back({it.node->child(i), x, y, alpha});
  }
  ctx.restore();
}

void PageView::paint_box(vg::Context& ctx, Box const& box, float x, float y, float w, float h) const {
  BoxStyle const& s = box.style;
  if (w <= 0 || h <= 0) return;
  // Corner radii, scaled down together when adjacent ones would overlap (as CSS does).
  std::array<float, 4> r;
  for (int i = 0; i < 4; ++i) r[i] = std::max(0.0f, resolve_radius(s.radius[i], std::min(w, h)));
  float scale = 1;
  auto fit = [&](float a, float b, float side) {
    if (a + b > side) scale = std::min(scale, side / (a + b));
  };
  fit(r[0], r[1], w), fit(r[3], r[2], w), fit(r[0], r[3], h), fit(r[1], r[2], h);
  for (float& v : r) v *= scale;

  if (s.has_shadow && s.shadow_color.a > 0) {
    float const sp = s.shadow_spread, blur = s.shadow_blur;
    float const bx = x + s.shadow_x - sp, by = y + s.shadow_y - sp, bw = w + 2 * sp, bh = h + 2 * sp;
    vg::ColorF clear = s.shadow_color;
    clear.a = 0;
    ctx.begin_path();
    ctx.rect(bx - blur, by - blur, bw + 2 * blur, bh + 2 * blur);
    ctx.set_fill_paint(vg::box_gradient(bx, by, bw, bh, r[0] + sp, std::max(blur, 0.5f), s.shadow_color, clear));
    ctx.fill();
  }
  if (s.background.a > 0 || s.has_gradient) {
    ctx.begin_path();
    ctx.rounded_rect_varying(x, y, w, h, r[0], r[1], r[2], r[3]);
    if (s.background.a > 0) {
      ctx.set_fill_color(s.background);
      ctx.fill();
    }
    if (s.has_gradient) {
      // The CSS gradient line: through the centre at the angle, long enough that the
      // corners get the end colours.
      float const a = s.gradient_angle * float(M_PI) / 180.0f;
      float const dx = std::sin(a), dy = -std::cos(a);
      float const half = std::abs(w * 0.5f * dx) + std::abs(h * 0.5f * dy);
      float const cx = x + w * 0.5f, cy = y + h * 0.5f;
      ctx.set_fill_paint(vg::linear_gradient(cx - dx * half, cy - dy * half, cx + dx * half, cy + dy * half,
                                             s.gradient_from, s.gradient_to));
      ctx.fill();
    }
  }
  // Borders: the ring between the border box and the padding box.
  auto const& b = s.layout.border;
  float const bl = b[size_t(flex::Edge::Left)].is_defined() ? b[size_t(flex::Edge::Left)].value : 0;
  float const bt = b[size_t(flex::Edge::Top)].is_defined() ? b[size_t(flex::Edge::Top)].value : 0;
  float const br = b[size_t(flex::Edge::Right)].is_defined() ? b[size_t(flex::Edge::Right)].value : 0;
  float const bb = b[size_t(flex::Edge::Bottom)].is_defined() ? b[size_t(flex::Edge::Bottom)].value : 0;
  if (bl + bt + br + bb <= 0) return;
  auto const& c = s.border_color;
  auto ring = [&] {
    ctx.begin_path();
    ctx.rounded_rect_varying(x, y, w, h, r[0], r[1], r[2], r[3]);
    float const iw = std::max(0.0f, w - bl - br), ih = std::max(0.0f, h - bt - bb);
    ctx.rounded_rect_varying(x + bl, y + bt, iw, ih, std::max(0.0f, r[0] - std::max(bl, bt)),
                             std::max(0.0f, r[1] - std::max(br, bt)), std::max(0.0f, r[2] - std::max(br, bb)),
                             std::max(0.0f, r[3] - std::max(bl, bb)));
    ctx.path_winding(vg::Solidity::Hole);
  };
  size_t const L = size_t(flex::Edge::Left), T = size_t(flex::Edge::Top), R = size_t(flex::Edge::Right),
               B = size_t(flex::Edge::Bottom);
  if (bl > 0 && bt > 0 && br > 0 && bb > 0 && c[L] == c[T] && c[T] == c[R] && c[R] == c[B]) {
    ring();
    ctx.set_fill_color(c[T]);
    ctx.fill();
    return;
  }
  // Otherwise each side is the part of the ring inside its own strip of the box. Where a side
  // has no width the two outlines coincide, and their antialiased edges would leave a hairline.
  struct Strip {
    float sx, sy, sw, sh, width;
    size_t edge;
  } const strips[4] = {{x, y, w, bt, bt, T},
                       {x, y + h - bb, w, bb, bb, B},
                       {x, y + bt, bl, h - bt - bb, bl, L},
                       {x + w - br, y + bt, br, h - bt - bb, br, R}};
  for (Strip const& st : strips) {
    if (st.width <= 0 || st.sw <= 0 || st.sh <= 0) continue;
    ctx.save();
    ctx.intersect_scissor(st.sx, st.sy, st.sw, st.sh);
    ring();
    ctx.set_fill_color(c[st.edge]);
    ctx.fill();
    ctx.restore();
  }
}

void PageView::paint_text(vg::TextRenderer& text, vg::Context& ctx, Box const& box, float x, float y, float w) const {
  BoxStyle const& s = box.style;
  vg::TextStyle const style = text_style(s);
  vg::TextMetrics const m = fonts_.metrics(style);
  float const lh = line_height(s);
  // Half-leading above and below the glyphs, as CSS places a line's text.
  float baseline = y + (lh - (m.ascender - m.descender)) * 0.5f + m.ascender;  // as text_baseline
  ctx.set_font_id(style.font);
  ctx.set_font_size(style.size);
  ctx.set_text_align(vg::AlignLeft | vg::AlignBaseline);
  ctx.set_fill_color(s.color);
  // Break exactly as measuring did, at the width the layout gave the run (plus rounding slack).
  for_each_row(fonts_, style, box.text, w + 0.5f, [&](std::string_view row, float row_width) {
    float rx = x;
    if (s.text_align == vg::AlignCenter)
      rx = x + (w - row_width) * 0.5f;
    else if (s.text_align == vg::AlignRight)
      rx = x + w - row_width;
    text.text(rx, baseline, row);
    baseline += lh;
  });
}

}  // namespace quorvex::preview
