// A block holding inline SVG, painted onto a PathCapture with a path cache that outlives frames.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "framework/layout/svg/svg_render.hpp"
#include "svg_test_support.hpp"

namespace quorvex::test {

struct SvgScene {
  explicit SvgScene(std::string_view markup) : doc("<div>" + std::string(markup) + "</div>") {}

  // One frame: the svg children of the div painted onto `rect`.
  std::vector<PathCapture::Call> const& paint(Rect rect = {0, 0, 100, 100}) {
    painter.calls.clear();
    detail::SvgBlock block;
    block.element = doc.find("div");
    block.rect = rect;
    block.computed = &computed;
    block.animated = &animated;
    block.custom_properties = custom_properties;
    detail::paint_direct_child_svgs(block, cache, painter);
    return painter.calls;
  }

  SvgDoc doc;
  detail::SvgPathCache cache;
  PathCapture painter;
  detail::ComputedStyle computed;
  detail::AnimatedStyle animated;
  std::shared_ptr<detail::CustomPropertyMap const> custom_properties;
};

}  // namespace quorvex::test
