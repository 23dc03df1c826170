// The framework's fonts as an application gets them: the compiled-in stylesheet's font faces,
// fetched through the shell's bundle fallback (its "frameworks/css/../fonts/..." URLs resolved to
// the bundle's paths, then pellax::load) and registered with a real painter, with a trace that
// reports nothing but successes.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "framework/render/vector_painter.hpp"
#include "framework/style/font_faces.hpp"
#include "quorvex/pellax.hpp"
#include "shell_loader.hpp"
#include "vg/recording_backend.hpp"

namespace quorvex::detail {
namespace {

std::string read_all(std::FILE* f) {
  std::rewind(f);
  std::string out;
  char buffer[512];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) out.append(buffer, n);
  return out;
}

TEST(PellaxFonts, EveryFaceLoadsFromTheBundleAndRegisters) {
  std::string const css = pellax::css_bundle();
  ASSERT_FALSE(css.empty());
  std::vector<FontFaceRule> rules;
  scan_font_face_rules(css, "frameworks/css/", rules);
  ASSERT_EQ(rules.size(), 5u);

  auto context = vg::Context::create(std::make_unique<vg::RecordingBackend>(), true);
  vg::FontStore fonts;
  register_default_font(fonts);
  VectorPainter painter(*context, fonts);
  std::FILE* trace = std::tmpfile();
  ASSERT_NE(trace, nullptr);
  ensure_font_faces_registered(rules, test::shell_bundle_loader(), painter, trace);
  std::string const lines = read_all(trace);
  std::fclose(trace);

  for (FontFaceRule const& rule : rules) {
    EXPECT_TRUE(rule.registered) << rule.family << " " << rule.weight;
    EXPECT_FALSE(rule.failed) << rule.family << " " << rule.weight;
  }
  // Clean: one fetch and one registration per face, no failure of any kind.
  size_t registered = 0;
  for (size_t at = lines.find("REGISTERED"); at != std::string::npos; at = lines.find("REGISTERED", at + 1)) ++registered;
  EXPECT_EQ(registered, rules.size()) << lines;
  for (std::string_view bad : {"FAILED", "NOT LOADED", "NO resource loader", ": 0 bytes"})
    EXPECT_EQ(lines.find(bad), std::string::npos) << lines;

  // The registered faces answer their families: text measured in each differs from the fallback.
  uint32_t const fallback = painter.resolve_font("sans-serif", 16, 400, false);
  for (auto [family, weight] : {std::pair{"IBM Plex Sans", 400}, {"IBM Plex Sans", 500}, {"IBM Plex Sans", 600},
                                {"JetBrains Mono", 400}, {"pellax-icons", 400}})
    EXPECT_NE(painter.resolve_font(family, 16, weight, false), fallback) << family << " " << weight;
}

}  // namespace
}  // namespace quorvex::detail
