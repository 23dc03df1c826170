#include "framework/layout/moved_boxes.hpp"

#include <cstring>

#include "framework/document/frame/geometry.hpp"
#include "framework/document/styles/restyle.hpp"

namespace quorvex::detail {

namespace {

template <class T>
bool same_bits(T const& a, T const& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// What the layout changed of a block: its box (what it holds is clipped, aligned and placed
// from it), its scroll offset (what it holds moves with it, as a scroll moves it), or only what it
// draws itself (its text lines, its thumb's extent).
enum class BoxChange { None, Own, Scroll, Box };

BoxChange box_change(BoxSnapshot const& s, Block const& b, size_t i) {
  BoxSnapshot::Box const& was = s.boxes[i];
  if (!same_bits(was.rect, b.rect) || !same_bits(was.rect_f, b.rect_f)) return BoxChange::Box;
  if (was.scroll_y != b.scroll_y) return BoxChange::Scroll;
  if (was.content_h != b.content_h) return BoxChange::Own;
  uint32_t const count = s.boxes[i + 1].line_start - was.line_start;
  if (!b.lines.has()) return count == 0 ? BoxChange::None : BoxChange::Own;
  std::vector<TextLine> const& now = b.lines.get();
  if (now.size() != count) return BoxChange::Own;
  bool const same =
      count == 0 || std::memcmp(now.data(), s.lines.data() + was.line_start, count * sizeof(TextLine)) == 0;
  return same ? BoxChange::None : BoxChange::Own;
}

}  // namespace

void take_box_snapshot(DocumentImpl const& doc, BoxSnapshot& s) {
  FrameState const& f = doc.frame;
  BlockList const& blocks = doc.model.blocks;
  s.taken = f.paint_run.upto == f.scene_version && f.paint_run.from < f.scene_version;
  if (!s.taken) return;
  s.version = f.scene_version;
  s.blocks = blocks.data();
  s.count = blocks.size();
  s.boxes.resize(s.count + 1);
  s.lines.clear();
  for (size_t i = 0; i < s.count; ++i) {
    Block const& b = blocks[i];
    s.boxes[i] = {b.rect, b.rect_f, b.content_h, b.scroll_y, uint32_t(s.lines.size())};
    if (b.lines.has()) s.lines.insert(s.lines.end(), b.lines.get().begin(), b.lines.get().end());
  }
  s.boxes[s.count].line_start = uint32_t(s.lines.size());
}

void report_moved_boxes(DocumentImpl& doc, BoxSnapshot& s) {
  BlockList const& blocks = doc.model.blocks;
  bool const kept =
      s.taken && s.version == doc.frame.scene_version && s.blocks == blocks.data() && s.count == blocks.size();
  s.taken = false;
  if (!kept) {
    ++doc.frame.scene_version;  // boxes and scroll offsets moved
    return;
  }
  // A moved box with its subtree (adjoining ones joined), a scrolled one as a scroll is written
  // down, any other change as the block's own.
  std::vector<PaintChange> moved;
  auto const n = int32_t(blocks.size());
  for (int32_t b = 0; b < n; ++b) {
    BoxChange const change = box_change(s, blocks[size_t(b)], size_t(b));
    if (change == BoxChange::None) continue;
    if (change == BoxChange::Own) {
      moved.push_back({b, b + 1, 0, 0});
      continue;
    }
    if (change == BoxChange::Scroll) {
      moved.push_back({b, b + 1, b + 1, PaintChange::kSubtreeEnd});
      continue;
    }
    int32_t const end = subtree_end(blocks, b);
    PaintChange* const last = moved.empty() ? nullptr : &moved.back();
    if (last && last->end == b && last->moved_first == last->first && last->moved_end == last->end)
      last->end = last->moved_end = end;
    else
      moved.push_back({b, end, b, end});
    b = end - 1;
  }
  record_moved_boxes(doc, moved);
}

}  // namespace quorvex::detail
