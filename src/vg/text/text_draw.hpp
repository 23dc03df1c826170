// Drawing text into a vector context: glyph quads from the atlas, uploaded before the draw.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "vg/text/text.hpp"
#include "vg/vg.hpp"

namespace quorvex::vg {

// Draws with the context's text settings (font id, size, letter spacing, line height, align),
// its fill paint, transform, scissor and alpha. One renderer per context and font store; it
// owns the atlas texture it creates in the context.
class TextRenderer {
 public:
  TextRenderer(Context& context, FontStore& fonts);
  ~TextRenderer();
  TextRenderer(TextRenderer const&) = delete;
  TextRenderer& operator=(TextRenderer const&) = delete;

  // The style the context's current text settings describe.
  TextStyle style() const;
  // Whether text boxes cut a word wider than a row (TextStyle::break_words); true at first.
  void set_break_words(bool cut) { break_words_ = cut; }

  // Draws a line of text at (x, y) (the alignment says which point of the text that is) and
  // returns the pen position after it.
  float text(float x, float y, std::string_view text);
  // Draws text broken into rows of at most break_width, each row aligned inside that width;
  // rows advance by the font's line height times the line-height factor.
  void text_box(float x, float y, float break_width, std::string_view text);

  // Call after Context::end_frame: atlas textures replaced during the frame (the atlas grew
  // or was reset) are deleted once the frame that used them was flushed.
  void frame_done();

  int32_t atlas_image() const { return image_; }

 private:
  float draw_run(TextStyle const& style, float x, float baseline, std::string_view text);
  void flush();
  static void on_atlas_full(void* self);

  Context& ctx_;
  FontStore& fonts_;
  int32_t image_ = 0;
  uint64_t image_version_ = 0;
  std::vector<int32_t> retired_;
  std::vector<Vertex> batch_;  // u, v in atlas pixels until flushed
  Paint batch_paint_;
  std::vector<FontStore::Placed> placed_;
  bool break_words_ = true;
};

}  // namespace quorvex::vg
