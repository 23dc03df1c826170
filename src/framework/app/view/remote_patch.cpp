// Recording sink operations as patches, and writing patches as JSON.
#include <charconv>
#include <cstdint>
#include <string>

#include "framework/core/secret_values.hpp"
#include "quorvex/view.hpp"
#include "quorvex/view_sink.hpp"

namespace quorvex {

namespace {

// --- Recording --------------------------------------------------------------------------

void push_to(detail::WeakTrackable<RemotePatchQueue> const& queue, RemotePatch&& patch) {
  // The handle is resolved at the moment of the push, and the patch is dropped when it no longer
  // yields a queue.
  if (RemotePatchQueue* q = queue.get()) q->push(std::move(patch));
}

// With a null parent, parent_id stays empty, and to_json then writes no "parent" member.
RemotePatch creation(RemotePatchOp op, WidgetNode const& node, WidgetNode const* parent, std::size_t index) {
  RemotePatch p;
  p.op = op;
  p.id = node.element_id;
  if (parent) p.parent_id = parent->element_id;
  p.index = index;
  return p;
}

// --- JSON -------------------------------------------------------------------------------

// The UTF-8 sequence at `text[i]` (a byte of 0x80 or above): its length when it is well-formed;
// otherwise the length of its longest prefix that could still have become well-formed (at least
// one byte), which a decoder replaces by one U+FFFD. Overlong forms, surrogates and values
// beyond U+10FFFF are not well-formed.
struct Utf8Step {
  size_t length;
  bool valid;
};

// The lead byte fixes how many bytes are needed and narrows the range of the second one; following
// bytes are then counted until one is out of range or the text ends. For E2 82 at the end of the
// text, two of three bytes match, giving {2, false}. For E0 80 the second byte is below A0, giving
// {1, false}, and the caller then examines 80 as a lead of its own.
Utf8Step utf8_step(std::string_view text, size_t i) {
  uint8_t const lead = static_cast<uint8_t>(text[i]);
  size_t need = 0;
  uint8_t low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 3;
    // The general range 80 to BF would let wrong sequences through: E0 80 80 is an overlong zero,
    // and ED A0 80 would encode the surrogate U+D800.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {1, false};
  }
  size_t k = 1;
  for (; k < need && i + k < text.size(); ++k) {
    uint8_t const b = static_cast<uint8_t>(text[i + k]);
    if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) break;
  }
  // k is at least 1, so a caller that advances by the length makes progress even on malformed
  // input.
  return {k, k == need};
}

void append_escaped_byte(std::string& out, uint8_t b) {
  switch (b) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\b': out += "\\b"; return;
    case '\t': out += "\\t"; return;
    case '\n': out += "\\n"; return;
    case '\f': out += "\\f"; return;
    case '\r': out += "\\r"; return;
    default: break;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  char const u[] = {'\\', 'u', '0', '0', kHex[b >> 4], kHex[b & 0xf]};
  out.append(u, sizeof u);
}

void append_json_string(std::string& out, std::string_view text) {
  out += '"';
  size_t i = 0;
  while (i < text.size()) {
    // Bytes that need no escaping or UTF-8 check are appended as one run rather than singly.
    size_t run = i;
    while (run < text.size()) {
      uint8_t const b = static_cast<uint8_t>(text[run]);
      if (b < 0x20 || b == '"' || b == '\\' || b >= 0x80) break;
      ++run;
    }
    out.append(text.data() + i, run - i);
    i = run;
    if (i == text.size()) break;
    uint8_t const b = static_cast<uint8_t>(text[i]);
    if (b < 0x80) {
      append_escaped_byte(out, b);
      ++i;
    } else {
      Utf8Step const step = utf8_step(text, i);
      if (step.valid) {
        out.append(text.data() + i, step.length);
      } else {
        out += "\xEF\xBF\xBD";
      }
      i += step.length;
    }
  }
  out += '"';
}

