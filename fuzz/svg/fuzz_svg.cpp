// Inline SVG path data and transform lists over arbitrary bytes, read on their own and painted
// through a recording painter.
//
// Input layout: the first line is a transform list, the rest path data; without a line break
// the whole input is both. The traps check what the readers promise: a well-formed path list
// whose size is bounded by the input, bounds that cover it, an identity for a list that applied
// nothing, and painting that records without faults.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dom/dom.hpp"
#include "framework/layout/svg/svg.hpp"
#include "framework/render/display_list.hpp"

using namespace quorvex;
using namespace quorvex::detail;

namespace {

void check_path_data(std::string_view data) {
  SvgPathBuilder b;
  bool const any = append_svg_path_data(b, data);
  if (any != !b.path.empty()) __builtin_trap();
  // An arc, the costliest command, needs at least seven bytes and gives four cubics.
  if (b.path.size() > 4 * data.size() + 8) __builtin_trap();
  PathReader reader(b.path.data(), b.path.size());
  PathCommand cmd;
  size_t read = 0;
  bool point = false;
  while (reader.next(cmd)) {
    read += cmd.op == kPathCubic ? 7 : cmd.op == kPathClose ? 1 : 3;
    point = point || cmd.op != kPathClose;
  }
  if (read != b.path.size()) __builtin_trap();
  if (point && !b.bounds_valid()) __builtin_trap();
}

void check_transform_list(std::string_view text) {
  SvgTransform m{2, 2, 2, 2, 2, 2};
  if (!parse_svg_transform_list(text, m) && !(m == SvgTransform{})) __builtin_trap();
  (void)svg_transform_scale(m);
}

// A path carrying the data and transform, with a gradient so that paints are placed too.
void paint(std::string_view transform, std::string_view data) {
  dom::DocumentPtr doc(dom::Document::create());
  if (!doc || !doc->parse("<div><svg viewBox='0 0 10 10'><linearGradient id='g'><stop/><stop offset='1'/>"
                          "</linearGradient><path fill='url(#g)' stroke='#000'/></svg></div>"))
    return;
  dom::Element* div = doc->body() ? doc->body()->first_element_child() : nullptr;
  dom::Element* svg = div ? div->first_element_child() : nullptr;
  dom::Element* path = svg ? svg->last_child()->as_element() : nullptr;
  if (!path || !path->set_attribute("d", data) || !path->set_attribute("transform", transform)) return;
  ComputedStyle computed;
  AnimatedStyle animated;
  SvgBlock block{div, {0, 0, 100, 100}, &computed, &animated, nullptr};
  SvgPathCache cache;
  DisplayListBuilder recorder;
  for (int frame = 0; frame < 2; ++frame) {  // the second frame takes the cached outline
    recorder.begin_frame(100, 100, 1);
    paint_direct_child_svgs(block, cache, recorder);
    recorder.end_frame();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* bytes, size_t size) {
  std::string_view const in(reinterpret_cast<char const*>(bytes), size);
  size_t const line = in.find('\n');
  std::string_view const transform = line == std::string_view::npos ? in : in.substr(0, line);
  std::string_view const data = line == std::string_view::npos ? in : in.substr(line + 1);
  check_path_data(data);
  check_transform_list(transform);
  paint(transform, data);
  return 0;
}
