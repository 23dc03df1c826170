// Style resolution over arbitrary markup and stylesheets: every element of the document is
// resolved from the root down, and the stylesheet text is also applied as a declaration list.
//
// Input layout: HTML, then a line "%%", then CSS (all of it is CSS when the line is missing).
// The traps check the ranges the style records promise.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "dom/dom.hpp"
#include "framework/style/style.hpp"

using namespace quorvex;
using namespace quorvex::detail;

namespace {

void check(ResolvedStyle const& s) {
  AnimatedStyle const& a = s.animated;
  if (!(a.opacity >= 0 && a.opacity <= 1)) __builtin_trap();
  if (s.computed.width_percent > 10000 || s.computed.flex_basis_percent > 100) __builtin_trap();
  if (s.computed.height_percent > 100 && s.computed.height_percent != ComputedStyle::kNoHeightPercent) __builtin_trap();
  if (s.computed.font_weight == 0 || s.computed.font_weight > 999) __builtin_trap();
  if (a.gradient_angle < 0 || a.gradient_angle > 359) __builtin_trap();
  if (s.box_shadows && s.box_shadows->size() < 2) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  std::string_view in(reinterpret_cast<char const*>(data), size);
  size_t split = in.find("\n%%\n");
  std::string_view html = split == std::string_view::npos ? std::string_view() : in.substr(0, split);
  std::string_view css = split == std::string_view::npos ? in : in.substr(split + 4);

  dom::DocumentPtr document(dom::Document::create());
  if (!document || !document->parse(html)) return 0;
  css::DocumentStyles::of(*document)->attach(css::Stylesheet::parse(css));
  auto resolver = make_style_resolver(document.get(), 1024, 768);

  std::unordered_map<dom::Element const*, ResolvedStyle> styles;
  ResolvedStyle root;
  for (dom::Node* n = document.get(); n; n = n->next_in_tree(nullptr)) {
    dom::Element* e = n->as_element();
    if (!e) continue;
    auto parent = styles.find(e->parent_element());
    ResolvedStyle style = resolver->resolve(e, parent == styles.end() ? root : parent->second);
    check(style);
    styles.emplace(e, std::move(style));
  }
  css::Declarations list = css::parse_declaration_list(css);
  resolver->apply_declarations(&list, root);
  check(root);
  return 0;
}
