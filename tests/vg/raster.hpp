// A one-sample-per-pixel software rasteriser for recorded calls. It shades coverage the way
// a back end does (u/v coverage with the stroke multiplier; nonzero stencil for fills that are
// not a single convex path) and keeps the maximum where triangles overlap, as stencilled
// strokes do. Sums of coverage then approximate covered areas.
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "vg/recording_backend.hpp"

namespace quorvex::vg::test {

class Raster {
 public:
  Raster(int w, int h) : w_(w), h_(h), cov_(size_t(w * h), 0.0f), wind_(size_t(w * h), 0) {}

  void draw(RecordingBackend::Call const& call) {
    using Kind = RecordingBackend::CallKind;
    if (call.kind == Kind::Stroke) {
      float const mult = (call.stroke_width * 0.5f + call.fringe * 0.5f) / call.fringe;
      for (auto const& p : call.paths) strip(p.stroke, mult, nullptr);
      return;
    }
    if (call.kind != Kind::Fill) return;
    std::vector<float> layer(cov_.size(), 0.0f);
    bool const direct = call.paths.size() == 1 && call.paths[0].convex;
    if (direct) {
      for (auto const& p : call.paths) fan(p.fill, &layer);
      for (auto const& p : call.paths) strip_into(p.stroke, 1.0f, layer, nullptr);
    } else {
      std::fill(wind_.begin(), wind_.end(), 0);
      for (auto const& p : call.paths) stencil_fan(p.fill);
      for (auto const& p : call.paths) strip_into(p.stroke, 1.0f, layer, &wind_);
      for (size_t i = 0; i < layer.size(); ++i)
        if (wind_[i] != 0) layer[i] = 1.0f;
    }
    for (size_t i = 0; i < cov_.size(); ++i) cov_[i] = std::max(cov_[i], layer[i]);
  }

  float at(int x, int y) const { return cov_[size_t(y * w_ + x)]; }
  double sum() const {
    double s = 0;
    for (float c : cov_) s += c;
    return s;
  }
  // Pixels that are neither empty nor full.
  int partial() const {
    int n = 0;
    for (float c : cov_) n += (c > 0.02f && c < 0.98f);
    return n;
  }

 private:
  template <class F>
  void triangle(Vertex const& a, Vertex const& b, Vertex const& c, F&& shade) {
    float const area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (std::fabs(area) < 1e-9f) return;
    int const x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}))));
    int const x1 = std::min(w_ - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
    int const y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}))));
    int const y1 = std::min(h_ - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        // Pixel centres nudged off the exact half-pixel grid, so that samples never lie on
        // a shared edge and no tie-breaking rule is needed.
        float const px = float(x) + 0.5f + 1.3e-4f, py = float(y) + 0.5f + 0.7e-4f;
        float const wa = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) / area;
        float const wb = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) / area;
        float const wc = 1.0f - wa - wb;
        if (wa < 0 || wb < 0 || wc < 0) continue;
        shade(size_t(y * w_ + x), wa, wb, wc, area > 0 ? 1 : -1);
      }
  }

  void fan(std::vector<Vertex> const& v, std::vector<float>* layer) {
    for (size_t i = 2; i < v.size(); ++i)
      triangle(v[0], v[i - 1], v[i], [&](size_t px, float, float, float, int) { (*layer)[px] = 1.0f; });
  }

  void stencil_fan(std::vector<Vertex> const& v) {
    for (size_t i = 2; i < v.size(); ++i)
      triangle(v[0], v[i - 1], v[i], [&](size_t px, float, float, float, int s) { wind_[px] += s; });
  }

  void strip(std::vector<Vertex> const& v, float mult, std::vector<int> const* mask) {
    strip_into(v, mult, cov_, mask);
  }

  void strip_into(std::vector<Vertex> const& v, float mult, std::vector<float>& out, std::vector<int> const* mask) {
    for (size_t i = 2; i < v.size(); ++i) {
      Vertex const& a = v[i - 2];
      Vertex const& b = v[i - 1];
      Vertex const& c = v[i];
      triangle(a, b, c, [&](size_t px, float wa, float wb, float wc, int) {
        if (mask && (*mask)[px] != 0) return;
        float const u = wa * a.u + wb * b.u + wc * c.u;
        float const vv = wa * a.v + wb * b.v + wc * c.v;
        float const cov = std::min(1.0f, (1.0f - std::fabs(2 * u - 1)) * mult) * std::min(1.0f, vv);
        out[px] = std::max(out[px], cov);
      });
    }
  }

  int w_, h_;
  std::vector<float> cov_;
  std::vector<int> wind_;
};

}  // namespace quorvex::vg::test
