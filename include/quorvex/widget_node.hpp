// The nodes of a View's widget tree (view.hpp) as a ViewSink reads them: kind, identity, tag,
// attributes, text and children. A header of its own so that sinks need not include the View's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvex {

enum class WidgetKind : int32_t {
  Root = 0,
  Container = 1,
  Text = 2,
  RawHtml = 3,
  Heading = 4,
  Panel = 5,
  Button = 6,
  Checkbox = 7,
  Slider = 8,
  Knob = 9,
  TextInput = 10,
  TextArea = 11,
  Dropdown = 12,
  ButtonGroup = 13,
  VirtualList = 14,
  Card = 15,
};

using StableId = uint64_t;

// The root's identity: the FNV-1a 64 offset basis.
inline constexpr StableId kRootStableId = 0xcbf29ce484222325ull;

struct WidgetAttribute {
  std::string name;
  std::string value;
  friend bool operator==(WidgetAttribute const&, WidgetAttribute const&) = default;
};

// One node of a View's widget tree. Children are held by value; the tree is move-only, and
// destroying it does not recurse on its depth.
struct WidgetNode {
  // The members a rebuild reads for every node come first, so that they share cache lines.
  StableId id = 0;
  WidgetKind kind = WidgetKind::Root;
  uint32_t source_line = 0;
  char const* source_file = "";
  // Made without a key, its id from its parent, kind and source position (file, line and this
  // column): a pass that gives the same again reuses the id without hashing it.
  uint32_t source_column = 0;
  bool keyless = false;
  bool diff_pending = false;
  bool style_set = false;  // "style" written during the current visit
  // A reused node's text that the current pass has not written yet; the pass's end removes it.
  bool text_pending = false;
  // The View's rename count at which this node's id was last known to agree with the widget
  // names of its earlier siblings; while no widget was renamed since, a rebuild can reuse the
  // node without searching its siblings.
  uint64_t names_checked = 0;
  uint64_t cursor = 0;                 // next child slot to visit in the current pass
  std::vector<WidgetAttribute> attrs;  // insertion order, each name once
  std::vector<WidgetNode> children;
  std::string tag;   // element tag; "#root", "#text" or "#html" for the special kinds
  std::string name;  // widget name; written only through View::set_widget_name
  // Text of a Text node, markup of a RawHtml node, else the element's own text (before its children).
  std::string text;
  std::string element_id;                 // "qvx-%016llx" of the id; "qvx-root" for the root
  std::vector<WidgetAttribute> snapshot;  // attrs before the first change of the current pass

  WidgetNode() = default;
  WidgetNode(WidgetNode&&) noexcept = default;
  WidgetNode& operator=(WidgetNode&&) noexcept = default;
  WidgetNode(WidgetNode const&) = delete;
  WidgetNode& operator=(WidgetNode const&) = delete;
  ~WidgetNode();

  WidgetAttribute const* find_attr(std::string_view attr_name) const;
};

}  // namespace quorvex
