// A password never leaves its control in clear: whatever writes it (the field's handle, the
// handle's or a reference's attribute write, a rebuild), and whichever element then carries it,
// the HTML export, remote patch JSON, hover information and developer-tools answers leave it out
// or mask it. Each case also checks that the write landed, so a write that went nowhere cannot
// pass for a hidden one.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "css_rect.hpp"
#include "framework/app/shell/app_impl.hpp"
#include "framework/document/controls/control_values.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/model/weak_handles.hpp"
#include "framework/tools/answers.hpp"
#include "quorvex/app.hpp"
#include "quorvex/component.hpp"

namespace quorvex {
namespace {

enum class Path { HandleValue, HandleSetAttr, RefAttr, Rebuild };

struct Case {
  char const* name;
  Path path;
  bool on_outer;  // the value lands on the field's own element, not on its input
  char const* attribute = "value";
};

Case const kCases[] = {
    {"TextField value", Path::HandleValue, false},
    {"Component set_attr", Path::HandleSetAttr, true},
    {"WidgetRef attr", Path::RefAttr, true},
    {"WidgetRef attr in capitals", Path::RefAttr, true, "VALUE"},
    {"rebuild", Path::Rebuild, false},
};

constexpr std::string_view kSecret = "hunter-2-secret";

// The field and, for the rebuild, the value it is built with.
void build(View& v, std::string_view value) { v.password("Password", value, "pw"); }

// Writes the secret by the case's path; `rebuild` runs the builder again with it.
void write_secret(View& view, Case const& c, std::function<void()> const& rebuild) {
  switch (c.path) {
    case Path::HandleValue: view.component<TextField>("pw").set_value(kSecret); break;
    case Path::HandleSetAttr: view.component<TextField>("pw").set_attr(c.attribute, kSecret); break;
    case Path::RefAttr: view.find_widget("pw").attr(c.attribute, kSecret); break;
    case Path::Rebuild: rebuild(); break;
  }
}

bool shows_secret(std::string_view text) { return text.find(kSecret) != std::string_view::npos; }

// The value the element (the field's own one, or its input) holds in the View, whatever reads show.
std::string view_value(View& view, Case const& c) {
  WidgetRef field = view.find_widget("pw");
  WidgetNode const* node = field.node();
  if (!c.on_outer) {
    for (WidgetNode const& child : node->children)
      if (child.kind == WidgetKind::TextInput) node = &child;
  }
  WidgetAttribute const* const a = node->find_attr(c.attribute);
  return a ? a->value : std::string();
}

// The field's own element in the live page (the first one its name is on).
dom::Element* field_element(Document& doc) {
  return detail::first_element_with_attribute(doc.impl(), "data-qvx-name", "pw");
}

// The developer tools' answers about the page, the view's root and the field's own element.
std::vector<std::string> tools_answers(Document& doc) {
  std::vector<std::string> replies;
  auto ask = [&](detail::ToolsCommandKind kind, DomHandle h) {
    detail::ToolsCommand command;
    command.id = int64_t(replies.size() + 1);
    command.kind = kind;
    command.node = {h.document_id, h.node_slot, h.generation};
    replies.push_back(detail::tools_answer(doc.impl(), command));
  };
  ask(detail::ToolsCommandKind::DomHtml, {});
  for (DomHandle const h :
       {doc.weak_handle_for_id("qvx-root"), detail::weak_handle_for_node(doc.impl(), field_element(doc))}) {
    EXPECT_TRUE(doc.weak_handle_valid(h));
    ask(detail::ToolsCommandKind::DomChildren, h);
    ask(detail::ToolsCommandKind::DomHtml, h);
  }
  return replies;
}

TEST(Passwords, NoWritePathShowsTheValueInExportHoverOrTools) {
  for (Case const& c : kCases) {
    SCOPED_TRACE(c.name);
    App app;
    std::string built = "initial";
    app.set_view([&built](View& v) { build(v, built); });
    View& view = *app.impl().view;
    write_secret(view, c, [&] {
      built = kSecret;
      app.rebuild_view();
    });
    ASSERT_EQ(view_value(view, c), kSecret);
    dom::Element const* const carrier =
        c.on_outer ? field_element(app.document())
                   : detail::first_element_with_attribute(app.document().impl(), "type", "password");
    ASSERT_NE(carrier, nullptr);
    EXPECT_EQ(carrier->get_attribute(c.attribute), kSecret);  // the live page holds it

    EXPECT_FALSE(shows_secret(view.to_html_fragment()));
    EXPECT_FALSE(shows_secret(view.to_html_document()));

    app.document().layout(320, 240);
    Rect const input = test::css_rect(app.document(), "input[data-qvx-name=pw]");
    ASSERT_GT(input.w, 0);
    Event move;
    move.type = EventType::MouseMove;
    move.pos = {input.x + input.w / 2, input.y + input.h / 2};
    app.dispatch(move);
    std::vector<Document::HoverInfo> const chain = app.document().hovered_info_chain();
    size_t fields_seen = 0;  // the input and the field's own element
    for (Document::HoverInfo const& info : chain) {
      for (auto const& [name, value] : info.attrs) {
        EXPECT_FALSE(shows_secret(value)) << info.tag << " " << name;
        fields_seen += name == "data-qvx-name" && value == "pw";
      }
    }
    EXPECT_EQ(fields_seen, 2u);

    for (std::string const& reply : tools_answers(app.document())) {
      EXPECT_NE(reply.find("\"result\""), std::string::npos) << reply;
      EXPECT_FALSE(shows_secret(reply)) << reply;
    }
  }
}

TEST(Passwords, NoWritePathShowsTheValueInPatchJson) {
  for (Case const& c : kCases) {
    SCOPED_TRACE(c.name);
    View view;
    RemotePatchQueue queue;
    auto pass = [&](std::string_view value) {
      view.begin(&queue);
      build(view, value);
      view.end();
    };
    pass("initial");
    queue.clear();
    write_secret(view, c, [&] { pass(kSecret); });
    // The patch is there for a receiver in this process, marked as a secret.
    size_t secrets = 0;
    for (RemotePatch const& p : queue.patches())
      if (p.value == kSecret) secrets += p.op == RemotePatchOp::SetAttribute && p.name == c.attribute && p.secret;
    EXPECT_EQ(secrets, 1u);
    EXPECT_FALSE(shows_secret(queue.to_json())) << queue.to_json();
  }
}

}  // namespace
}  // namespace quorvex
