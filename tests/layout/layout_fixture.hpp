// Shared pieces of the layout tests: a measuring painter over the vector core without a GPU, a
// document loaded from HTML with the test fonts behind its resource loader, and block lookups.
#pragma once

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/document/document_impl.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/render/vector_painter.hpp"
#include "quorvex/document.hpp"
#include "vg/recording_backend.hpp"

namespace quorvex::test {

inline std::string read_file(std::string const& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

inline std::string test_data(std::string const& relative) {
  return read_file(std::string(QUORVEX_TEST_DATA) + "/" + relative);
}

// The vector painter over a recording back end: real font metrics and text measuring, no GPU.
// Pictures named "images/<file>" are the test images (tests/data/images).
class MeasuringPainter {
 public:
  MeasuringPainter() {
    context_ = vg::Context::create(std::make_unique<vg::RecordingBackend>(), true);
    detail::register_default_font(fonts_);
    painter_ = std::make_unique<detail::VectorPainter>(*context_, fonts_);
    painter_->set_resource_loader([](std::string_view path, std::string& bytes) {
      if (!path.starts_with("images/") || path.find("..") != std::string_view::npos) return false;
      bytes = test_data(std::string(path));
      return !bytes.empty();
    });
  }
  Painter& operator*() { return *painter_; }
  Painter* get() { return painter_.get(); }

 private:
  std::unique_ptr<vg::Context> context_;
  vg::FontStore fonts_;
  std::unique_ptr<detail::VectorPainter> painter_;
};

// A URL with each "name/../" taken out ("frameworks/css/../fonts/a.ttf" is "frameworks/fonts/a.ttf").
// A step up past the start is kept.
inline std::string without_parent_steps(std::string_view url) {
  std::vector<std::string_view> steps;
  for (size_t start = 0; start <= url.size();) {
    size_t const end = std::min(url.find('/', start), url.size());
    std::string_view const step = url.substr(start, end - start);
    if (step == ".." && !steps.empty() && steps.back() != "..")
      steps.pop_back();
    else
      steps.push_back(step);
    start = end + 1;
  }
  std::string out;
  for (size_t k = 0; k < steps.size(); ++k) {
    if (k > 0) out += '/';
    out += steps[k];
  }
  return out;
}

// A resource loader that serves the Ahem font and the compiled-in Roboto faces by the names the
// test pages use.
inline Document::ResourceLoader test_font_loader() {
  return [](std::string_view url) -> std::string {
    if (url == "Ahem.ttf") return test_data("fonts/Ahem.ttf");
    if (url == "Roboto-Regular.ttf" || url == "Roboto-Bold.ttf")
      return read_file(std::string(QUORVEX_TEST_DATA) + "/../../frameworks/fonts/" + std::string(url));
    return {};
  };
}

// The test fonts, and the framework files (stylesheet, fonts) by the paths an exported View page
// links them by ("frameworks/..."), as the reference browser reads them.
inline Document::ResourceLoader framework_loader() {
  return [fonts = test_font_loader()](std::string_view url) -> std::string {
    std::string const path = without_parent_steps(url);
    if (path.starts_with("frameworks/") && path.find("..") == std::string::npos)
      return read_file(std::string(QUORVEX_TEST_DATA) + "/../../" + path);
    return fonts(url);
  };
}

inline Document load_document(std::string_view html, Document::ResourceLoader loader = test_font_loader()) {
  Document doc;
  doc.set_resource_loader(std::move(loader));
  doc.set_html(html);
  return doc;
}

// The first block whose element has this id; -1 when none.
inline int block_with_id(Document const& doc, std::string_view id) {
  BlockList const& blocks = doc.impl().model.blocks;
  for (size_t i = 0; i < blocks.size(); ++i)
    if (detail::block_id(doc.impl(), blocks[i]) == id) return int(i);
  return -1;
}

inline Rect rect_of(Document const& doc, std::string_view id) {
  int const b = block_with_id(doc, id);
  return b >= 0 ? doc.impl().model.blocks[size_t(b)].rect : Rect{-1, -1, -1, -1};
}

}  // namespace quorvex::test
