// Attribute, text, widget-name and selector changes of widget nodes.
//
// Inside a pass an attribute change only edits the node (after snapshotting its list once);
// View::end reports the net difference. Text changes, and every change outside a pass, are
// reported at once; a reused node's text that its pass does not write is removed by View::end.
#include <algorithm>
#include <string>

#include "framework/app/view/framework.hpp"
#include "framework/app/view/shown_values.hpp"
#include "framework/app/view/text_rules.hpp"
#include "framework/app/view/tree_edit.hpp"
#include "framework/app/view/tree_walk.hpp"
#include "framework/app/view/view_state.hpp"

namespace quorvex {

using detail::ViewState;

namespace {

WidgetAttribute const* find_in(std::vector<WidgetAttribute> const& attrs, std::string_view name) {
  for (WidgetAttribute const& a : attrs) {
    if (detail::same_text(a.name, name)) return &a;
  }
  return nullptr;
}

WidgetAttribute* find_attr(WidgetNode& node, std::string_view name) {
  return const_cast<WidgetAttribute*>(find_in(node.attrs, name));
}

// The node's attribute of that name, tried first where the last write to the node left off.
WidgetAttribute* find_attr_in_order(ViewState& s, WidgetNode& node, std::string_view name) {
  size_t const next = s.attr_node == &node ? s.attr_next : 0;
  WidgetAttribute* a = nullptr;
  if (next < node.attrs.size() && detail::same_text(node.attrs[next].name, name)) {
    a = &node.attrs[next];
  } else {
    a = find_attr(node, name);
  }
  s.attr_node = &node;
  s.attr_next = a ? size_t(a - node.attrs.data()) + 1 : next;
  return a;
}

// The first change of a node in a pass keeps its list as it was before the pass touched it.
void snapshot_once(ViewState& s, WidgetNode& node) {
  if (node.diff_pending) return;
  node.diff_pending = true;
  node.snapshot = node.attrs;
  s.attr_diffs_pending = true;
}

void report_diff(ViewSink& sink, WidgetNode const& node) {
  for (WidgetAttribute const& a : node.attrs) {
    WidgetAttribute const* before = find_in(node.snapshot, a.name);
    if (!before || before->value != a.value) sink.set_attribute(node, a.name, a.value);
  }
  for (WidgetAttribute const& b : node.snapshot) {
    if (!find_in(node.attrs, b.name)) sink.remove_attribute(node, b.name);
  }
}

}  // namespace

WidgetAttribute const* WidgetNode::find_attr(std::string_view attr_name) const { return find_in(attrs, attr_name); }

void View::set_attr(WidgetNode& node, std::string_view attr_name, std::string_view value) {
  ViewState& s = *state_;
  if (!s.in_pass) {
    WidgetAttribute* a = find_attr(node, attr_name);
    if (a && detail::same_text(a->value, value)) return;
    if (a) {
      a->value.assign(value);
    } else {
      a = &node.attrs.emplace_back(WidgetAttribute{std::string(attr_name), std::string(value)});
    }
    // Report the stored strings: the caller's views may point into what was just replaced.
    detail::report_now(*this, [&](ViewSink& sink) { sink.set_attribute(node, a->name, a->value); });
    return;
  }
  // Within one visit, later inline styles add to earlier ones; the first replaces the old value.
  std::string merged;
  if (attr_name == "style") {
    WidgetAttribute const* old = find_attr(node, "style");
    if (node.style_set && old) {
      merged = detail::merge_style(old->value, value);
      value = merged;
    }
    node.style_set = true;
  }
  WidgetAttribute* a = find_attr_in_order(s, node, attr_name);
  if (a && detail::same_text(a->value, value)) return;
  snapshot_once(s, node);
  detail::upsert_attr(node.attrs, attr_name, value);
}

void View::remove_attr(WidgetNode& node, std::string_view attr_name) {
  ViewState& s = *state_;
  auto const it = std::find_if(node.attrs.begin(), node.attrs.end(),
                               [&](WidgetAttribute const& a) { return detail::same_text(a.name, attr_name); });
  if (it == node.attrs.end()) return;
  if (s.in_pass) {
    snapshot_once(s, node);
    node.attrs.erase(node.attrs.begin() + (it - node.attrs.begin()));
    return;
  }
  std::string const name(attr_name);  // the caller's view may point into the erased attribute
  node.attrs.erase(it);
  detail::report_now(*this, [&](ViewSink& sink) { sink.remove_attribute(node, name); });
}

void View::flush_attr_diffs(WidgetNode& node) {
  ViewSink* const sink = state_->pass_sink;
  detail::for_each_preorder(node, [&](WidgetNode& n) {
    if (!n.diff_pending) return;
    if (sink) report_diff(*sink, n);
    n.diff_pending = false;
    n.snapshot.clear();
  });
}

void View::set_text(WidgetNode& node, std::string_view text) {
  if (node.text_pending) {
    node.text_pending = false;
    if (state_->texts_pending > 0) --state_->texts_pending;
  }
  if (detail::same_text(node.text, text)) return;
  node.text.assign(text);
  bool const raw = node.kind == WidgetKind::RawHtml;
  detail::report_now(*this, [&](ViewSink& sink) {
    if (raw) {
      sink.set_raw_html(node, node.text);
    } else {
      sink.set_text(node, node.text);
    }
  });
}

void View::set_widget_name(WidgetNode& node, std::string_view widget_name) {
  ViewState& s = *state_;
  if (!node.name.empty()) {
    auto const it = s.names.find(std::string_view(node.name));
    if (it != s.names.end() && it->second == node.id) s.names.erase(it);
  }
  std::string const name(widget_name);  // the caller's view may point into the node's old name
  // A node just created stands after every sibling the identity rule has looked at, so naming
  // it changes no earlier answer; any other rename may.
  if (node.name != name && !s.naming_new_node) {
    ++s.renames;
    s.stack.child_renamed(&node);
  }
  node.name = name;
  if (name.empty()) {
    remove_attr(node, "data-qvx-name");
    return;
  }
  auto const it = s.names.find(std::string_view(name));
  if (it != s.names.end()) {
    if (it->second == node.id) {
      if (find_id(node.id) != &node) s.diagnostics.push_back("Duplicate widget id: " + name);
    } else if (s.in_pass) {
      // The earlier holder may be on its way out (the widget moved elsewhere in the tree): the
      // pass's end decides.
      s.taken_names.push_back({name, it->second});
    } else {
      s.diagnostics.push_back("Duplicate widget id: " + name);
    }
    it->second = node.id;  // the newest holder of a name wins
  } else {
    s.names.emplace(name, node.id);
  }
  set_attr(node, "data-qvx-name", name);
}

void View::set_selector(WidgetNode& node, std::string_view selector_name, std::string_view value) {
  ViewState& s = *state_;
  if (!detail::selector_name_valid(selector_name)) {
    s.diagnostics.push_back("Invalid selector name: " + std::string(selector_name));
    return;
  }
  std::vector<WidgetAttribute> attrs = node.attrs;
  s.framework->apply_selector(detail::selector_normal_form(selector_name), value, attrs);
  for (WidgetAttribute const& a : attrs) {
    WidgetAttribute const* have = node.find_attr(a.name);
    if (!have || have->value != a.value) set_attr(node, a.name, a.value);
  }
}

View& View::selector(std::string_view selector_name, std::string_view value) {
  ViewState& s = *state_;
  if (!detail::selector_name_valid(selector_name)) {
    s.diagnostics.push_back("Invalid selector name: " + std::string(selector_name));
    return *this;
  }
  s.framework->apply_selector(detail::selector_normal_form(selector_name), value, s.document_attrs);
  return *this;
}

std::vector<WidgetAttribute> const& View::document_attrs() const { return state_->document_attrs; }

namespace {

// Input types whose value is the text the user types. A number field is left out: the Pellax
// one shows its number on other elements too, which an edit of its inner input does not reach.
bool text_type(WidgetNode const& input) {
  WidgetAttribute const* const type = input.find_attr("type");
  if (!type) return true;
  for (std::string_view const t : {"", "text", "search", "email", "url", "tel", "password"}) {
    if (type->value == t) return true;
  }
  return false;
}

}  // namespace

void detail::follow_control_edit(View& view, StableId id, std::string_view value) {
  ViewState const& s = ViewAccess::state(view);
  if (id == 0 || s.in_pass || s.sink_lent) return;
  WidgetNode* const node = view.find_id(id);
  if (!node) return;
  if (node->tag == "textarea") {
    node->text.assign(value);
  } else if (node->tag == "input" && text_type(*node)) {
    detail::upsert_attr(node->attrs, "value", value);
  }
}

}  // namespace quorvex
