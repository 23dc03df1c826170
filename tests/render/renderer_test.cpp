// Frame preparation and the image registry, without a GPU: the painter draws into a recording
// back end, and the registry's painter is a fake that hands out ids.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "framework/render/renderer_impl.hpp"
#include "quorvex/log.hpp"
#include "render_test_document.hpp"
#include "vg/recording_backend.hpp"

namespace {

using namespace quorvex;
using namespace quorvex::detail;
using test::BoxDocument;

// Each call of frame() works on the same impl_ and doc_, so what one frame leaves behind (the last
// list, the layout, the counters) is what the next is compared with. A test that wants to see the
// effect of a change therefore prepares one frame first and changes doc_ afterwards.
class FramePrep : public ::testing::Test {
 protected:
  void SetUp() override {
    ctx_ = vg::Context::create(std::make_unique<vg::RecordingBackend>(), true);
    register_default_font(fonts_);
    impl_.painter = make_vector_painter(*ctx_, fonts_);
    doc_.boxes = {{{0, 0, 100, 20}, {200, 0, 0, 255}}, {{0, 40, 50, 50}, {0, 0, 200, 255}}};
  }
  // The painter was made from ctx_ and fonts_, so it is dropped while both still exist. The order
  // of the members keeps to the same rule: impl_ is declared after them and so destroyed before
  // them.
  void TearDown() override { impl_.painter.reset(); }

  PreparedFrame frame(int w = 800, int h = 600, float dpr = 1) { return prepare_frame(impl_, doc_, w, h, dpr); }

