// The path cache: outlines reused across frames, rebuilt when geometry changes, bounded.
#include <gtest/gtest.h>

#include <string>

#include "framework/layout/svg/svg_render.hpp"
#include "framework/render/display_list.hpp"
#include "svg_scene.hpp"

namespace quorvex::detail {
namespace {

using test::SvgScene;

// The circle of radius 5 about (5, 5) as four cubics from its rightmost point. The control points
// lie 5 * 0.5523 = 2.761 from the axis points, which gives 7.761 and 2.239.
constexpr char kCircle[] =
    "M10,5 C10,7.761 7.761,10 5,10 C2.239,10 0,7.761 0,5 C0,2.239 2.239,0 5,0 C7.761,0 10,2.239 10,5 Z";

// Replaces the cached outline of `element` by a marker, so a later frame shows whether it was reused.
void mark_cached_outline(SvgPathCache& cache, dom::Element const& element) {
  SvgPathCacheEntry& entry = cache.entry(&element);
  // entry() also creates what is missing, so this makes sure that an outline from an earlier paint
  // is being replaced.
  ASSERT_FALSE(entry.path.empty());
  // Paths are flat lists in which each command is followed by its coordinates; this one reads
  // "M1,1 L2,2".
  entry.path = {kPathMove, 1, 1, kPathLine, 2, 2};
}

TEST(SvgPathCache, OutlinesAreReusedUntilTheGeometryChanges) {
  SvgScene scene(R"~(<svg><circle cx="5" cy="5" r="5"/></svg>)~");
  dom::Element& circle = scene.doc.get("circle");
  ASSERT_EQ(scene.paint()[0].outline(), kCircle);
  mark_cached_outline(scene.cache, circle);
  EXPECT_EQ(scene.paint()[0].outline(), "M1,1 L2,2");  // reused
  circle.set_attribute("fill", "#f00");
  circle.set_attribute("transform", "translate(1)");
  // The marker is still there, moved by 1 in x: the transform is applied to the cached outline and
  // is not stored in it.
  EXPECT_EQ(scene.paint()[0].outline(), "M2,1 L3,2");  // paint and transform do not rebuild
  // The same number in other text. The marker disappears, so the key follows the attribute's text
  // and not its parsed value.
  circle.set_attribute("r", "5.0");
  EXPECT_EQ(scene.paint()[0].outline(),
            "M11,5 C11,7.761 8.761,10 6,10 C3.239,10 1,7.761 1,5 C1,2.239 3.239,0 6,0 "
            "C8.761,0 11,2.239 11,5 Z");
}

TEST(SvgPathCache, EveryGeometryAttributeAndTheNameChangeTheKey) {
  SvgScene scene(R"~(<svg><path/></svg>)~");
  dom::Element& path = scene.doc.get("path");
  // Gathers the attributes afresh on each call, so the hash reflects the element as it is at that
  // moment.
  auto key = [&](std::string_view name) {
    SvgAttributes attributes;
    gather_svg_attributes(path, attributes);
    return svg_shape_key_hash(name, attributes);
  };
  uint64_t const base = key("path");
  EXPECT_NE(key("rect"), base);
  for (char const* name :
       {"d", "cx", "cy", "r", "rx", "ry", "x", "y", "width", "height", "x1", "y1", "x2", "y2", "points"}) {
    path.set_attribute(name, "1");
    EXPECT_NE(key("path"), base) << name;
    path.set_attribute(name, "");
    EXPECT_EQ(key("path"), base) << name;  // empty hashes as absent
    // Back to the starting state, so that each name is tested alone against `base`.
    path.remove_attribute(name);
  }
  // These are set together and left in place; none of them may enter the key, or a change of paint
  // would rebuild the outline.
  for (char const* name : {"fill", "stroke", "stroke-width", "transform", "opacity", "id"})
    path.set_attribute(name, "1");
  EXPECT_EQ(key("path"), base);
}

TEST(SvgPathCache, AShapeWhoseOutlineBecomesEmptyPaintsNothing) {
  SvgScene scene(R"~(<svg><circle r="5"/></svg>)~");
  dom::Element& circle = scene.doc.get("circle");
  ASSERT_EQ(scene.paint().size(), 1u);
  circle.set_attribute("r", "0");
  EXPECT_TRUE(scene.paint().empty());
  EXPECT_TRUE(scene.paint().empty());  // the old outline does not come back under the new key
  // The entry last held an empty outline, which must not keep the shape from being drawn again.
  circle.set_attribute("r", "5");
  EXPECT_EQ(scene.paint().size(), 1u);
}

TEST(SvgPathCache, LinesAreNeverCachedAndOtherElementsOwnEntries) {
  SvgScene scene(R"~(<svg><line x2="1" stroke="#000"/><use/><path d="M0 0 L1 1"/></svg>)~");
  scene.paint();
  // The line is painted without leaving an entry, while the use element gets one with an empty
  // path; with the path element that makes the two entries counted at the end.
  EXPECT_EQ(scene.cache.find(&scene.doc.get("line")), nullptr);
  SvgPathCacheEntry const* use = scene.cache.find(&scene.doc.get("use"));
  ASSERT_NE(use, nullptr);
  EXPECT_TRUE(use->path.empty());
  SvgPathCacheEntry const* path = scene.cache.find(&scene.doc.get("path"));
  ASSERT_NE(path, nullptr);
  EXPECT_TRUE(path->bounds_valid);
  EXPECT_EQ(path->max_x, 1);
  EXPECT_EQ(scene.cache.size(), 2u);
}

TEST(SvgPathCache, EmptiedWholeAboveItsBound) {
  SvgScene scene(R"~(<svg><rect width="1" height="1"/><rect width="2" height="2"/></svg>)~");
  // Keys are never followed, so any distinct addresses serve as other elements.
  static char slots[SvgPathCache::kMaxEntries - 1];
  // With kMaxEntries - 1 fillers, the first rect finds the cache one below the bound and the
  // second finds it exactly at the bound. Neither is above it, so both are added and the size ends
  // at kMaxEntries + 1.
  for (char& slot : slots) scene.cache.entry(reinterpret_cast<dom::Element const*>(&slot));
  scene.paint();
  EXPECT_EQ(scene.cache.size(), SvgPathCache::kMaxEntries + 1);  // checked before each shape: kept
  // A null key counts as one more distinct element.
  scene.cache.entry(nullptr);
  auto const& calls = scene.paint();
  EXPECT_EQ(scene.cache.size(), 2u);  // above it: emptied, then refilled by this frame
  ASSERT_EQ(calls.size(), 2u);
  // The second rect has its own outline again after the emptying, not that of a neighbour.
  EXPECT_EQ(calls[1].outline(), "M0,0 L2,0 L2,2 L0,2 Z");
  scene.cache.clear();
  EXPECT_EQ(scene.cache.size(), 0u);
}

TEST(SvgPathCache, UnchangedDrawingsRecordEqualDisplayLists) {
  SvgScene scene(R"~(<svg viewBox="0 0 10 10"><path d="M0 0 A5 5 0 1 1 10 0 Z" fill="#f00" stroke="#00f"/></svg>)~");
  // Uses a new recorder each time but the same cache, so the second recording can draw on the
  // outline stored by the first.
  auto record = [&] {
    DisplayListBuilder recorder;
    recorder.begin_frame(100, 100, 1);
    SvgBlock block;
    block.element = scene.doc.find("div");
    block.rect = {0, 0, 100, 100};
    block.computed = &scene.computed;
    block.animated = &scene.animated;
    paint_direct_child_svgs(block, scene.cache, recorder);
    recorder.end_frame();
    EXPECT_EQ(recorder.list().ops.size(), 2u);
    return recorder.list().hash;
  };
  uint64_t const first = record();
  EXPECT_EQ(record(), first);
  // Only the sweep flag changes, which puts the arc on the other side of its chord; the hash must
  // notice the new coordinates.
  scene.doc.get("path").set_attribute("d", "M0 0 A5 5 0 1 0 10 0 Z");
  EXPECT_NE(record(), first);
}

}  // namespace
}  // namespace quorvex::detail
