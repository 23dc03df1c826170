// Shared by the inline SVG suites: small DOM documents, readable path dumps and a painter that
// keeps the path operations it receives.
#pragma once

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "../render/render_test_document.hpp"
#include "dom/dom.hpp"
#include "quorvex/painter.hpp"

namespace quorvex::test {

// A parsed HTML document.
class SvgDoc {
 public:
  explicit SvgDoc(std::string_view html) : doc_(dom::Document::create()) { doc_->parse(html); }

  dom::Document& document() { return *doc_; }
  // The n-th element (pre-order) whose local name equals `name` exactly; null when none.
  dom::Element* find(std::string_view name, int n = 0) const {
    for (dom::Node* node = doc_.get(); node; node = node->next_in_tree(nullptr)) {
      dom::Element* e = node->as_element();
      if (e && e->local_name() == name && n-- == 0) return e;
    }
    return nullptr;
  }
  dom::Element& get(std::string_view name, int n = 0) const {
    dom::Element* e = find(name, n);
    EXPECT_NE(e, nullptr) << "no <" << name << "> #" << n;
    return *e;
  }

 private:
  dom::DocumentPtr doc_;
};

// A number rounded to three decimals in its shortest form ("0" for -0).
inline std::string short_number(double v) {
  double const r = std::round(v * 1000) / 1000;
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, r == 0 ? 0.0 : r);
  return std::string(buf, res.ptr);
}

// A flat path list as "M x,y L x,y C x,y x,y x,y Z", commands separated by spaces.
inline std::string describe_path(float const* path, size_t count) {
  std::string out;
  detail::PathReader reader(path, count);
  detail::PathCommand cmd;
  while (reader.next(cmd)) {
    if (!out.empty()) out += ' ';
    int points = 1;
    if (cmd.op == kPathMove) out += 'M';
    if (cmd.op == kPathLine) out += 'L';
    if (cmd.op == kPathCubic) out += 'C', points = 3;
    if (cmd.op == kPathClose) out += 'Z', points = 0;
    for (int i = 0; i < points; ++i)
      out += (i ? " " : "") + short_number(cmd.args[2 * i]) + ',' + short_number(cmd.args[2 * i + 1]);
  }
  return out;
}
inline std::string describe_path(std::vector<float> const& path) { return describe_path(path.data(), path.size()); }

// Keeps every fill_path and stroke_path call; everything else draws nothing.
class PathCapture : public NullPainter {
 public:
  struct Call {
    bool stroke = false;
    std::vector<float> path;
    PathPaint paint;
    float width = 0;
    LineCap cap = LineCap::Butt;
    LineJoin join = LineJoin::Miter;
    std::string outline() const { return describe_path(path); }
  };
  std::vector<Call> calls;

  void fill_path(float const* path, size_t count, PathPaint const& paint) override {
    calls.push_back({false, {path, path + count}, paint});
  }
  void stroke_path(float const* path, size_t count, PathPaint const& paint, float width, LineCap cap,
                   LineJoin join) override {
    calls.push_back({true, {path, path + count}, paint, width, cap, join});
  }
};

}  // namespace quorvex::test
