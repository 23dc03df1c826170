// Receivers of a View's widget-tree changes: the ViewSink interface, and the remote patch queue
// that records those changes as data (and as JSON) for another renderer.
//
// What every sink may rely on (the View guarantees it):
//  - A node is known by its element id ("qvx-" and 16 lower-case hex digits of its StableId).
//    The parent of a created node was created before, or is null for the View's root.
//  - A created node is the last child of its parent at that moment; `index` is the number of
//    siblings before it, so a sink may simply append.
//  - `remove` comes once for the top of a removed subtree, never for its descendants.
//  - `set_text` of an element writes the element's own text, which stands before its children
//    (as the text of a node handed to create_element does); it leaves the children alone. Of a
//    Text node it writes that node's text.
//  - Inside a build pass, structural changes and text changes come as they happen and attribute
//    changes come together at the end of the pass, after an empty `set_text` for each reused node
//    whose text the pass did not write; outside a pass every change comes at once.
//
// Ownership: a RemotePatchQueue owns its patches; sinks reach it only through its slot (see
// trackable.hpp), so a destroyed queue silently stops recording. Threading: UI thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "quorvex/trackable.hpp"

namespace quorvex {

struct WidgetNode;

class ViewSink {
 public:
  virtual ~ViewSink() = default;
  // Forget every mapping from element ids to the sink's own objects.
  virtual void reset_mappings() {}
  // `parent` is null when the parent is the View's root.
  virtual void create_element(WidgetNode const& node, WidgetNode const* parent, std::size_t index) = 0;
  virtual void create_text(WidgetNode const& node, WidgetNode const* parent, std::size_t index) = 0;
  virtual void remove(WidgetNode const& node) = 0;
  virtual void set_text(WidgetNode const& node, std::string_view text) = 0;
  virtual void set_attribute(WidgetNode const& node, std::string_view name, std::string_view value) = 0;
  virtual void remove_attribute(WidgetNode const& node, std::string_view name) = 0;
  virtual void create_raw_html(WidgetNode const& /*node*/, WidgetNode const* /*parent*/, std::size_t /*index*/) {}
  virtual void set_raw_html(WidgetNode const& /*node*/, std::string_view /*html*/) {}
};

enum class RemotePatchOp : int32_t {
  CreateElement = 0,
  CreateText = 1,
  Remove = 2,
  SetText = 3,  // of an element: its own text, before its children, which stay
  SetAttribute = 4,
  RemoveAttribute = 5,
};

// The JSON name of an op: "create_element", ..., "remove_attr"; "unknown" for other values.
std::string_view remote_patch_op_name(RemotePatchOp op);

struct RemotePatch {
  RemotePatchOp op = RemotePatchOp::CreateElement;
  std::string id;         // element id of the node concerned
  std::string parent_id;  // creations only; empty for a child of the root
  std::string tag;        // CreateElement only
  std::string name;       // attribute name
  std::string value;      // attribute value or text
  uint64_t index = 0;     // creations only
  // A password value (of a password input, or on a password field's own element): kept for a
  // receiver in this process, never written as JSON nor handed to Python.
  bool secret = false;
  friend bool operator==(RemotePatch const&, RemotePatch const&) = default;
};

class RemotePatchQueue : public Trackable {
 public:
  void push(RemotePatch patch) { patches_.push_back(std::move(patch)); }
  void clear() { patches_.clear(); }
  bool empty() const { return patches_.empty(); }
  std::size_t size() const { return patches_.size(); }
  std::vector<RemotePatch> const& patches() const { return patches_; }

  // One JSON array without whitespace: per patch "op", "id", then "parent", "tag", "name" and
  // "value" when not empty (and, for "value", not secret), then "index". Always valid JSON:
  // control characters are escaped and bytes that are not UTF-8 are written as U+FFFD.
  std::string to_json() const;

 private:
  std::vector<RemotePatch> patches_;
};

// Records sink operations into a queue it holds only weakly. Raw HTML is not recorded, yet a
// raw-HTML node keeps its child position: the `index` of a later sibling counts it, so a replayer
// must allow for the gap. The View notes each raw-HTML node it creates into this sink in its
// diagnostics.
class RemotePatchSink final : public ViewSink {
 public:
  RemotePatchSink() = default;
  explicit RemotePatchSink(detail::WeakTrackable<RemotePatchQueue> queue) : queue_(queue) {}

  void attach(detail::WeakTrackable<RemotePatchQueue> queue) { queue_ = queue; }
  void detach() { queue_ = {}; }
  detail::WeakTrackable<RemotePatchQueue> const& queue() const { return queue_; }

  void create_element(WidgetNode const& node, WidgetNode const* parent, std::size_t index) override;
  void create_text(WidgetNode const& node, WidgetNode const* parent, std::size_t index) override;
  void remove(WidgetNode const& node) override;
  void set_text(WidgetNode const& node, std::string_view text) override;
  void set_attribute(WidgetNode const& node, std::string_view name, std::string_view value) override;
  void remove_attribute(WidgetNode const& node, std::string_view name) override;

 private:
  detail::WeakTrackable<RemotePatchQueue> queue_;
};

}  // namespace quorvex
