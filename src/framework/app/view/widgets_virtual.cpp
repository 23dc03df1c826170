// Virtual lists and trees: only the rows near the viewport are built, between two spacers as
// large as the rows they stand for, so the list scrolls as if every row were there.
//
//   options list  - the application states the window; rows keyed by index ("__row-<i>")
//   provider list - the window follows the list's live scroll position (the scroll provider);
//                   rows keyed by slot ("__slot-<n>"), so a scrolled window reuses its elements
//   provider tree - a provider list of flattened tree nodes, with depth, chevrons and toggles
#include <exception>
#include <string>

#include "framework/app/view/virtual_window.hpp"
#include "framework/app/view/widgets.hpp"

namespace quorvex {

using detail::branch;
using detail::leaf;
using detail::set_attr_when;

namespace {

// The fixed place of the parts the library builds into rows (check boxes, texts): keyless parts
// take their identity from it, so it must not vary with the caller.
constexpr SourceLocation kRowPartLocation = SourceLocation::current();

constexpr std::string_view kSpacerClass = "qvx-virtual-list__spacer";

std::string list_classes(std::string_view base, std::string_view classes) {
  std::string out(base);
  if (!classes.empty()) {
    out += ' ';
    out += classes;
  }
  return out;
}

std::string decimal(std::size_t value) { return std::to_string(value); }

void spacer(View& view, std::string_view key, std::string const& style) {
  WidgetNode& node = leaf(view, WidgetKind::Container, "div", kSpacerClass, key, kRowPartLocation);
  view.set_attr(node, "style", style);
}

// "height:<px>", or for a horizontal list "width:<px>;flex:0 0 auto".
std::string size_style(Axis axis, double px) {
  if (axis == Axis::Horizontal) return "width:" + format_px(px) + ";flex:0 0 auto";
  return "height:" + format_px(px);
}

// Whether the list node still stands open where the builder put it: a row callback may have
// closed it (and more), and then no further row belongs in it.
bool list_open(View& view, std::size_t depth, StableId list_id) {
  auto const& stack = view.open_nodes();
  return stack.size() > depth && stack[depth]->id == list_id;
}

// Closes the list (and anything a callback left open) and returns a reference to it.
WidgetRef close_list(View& view, std::size_t depth, StableId list_id, std::string_view name) {
  bool const in_place = list_open(view, depth, list_id);
  WidgetNode const* node = in_place ? view.open_nodes()[depth] : nullptr;
  view.close_to(depth);
  if (!node) node = view.find_id(list_id);
  if (!node) return {};
  return view.ref_for_node(*node, current_panel_id(view.open_nodes()), name);
}

// Closes what a list builder left open when a row callback throws through it, so the widgets
// built after the failed call do not land inside the list.
class CloseOnThrow {
 public:
  CloseOnThrow(View& view, std::size_t depth) : view_(view), depth_(depth), exceptions_(std::uncaught_exceptions()) {}
  CloseOnThrow(CloseOnThrow const&) = delete;
  CloseOnThrow& operator=(CloseOnThrow const&) = delete;
  ~CloseOnThrow() {
    if (std::uncaught_exceptions() <= exceptions_) return;
    try {
      if (view_.open_nodes().size() > depth_) view_.close_to(depth_);
    } catch (...) {
      // The first exception is the one to report.
    }
  }

