// Document::dock_layout and the snapshot's value type. A View can nest splits as deep as it
// likes, so every walk over a Node tree or the split markup uses an explicit stack.
#include "framework/document/docking/dock_layout.hpp"

#include <utility>
#include <vector>

#include "framework/document/docking/dock_queries.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/document/model/blocks.hpp"

namespace quorvex {

using Node = Document::DockLayout::Node;

namespace {

// Everything of a node but its children.
void copy_fields(Node& to, Node const& from) {
  // A field added to Node has to be added here and in the move assignment below, since both list
  // the fields by hand. Leaving out the children lets the copy constructor attach them itself.
  to.split = from.split;
  to.vertical = from.vertical;
  to.flex = from.flex;
  to.kind = from.kind;
  to.tabs = from.tabs;
  to.active = from.active;
  to.parent = from.parent;
  to.side = from.side;
}

}  // namespace

Node::~Node() {
  // Every node the loop below gives up has lost its children by then, so its destructor ends here
  // instead of going a level deeper.
  if (children.empty()) return;
  // Children are moved onto a work list and taken apart one level at a time; each node is
  // destroyed once it holds no children, so no destructor recurses.
  std::vector<Node> pending = std::move(children);
  while (!pending.empty()) {
    // The node is taken out into a local first: pushing its children may reallocate the list,
    // which would invalidate a reference to its last entry.
    Node last = std::move(pending.back());
    pending.pop_back();
    for (Node& child : last.children) pending.push_back(std::move(child));
    // The moved-from shells of the children are still in the vector. Clearing it here means the
    // destructor of `last` takes the early return.
    last.children.clear();
  }
}

// Copies from the top down. Each work item pairs a source node with its destination, whose own
// fields are already filled in; handling it creates the children and copies their fields.
Node::Node(Node const& other) {
  copy_fields(*this, other);
  std::vector<std::pair<Node const*, Node*>> work{{&other, this}};
  while (!work.empty()) {
    // The pair is copied out, not referenced, because pop_back destroys the entry.
    auto [from, to] = work.back();
    work.pop_back();
    to->children.resize(from->children.size());  // sized once: the pointers below stay valid
    for (size_t i = 0; i < from->children.size(); ++i) {
      copy_fields(to->children[i], from->children[i]);
      work.emplace_back(&from->children[i], &to->children[i]);
    }
  }
}

Node& Node::operator=(Node const& other) {
  if (this != &other) {
    // The copy is complete before this node changes, so a failed allocation leaves it as it was,
    // and `other` may be a node inside this very tree.
    Node copy(other);
    *this = std::move(copy);
  }
  return *this;
}

Node& Node::operator=(Node&& other) noexcept {
  if (this == &other) return *this;
  // Keeping the old contents until the return also keeps `other` alive when it is one of this
  // node's own descendants.
  Node old = std::move(*this);  // its children go with the iterative destructor
  split = other.split;
  vertical = other.vertical;
  flex = std::move(other.flex);
  children = std::move(other.children);
  kind = std::move(other.kind);
  tabs = std::move(other.tabs);
  active = std::move(other.active);
  parent = std::move(other.parent);
  side = other.side;
  other.children.clear();
  return *this;
}

namespace detail {

namespace {

// One element's own fields; a split's child elements are returned for the caller to visit.
void fill_node(dom::Element* element, Node& node, std::vector<dom::Element*>& child_elements) {
  // The caller reuses one vector for all elements. Without the clear, a pane would seem to have
  // the children of the split visited before it.
  child_elements.clear();
  // The value stays text: a style of "flex:0 0 240px" gives "0 0 240px".
  node.flex = find_decl_value(element->get_attribute("style"), "flex");
  if (element_has_class(element, "plx-dock")) {
    node.split = true;
    node.vertical = element_has_class(element, "plx-dock--v");
    for (dom::Element* c = element->first_element_child(); c; c = c->next_element_sibling()) {
      if (element_has_class(c, "plx-splitter")) continue;
      if (element_has_class(c, "plx-dock") || element_has_class(c, "plx-dockpane")) child_elements.push_back(c);
    }
    // A split keeps the defaults of the pane fields, and a pane those of the split fields.
    return;
  }
  node.kind = dock_kind_of(element);
  node.parent = std::string(element->get_attribute("data-qvx-dock-parent"));
  node.side = element->has_attribute("data-qvx-dock-side") ? int_attr(element, "data-qvx-dock-side", -1) : -1;
  for (dom::Element* tab : dock_tabs(element)) {
    std::string id = dockpane_tab_panel_id(tab);
    if (id.empty()) continue;
    // The id is copied before the next line moves it away. If several tabs are marked selected,
    // the last one stays active.
    if (tab->get_attribute("aria-selected") == "true") node.active = id;
    node.tabs.push_back(std::move(id));
  }
}

}  // namespace

// The stack takes the last child first, but each child already has its slot in the parent's
// vector, so the result keeps document order.
Node dock_layout_node_from_element(dom::Element* element) {
  Node root;
  if (!element) return root;
  std::vector<std::pair<dom::Element*, Node*>> work{{element, &root}};
  std::vector<dom::Element*> child_elements;
  while (!work.empty()) {
    auto [e, node] = work.back();
    work.pop_back();
    fill_node(e, *node, child_elements);
    node->children.resize(child_elements.size());  // sized once: the pointers stay valid
    for (size_t i = 0; i < child_elements.size(); ++i) work.emplace_back(child_elements[i], &node->children[i]);
  }
  return root;
}

}  // namespace detail

Document::DockLayout Document::dock_layout() const {
  DockLayout layout;
  detail::DocumentImpl const& doc = *impl_;
  if (!doc.model.dom) return layout;
  dom::Element* body = doc.model.dom->body();
  if (!body) return layout;
  dom::Element* host = detail::self_or_descendant_with_class(body, "plx-dock--floathost");
  if (!host) return layout;
  // The host may be the root split itself or have it as a direct child. Each return above and
  // below this leaves `present` unset.
  dom::Element* root = detail::element_has_class(host, "plx-dock") ? host : detail::child_with_class(host, "plx-dock");
  if (!root) return layout;
  layout.present = true;
  layout.root = detail::dock_layout_node_from_element(root);

  int32_t const host_block = detail::block_index_for_exact_element(doc, host);
  std::vector<dom::Element*> panels;
  detail::collect_floating_panels(host, panels);
  for (dom::Element* panel : panels) {
    dom::Element* pane = detail::self_or_descendant_with_class(panel, "plx-dockpane");
    if (!pane) continue;
    std::string_view const style = panel->get_attribute("style");
    detail::DeclInt const left = detail::decl_int_value(style, "left");
    detail::DeclInt const top = detail::decl_int_value(style, "top");
    detail::DeclInt const right = detail::decl_int_value(style, "right");
    detail::DeclInt const bottom = detail::decl_int_value(style, "bottom");
    detail::DeclInt const width = detail::decl_int_value(style, "width");
    detail::DeclInt const height = detail::decl_int_value(style, "height");
    int32_t const panel_block = detail::block_index_for_exact_element(doc, panel);
    Rect box{}, origin{};
    bool box_counts = false;
    if (panel_block >= 0 && host_block >= 0) {
      box = doc.model.blocks[size_t(panel_block)].rect;
      origin = doc.model.blocks[size_t(host_block)].rect;
      // A box without an area says nothing about where the panel is, so it is not used as a
      // fallback.
      box_counts = box.w > 0 && box.h > 0;
    }
    DockLayout::Float f;
    // The style wins over the laid-out box, and left over right. With only "right:12px", x is 12
    // and `right` marks it as measured from the other edge. With neither, a box at 340 in a host
    // at 40 gives 300.
    if (left.given) {
      f.x = left.value;
    } else if (right.given) {
      f.x = right.value;
      f.right = true;
    } else if (box_counts) {
      f.x = box.x - origin.x;
    }
    if (top.given) {
      f.y = top.value;
    } else if (bottom.given) {
      f.y = bottom.value;
      f.bottom = true;
    } else if (box_counts) {
      f.y = box.y - origin.y;
    }
    // A declared size is used even when it is 0; the box only stands in for an absent or empty
    // declaration.
    f.w = width.given ? width.value : box_counts ? box.w : 0;
    f.h = height.given ? height.value : box_counts ? box.h : 0;
    f.title_only = detail::element_has_class(pane, "plx-dockpane--title-only") || detail::pane_title_tab(pane);
    f.node = detail::dock_layout_node_from_element(pane);
    layout.floats.push_back(std::move(f));
  }
  return layout;
}

}  // namespace quorvex
