// The framework's fonts as an application gets them: the compiled-in stylesheet's font faces,
// fetched through the shell's bundle fallback (its "frameworks/css/../fonts/..." URLs resolved to
// the bundle's paths, then pellax::load) and registered with a real painter, with a trace that
// reports nothing but successes; and what those faces lack drawn from the system's faces.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "framework/render/vector_painter.hpp"
#include "framework/render/vg_convert.hpp"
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

// The sheet's faces registered as an application's first frame registers them, before or after
// the first text that needs a fallback was measured.
class SheetFaces : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    scan_font_face_rules(pellax::css_bundle(), "frameworks/css/", rules_);
    ASSERT_EQ(rules_.size(), 5u);
    register_default_font(fonts_);
    painter_ = std::make_unique<VectorPainter>(*context_, fonts_);
  }
  void register_sheet_faces() {
    ensure_font_faces_registered(rules_, test::shell_bundle_loader(), *painter_, nullptr);
    for (FontFaceRule const& rule : rules_) ASSERT_TRUE(rule.registered) << rule.family << " " << rule.weight;
  }

  std::vector<FontFaceRule> rules_;
  std::unique_ptr<vg::Context> context_ = vg::Context::create(std::make_unique<vg::RecordingBackend>(), true);
  vg::FontStore fonts_;
  std::unique_ptr<VectorPainter> painter_;
};

// Symbols, Hebrew and Arabic are in none of the framework's faces nor in the compiled-in UI
// face: each character is drawn with a real glyph of a system face (DejaVu Sans, which every
// machine that runs the tests has, in the weight asked for), never with its own face's
// missing-glyph box.
TEST_P(SheetFaces, CharactersTheirFacesLackDrawFromASystemFace) {
  bool const faces_first = GetParam();
  if (faces_first) register_sheet_faces();
  uint32_t const sans = painter_->resolve_font("sans-serif", 16, 400, false);
  ASSERT_GT(painter_->measure_text(sans, "\xE2\x96\xB2"), 0);  // the first text that needs a fallback
  if (!faces_first) register_sheet_faces();

  int const dejavu = fonts_.find_font("system-ui"), dejavu_bold = fonts_.find_font("system-ui-bold");
  ASSERT_GE(dejavu, 0);
  ASSERT_GE(dejavu_bold, 0);
  struct Family {
    char const* name;
    int weight;
  } const families[] = {{"\"IBM Plex Sans\", sans-serif", 400},
                        {"\"IBM Plex Sans\", sans-serif", 500},
                        {"\"IBM Plex Sans\", sans-serif", 600},
                        {"sans-serif", 400},
                        {"sans-serif", 700},
                        {"\"JetBrains Mono\", monospace", 400},
                        {"pellax-icons", 400}};
  char const* const texts[] = {"\xE2\x96\xB2 \xE2\x96\xBC \xE2\x9C\x93",     // up and down triangles, check mark
                               "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D",           // Hebrew
                               "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7"};  // Arabic
  for (Family const& family : families) {
    uint32_t const font = painter_->resolve_font(family.name, 16, family.weight, false);
    int const own = vgconv::core_font(font);
    int const system = family.weight > 599 ? dejavu_bold : dejavu;
    for (char const* text : texts) {
      SCOPED_TRACE(std::string(family.name) + " " + std::to_string(family.weight) + " " + text);
      int const width = painter_->measure_text(font, text);
      vg::TextStyle style;
      style.font = own;
      style.size = 16;
      std::vector<vg::FontStore::Placed> placed;
      float const advance = fonts_.place_glyphs(style, 0, text, placed);
      EXPECT_EQ(width, int(std::ceil(advance)));  // measured as drawn
      for (vg::FontStore::Placed const& glyph : placed) {
        EXPECT_NE(glyph.glyph, 0u) << "a missing-glyph box at x " << glyph.x;
        // Spaces come from the font itself where it has them.
        if (glyph.face != own) {
          EXPECT_EQ(glyph.face, system) << "at x " << glyph.x;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Order, SheetFaces, ::testing::Bool(), [](::testing::TestParamInfo<bool> const& order) {
  return std::string(order.param ? "FacesRegisteredFirst" : "SymbolMeasuredFirst");
});

}  // namespace
}  // namespace quorvex::detail