  std::unique_ptr<vg::Context> ctx_;
  vg::FontStore fonts_;
  RendererImpl impl_;
  BoxDocument doc_;
};

TEST_F(FramePrep, UnusableScalesCountAsOne) {
  float const nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  for (float dpr : {0.0f, -2.0f, nan, inf}) {
    PreparedFrame const f = frame(801, 600, dpr);
    EXPECT_EQ(f.logical_width, 801) << dpr;
    EXPECT_EQ(f.logical_height, 600) << dpr;
  }
  // A NaN scale does not make every frame a new layout.
  int const layouts = doc_.layouts;
  // The loop ended with an infinite scale at this size, which also counts as one. NaN is unequal
  // even to itself, so a comparison of raw scales would lay out again here.
  frame(801, 600, nan);
  EXPECT_EQ(doc_.layouts, layouts);
  PreparedFrame const f = frame(801, 600, 2);
  // 801 / 2 is 400.5 and gives 401: the half pixel is not cut off.
  EXPECT_EQ(f.logical_width, 401);
  EXPECT_EQ(f.logical_height, 300);
}

TEST_F(FramePrep, AnUnchangedFrameNeitherLaysOutNorRecords) {
  PreparedFrame const first = frame();
  EXPECT_TRUE(first.recorded);
  EXPECT_TRUE(first.changed);
  EXPECT_TRUE(first.viewport_changed);
  // lists_recorded adds up over frames, while recorded describes the latest frame alone. The first
  // is therefore compared with its earlier value and the second with 0.
  uint64_t const recorded = impl_.stats.lists_recorded;
  PreparedFrame const second = frame();
  EXPECT_FALSE(second.recorded);
  EXPECT_FALSE(second.viewport_changed);
  EXPECT_EQ(doc_.layouts, 1);
  EXPECT_EQ(doc_.draws, 1);
  EXPECT_EQ(impl_.stats.lists_recorded, recorded);
  EXPECT_EQ(impl_.stats.recorded, 0);
  // 255 stands for no changed operation; a new renderer starts with it too.
  EXPECT_EQ(impl_.stats.first_changed_kind, 255);
  EXPECT_EQ(impl_.stats.frames, 2u);
}

// A content width of 0 makes the layout dirty by itself. The viewport stays 800 x 600 throughout,
// so viewport_changed must not be set as well.
TEST_F(FramePrep, ADocumentWithoutContentWidthIsLaidOutEveryFrame) {
  doc_.zero_width = true;
  frame();
  PreparedFrame const f = frame();
  EXPECT_EQ(doc_.layouts, 2);
  EXPECT_TRUE(f.layout_dirty);
  EXPECT_FALSE(f.viewport_changed);
}

// The first frame after the stop has to be recorded once more, or the list would keep the last
// animated state. The one after it finds nothing to do.
TEST_F(FramePrep, OneMoreFrameIsRecordedAfterAnimationsStop) {
  doc_.animating = true;
  frame();
  doc_.animating = false;
  EXPECT_TRUE(frame().recorded);
  EXPECT_FALSE(frame().recorded);
}

TEST_F(FramePrep, DirtyRectanglesTable) {
  // The union grows by 2 on each side and is cut to 800 x 600. For the third row, x runs from 788
  // to 842 and is cut at 800, which leaves a width of 12; the height is 10 + 4 = 14. In the last
  // row the union spans 10 to 110, so 8 to 112 after growing.
  struct Case {
    std::vector<Rect> rects;
    Rect expected;
  } const cases[] = {
      {{{10, 10, 0, 5}, {20, 20, 5, 5}}, {18, 18, 9, 9}},  // the empty first is replaced
      {{{900, 700, 10, 10}}, {}},                          // wholly outside the viewport
      {{{790, 10, 50, 10}}, {788, 8, 12, 14}},             // cut at the right edge
      {{{10, 10, 5, 5}, {100, 100, 10, 10}}, {8, 8, 104, 104}},
  };
  // The first frame is always recorded, so it is taken out of the way here; later recordings then
  // come from the rectangles.
  frame();
  for (Case const& c : cases) {
    doc_.dirty = c.rects;
    PreparedFrame const f = frame();
    // The count is of rectangles as handed over, including empty ones and those outside the
    // viewport.
    EXPECT_EQ(f.dirty_rects, c.rects.size());
    EXPECT_EQ(f.dirty_union, c.expected);
    EXPECT_TRUE(f.recorded);  // dirty rectangles ask for a new list
  }
}

TEST_F(FramePrep, RecordingTheSameDocumentTwiceSkipsTheComparison) {
  frame();
  // This forces a new list although the document draws the same as before, which shows that
  // recorded and changed are separate answers.
  doc_.paint_dirty = true;
  PreparedFrame const f = frame();
  EXPECT_TRUE(f.recorded);
  EXPECT_FALSE(f.changed);
  EXPECT_EQ(f.changed_ops, 0u);
  EXPECT_EQ(impl_.stats.lists_unchanged, 1u);
  EXPECT_EQ(impl_.stats.list_changed, 0);
}

TEST_F(FramePrep, AChangedBoxGivesBoundedDamage) {
  frame();
  doc_.boxes[0].second = {0, 200, 0, 255};
  doc_.paint_dirty = true;
  PreparedFrame const f = frame();
  EXPECT_TRUE(f.changed);
  EXPECT_TRUE(f.diff_bounded);
  EXPECT_EQ(f.changed_ops, 1u);
  // The box {0, 0, 100, 20} grows by 4 on each side and is cut at 0, giving 104 x 24. The damage
  // adds 2 more, giving 106 x 26, and no dirty rectangle contributes to it.
  EXPECT_EQ(f.diff_rect, (Rect{0, 0, 104, 24}));
  EXPECT_EQ(f.damage, (Rect{0, 0, 106, 26}));
  EXPECT_EQ(impl_.stats.first_changed_kind, uint8_t(PaintOpKind::FillRect));
  EXPECT_EQ(impl_.stats.dirty_area, 106u * 26u);
}

// The opacity group encloses both boxes, so its change reaches beyond the small dirty rectangle.
// The damage covers only {8, 8, 9, 9} here and must be read together with diff_bounded.
TEST_F(FramePrep, AnUnboundableChangeLeavesOnlyTheDirtyUnion) {
  doc_.alpha = 0.5f;
  frame();
  doc_.alpha = 0.6f;
  doc_.dirty = {{10, 10, 5, 5}};
  PreparedFrame const f = frame();
  EXPECT_TRUE(f.changed);
  EXPECT_FALSE(f.diff_bounded);
  EXPECT_EQ(f.damage, f.dirty_union);
}

TEST_F(FramePrep, WholeViewportDamageStatistics) {
  frame();
  doc_.dirty = {{-10, -10, 900, 700}};
  frame();
  // The rectangle covers the viewport and is cut to it: 800 x 600 = 480000. The share is in
  // hundredths of a percent, so 10000 is the whole.
  EXPECT_EQ(impl_.stats.dirty_area, 480000u);
  EXPECT_EQ(impl_.stats.dirty_pct_x100, 10000u);
}

TEST_F(FramePrep, ImagesAreLoadedThroughTheDocument) {
  doc_.image_path = "pictures/dot.png";
  frame();
  // SetUp connects no loader, so preparing the frame has to route the painter's request to the
  // document. The document reports failure, and the path is still asked for just once.
  EXPECT_EQ(doc_.loads, (std::vector<std::string>{"pictures/dot.png"}));
}

TEST(InflateClipRect, Table) {
  // m is the margin, w and h the bounds. An empty rectangle stays empty instead of growing into a
  // visible one, and {95, 95, 20, 20} reaches from 93 to 117, cut at 100 to leave 7.
  struct Case {
    Rect r;
    int m, w, h;
    Rect expected;
  } const cases[] = {
      {{10, 10, 5, 5}, 2, 100, 100, {8, 8, 9, 9}},
      {{0, 0, 5, 5}, 4, 100, 100, {0, 0, 9, 9}},
      {{-50, -50, 10, 10}, 2, 100, 100, {}},
      {{10, 10, 0, 5}, 2, 100, 100, {}},
      {{10, 10, 5, 5}, 2, 0, 100, {}},
      {{95, 95, 20, 20}, 2, 100, 100, {93, 93, 7, 7}},
  };
  for (Case const& c : cases) EXPECT_EQ(inflate_clip_rect(c.r, c.m, c.w, c.h), c.expected);
}

// ---- Image registry ----------------------------------------------------------------------------

// Hands out ids 100, 101, ... and remembers what was deleted and updated.
class IdPainter : public test::NullPainter {
 public:
  uint32_t create_image_rgba(int, int, uint8_t const*) override { return next_++; }
  void update_image_rgba(uint32_t id, uint8_t const*) override { updated.push_back(id); }
  void delete_image(uint32_t id) override { deleted.push_back(id); }
  std::vector<uint32_t> deleted, updated;

