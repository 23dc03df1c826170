// View::document_view: the declarations (or the replayed live arrangement) resolved into a
// tree of splits and panes and emitted as the workspace markup. Elements are keyed by panel
// ids and positions, so the same arrangement reuses the same elements on every rebuild.
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "framework/app/view/dock_emit.hpp"
#include "framework/app/view/view_state.hpp"
#include "framework/app/view/widgets.hpp"

namespace quorvex {

using detail::branch;
using detail::leaf;
using detail::set_attr_when;

// ---- DockNode ----

View::DockNode::~DockNode() {
  // A node without children ends here, which also stops the destructor calls made for nodes
  // emptied by the loop below.
  if (children.empty()) return;
  // The tree is taken apart on an explicit work list instead of by nested destructor calls, so a
  // very deep tree costs heap memory and not call stack.
  std::vector<DockNode> pending = std::move(children);
  while (!pending.empty()) {
    DockNode last = std::move(pending.back());
    pending.pop_back();
    // The grandchildren move to the work list before this node dies, so its own destructor finds
    // no children and does not recurse.
    for (DockNode& child : last.children) pending.push_back(std::move(child));
    last.children.clear();
  }
}

// Replaces this node's whole content, even when the source sits somewhere inside this node's own
// subtree. A member added to DockNode has to be added here too, or it is lost on assignment.
View::DockNode& View::DockNode::operator=(DockNode&& other) noexcept {
  if (this == &other) return *this;
  // The previous content stays alive in this local until the function returns. If other is one of
  // this node's descendants, as in node = std::move(node.children[0]), clearing the children
  // directly would destroy it before its members are read.
  DockNode old = std::move(*this);
  split = other.split;
  vertical = other.vertical;
  children = std::move(other.children);
  // A moved-from vector is only promised to be valid, so the clear makes the source a node without
  // children for certain.
  other.children.clear();
  flex = std::move(other.flex);
  id = std::move(other.id);
  title = std::move(other.title);
  icon = std::move(other.icon);
  center = other.center;
  active = std::move(other.active);
  size = other.size;
  tearout = other.tearout;
  build = std::move(other.build);
  toolbar = std::move(other.toolbar);
  tabs = std::move(other.tabs);
  parent = std::move(other.parent);
  side = other.side;
  return *this;
}

namespace detail {

DockEmitGuard::~DockEmitGuard() {
  try {
    // After a normal run the nodes are already closed and nothing happens here; only an early exit
    // leaves the stack deeper than it was at construction.
    if (view_.open_nodes().size() > depth_) view_.close_to(depth_);
  } catch (...) {
    // A sink that throws while unwinding must not end the program; the pass's end reports the
    // rest.
  }
}

namespace {

// The placements one document_view call has resolved, by spec. Resolving a workspace asks for
// every panel's placement once per pane it might join, so without this the placement provider
// (a Python callable, say) would answer the same question quadratically often. Each call installs
// its own memo and puts the previous one back when it ends, so nested calls keep theirs apart.
struct PlacementMemo {
  // The memo answers for this view only. Another view that resolves placements while it is
  // installed bypasses it.
  View const* view = nullptr;
  // Keyed by the address of the spec, so the specs must neither move nor die while the memo is
  // installed.
  std::unordered_map<View::DockRecorder::Spec const*, ResolvedDockPlacement> placements;
};
// Null while no document_view call runs on this thread; each thread has its own pointer, so no
// locking is needed.
thread_local PlacementMemo* t_placement_memo = nullptr;

class PlacementMemoScope {
 public:
  explicit PlacementMemoScope(View const& view) : outer_(t_placement_memo) {
    memo_.view = &view;
    t_placement_memo = &memo_;
  }
  // Scopes must end in reverse order of their creation, which automatic variables guarantee, also
  // when an exception unwinds them. Copying is deleted because the thread's pointer refers to the
  // memo inside this very object.
  ~PlacementMemoScope() { t_placement_memo = outer_; }
  PlacementMemoScope(PlacementMemoScope const&) = delete;
  PlacementMemoScope& operator=(PlacementMemoScope const&) = delete;

