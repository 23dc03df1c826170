// Font registration, measuring, line breaking and rasterisation over mutated font files.
// The first byte picks the face index (for collections); the rest is the font.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "vg/recording_backend.hpp"
#include "vg/text/text.hpp"
#include "vg/text/text_draw.hpp"

using namespace quorvex::vg;

// Registers the input as a font, runs fixed sample texts through the measuring, line breaking and
// glyph rasterising calls of a FontStore, then draws two of them through a TextRenderer. Input
// that the store rejects ends the run early. The renderer shares the store with the direct calls,
// so it draws with the same registered faces.
extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  if (size < 1) return 0;
  int const face_index = data[0] % 4;
  // Only a view of the input: the store is given unowned memory, so these bytes must outlive it,
  // which they do for the whole call.
  std::span<uint8_t const> font(data + 1, size - 1);
  FontStore store;
  int const id = store.add_font_memory_unowned("f", font, face_index);
  if (id < 0) return 0;
  // The same bytes under a second name give the first font a fallback to be linked to.
  int const other = store.add_font_memory_unowned("g", font, face_index);
  store.add_fallback(id, other);

  // Covers characters of one to four UTF-8 bytes, a tab and a newline, and two bytes that are
  // never valid UTF-8.
  static char const* const texts[] = {
      "Hello, world! AV Wo fi",
      "caf\xC3\xA9 \xD0\x96\xD0\xB8 \xE4\xB8\xAD\xE6\x96\x87\xE3\x80\x82 \xF0\x9F\x98\x80",
      "tab\tnew\nline \xFF\xFE bad",
  };
  TextStyle style;
  style.font = id;
  style.size = 17.0f;
  style.letter_spacing = 0.5f;
  float bounds[4];
  std::vector<float> advances;
  std::vector<FontStore::Placed> placed;
  TextRow rows[8];
  GlyphPosition positions[16];
  for (char const* text : texts) {
    store.text_bounds(style, 0, 0, text, bounds);
    store.cumulative_advances(style, text, advances);
    store.glyph_positions(style, 3, text, positions);
    store.break_lines(style, text, 40.0f, rows);
    store.text_box_bounds(style, 0, 0, 60.0f, text, bounds);
    store.place_glyphs(style, 0, text, placed);
    AtlasGlyph glyph;
    for (auto const& p : placed) store.atlas_glyph(p.face, p.glyph, 24.0f, glyph);
  }
  store.metrics(style);

  // Drawing through a context at a fractional device scale and a rotation.
  auto context = Context::create(std::make_unique<RecordingBackend>(), true);
  if (!context) return 0;
  TextRenderer renderer(*context, store);
  context->begin_frame(200, 100, 1.5f);
  context->set_font_id(id);
  context->set_font_size(19.0f);
  context->set_text_align(AlignCenter | AlignMiddle);
  renderer.text(50, 20, texts[0]);
  context->rotate(0.3f);
  context->set_text_align(AlignRight | AlignTop);
  renderer.text_box(10, 10, 70, texts[1]);
  context->end_frame();
  renderer.frame_done();
  return 0;
}