 private:
  uint32_t next_ = 100;
};

class Registry : public ::testing::Test {
 protected:
  // The thread that runs the test becomes the registry's render thread, the one allowed to create
  // images and delete textures.
  void SetUp() override { registry_->bind(&painter_, std::this_thread::get_id()); }
  ImageHandle make(int w = 2, int h = 2) {
    std::vector<uint8_t> const px(size_t(w) * size_t(h) * 4, 7);
    return registry_->create_image(w, h, px);
  }
  IdPainter painter_;
  // Declared after painter_, so the registry is destroyed while the painter it was bound to still
  // exists.
  std::shared_ptr<ImageRegistry> registry_ = ImageRegistry::create();
};

TEST_F(Registry, CreationChecksSizeAndThread) {
  // A 2 x 2 RGBA image takes exactly 16 bytes; one too few and one too many are both refused.
  std::vector<uint8_t> const bytes15(15), bytes17(17), bytes16(16);
  EXPECT_FALSE(registry_->create_image(2, 2, bytes15).is_valid());
  EXPECT_FALSE(registry_->create_image(2, 2, bytes17).is_valid());
  ImageHandle h = registry_->create_image(2, 2, bytes16);
  EXPECT_TRUE(h.is_valid());
  // The first id is still unused, so the two refused calls never reached the painter.
  EXPECT_EQ(h.backend_id(), 100u);
  ImageHandle elsewhere;
  std::thread([&] { elsewhere = registry_->create_image(2, 2, bytes16); }).join();
  EXPECT_FALSE(elsewhere.is_valid());
  EXPECT_FALSE(h.update(bytes15));
  EXPECT_TRUE(h.update(bytes16));
  EXPECT_EQ(painter_.updated, (std::vector<uint32_t>{100}));
}

TEST_F(Registry, AReleasedSlotIsReusedWithANewGeneration) {
  ImageHandle a = make();
  EXPECT_EQ(a.lease()->slot, 1u);
  a.reset();
  EXPECT_EQ(painter_.deleted, (std::vector<uint32_t>{100}));
  ImageHandle b = make();
  EXPECT_EQ(b.lease()->slot, 1u);
  // The slot number alone cannot tell the old image from the new one; the generation, up from 1 to
  // 2, does.
  EXPECT_EQ(b.lease()->generation, 2u);
}

TEST(RegistryGenerations, WrapPastTheLargestToOneNeverZero) {
  static_assert(next_generation(1) == 2);
  static_assert(next_generation(UINT32_MAX - 1) == UINT32_MAX);
  static_assert(next_generation(UINT32_MAX) == 1);
}

TEST_F(Registry, AReleaseOnAWorkerOnlyMarksTheSlot) {
  ImageHandle a = make();
  // The handle is moved, so none stays behind on this thread, and the join makes sure the release
  // is over before the checks.
  std::thread([h = std::move(a)]() mutable { h.reset(); }).join();
  EXPECT_TRUE(painter_.deleted.empty());  // the texture lives until the render thread sweeps
  EXPECT_TRUE(registry_->slot(1).pending_delete);
  ImageHandle b = make();  // sweeps before it picks a slot
  EXPECT_EQ(painter_.deleted, (std::vector<uint32_t>{100}));
  EXPECT_EQ(b.lease()->slot, 1u);
  EXPECT_EQ(b.lease()->generation, 2u);
}

TEST_F(Registry, HandlesOutliveShutdownAndTheRegistry) {
  ImageHandle a = make();
  ImageHandle copy = a;
  registry_->release_all();
  EXPECT_FALSE(a.is_valid());
  EXPECT_EQ(a.backend_id(), 0u);
  EXPECT_FALSE(a.update(std::vector<uint8_t>(16)));
  // Two handles shared the image, yet it is deleted once.
  EXPECT_EQ(painter_.deleted, (std::vector<uint32_t>{100}));
  // Bound again (a new init): the old handle never answers for the image now in its slot.
  registry_->bind(&painter_, std::this_thread::get_id());
  ImageHandle b = make();
  EXPECT_EQ(b.lease()->slot, 1u);
  EXPECT_FALSE(a.is_valid());
  EXPECT_EQ(a.backend_id(), 0u);
  EXPECT_TRUE(b.is_valid());
  // The handles now outlive the registry: asking b and resetting all three must work without it.
  registry_.reset();
  EXPECT_FALSE(b.is_valid());
  b.reset();
  copy.reset();
  a.reset();
}

// ---- Renderer without a GPU ----------------------------------------------------------------------

TEST(RendererLifecycle, ANewRendererIsNotReadyAndHasNeutralStatistics) {
  Renderer r;
  EXPECT_FALSE(r.ready());
  EXPECT_EQ(r.clear_color(), (Color{30, 30, 46, 255}));
  EXPECT_EQ(r.stats().first_changed_kind, 255);
  EXPECT_EQ(r.stats().largest_changed_kind, 255);
  EXPECT_EQ(r.stats().frames, 0u);
  // Shutting down must be harmless before any init, and when repeated.
  r.shutdown();
  r.shutdown();
  EXPECT_FALSE(r.ready());
}

TEST(RendererLifecycle, WithoutAContextRenderIsSilentAndRenderToSaysWhy) {
  std::vector<std::string> errors;
  set_log_handler([&](LogRecord const& r) {
    if (r.level == LogLevel::Error) errors.emplace_back(r.text);
  });
  Renderer r;
  BoxDocument doc;
  r.render(doc, 100, 100, 1);
  // Other errors may be logged on the way; only a message from render itself is ruled out.
  for (std::string const& e : errors) EXPECT_EQ(e.find("[quorvex] render"), std::string::npos) << e;
  FrameTarget t;
  t.width = t.height = 100;
  r.render_to(doc, t);
  // The handler refers to the local errors, so it is removed before that goes out of scope.
  set_log_handler(nullptr);
  EXPECT_FALSE(r.ready());
  EXPECT_EQ(doc.draws, 0);
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors.back(),
            "[quorvex] render_to: renderer is not initialized; ensure the graphics layer is set up or call Ui::init() "
            "with a GpuContext.");
}

TEST(RendererLifecycle, EmbeddingWithAnotherBackEndIsRefused) {
  std::vector<std::string> errors;
  set_log_handler([&](LogRecord const& r) {
    if (r.level == LogLevel::Error) errors.emplace_back(r.text);
  });
  for (uint32_t backend : {0u, 1u, 3u}) {
    Renderer r;
    GpuContext ctx;
    ctx.backend = backend;
    r.init_embedded(ctx);
    EXPECT_FALSE(r.ready());
  }
  set_log_handler(nullptr);
  // Each refusal logs exactly one error.
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0].rfind("[quorvex] init_embedded: GpuContext backend does not match", 0), 0u);
}

}  // namespace
