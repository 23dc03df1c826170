// Performance overlay: frame-gap ring, refresh rate and panel text.
#include "framework/app/shell/overlay.hpp"

#include <algorithm>
#include <cstring>
#include <string>

#include "framework/app/shell/format.hpp"
#include "framework/app/shell/translate.hpp"

namespace quorvex::detail {

namespace {

// Gathers frame gaps and turns them into the overlay's graph samples and text panel.
// overlay_add_gap feeds both the ring and a running window of seconds and frames; when
// overlay_refresh_due reports true, overlay_refresh computes the rate, composes the text and
// restarts the window, leaving the ring intact. This format must stay in step with the argument
// order and kinds in compose_overlay_text.
constexpr char kOverlayFormat[] =
    "%.1f ms/frame  %.1f fps\ngap^ %.1f ms  skip %llu\nfb %dx%d css %dx%d dpi %.2f\n"
    "work prep %.2f layout %.2f dl %.2f\nrast %.2f comp %.2f ms layer %ux%u%s\n"
    "ops %u culled %u rects %u dirty %u.%02u%%\nflags %c%c%c%c%c%c%c";

char flag(uint8_t on, char letter) { return on ? letter : '-'; }

}  // namespace

std::string_view PerfOverlay::text_view() const { return {text, ::strnlen(text, sizeof text)}; }

void overlay_add_gap(PerfOverlay& overlay, double gap_ms) {
  // Written as a negation so that NaN is rejected along with zero and negative gaps.
  if (!(gap_ms > 0)) return;
  overlay.gaps[overlay.head] = float(gap_ms);
  overlay.count = std::min(overlay.count + 1, kOverlayRingSize);
  overlay.seconds += gap_ms / 1000.0;
  overlay.head = (overlay.head + 1) % kOverlayRingSize;
  overlay.frames += 1;
}

bool overlay_refresh_due(PerfOverlay const& overlay) { return overlay.seconds >= 0.5 || overlay.text[0] == 0; }

void overlay_refresh(PerfOverlay& overlay, OverlayFigures const& figures) {
  // 30 frames over 0.5 s give 60 fps and about 16.7 ms per frame.
  double const fps = overlay.seconds > 0 ? overlay.frames / overlay.seconds : 0;
  overlay.fps = fps;
  overlay.ms_per_frame = fps > 0 ? 1000.0 / fps : 0;
  compose_overlay_text(overlay, figures);
  overlay.seconds = 0;
  overlay.frames = 0;
}

std::span<float const> overlay_samples(PerfOverlay const& overlay, float (&out)[kOverlayRingSize]) {
  // Adding the ring size keeps the index from going negative: with head 3 and 64 samples, the
  // first read is slot 3, the oldest.
  for (int32_t i = 0; i < overlay.count; ++i)
    out[i] = overlay.gaps[(overlay.head - overlay.count + i + kOverlayRingSize) % kOverlayRingSize];
  return {out, size_t(overlay.count)};
}

void compose_overlay_text(PerfOverlay& overlay, OverlayFigures const& f) {
  static RenderStats const kNone;
  RenderStats const& s = f.stats ? *f.stats : kNone;
  // The dirty share arrives in hundredths of a percent: 1205 is split into 12 and 05, shown as
  // "12.05%".
  std::string const text =
      format_text(kOverlayFormat, overlay.ms_per_frame, overlay.fps, double(f.max_gap_ms), f.skipped_total,
                  f.framebuffer_width, f.framebuffer_height, css_extent(f.framebuffer_width, f.dpi),
                  css_extent(f.framebuffer_height, f.dpi), double(f.dpi), s.prep_us / 1000.0, s.layout_us / 1000.0,
                  s.record_us / 1000.0, s.raster_us / 1000.0, s.composite_us / 1000.0, s.layer_width, s.layer_height,
                  s.layer_allocated ? " alloc" : "", s.ops, s.culled, s.dirty_rects, s.dirty_pct_x100 / 100,
                  s.dirty_pct_x100 % 100, flag(s.recorded, 'R'), flag(s.list_changed, 'D'), flag(s.partial, 'p'),
                  flag(s.direct, 'q'), flag(s.layout_dirty, 'L'), flag(s.paint_dirty, 'P'), flag(s.animating, 'A'));
  // Longer text is cut to 511 bytes, leaving room for the terminator.
  size_t const n = std::min(text.size(), sizeof overlay.text - 1);
  std::memcpy(overlay.text, text.data(), n);
  overlay.text[n] = 0;
}

}  // namespace quorvex::detail
