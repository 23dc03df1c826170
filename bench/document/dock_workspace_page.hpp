// The docking benchmarks' workspace: 40 panels of 28 paragraph rows (about 2,000 blocks), half
// docked on the four sides, each of the others a second tab of one of them, and optionally one
// floating panel.
#pragma once

#include <string>

#include "quorvex/view.hpp"

namespace quorvex::bench {

constexpr int kDockPanels = 40;
constexpr int kDockRowsPerPanel = 28;

inline std::string dock_workspace_page(bool with_floating_panel) {
  View v(ViewTheme::Pellax);
  RemotePatchQueue queue;
  v.rebuild(&queue, [with_floating_panel](View& view) {
    view.document_view("ws", [with_floating_panel](View& w) {
      w.document([](View& d) { d.text("doc", "__c"); });
      DockHandle anchors[kDockPanels / 2];
      Dock const sides[4] = {Dock::Left, Dock::Right, Dock::Bottom, Dock::Top};
      for (int i = 0; i < kDockPanels; ++i) {
        auto body = [i](View& p) {
          for (int r = 0; r < kDockRowsPerPanel; ++r)
            p.paragraph("panel " + std::to_string(i) + " row " + std::to_string(r), {}, "__r" + std::to_string(r));
        };
        std::string const title = "P" + std::to_string(i);
        if (i < kDockPanels / 2)
          anchors[i] = w.dockpanel(title, DockLocation::docked(sides[i % 4], 40), body);
        else
          w.dockpanel(title, DockLocation::tab().in(anchors[i - kDockPanels / 2]), body);
      }
      if (with_floating_panel)
        w.dockpanel("Float", DockLocation::floating(DockCorner::TopLeft, {300, 200}, {320, 240}),
                    [](View& p) { p.text("floating", "__c"); });
    });
  });
  return v.to_html_document();
}

}  // namespace quorvex::bench