// The leading comma means another member must already be in the object. The key is written as it
// is, so it must need no escaping.
void append_member(std::string& out, std::string_view key, std::string_view value) {
  out += ",\"";
  out += key;
  out += "\":";
  append_json_string(out, value);
}

}  // namespace

std::string_view remote_patch_op_name(RemotePatchOp op) {
  switch (op) {
    case RemotePatchOp::CreateElement: return "create_element";
    case RemotePatchOp::CreateText: return "create_text";
    case RemotePatchOp::Remove: return "remove";
    case RemotePatchOp::SetText: return "set_text";
    case RemotePatchOp::SetAttribute: return "set_attr";
    case RemotePatchOp::RemoveAttribute: return "remove_attr";
  }
  return "unknown";
}

std::string RemotePatchQueue::to_json() const {
  std::string out;
  out.reserve(2 + patches_.size() * 72);
  out += '[';
  for (RemotePatch const& p : patches_) {
    // The size exceeds 1 once something follows the opening bracket, so the first patch gets no
    // comma before it.
    if (out.size() > 1) out += ',';
    out += "{\"op\":\"";
    out += remote_patch_op_name(p.op);
    out += "\",\"id\":";
    append_json_string(out, p.id);
    if (!p.parent_id.empty()) append_member(out, "parent", p.parent_id);
    if (!p.tag.empty()) append_member(out, "tag", p.tag);
    if (!p.name.empty()) append_member(out, "name", p.name);
    // A secret value is withheld at this point, while the queued patch still holds it; the JSON
    // then looks the same as for an empty value.
    if (!p.value.empty() && !p.secret) append_member(out, "value", p.value);
    out += ",\"index\":";
    // The largest 64-bit index has 20 digits, so to_chars cannot run out of room and its error
    // code needs no check.
    char digits[24];
    auto const end = std::to_chars(digits, digits + sizeof digits, p.index).ptr;
    out.append(digits, end);
    out += '}';
  }
  out += ']';
  return out;
}

void RemotePatchSink::create_element(WidgetNode const& node, WidgetNode const* parent, std::size_t index) {
  // Checked before the patch is built, so that without a queue no strings are copied; push_to
  // resolves the handle again.
  if (!queue_.get()) return;
  RemotePatch p = creation(RemotePatchOp::CreateElement, node, parent, index);
  p.tag = node.tag;
  push_to(queue_, std::move(p));
}

void RemotePatchSink::create_text(WidgetNode const& node, WidgetNode const* parent, std::size_t index) {
  if (!queue_.get()) return;
  push_to(queue_, creation(RemotePatchOp::CreateText, node, parent, index));
}

// A node with an empty element id is skipped, since the patch would have nothing to name the
// element by.
void RemotePatchSink::remove(WidgetNode const& node) {
  if (node.element_id.empty() || !queue_.get()) return;
  push_to(queue_, {.op = RemotePatchOp::Remove, .id = node.element_id});
}

void RemotePatchSink::set_text(WidgetNode const& node, std::string_view text) {
  if (!queue_.get()) return;
  push_to(queue_, {.op = RemotePatchOp::SetText, .id = node.element_id, .value = std::string(text)});
}

void RemotePatchSink::set_attribute(WidgetNode const& node, std::string_view name, std::string_view value) {
  if (!queue_.get()) return;
  push_to(queue_, {.op = RemotePatchOp::SetAttribute,
                   .id = node.element_id,
                   .name = std::string(name),
                   .value = std::string(value),
                   // The node's attributes are final when a pass reports its changes, so the type is
                   // known whatever order the value and the type were set in.
                   .secret = detail::is_secret_attribute(node, name)});
}

void RemotePatchSink::remove_attribute(WidgetNode const& node, std::string_view name) {
  if (!queue_.get()) return;
  push_to(queue_, {.op = RemotePatchOp::RemoveAttribute, .id = node.element_id, .name = std::string(name)});
}

}  // namespace quorvex
