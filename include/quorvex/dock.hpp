// The declaration vocabulary of a docking workspace (View::document_view): the sides and
// corners of docking and where a declared panel goes. Plain values, built once and reused as
// often as wanted.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace quorvex {

// Left, Right, Top and Bottom dock a panel beside its parent; Tab joins the parent's pane.
enum class Dock : int32_t { Left = 0, Right = 1, Top = 2, Bottom = 3, Tab = 4 };
// The workspace corner a floating panel is anchored to.
enum class DockCorner : int32_t { TopLeft = 0, TopRight = 1, BottomLeft = 2, BottomRight = 3 };

struct DockHandle;

// A declared placement. A location is floating when its mode is 1 (floating) or 2 (torn off,
// which behaves alike); otherwise it is docked on `side` of `parent` (Left when unset), or a
// further tab of the parent's pane for Tab. An unset parent means the document.
struct DockLocation {
  std::optional<Dock> side;
  std::optional<std::string> parent;
  int32_t mode = 0;                                  // 0 docked, 1 floating, 2 torn off
  std::optional<int32_t> px;                         // seed size along the docking axis
  std::optional<DockCorner> corner;                  // anchor of a floating panel
  std::optional<std::pair<int32_t, int32_t>> pos;    // distance from the corner, inward
  std::optional<std::pair<int32_t, int32_t>> size;   // floating size; tear-out size when docked

  // Docked on `side`; a px of 0 leaves the seed size to the default (280 across, 160 along).
  static DockLocation docked(Dock side, int px = 0);
  // A further tab of the parent's pane (the document's without in()).
  static DockLocation tab();
  static DockLocation floating(DockCorner corner = DockCorner::TopLeft, std::pair<int, int> pos = {0, 0},
                               std::pair<int, int> size = {0, 0});
  static DockLocation tearoff(DockCorner corner = DockCorner::TopLeft, std::pair<int, int> pos = {0, 0},
                              std::pair<int, int> size = {0, 0});

  // Sets the seed size, even to 0 (which switches the default off).
  DockLocation& sized(int px);
  // The size a torn-out tab gets; on a floating location its floating size as well.
  DockLocation& tearout_size(std::pair<int, int> size);
  // A copy relative to the handle's panel; this location is unchanged.
  DockLocation in(DockHandle const& panel) const;
};

}  // namespace quorvex
