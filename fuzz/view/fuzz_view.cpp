// Random View builds kept in step with a live document: the first build loads the page shell and
// replays the tree into the document's view sink (as an App's full build does); every later build
// patches the document through that sink. After each build the patched document must equal one
// built from scratch from the View as it now stands: the same mounted DOM and the same element
// blocks.
//
// Input layout: up to 8 builds separated by 0xFF bytes; each is a program of operations, an
// operation byte followed by its argument bytes (see run_build).
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dom/dom.hpp"
#include "framework/app/shell/app_impl.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/document_impl.hpp"
#include "quorvex/document.hpp"
#include "quorvex/view.hpp"

namespace {

using quorvex::SourceLocation;
using quorvex::View;
using quorvex::WidgetKind;
using quorvex::WidgetNode;

void check(bool ok) {
  if (!ok) std::abort();
}

struct Kind {
  WidgetKind kind;
  char const* tag;
};

constexpr std::array<Kind, 12> kKinds{{
    {WidgetKind::Container, "div"},
    {WidgetKind::Panel, "section"},
    {WidgetKind::Button, "button"},
    {WidgetKind::Card, "div"},
    {WidgetKind::Heading, "h2"},
    {WidgetKind::Checkbox, "input"},
    {WidgetKind::TextInput, "input"},
    {WidgetKind::Slider, "input"},
    {WidgetKind::Dropdown, "select"},
    {WidgetKind::TextArea, "textarea"},
    {WidgetKind::Container, "span"},
    {WidgetKind::Container, "ul"},
}};
constexpr std::array<char const*, 8> kKeys{{"", "", "", "a", "b", "__i", "x", "a"}};
constexpr std::array<char const*, 10> kAttrs{
    {"class", "style", "title", "data-x", "value", "checked", "disabled", "hidden", "type", "open"}};
constexpr std::array<char const*, 6> kClasses{{"", "", "btn", "card row", "qvx-hidden", "a b c"}};
constexpr std::array<char const*, 4> kNames{{"", "ok", "name", "ok"}};

class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool done() const { return at_ >= bytes_.size(); }
  uint8_t byte() { return done() ? 0 : uint8_t(bytes_[at_++]); }
  // Up to 15 bytes of text.
  std::string_view text() {
    size_t const n = std::min<size_t>(byte() % 16, bytes_.size() - std::min(at_, bytes_.size()));
    std::string_view const out = bytes_.substr(at_, n);
    at_ += n;
    return out;
  }
  template <class Table>
  auto pick(Table const& table) {
    return table[byte() % table.size()];
  }

 private:
  std::string_view bytes_;
  size_t at_ = 0;
};

// The innermost open node when it is not the root.
WidgetNode* innermost(View& v) {
  auto const& open = v.open_nodes();
  return open.size() > 1 ? open.back() : nullptr;
}

// The document's sink sets an element's text as its whole content, children included, so that
// an element with children would lose them there but not in the View: such a change is left out.
void set_element_text(View& v, WidgetNode& n, std::string_view text) {
  if (n.children.empty()) v.set_text(n, text);
}

void run_build(View& v, std::string_view program) {
  Reader in(program);
  while (!in.done()) {
    uint8_t const op = in.byte();
    // Keyless nodes take their identity from the source position: a few distinct ones.
    SourceLocation const at("fuzz_view.cpp", 1 + (op >> 5), 1);
    switch (op % 10) {
      case 0:
      case 1: {
        Kind const k = in.pick(kKinds);
        char const* const key = in.pick(kKeys);
        WidgetNode& n = v.open_node(k.kind, k.tag, in.pick(kClasses), key, at, op % 10 == 0);
        if (op & 0x10) set_element_text(v, n, in.text());
        break;
      }
      case 2: v.set_text(v.open_node(WidgetKind::Text, "#text", "", in.pick(kKeys), at, false), in.text()); break;
      case 3: v.set_text(v.open_node(WidgetKind::RawHtml, "#html", "", in.pick(kKeys), at, false), in.text()); break;
      case 4:
        if (WidgetNode* n = innermost(v)) v.set_attr(*n, in.pick(kAttrs), in.text());
        break;
      case 5:
        if (WidgetNode* n = innermost(v)) v.remove_attr(*n, in.pick(kAttrs));
        break;
      case 6:
        if (WidgetNode* n = innermost(v)) set_element_text(v, *n, in.text());
        break;
      case 7:
        if (v.open_nodes().size() > 1) v.close_node();
        break;
      case 8:
        if (WidgetNode* n = innermost(v)) v.set_widget_name(*n, in.pick(kNames));
        break;
      default: v.close_to(in.byte() % 4); break;
    }
  }
  v.close_to(1);
}

