// What the App fuzz targets share: an App without a window, fuzz bytes read one by one, what a
// frame does before it paints, and the checks on the document after each event.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "framework/app/shell/app_impl.hpp"
#include "framework/document/document_impl.hpp"
#include "quorvex/app.hpp"

namespace quorvex::fuzz {

inline void check(bool ok) {
  if (!ok) std::abort();
}

// No developer-tools keys, no bundled framework files, no resources.
inline App::Config headless_config() {
  App::Config config;
  config.devtools_hotkeys = false;
  config.no_bundle_pellax = true;
  config.resource_loader = [](std::string_view) { return std::string(); };
  return config;
}

// The input, a byte at a time; past its end every byte is 0.
class ByteReader {
 public:
  ByteReader(uint8_t const* data, size_t size) : data_(data), size_(size) {}
  bool done() const { return at_ >= size_; }
  uint8_t byte() { return done() ? 0 : data_[at_++]; }
  // Up to `most` bytes as they are, as many as the next byte says.
  std::string text(size_t most) {
    size_t const n = std::min<size_t>(byte() % (most + 1), size_ - std::min(at_, size_));
    std::string out(reinterpret_cast<char const*>(data_ + at_), n);
    at_ += n;
    return out;
  }

 private:
  uint8_t const* data_;
  size_t size_;
  size_t at_ = 0;
};

// What a frame does before it paints: the rebuild asked for, then layout at the size.
inline void settle(App& app, Size size) {
  detail::AppImpl& impl = app.impl();
  if (impl.rebuild_requested && impl.view_builder) {
    impl.rebuild_requested = false;
    app.rebuild_view();
  }
  app.document().layout(size.w, size.h);
}

// The block list is a pre-order, and the hovered and pressed blocks are blocks.
inline void check_blocks(App const& app) {
  detail::DocumentImpl const& d = app.document().impl();
  std::vector<int32_t> open;
  for (size_t i = 0; i < d.model.blocks.size(); ++i) {
    int32_t const parent = d.model.blocks[i].parent;
    check(parent >= -1 && parent < int32_t(i));
    while (!open.empty() && open.back() != parent) open.pop_back();
    check(parent < 0 || !open.empty());
    open.push_back(int32_t(i));
  }
  int32_t const count = int32_t(d.model.blocks.size());
  check(d.input.hovered_block >= -1 && d.input.hovered_block < count);
  check(d.input.active_block >= -1 && d.input.active_block < count);
}

}  // namespace quorvex::fuzz
