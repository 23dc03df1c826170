// A View sink that counts calls and does nothing else, so the figures are the View's own cost.
#pragma once

#include <cstdint>
#include <string_view>

#include "quorvex/view.hpp"

namespace quorvex::bench {

struct CountingSink : ViewSink {
  int64_t calls = 0;
  void create_element(WidgetNode const&, WidgetNode const*, std::size_t) override { ++calls; }
  void create_text(WidgetNode const&, WidgetNode const*, std::size_t) override { ++calls; }
  void create_raw_html(WidgetNode const&, WidgetNode const*, std::size_t) override { ++calls; }
  void remove(WidgetNode const&) override { ++calls; }
  void set_text(WidgetNode const&, std::string_view) override { ++calls; }
  void set_raw_html(WidgetNode const&, std::string_view) override { ++calls; }
  void set_attribute(WidgetNode const&, std::string_view, std::string_view) override { ++calls; }
  void remove_attribute(WidgetNode const&, std::string_view) override { ++calls; }
};

}  // namespace quorvex::bench
