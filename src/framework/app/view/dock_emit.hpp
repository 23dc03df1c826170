// Shared pieces of the dock workspace emission (dock_emission.cpp, dock_floating.cpp,
// dock_replay.cpp).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "quorvex/view.hpp"

namespace quorvex::detail {

// Deeper nesting of dock panels or replayed splits than this is cut off with a diagnostic:
// real workspaces nest a handful of levels, and the emission recurses on the depth.
inline constexpr size_t kMaxDockDepth = 64;

// The side a location docks on when it is "Left/Right" (across) or "Top/Bottom" (along);
// values outside the enumeration are neither.
inline bool dock_side_across(int32_t side) { return side == int32_t(Dock::Left) || side == int32_t(Dock::Right); }
inline bool dock_side_along(int32_t side) { return side == int32_t(Dock::Top) || side == int32_t(Dock::Bottom); }

// The effective placement of a declared panel under the View's placement provider.
ResolvedDockPlacement placement_of(View const& view, View::DockRecorder::Spec const& spec);

struct DockTabButton {
  std::string_view key;
  std::string_view title;
  std::string_view icon;
  std::string_view panel_id;  // the target is "#" + panel id + "-body"
  bool selected = false;
  std::optional<std::pair<int32_t, int32_t>> tearout;
  bool title_form = false;  // the title-bar form of a single floating panel
};
void emit_dock_tab_button(View& view, DockTabButton const& tab, SourceLocation const& loc);

// A tab panel: "id" and key panel id + "-body"; the selected one runs its builder.
void emit_dock_tab_panel(View& view, std::string const& panel_id, bool selected, View::Builder const& build,
                         bool center, SourceLocation const& loc);

// Closes open nodes back to `depth` (and restores the recorder) when a builder throws.
class DockEmitGuard {
 public:
  DockEmitGuard(View& view, size_t depth) : view_(view), depth_(depth) {}
  ~DockEmitGuard();
  DockEmitGuard(DockEmitGuard const&) = delete;
  DockEmitGuard& operator=(DockEmitGuard const&) = delete;

 private:
  View& view_;
  size_t depth_;
};

}  // namespace quorvex::detail
