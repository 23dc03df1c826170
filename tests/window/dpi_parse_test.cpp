// Reading Xft.dpi out of an X resource database text.
#include <gtest/gtest.h>

#include "window/detail.hpp"

namespace quorvex::window {
namespace {

TEST(XftDpi, FindsTheValueAmongOtherResources) {
  struct Case {
    char const* resources;
    std::optional<double> dpi;
  } const cases[] = {
      {"Xft.dpi:\t96\n", 96.0},
      {"Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n", 192.0},
      {"Xft.dpi:   144.5  \r\n", 144.5},
      {"Xft.dpi: 120", 120.0},                 // no final newline
      {"Xft.dpi: 96\nXft.dpi: 168\n", 168.0},  // the later definition wins
      {"Xft.dpi: 96\nXft.dpi: junk\n", 96.0},  // a broken later line is ignored
      {"", std::nullopt},
      {"Xft.dpi:\n", std::nullopt},
      {"Xft.dpi: 96dpi\n", std::nullopt},
      {"xft.dpi: 96\n", std::nullopt},  // resource names are case-sensitive
      {"Xft.dpiX: 96\n", std::nullopt},
      {"*dpi: 96\n", std::nullopt},
      {"Xft.dpi: 0\n", std::nullopt},
      {"Xft.dpi: -96\n", std::nullopt},
      {"Xft.dpi: 1e9\n", std::nullopt},
      {"Xft.dpi: nan\n", std::nullopt},
  };
  for (Case const& c : cases) EXPECT_EQ(detail::xft_dpi(c.resources), c.dpi) << c.resources;
}

}  // namespace
}  // namespace quorvex::window