 private:
  PlacementMemo memo_;
  PlacementMemo* outer_;
};

}  // namespace

// Looks the spec up in the installed memo and resolves it on a miss. Outside document_view, or for
// a different view, every call resolves again and stores nothing.
ResolvedDockPlacement placement_of(View const& view, View::DockRecorder::Spec const& spec) {
  PlacementMemo* const memo = t_placement_memo && t_placement_memo->view == &view ? t_placement_memo : nullptr;
  if (memo) {
    auto const found = memo->placements.find(&spec);
    if (found != memo->placements.end()) return found->second;
  }
  ResolvedDockPlacement placement = resolve_dock_placement(spec.id, spec.parent, spec.side, spec.mode, spec.px,
                                                           spec.corner, spec.pos, spec.size,
                                                           view.dock_placement_provider());
  if (memo) memo->placements.emplace(&spec, placement);
  return placement;
}

// Emits one tab as a button holding an optional icon and a label. The button finds its content by
// selector, so emit_dock_tab_panel must be called with the same panel id.
void emit_dock_tab_button(View& view, DockTabButton const& tab, SourceLocation const& loc) {
  std::string classes = "plx-dockpane__tab";
  if (tab.title_form) classes += " plx-panel__title plx-panel__title--dock-tab";
  WidgetNode& button = branch(view, WidgetKind::Button, "button", classes, tab.key, loc);
  view.set_attr(button, "type", "button");
  view.set_attr(button, "aria-selected", tab.selected ? "true" : "false");
  // For a panel id "files" the target is "#files-body", which is exactly the id that
  // emit_dock_tab_panel gives the panel.
  view.set_attr(button, "data-plx-target", "#" + std::string(tab.panel_id) + "-body");
  set_attr_when(view, button, "data-plx-title-tab", "", tab.title_form);
  // Both dimensions must be positive for either attribute to be written: a size of 400 by 0 counts
  // as no tear-out size at all.
  bool const tearout = tab.tearout && tab.tearout->first > 0 && tab.tearout->second > 0;
  // The value is computed before set_attr_when looks at its condition, so the conditional
  // expression is what keeps an empty optional from being dereferenced.
  set_attr_when(view, button, "data-plx-tearout-width", tearout ? std::to_string(tab.tearout->first) : "", tearout);
  set_attr_when(view, button, "data-plx-tearout-height", tearout ? std::to_string(tab.tearout->second) : "", tearout);
  if (!tab.icon.empty()) leaf(view, WidgetKind::Container, "i", "qxi qxi-" + std::string(tab.icon), "__tab-icon", loc);
  text_leaf(view, WidgetKind::Container, "span", "plx-dockpane__tab-label", "__tab-label", tab.title, loc);
  view.close_node();
}

// Emits the content element of one tab. The element exists for unselected tabs too, so their
// buttons have a target, but it stays empty and hidden because the builder runs for the selected
// tab alone.
void emit_dock_tab_panel(View& view, std::string const& panel_id, bool selected, View::Builder const& build,
                         bool center, SourceLocation const& loc) {
  std::string const body_id = panel_id + "-body";
  WidgetNode& panel = branch(view, WidgetKind::Container, "div", {}, body_id, loc);
  view.set_attr(panel, "id", body_id);
  view.set_attr(panel, "data-plx-tabpanel", "");
  // In the center pane the panels are stacked over the whole body, which emit_dock_node positions
  // relative for this purpose.
  set_attr_when(view, panel, "style", "position:absolute;inset:0;overflow:hidden;pointer-events:none", center);
  set_attr_when(view, panel, "hidden", "", !selected);
  if (selected && build) {
    // Measured after the panel was opened, so close_to ends what the builder left open but keeps
    // the panel itself for the close_node below.
    size_t const depth = view.open_nodes().size();
    build(view);
    view.close_to(depth);  // what the content builder left open
  }
  view.close_node();
}

namespace {

// The seed size of a docked panel without override, saved or declared size.
int32_t default_dock_size(int32_t side) {
  // 280 pixels is a width for left and right, 160 a height for top and bottom. Other sides give 0,
  // which resolve_at treats as no size.
  if (dock_side_across(side)) return 280;
  if (dock_side_along(side)) return 160;
  return 0;
}

bool on_path(std::vector<std::string> const& path, std::string_view id) {
  for (std::string const& p : path)
    if (p == id) return true;
  return false;
}

// Builds the pane for id, attaches its tabs, then wraps it in one split for each panel docked to
// its sides, resolving those panels recursively. The path holds the ids from the starting node
// down to this one and is the same again on return. The nodes keep pointers to the recorder's
// specs, so the recorder must outlive the result.
View::DockNode resolve_at(View const& view, View::DockRecorder const& recorder, std::string_view id,
                          bool is_document, std::vector<std::string>& path) {
  // The view is const here, but skipped panels are still reported, which appends to the
  // diagnostics in its state.
  ViewState& s = const_cast<ViewState&>(ViewAccess::state(view));
  View::DockNode node;
  node.id.assign(id);
  // The wanted size in pixels, applied at the very end because wrapping may have turned the node
  // into a split by then. It stays 0 for the document and for an undeclared id.
  int32_t hint = 0;
  if (is_document) {
    node.center = true;
    node.title = recorder.document_title;
    node.icon = recorder.document_icon;
    node.build = recorder.document_build;
    node.toolbar = recorder.document_toolbar;
  } else if (View::DockRecorder::Spec const* spec = recorder.find(id)) {
    node.title = spec->title;
    node.icon = spec->icon;
    node.build = spec->build;
    node.toolbar = spec->toolbar;
    if (spec->size) node.tearout = spec->size;
    ResolvedDockPlacement const placement = placement_of(view, *spec);
    node.parent = placement.parent;
    node.side = placement.side;
    int32_t saved = 0;
    // Providers are called through local copies: one that sets a provider again while it runs
    // would otherwise destroy the function that is running.
    View::DockSizeProvider const size_provider = s.dock_size_provider;
    if (placement.size_from_override) {
      // An override settles the size alone: without a pixel value the hint is 0 and neither the
      // saved nor the default size steps in.
      hint = placement.px.value_or(0);
    } else if (size_provider && (saved = size_provider(id)) > 0) {
      // A saved size beats the declared one: saved 350 with declared 200 gives 350. An answer of 0
      // or less counts as nothing saved, and 200 is used.
      hint = saved;
    } else if (placement.px) {
      hint = *placement.px;
    } else {
      hint = default_dock_size(placement.side);
    }
  }

  // Further tabs.
  for (View::DockRecorder::Spec const& spec : recorder.specs) {
    ResolvedDockPlacement const placement = placement_of(view, spec);
    // A tab declared under the pane's own id (a duplicate id) would repeat the primary.
    if (!placement.floating && placement.parent == id && placement.side == int32_t(Dock::Tab) && spec.id != id)
      node.tabs.push_back(&spec);
  }
  // The answer is accepted only if it names one of the tabs collected above. In every other case
  // active stays empty, which the emission reads as the primary tab being selected.
  if (View::DockActiveTabProvider const active_tab_provider = s.dock_active_tab_provider) {
    std::string const answer = active_tab_provider(id);
    if (answer != node.id) {
      for (View::DockRecorder::Spec const* tab : node.tabs) {
        if (tab->id == answer) {
          node.active = answer;
          break;
        }
      }
    }
  }

  // Side-docked panels wrap the node in declaration order, the first innermost.
  path.emplace_back(id);
  // The comparison uses the id parameter and not node.id, because after the first wrap node is a
  // split with a composed id. With A docked left and then B docked right of the document, the
  // result is a row of (A, document) and B.
  for (View::DockRecorder::Spec const& spec : recorder.specs) {
    ResolvedDockPlacement const placement = placement_of(view, spec);
    if (placement.floating || placement.parent != id || placement.side == int32_t(Dock::Tab)) continue;
    // Each panel on the path is still being resolved, so entering it again would recurse without
    // end. Starting at A, with B docked in A and A docked in B, the path is A, B when A turns up
    // again and is dropped.
    if (on_path(path, spec.id)) {
      s.diagnostics.push_back("dock panel '" + spec.id + "' is docked inside itself (through '" + std::string(id) +
                              "'); the repeat is skipped");
      continue;
    }
    // The starting node counts as well. Below the document, a panel at nesting level 63 is checked
    // with 63 ids on the path and accepted, while one at level 64 is skipped.
    if (path.size() >= kMaxDockDepth) {
      s.diagnostics.push_back("dock panel '" + spec.id + "' is nested deeper than " + std::to_string(kMaxDockDepth) +
                              " panels; it is skipped");
      continue;
    }
    View::DockNode child = resolve_at(view, recorder, spec.id, false, path);
    // Only panels docked directly to the document keep a pixel size. Deeper ones share the space
    // of their parent's split evenly.
    if (!is_document) child.size.reset();
    View::DockNode split;
    split.split = true;
    split.vertical = dock_side_along(placement.side);
    // Left and top put the new panel before the existing content, the others after it; the order
    // of the children is the order on screen.
    bool const child_first = placement.side == int32_t(Dock::Left) || placement.side == int32_t(Dock::Top);
    if (child_first) {
      split.children.push_back(std::move(child));
      split.children.push_back(std::move(node));
    } else {
      split.children.push_back(std::move(node));
      split.children.push_back(std::move(child));
    }
    // Keyed as the replay of the live layout keys it (dock_replay.cpp), so the first rebuild that
    // replays the declared arrangement finds the same elements and leaves the panes alone.
    split.id = split.vertical ? "v" : "h";
    // Panel A docked left of the document gives "h+A+__document__"; docking B below that adds a
    // level, "v+h+A+__document__+B". The id therefore changes whenever the arrangement does.
    for (View::DockNode const& part : split.children) split.id += "+" + part.id;
    // The old node was already moved into the split's children, so the variable can take the
    // wrapper and the next side-docked panel wraps the whole of it.
    node = std::move(split);
  }
  // Removes this id again, since a panel that is merely a sibling must not look like an ancestor
  // to the next one.
  path.pop_back();
  // The size goes to the outermost node. If A is docked left at 280 and B at the bottom of A, the
  // split around both is 280 wide, and A and B have no size of their own.
  if (!is_document && hint > 0) node.size = hint;
  return node;
}

}  // namespace
}  // namespace detail

View::DockNode View::resolve_dock(DockRecorder const& recorder, std::string_view id, bool is_document) const {
  // Each resolution starts with an empty path, so the cycle and depth checks count from the
  // requested id.
  std::vector<std::string> path;
  return detail::resolve_at(*this, recorder, id, is_document, path);
}

// Emits a split as a flex box with its children and the splitters between them, or a pane with tab
// strip, optional toolbar, shelf and body. It recurses once per tree level; the recorder is merely
// handed on to the children.
void View::emit_dock_node(DockNode const& node, bool, DockRecorder const* recorder, Location loc) {
  if (node.split) {
    std::string classes = node.vertical ? "plx-dock plx-dock--v" : "plx-dock";
    WidgetNode& split = branch(*this, WidgetKind::Container, "div", classes, "dock-" + node.id, loc);
    std::string style = node.vertical ? "display:flex;flex-direction:column;" : "display:flex;";
    // An explicit flex value wins over the pixel size. A size of 280 becomes "flex:0 0 280px",
    // which neither grows nor shrinks, and a node with neither takes an equal part of the rest.
    if (!node.flex.empty()) {
      style += "flex:" + node.flex;
    } else if (node.size && *node.size > 0) {
      style += "flex:0 0 " + std::to_string(*node.size) + "px";
    } else {
      style += "flex:1 1 0px";
    }
    // Flex items do not shrink below their content by default; the zero minimums let a pane become
    // smaller than what it shows.
    style += ";min-width:0;min-height:0";
    set_attr(split, "style", style);
    for (size_t i = 0; i < node.children.size(); ++i) {
      // A splitter precedes every child but the first, so three children get two, keyed with the
      // indexes 1 and 2.
      if (i > 0) splitter(node.vertical, "split-" + node.id + "-" + std::to_string(i), loc);
      emit_dock_node(node.children[i], false, recorder, loc);
    }
    close_node();
    return;
  }

  std::string const classes = node.center ? "plx-dockpane plx-dockpane--center" : "plx-dockpane";
  WidgetNode& pane = branch(*this, WidgetKind::Container, "section", classes, "pane-" + node.id, loc);
  std::string style;
  if (!node.flex.empty()) {
    // Same order of choice as for splits, except that the center pane ignores a pixel size and
    // keeps filling what the docked panels leave.
    style = "flex:" + node.flex;
  } else if (!node.center && node.size && *node.size > 0) {
    style = "flex:0 0 " + std::to_string(*node.size) + "px";
  } else {
    style = "flex:1 1 0px";
  }
  set_attr(pane, "style", style + ";min-width:0;min-height:0");
  set_attr_when(*this, pane, "data-qvx-dock-parent", node.parent, !node.center);
  set_attr_when(*this, pane, "data-qvx-dock-side", std::to_string(node.side), !node.center);

  branch(*this, WidgetKind::Container, "div", "plx-dockpane__tabbar", "__tabbar", loc);
  branch(*this, WidgetKind::Container, "div", "plx-dockpane__tabs", "__tabs", loc);
  // An empty active id means the primary tab is the selected one. The same test picks the panel in
  // the body below, and the two must agree.
  detail::emit_dock_tab_button(
      *this, {"__tab", node.title, node.icon, node.id, node.active.empty(), node.tearout, false}, loc);
  for (size_t i = 0; i < node.tabs.size(); ++i) {
    DockRecorder::Spec const& spec = *node.tabs[i];
    // Keyed by position within the pane, not by panel id: the first further tab is "__tab-0", next
    // to the primary's plain "__tab".
    detail::emit_dock_tab_button(
        *this, {"__tab-" + std::to_string(i), spec.title, spec.icon, spec.id, node.active == spec.id, spec.size, false},
        loc);
  }
  close_node();  // tab strip
  if (node.toolbar) {
    branch(*this, WidgetKind::Container, "div", "plx-dockpane__toolbars", "__toolbars", loc);
    WidgetNode& bar = branch(*this, WidgetKind::Container, "div", "plx-dockpane__toolbar", "__toolbar", loc);
    set_attr(bar, "data-plx-tabtoolbar", "#" + node.id + "-body");
    // Taken inside the toolbar element, so nodes the toolbar builder leaves open are closed first
    // and the two close_node calls end the toolbar and its container.
    size_t const depth = open_nodes().size();
    node.toolbar(*this);
    close_to(depth);
    close_node();
    close_node();
  }
  close_node();  // tab bar

  WidgetNode& shelf = leaf(*this, WidgetKind::Container, "div", "plx-dockpane__shelf", "__shelf", loc);
  set_attr(shelf, "hidden", "");

  WidgetNode& body = branch(*this, WidgetKind::Container, "div", "plx-dockpane__body", "__body", loc);
  // The center body hosts floating content and is the positioned ancestor that its absolutely
  // placed tab panels fill. For the document its id is "__document__-host".
  set_attr_when(*this, body, "data-plx-float-host", "", node.center);
  set_attr_when(*this, body, "id", node.id + "-host", node.center);
  set_attr_when(*this, body, "style", "position:relative;overflow:hidden;min-width:0;min-height:0", node.center);
  detail::emit_dock_tab_panel(*this, node.id, node.active.empty(), node.build, node.center, loc);
  for (DockRecorder::Spec const* spec : node.tabs)
    detail::emit_dock_tab_panel(*this, spec->id, node.active == spec->id, spec->build, node.center, loc);
  close_node();  // body
  close_node();  // pane
}

namespace {

// The panel ids of a snapshot node, in the order the replay decision collects them: the
// node's tabs, then depth-first each child's tabs followed by that child's children.
void collect_layout_ids(Document::DockLayout::Node const& root, std::vector<std::string>& out) {
  // An explicit stack replaces recursion, so the depth of a snapshot does not matter. The pointers
  // stay valid because the snapshot is not changed during the walk.
  std::vector<Document::DockLayout::Node const*> work{&root};
  while (!work.empty()) {
    Document::DockLayout::Node const* node = work.back();
    work.pop_back();
    out.insert(out.end(), node->tabs.begin(), node->tabs.end());
    // Pushed from last to first, so the first child is popped next and the order stays depth-first
    // from left to right. The test runs before the decrement, which makes an empty child list work
    // with the unsigned index.
    for (size_t i = node->children.size(); i-- > 0;) work.push_back(&node->children[i]);
  }
}

bool contains(std::vector<std::string> const& ids, std::string_view id) {
  for (std::string const& have : ids)
    if (have == id) return true;
  return false;
}

}  // namespace

// Works in phases: the builder declares the panels, the layout provider may supply a live
// arrangement, one of the two becomes the node tree, and then the docked panes, the floating layer
// and the drop indicator are emitted inside one host. The contents of the panels are built only in
// the emission, not while they are declared.
WidgetRef View::document_view(std::string_view key, Builder const& build, Location loc) {
  detail::ViewState& s = *state_;
  size_t const entry_depth = open_nodes().size();
  // Placed before the builder runs, so an exception from any later phase still closes the nodes
  // opened since entry.
  detail::DockEmitGuard guard(*this, entry_depth);

  DockRecorder recorder;
  // Declared before the recorder's specs are resolved and gone with this call, before them.
  detail::PlacementMemoScope const placement_memo(*this);
  {
    // The outer recorder returns at the end of this block, on an exception too. Builders that run
    // later, during emission, therefore cannot add specs to this recorder, whose addresses the
    // tree and the memo hold.
    DockRecorder* const outer = s.dock_recorder;
    struct Restore {
      detail::ViewState& s;
      DockRecorder* outer;
      ~Restore() { s.dock_recorder = outer; }
    } restore{s, outer};
    s.dock_recorder = &recorder;
    if (build) build(*this);
  }

  Document::DockLayout layout;
  // Called through a copy: a provider that sets a provider again keeps running.
  if (DockLayoutProvider const layout_provider = s.dock_layout_provider) layout = layout_provider();
  bool use_layout = false;
  if (layout.present) {
    std::vector<std::string> ids;
    collect_layout_ids(layout.root, ids);
    // Floating panels count as placed, so their ids join those of the docked tree before the
    // decision.
    for (Document::DockLayout::Float const& f : layout.floats) collect_layout_ids(f.node, ids);
    for (std::string const& id : ids) {
      // An undeclared id is only reported; it does not by itself keep the layout from being
      // replayed.
      if (id == "__document__" || recorder.find(id)) continue;
      s.diagnostics.push_back("dock layout contains panel '" + id +
                              "' that was never declared via dockpanel(); its placement cannot survive a rebuild. "
                              "Declare it (e.g. DockLocation::floating()/tab().in(...)) instead of emitting raw "
                              "dockpane markup.");
    }
    // The layout is replayed only if it places the document and every declared panel. If it knows
    // the document and A while A and B are declared, the declarations are used instead, as a
    // replay would leave B out.
    use_layout = contains(ids, "__document__");
    for (DockRecorder::Spec const& spec : recorder.specs) use_layout = use_layout && contains(ids, spec.id);
  }

  DockNode top = use_layout ? dock_node_from_layout(layout.root, recorder)
                            : resolve_dock(recorder, "__document__", true);

  WidgetNode& host = branch(*this, WidgetKind::Container, "div", "plx-dock--floathost", key, loc);
  if (open_nodes().size() == 2) s.shell = true;
  set_attr(host, "style",
           "display:flex;flex:1 1 0px;height:0;min-width:0;min-height:0;position:relative;overflow:hidden");
  set_attr(host, "data-plx-float-host", "");
  // Made while the host is still open, because the enclosing panel is looked up from the stack of
  // open nodes.
  WidgetRef const ref = ref_for_node(host, current_panel_id(open_nodes()), {});

  bool const vertical = top.split && top.vertical;
  // This element stands in for a top-level split, whose children go directly into it. Its fixed
  // key keeps the root element the same when the arrangement, and with it the split's id, changes.
  WidgetNode& root = branch(*this, WidgetKind::Container, "div", vertical ? "plx-dock plx-dock--v" : "plx-dock",
                            "dock-__workspace__", loc);
  set_attr(root, "style",
           std::string("display:flex;") + (vertical ? "flex-direction:column;" : "") +
               "flex:1 1 0px;min-width:0;min-height:0");
  if (top.split) {
    for (size_t i = 0; i < top.children.size(); ++i) {
      if (i > 0) splitter(top.vertical, "split-root-" + std::to_string(i), loc);
      emit_dock_node(top.children[i], false, &recorder, loc);
    }
  } else if (!top.id.empty() || top.center) {
    emit_dock_node(top, false, &recorder, loc);
  }
  close_node();  // root

  // The layer covers the whole host, so it lets pointer events through to the panes beneath; each
  // floating panel turns them on again for itself.
  WidgetNode& layer = branch(*this, WidgetKind::Container, "div", "plx-dock__float-layer", "dock-float-layer", loc);
  set_attr(layer, "style",
           "position:absolute;left:0px;top:0px;right:0px;bottom:0px;overflow:visible;z-index:60;pointer-events:none");
  // The floats must come from the same source as the docked tree. Mixing the two could show a
  // panel twice or not at all.
  if (use_layout) {
    emit_layout_floats(layout, recorder, loc);
  } else {
    emit_floating_dock_panels(recorder, loc);
  }
  close_node();  // float layer

  WidgetNode& indicator = leaf(*this, WidgetKind::Container, "div", "plx-drop plx-drop--valid", "dock-dropind", loc);
  set_attr(indicator, "id", "__dropind");
  set_attr(indicator, "hidden", "");
  set_attr(indicator, "style",
           "position:absolute;pointer-events:none;z-index:200;display:none;left:0px;top:0px;width:0px;height:0px");
  close_node();  // host
  return ref;
}

// Opens a pane with a single selected tab and leaves its body open for the caller's content,
// instead of going through the recorder and document_view.
View::Scope View::dock_panel(std::string_view title, std::string_view tabpanel_id, std::string_view classes,
                             std::string_view key, Location loc) {
  size_t const depth = open_nodes().size();
  ElementSpec const pane = detail::role_spec(*this, MarkupRole::DockPane);
  branch(*this, WidgetKind::Container, pane.tag, detail::join_classes(pane.classes, classes), key, loc);
  branch(*this, WidgetKind::Container, "div", "plx-dockpane__tabbar", "__tabbar", loc);
  branch(*this, WidgetKind::Container, "div", "plx-dockpane__tabs", "__tabs", loc);
  ElementSpec const tab = detail::role_spec(*this, MarkupRole::DockTab);
  WidgetNode& button = leaf(*this, WidgetKind::Button, tab.tag, tab.classes, "__tab", loc);
  set_attr(button, "type", "button");
  set_attr(button, "aria-selected", "true");
  // The target is the given id as it stands, without the "-body" suffix of the workspace tabs, and
  // matches the id set on the body below.
  set_attr(button, "data-plx-target", "#" + std::string(tabpanel_id));
  set_text(button, title);
  close_node();
  close_node();
  ElementSpec const body = detail::role_spec(*this, MarkupRole::DockBody);
  WidgetNode& panel = branch(*this, WidgetKind::Container, body.tag, body.classes, tabpanel_id, loc);
  set_attr(panel, "id", tabpanel_id);
  // The depth was taken before the pane was opened, so closing down to it ends both the body and
  // the pane around it.
  return Scope(this, &panel, depth);
}

}  // namespace quorvex
