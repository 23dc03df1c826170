// The reader of transform lists.
#include <cmath>
#include <numbers>
#include <vector>

#include "framework/layout/svg/svg_geometry.hpp"
#include "framework/core/ascii.hpp"
#include "framework/style/number_list.hpp"

namespace quorvex::detail {

namespace {

SvgTransform translation(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }

SvgTransform rotation(std::vector<double> const& n) {
  double const angle = n[0] * std::numbers::pi / 180;
  double const cos_a = std::cos(angle), sin_a = std::sin(angle);
  SvgTransform const r{cos_a, sin_a, -sin_a, cos_a, 0, 0};
  if (n.size() < 3) return r;
  return translation(n[1], n[2]) * r * translation(-n[1], -n[2]);
}

// The matrix of one function; false for an unknown name or too few numbers.
bool function_matrix(std::string_view name, std::vector<double> const& n, SvgTransform& out) {
  if (n.empty()) return false;
  if (iequals_ascii(name, "translate")) {
    out = translation(n[0], n.size() > 1 ? n[1] : 0);
  } else if (iequals_ascii(name, "scale")) {
    double const sy = n.size() > 1 ? n[1] : n[0];
    out = {n[0], 0, 0, sy, 0, 0};
  } else if (iequals_ascii(name, "rotate")) {
    out = rotation(n);
  } else if (iequals_ascii(name, "matrix") && n.size() >= 6) {
    out = {n[0], n[1], n[2], n[3], n[4], n[5]};
  } else {
    return false;  // skewX, skewY and any other name are not supported
  }
  return true;
}

}  // namespace

bool parse_svg_transform_list(std::string_view text, SvgTransform& out) {
  out = {};
  bool applied = false;
  std::vector<double> numbers;
  size_t pos = 0;
  for (;;) {
    while (pos < text.size() && (is_ascii_ws(text[pos]) || text[pos] == ',')) ++pos;
    if (pos >= text.size()) break;
    size_t const open = text.find('(', pos);
    if (open == std::string_view::npos) break;
    size_t const close = text.find(')', open);
    if (close == std::string_view::npos) break;
    numbers.clear();
    // A bad token ends the arguments; the numbers before it still count.
    parse_number_list(text.substr(open + 1, close - open - 1), numbers);
    SvgTransform m;
    if (function_matrix(trim_ascii_ws(text.substr(pos, open - pos)), numbers, m)) {
      out = out * m;
      applied = true;
    }
    pos = close + 1;
  }
  return applied;
}

}  // namespace quorvex::detail