 private:
  View& view_;
  std::size_t depth_;
  int exceptions_;
};

// The list node's attributes that mark it as a provider list or tree.
void mark_provider_list(View& view, WidgetNode& list, std::string_view kind, std::string_view role,
                        std::string_view select) {
  view.set_attr(list, "data-qvx-widget", "virtual-list");
  view.set_attr(list, "data-qvx-virtual", kind);
  view.set_attr(list, "role", role);
  view.set_attr(list, "data-plx-select", select);
}

// The row's content: build_item, else the row's text, else nothing.
template <class D>
void row_content(View& view, VirtualListProviderBase<D>& provider, std::size_t index) {
  if (provider.build_item) {
    provider.build_item(view, index);
  } else if (provider.item_text) {
    view.text(provider.item_text(index), {}, kRowPartLocation);
  }
}

template <class D>
void row_checkbox(View& view, VirtualListProviderBase<D>& provider, std::size_t index) {
  if (!provider.checkboxes) return;
  bool const checked = provider.is_checked ? provider.is_checked(index) : false;
  view.checkbox({}, checked, "__cb", kRowPartLocation);
}

template <class D>
bool row_selected(VirtualListProviderBase<D>& provider, std::size_t index) {
  return provider.is_selected ? provider.is_selected(index) : false;
}

// The window of a provider list, from the list's live scroll position along `axis`.
template <class D>
detail::ProviderWindow provider_rows(View& view, VirtualListProviderBase<D>& provider, std::string_view key, Axis axis,
                                     std::size_t& count) {
  View::ScrollGeometry const scroll = view.scroll_geometry(key, axis);
  double const offset = scroll.found ? double(scroll.offset) : 0.0;
  double const viewport = scroll.found ? scroll.viewport : 0.0;
  count = provider.item_count ? provider.item_count() : 0;
  detail::ProviderRowSizes const sizes(provider.item_size, provider.default_item_size);
  return detail::provider_window(count, sizes, offset, viewport);
}

// The row's size along the list, as its style text.
template <class D>
std::string row_extent(VirtualListProviderBase<D>& provider, std::size_t index) {
  detail::ProviderRowSizes const sizes(provider.item_size, provider.default_item_size);
  return format_px(sizes.size(index));
}

void virtual_list_row(View& view, VirtualListProvider& provider, Axis axis, std::size_t index, std::size_t slot) {
  WidgetNode& row = branch(view, WidgetKind::Container, "div", "qvx-virtual-list__row plx-list__item",
                           "__slot-" + decimal(slot), kRowPartLocation);
  view.set_attr(row, "role", "listitem");
  view.set_attr(row, "data-index", decimal(index));
  view.set_attr(row, "aria-selected", row_selected(provider, index) ? "true" : "false");
  std::string const px = row_extent(provider, index);
  view.set_attr(row, "style", (axis == Axis::Horizontal ? "width:" : "height:") + px + ";flex:0 0 " + px);
  row_checkbox(view, provider, index);
  row_content(view, provider, index);
}

void virtual_tree_row(View& view, VirtualTreeProvider& provider, std::size_t index, std::size_t slot) {
  WidgetNode& row =
      branch(view, WidgetKind::Container, "div", "qvx-virtual-tree__row qvx-virtual-list__row plx-tree__row",
             "__slot-" + decimal(slot), kRowPartLocation);
  int const depth = provider.depth ? provider.depth(index) : 0;
  bool const expandable = provider.is_expandable ? provider.is_expandable(index) : false;
  bool const expanded = expandable && provider.is_expanded ? provider.is_expanded(index) : false;
  view.set_attr(row, "role", "treeitem");
  view.set_attr(row, "data-index", decimal(index));
  view.set_attr(row, "aria-selected", row_selected(provider, index) ? "true" : "false");
  view.set_attr(row, "data-depth", std::to_string(depth));
  std::string const px = row_extent(provider, index);
  // In double: a hostile depth must not overflow the indent.
  std::string const indent = format_px(double(depth) * 14.0 + 8.0);
  view.set_attr(row, "style",
                "height:" + px + ";flex:0 0 " + px + ";padding-left:" + indent + ";--depth:" + std::to_string(depth));
  view.set_attr(row, "aria-expanded", !expandable ? "" : expanded ? "true" : "false");

  WidgetNode& chevron =
      leaf(view, WidgetKind::Container, "div", "qvx-virtual-tree__chevron", "__chev", kRowPartLocation);
  view.set_attr(chevron, "data-state", !expandable ? "leaf" : expanded ? "open" : "closed");
  set_attr_when(view, chevron, "data-qvx-chevron", decimal(index), expandable);
  row_checkbox(view, provider, index);
  branch(view, WidgetKind::Container, "div", "qvx-virtual-tree__content", "__content", kRowPartLocation);
  row_content(view, provider, index);
}

// Builds the rows of a provider window between its spacers; every row is closed with whatever
// its callbacks left open. Stops when a callback closed the list or destroyed the provider.
template <class P, class BuildRow>
void provider_rows_between_spacers(View& view, P& provider, detail::ProviderWindow const& w, Axis axis,
                                   std::size_t depth, StableId list_id, BuildRow const& build_row) {
  auto const alive = detail::WeakTrackable<P>::to(&provider);
  spacer(view, "__lead", size_style(axis, w.lead));
  for (std::size_t i = w.begin; i < w.end; ++i) {
    build_row(i, i - w.begin);
    if (!list_open(view, depth, list_id)) return;
    view.close_to(depth + 1);
    if (!alive.get()) break;
  }
  spacer(view, "__trail", size_style(axis, w.trail));
}

}  // namespace

// --- Options list --------------------------------------------------------------------------------

WidgetRef View::virtual_list(std::string_view key, VirtualListOptions const& options,
                             std::function<void(View&, std::size_t)> const& build_item, std::string_view classes,
                             Location loc) {
  std::size_t const depth = open_nodes().size();
  CloseOnThrow const unwind(*this, depth);
  WidgetNode& list = branch(*this, WidgetKind::VirtualList, "div", list_classes("qvx-virtual-list", classes), key, loc);
  StableId const list_id = list.id;
  detail::OptionsRowSizes const sizes(options);
  set_attr(list, "data-qvx-widget", "virtual-list");
  set_attr(list, "role", "list");
  set_attr(list, "data-item-count", decimal(options.item_count));
  set_attr(list, "data-first-item", decimal(options.first_item));
  set_attr(list, "data-visible-items", decimal(options.visible_items));
  set_attr(list, "data-overscan", decimal(options.overscan));
  set_attr(list, "data-item-size", format_number(sizes.uniform()));

  detail::OptionsWindow const w = detail::options_window(options);
  double const visible = sizes.sum(w.first, w.visible_end);
  bool const sized = w.visible_end != 0 && options.item_count != 0 && visible > 0;
  set_attr_when(*this, list, "style", "height:" + format_px(visible), sized);

  spacer(*this, "__before", "height:" + format_px(sizes.sum(0, w.begin)));
  for (std::size_t i = w.begin; i < w.end; ++i) {
    WidgetNode& row =
        branch(*this, WidgetKind::Container, "div", "qvx-virtual-list__row", "__row-" + decimal(i), kRowPartLocation);
    set_attr(row, "role", "listitem");
    set_attr(row, "data-index", decimal(i));
    set_attr(row, "style", "min-height:" + format_px(sizes.size(i)));
    if (build_item) build_item(*this, i);
    if (!list_open(*this, depth, list_id)) return close_list(*this, depth, list_id, {});
    close_to(depth + 1);
  }
  // The rows from the built end on, as the total less the rows before it.
  double const after = sizes.sum(0, options.item_count) - sizes.sum(0, w.end);
  spacer(*this, "__after", "height:" + format_px(after > 0 ? after : 0));
  return close_list(*this, depth, list_id, {});
}

// --- Provider list -------------------------------------------------------------------------------

WidgetRef View::virtual_list(std::string_view key, VirtualListProvider& provider, Axis axis, std::string_view classes,
                             Location loc) {
  std::size_t const depth = open_nodes().size();
  std::string const base = axis == Axis::Horizontal ? "qvx-virtual-list qvx-virtual-list--horizontal"
                                                    : "qvx-virtual-list qvx-virtual-list--vertical";
  CloseOnThrow const unwind(*this, depth);
  WidgetNode& list = branch(*this, WidgetKind::VirtualList, "div", list_classes(base, classes), key, loc);
  StableId const list_id = list.id;
  mark_provider_list(*this, list, "list", "list", "multi");
  set_change_handler(list, detail::virtual_activation_handler(provider));

  std::size_t count = 0;
  detail::ProviderWindow const w = provider_rows(*this, provider, key, axis, count);
  set_attr(list, "data-item-count", decimal(count));
  set_attr(list, "data-first-item", decimal(w.first));
  provider_rows_between_spacers(*this, provider, w, axis, depth, list_id, [&](std::size_t index, std::size_t slot) {
    virtual_list_row(*this, provider, axis, index, slot);
  });
  return close_list(*this, depth, list_id, key);
}

// --- Provider tree -------------------------------------------------------------------------------

WidgetRef View::virtual_tree(std::string_view key, VirtualTreeProvider& provider, std::string_view classes,
                             Location loc) {
  std::size_t const depth = open_nodes().size();
  CloseOnThrow const unwind(*this, depth);
  WidgetNode& list = branch(*this, WidgetKind::VirtualList, "div",
                            list_classes("qvx-virtual-list qvx-virtual-tree", classes), key, loc);
  StableId const list_id = list.id;
  mark_provider_list(*this, list, "tree", "tree", "single");
  set_change_handler(list, detail::virtual_tree_handler(provider));

  std::size_t count = 0;
  detail::ProviderWindow const w = provider_rows(*this, provider, key, Axis::Vertical, count);
  set_attr(list, "data-item-count", decimal(count));
  set_attr(list, "data-first-item", decimal(w.first));
  provider_rows_between_spacers(
      *this, provider, w, Axis::Vertical, depth, list_id,
      [&](std::size_t index, std::size_t slot) { virtual_tree_row(*this, provider, index, slot); });
  return close_list(*this, depth, list_id, key);
}

}  // namespace quorvex
