#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

#include "fonts.hpp"
#include "vg/recording_backend.hpp"
#include "vg/text/atlas.hpp"
#include "vg/text/text_draw.hpp"

namespace quorvex::vg::testing {
namespace {

// Coverage (0..255) that a recorded triangle call puts at (x, y): the triangle holding the
// point, its interpolated texture coordinate, the texel there. -1 when no triangle covers it.
int coverage_at(RecordingBackend const& rec, RecordingBackend::Call const& call, float x, float y) {
  auto tex = rec.textures.find(call.paint.image);
  if (tex == rec.textures.end()) return -1;
  auto const& v = call.vertices;
  for (size_t i = 0; i + 2 < v.size(); i += 3) {
    Vertex const &a = v[i], &b = v[i + 1], &c = v[i + 2];
    float const det = (b.y - c.y) * (a.x - c.x) + (c.x - b.x) * (a.y - c.y);
    if (det == 0) continue;
    float const l0 = ((b.y - c.y) * (x - c.x) + (c.x - b.x) * (y - c.y)) / det;
    float const l1 = ((c.y - a.y) * (x - c.x) + (a.x - c.x) * (y - c.y)) / det;
    float const l2 = 1 - l0 - l1;
    if (l0 < 0 || l1 < 0 || l2 < 0) continue;
    float const u = l0 * a.u + l1 * b.u + l2 * c.u;
    float const w = l0 * a.v + l1 * b.v + l2 * c.v;
    int const tx = std::min(tex->second.w - 1, int(u * float(tex->second.w)));
    int const ty = std::min(tex->second.h - 1, int(w * float(tex->second.h)));
    return tex->second.pixels[size_t(ty) * size_t(tex->second.w) + size_t(tx)];
  }
  return -1;
}

// Coverage at a point over every call of the last flush (the last call covering it wins).
int pixel(RecordingBackend const& rec, float x, float y) {
  int result = 0;
  for (auto const& call : rec.flushed) {
    if (call.kind != RecordingBackend::CallKind::Triangles) continue;
    int c = coverage_at(rec, call, x, y);
    if (c >= 0) result = c;
  }
  return result;
}

class DrawText : public FontsTest {
 protected:
  void SetUp() override {
    FontsTest::SetUp();
    auto backend = std::make_unique<RecordingBackend>();
    rec = backend.get();
    ctx = Context::create(std::move(backend), true);
    ASSERT_TRUE(ctx);
    renderer = std::make_unique<TextRenderer>(*ctx, store);
  }
  void TearDown() override {
    renderer.reset();
    ctx.reset();
  }
  void use(int font, float size, int align = AlignLeft | AlignBaseline) {
    ctx->set_font_id(font);
    ctx->set_font_size(size);
    ctx->set_text_align(align);
    ctx->set_fill_color(rgba(255, 255, 255));
  }