// The page shell loaded and the whole tree replayed into it, as a full build does.
void load_in_full(quorvex::Document& doc, View const& v) {
  doc.set_html(v.to_html_shell());
  if (quorvex::ViewSink* sink = doc.begin_view_mutations()) {
    auto const& top = v.root().children;
    for (size_t i = 0; i < top.size(); ++i) quorvex::detail::replay_view_node(*sink, top[i], nullptr, i);
  }
  doc.end_view_mutations();
}

// The mounted subtree in a canonical text: nodes in order, attributes sorted by name (their
// order carries no meaning and differs between a patched and a fresh element), and empty text
// nodes left out (a text emptied by a patch may go where a full build keeps an empty one).
std::string mounted_tree(quorvex::Document& doc) {
  namespace dom = quorvex::dom;
  dom::Element const* root = quorvex::detail::find_dom_element_by_id(doc.impl(), "qvx-root");
  check(root != nullptr);
  std::string out;
  for (dom::Node const* n = root->first_child(); n; n = n->next_in_tree(root)) {
    if (n->is_text() && n->as_text()->data().empty()) continue;
    int depth = 0;
    for (dom::Node const* p = n->parent(); p && p != root; p = p->parent()) ++depth;
    out.append(size_t(depth), ' ');
    if (dom::Element const* e = n->as_element()) {
      std::vector<std::pair<std::string_view, std::string_view>> attrs;
      for (dom::Attribute const& a : e->attributes()) attrs.emplace_back(a.name(), a.value());
      std::sort(attrs.begin(), attrs.end());
      out.append("<").append(e->qualified_name());
      for (auto const& [name, value] : attrs) out.append(" ").append(name).append("=\"").append(value).append("\"");
      out.append(">\n");
    } else if (dom::Text const* t = n->as_text()) {
      out.append("\"").append(t->data()).append("\"\n");
    } else {
      out.append("<!-- -->\n");
    }
  }
  return out;
}

// The element blocks, each with its depth among them, its tag and id. (Where a text goes - into
// its element's block, or an anonymous block of its own - may differ between a patched and a
// fresh document, and a text emptied by a patch may leave its empty block behind; the texts
// themselves are compared in the DOM.) Also checks the pre-order of the whole list.
std::string block_lines(quorvex::detail::DocumentImpl const& doc) {
  quorvex::BlockList const& blocks = doc.model.blocks;
  std::string out;
  std::vector<int> depth(blocks.size(), 0);
  for (size_t i = 0; i < blocks.size(); ++i) {
    quorvex::Block const& b = blocks[i];
    check(b.parent >= -1 && b.parent < int32_t(i));
    bool const anonymous = b.inline_run || b.tag.empty() || b.tag.view()[0] == '#';
    depth[i] = b.parent >= 0 ? depth[size_t(b.parent)] + (anonymous ? 0 : 1) : 0;
    if (!anonymous) {
      out += std::to_string(depth[i]) + " ";
      out += b.tag.view();
      out += "#";
      out += quorvex::detail::block_id(doc, b);
      out += "\n";
    }
  }
  return out;
}

// On a difference: both sides on standard error, then abort.
void check_same(quorvex::Document& patched, View const& v) {
  quorvex::Document fresh;
  load_in_full(fresh, v);
  std::string const a_html = mounted_tree(patched), b_html = mounted_tree(fresh);
  std::string const a_blocks = block_lines(patched.impl()), b_blocks = block_lines(fresh.impl());
  if (a_html == b_html && a_blocks == b_blocks) return;
  std::fprintf(stderr, "patched:\n%s\n%s\nbuilt in full:\n%s\n%s\n", a_html.c_str(), a_blocks.c_str(), b_html.c_str(),
               b_blocks.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  std::string_view rest(reinterpret_cast<char const*>(data), size);
  quorvex::Document doc;
  View view;
  for (int build = 0; build < 8 && (build == 0 || !rest.empty()); ++build) {
    size_t const end = std::min(rest.find('\xff'), rest.size());
    std::string_view const program = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    if (build == 0) {
      view.begin(static_cast<quorvex::ViewSink*>(nullptr));
      run_build(view, program);
      view.end();
      load_in_full(doc, view);
    } else {
      quorvex::ViewSink* const sink = doc.begin_view_mutations();
      view.begin(sink);
      run_build(view, program);
      view.end();
      doc.end_view_mutations();
    }
    check(!view.in_pass());
    check_same(doc, view);
  }
  return 0;
}