  std::unique_ptr<Context> ctx;
  RecordingBackend* rec = nullptr;
  std::unique_ptr<TextRenderer> renderer;
};

TEST_F(DrawText, GlyphQuadsCoverTheirCells) {
  ctx->begin_frame(200, 100, 1.0f);
  use(ahem, 20.0f);
  float end = renderer->text(10, 30, "A p");
  EXPECT_FLOAT_EQ(end, 70.0f);
  ctx->end_frame();
  ASSERT_EQ(rec->flushed.size(), 1u);
  auto const& call = rec->flushed[0];
  EXPECT_EQ(call.kind, RecordingBackend::CallKind::Triangles);
  EXPECT_EQ(call.vertices.size(), 12u);  // the blank draws nothing
  EXPECT_EQ(call.paint.inner_color, rgba(255, 255, 255));
  // the texture was made before the draw
  auto created = std::find(rec->ops.begin(), rec->ops.end(), RecordingBackend::Op::CreateTexture);
  auto drawn = std::find(rec->ops.begin(), rec->ops.end(), RecordingBackend::Op::Triangles);
  ASSERT_NE(created, rec->ops.end());
  EXPECT_LT(created, drawn);
  EXPECT_EQ(rec->textures.at(call.paint.image).type, TextureType::Alpha);
  // 'A' is the em square from 16 above to 4 below the baseline; Ahem's 'p' only its descent
  struct Probe {
    float x, y;
    bool ink;
  } const probes[] = {{11, 15, true},  {29, 33, true}, {20, 35, false}, {9, 20, false},
                      {31, 20, false}, {55, 32, true}, {55, 20, false}, {75, 20, false}};
  for (auto const& p : probes) {
    SCOPED_TRACE(::testing::Message() << p.x << "," << p.y);
    if (p.ink)
      EXPECT_EQ(pixel(*rec, p.x, p.y), 255);
    else
      EXPECT_EQ(pixel(*rec, p.x, p.y), 0);
  }
}

TEST_F(DrawText, LaterGlyphsAreUploadedBeforeTheirDraw) {
  ctx->begin_frame(200, 100, 1.0f);
  use(ahem, 20.0f);
  renderer->text(0, 30, "A");
  size_t updates_before = rec->updates.size();
  renderer->text(0, 60, "X");  // a new glyph: a region update, then the draw
  ctx->end_frame();
  ASSERT_EQ(rec->updates.size(), updates_before + 1);
  auto const& up = rec->updates.back();
  EXPECT_GE(up.w, 20);
  EXPECT_GE(up.h, 20);
  EXPECT_EQ(rec->ops.back(), RecordingBackend::Op::Flush);
  EXPECT_EQ(pixel(*rec, 10, 55), 255);
  EXPECT_EQ(pixel(*rec, 10, 25), 255);
}

TEST_F(DrawText, FallbackGlyphIsDrawnBesideLatin) {
  need_dejavu();
  ASSERT_TRUE(store.add_fallback(ahem, dejavu));
  ctx->begin_frame(200, 100, 1.0f);
  use(ahem, 40.0f);
  renderer->text(10, 60, "A\xD0\x96");  // Ж comes from DejaVu Sans
  ctx->end_frame();
  ASSERT_EQ(rec->flushed.size(), 1u);
  EXPECT_EQ(rec->flushed[0].vertices.size(), 12u);
  EXPECT_EQ(pixel(*rec, 30, 40), 255);  // Ahem square
  // Ж: 2206 units wide at 40/2048 per unit from x = 50; its central stem is solid ink
  float const zhe_mid = 50.0f + 2206.0f * 40.0f / 2048.0f * 0.5f;
  EXPECT_GT(pixel(*rec, zhe_mid, 45), 128);
  EXPECT_EQ(pixel(*rec, zhe_mid, 20), 0);  // above the capital height
}

TEST_F(DrawText, DevicePixelRatioSharpensWithoutMovingText) {
  use(ahem, 10.0f);
  float const measured = store.text_bounds(renderer->style(), 0, 0, "AB");
  ctx->begin_frame(100, 100, 2.0f);
  use(ahem, 10.0f);
  renderer->text(5, 20, "AB");
  ctx->end_frame();
  ASSERT_EQ(rec->flushed.size(), 1u);
  auto const& v = rec->flushed[0].vertices;
  ASSERT_EQ(v.size(), 12u);
  EXPECT_FLOAT_EQ(v[0].x, 5.0f);
  EXPECT_FLOAT_EQ(v[1].x, 15.0f);  // 20 device pixels = 10 units
  EXPECT_FLOAT_EQ(v[7].x, 25.0f);
  EXPECT_FLOAT_EQ(store.text_bounds(renderer->style(), 0, 0, "AB"), measured);
}

TEST_F(DrawText, TransformMovesAndScalesQuads) {
  ctx->begin_frame(200, 200, 1.0f);
  use(ahem, 10.0f, AlignLeft | AlignTop);
  ctx->translate(50, 40);
  ctx->scale(2, 2);
  renderer->text(0, 0, "A");
  ctx->end_frame();
  ASSERT_EQ(rec->flushed.size(), 1u);
  auto const& v = rec->flushed[0].vertices;
  EXPECT_FLOAT_EQ(v[0].x, 50.0f);
  EXPECT_FLOAT_EQ(v[0].y, 40.0f);
  EXPECT_FLOAT_EQ(v[2].x, 70.0f);  // rasterised at 20 px for the scale of 2
  EXPECT_FLOAT_EQ(v[2].y, 60.0f);
  EXPECT_EQ(pixel(*rec, 60, 50), 255);
}

TEST_F(DrawText, AtlasGrowthAndResetKeepTheFrameIntact) {
  ctx->begin_frame(800, 800, 1.0f);
  use(ahem, 10.0f);
  struct Drawn {
    float x, y, size;
  };
  std::vector<Drawn> drawn;
  GlyphAtlas& atlas = store.atlas();
  // Many sizes of one glyph until the atlas has grown to its largest size and been reset.
  float size = 20.0f;
  for (int i = 0; atlas.resets() < 1 && i < 2000; ++i, size += 0.5f) {
    ctx->set_font_size(size);
    renderer->text(1, 300, "A");
    drawn.push_back({1, 300, size});
  }
  ASSERT_EQ(atlas.resets(), 1);
  EXPECT_EQ(atlas.width(), 2048);
  // a few more after the reset
  for (int i = 0; i < 5; ++i, size += 0.5f) {
    ctx->set_font_size(size);
    renderer->text(1, 300, "A");
  }
  ctx->end_frame();
  // Every draw of the frame samples solid ink at its glyph's centre from the texture it
  // names: textures replaced mid-frame were neither changed nor deleted before the flush.
  ASSERT_GE(rec->flushed.size(), drawn.size());
  std::set<int32_t> images;
  for (auto const& call : rec->flushed) {
    images.insert(call.paint.image);
    ASSERT_EQ(call.vertices.size(), 6u);
    float cx = (call.vertices[0].x + call.vertices[2].x) * 0.5f;
    float cy = (call.vertices[0].y + call.vertices[2].y) * 0.5f;
    EXPECT_EQ(coverage_at(*rec, call, cx, cy), 255);
  }
  EXPECT_GE(images.size(), 3u);  // 512, 1024, 2048, and 2048 again after the reset
  size_t live_before = rec->textures.size();
  renderer->frame_done();
  EXPECT_EQ(rec->textures.size(), 1u);
  EXPECT_LT(rec->textures.size(), live_before);
}

TEST_F(DrawText, TextBoxRowsAreAlignedAndSpaced) {
  ctx->begin_frame(300, 300, 1.0f);
  use(ahem, 10.0f, AlignRight | AlignTop);
  ctx->set_line_height(2.0f);
  renderer->text_box(100, 50, 60, "hello world");
  ctx->end_frame();
  // rows "hello" and "world", right-aligned in [100, 160], 20 px apart, tops at 50 and 70
  EXPECT_EQ(pixel(*rec, 115, 55), 255);
  EXPECT_EQ(pixel(*rec, 105, 55), 0);
  EXPECT_EQ(pixel(*rec, 155, 75), 255);
  EXPECT_EQ(pixel(*rec, 155, 65), 0);
}

TEST_F(DrawText, NothingForUnknownFontOrEmptyText) {
  ctx->begin_frame(100, 100, 1.0f);
  use(-1, 10.0f);
  EXPECT_FLOAT_EQ(renderer->text(7, 10, "abc"), 7.0f);
  use(ahem, 10.0f);
  renderer->text(7, 10, "");
  renderer->text_box(7, 10, 50, "");
  ctx->end_frame();
  EXPECT_TRUE(rec->flushed.empty());
}

}  // namespace
}  // namespace quorvex::vg::testing
