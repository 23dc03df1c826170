// Application code that the library calls while it works on a document (a custom paint, the log
// handler a failing paint reaches, a list or tree provider asked during a build, a clipboard hook
// during a key) may ask for any change: a change that would free what the work holds waits until
// the outermost work ends and then applies, in the order asked.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "framework/app/shell/app_impl.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/input/text_focus.hpp"
#include "quorvex/app.hpp"
#include "quorvex/log.hpp"
#include "stderr_capture.hpp"

#include "../support/null_painter.hpp"

namespace quorvex {
namespace {

using test::NullPainter;

// Two custom-paint blocks around a text input.
constexpr std::string_view kPaintPage =
    "<style>.hide #field{display:none}</style><div data-qvx-paint=p style='height:20px'></div>"
    "<input id=field value=typed><div data-qvx-paint=p style='height:20px'></div><p id=label>label</p>";
constexpr std::string_view kReplacement = "<p id=replaced>replaced</p>";
// The same blocks in the same places, with a fresh input where the focused one was: a key that
// went on editing the block it held would edit this one.
constexpr std::string_view kFreshPage =
    "<style>.hide #field{display:none}</style><div data-qvx-paint=p style='height:20px'></div>"
    "<input id=fresh value=fresh><div data-qvx-paint=p style='height:20px'></div><p id=label>label</p>";

bool has_element(Document const& doc, std::string_view id) {
  return detail::find_dom_element_by_id(doc.impl(), id) != nullptr;
}

int32_t block_with_id(Document const& doc, std::string_view id) {
  dom::Element const* element = detail::find_dom_element_by_id(doc.impl(), id);
  return element ? detail::block_index_for_exact_element(doc.impl(), element) : -1;
}

// Whether the element with this id is left out of the layout (display:none, or no block).
bool not_displayed(Document const& doc, std::string_view id) {
  int32_t const b = block_with_id(doc, id);
  if (b < 0) return true;
  detail::DocumentImpl const& d = doc.impl();
  return d.styles.style_store.computed(d.model.blocks[size_t(b)].element).display ==
         detail::ComputedStyle::Display::None;
}

// The text of the element's block and of the blocks inside it.
std::string text_of(Document const& doc, std::string_view id) {
  BlockList const& blocks = doc.impl().model.blocks;
  int32_t const b = block_with_id(doc, id);
  if (b < 0) return {};
  std::string text = blocks[size_t(b)].text;
  for (size_t j = size_t(b) + 1; j < blocks.size() && blocks[j].parent >= b; ++j) text += blocks[j].text;
  return text;
}

void lay_out_and_draw(Document& doc) {
  NullPainter painter;
  doc.layout(320, 240, &painter);
  doc.draw(painter);
}

Event key(Key k, bool ctrl) {
  Event e;
  e.type = EventType::KeyDown;
  e.key = k;
  e.ctrl = ctrl;
  return e;
}

// Focuses the text input and selects its whole value.
void focus_field(Document& doc) {
  NullPainter painter;
  doc.layout(320, 240, &painter);
  ASSERT_TRUE(detail::set_focus(doc.impl(), block_with_id(doc, "field")));
  doc.dispatch(key(Key::A, true));
}

// ---- paint ----

struct DocumentChange {
  char const* name;
  std::function<void(Document&)> ask;
  std::function<bool(Document const&)> applied;
};

std::vector<DocumentChange> const& document_changes() {
  static std::vector<DocumentChange> const changes = {
      {"set_html", [](Document& d) { d.set_html(kReplacement); },
       [](Document const& d) { return has_element(d, "replaced"); }},
      {"set_user_stylesheet", [](Document& d) { d.set_user_stylesheet("#field{display:none}"); },
       [](Document const& d) { return not_displayed(d, "field"); }},
      {"reload_stylesheets",
       [](Document& d) {
         d.impl().model.user_css = "#field{display:none}";  // read again by the reload
         d.reload_stylesheets();
       },
       [](Document const& d) { return not_displayed(d, "field"); }},
      {"set_attribute_by_id", [](Document& d) { EXPECT_TRUE(d.set_attribute_by_id("field", "style", "display:none")); },
       [](Document const& d) { return not_displayed(d, "field"); }},
      {"set_text_by_id", [](Document& d) { EXPECT_TRUE(d.set_text_by_id("label", "changed")); },
       [](Document const& d) { return text_of(d, "label") == "changed"; }},
      {"set_body_attribute", [](Document& d) { EXPECT_TRUE(d.set_body_attribute("class", "hide")); },
       [](Document const& d) { return not_displayed(d, "field"); }},
  };
  return changes;
}

TEST(ReentryPaint, ChangesAskedForByACustomPaintApplyWhenTheDrawEnds) {
  for (DocumentChange const& change : document_changes()) {
    SCOPED_TRACE(change.name);
    Document doc;
    doc.set_html(kPaintPage);
    int calls = 0;
    doc.set_custom_paint("p", [&](Painter&, Rect const&) {
      ++calls;
      change.ask(doc);
      EXPECT_FALSE(change.applied(doc));  // the page being painted stays as it is
    });
    lay_out_and_draw(doc);
    EXPECT_EQ(calls, 2);  // both blocks of the page were painted
    EXPECT_TRUE(change.applied(doc));
  }
}

TEST(ReentryPaint, WaitingChangesApplyInTheOrderAsked) {
  Document doc;
  doc.set_html(kPaintPage);
  doc.set_custom_paint("p", [&](Painter&, Rect const&) {
    doc.set_html(kReplacement);
    // Names an element of the page that waits: it exists when the change applies.
    EXPECT_TRUE(doc.set_text_by_id("replaced", "then changed"));
  });
  lay_out_and_draw(doc);
  EXPECT_EQ(text_of(doc, "replaced"), "then changed");
}

TEST(ReentryPaint, ALogHandlerReachedFromAFailingPaintMayReplaceThePage) {
  Document doc;
  doc.set_html(kPaintPage);
  int failures = 0;
  doc.set_custom_paint("p", [&](Painter&, Rect const&) { throw std::runtime_error("broken"); });
  set_log_handler([&](LogRecord const& record) {
    if (record.text.find("custom paint callback failed") == std::string_view::npos) return;
    ++failures;
    doc.set_html(kReplacement);
  });
  lay_out_and_draw(doc);
  set_log_handler({});
  EXPECT_EQ(failures, 2);
  EXPECT_TRUE(has_element(doc, "replaced"));
}

// A change that waits answers true at once; when it then fails (or throws) the log says which
// and why, at error level; one that applies says nothing.
TEST(ReentryPaint, AWaitingChangeThatFailsIsLogged) {
  struct Case {
    char const* name;
    std::function<bool(Document&)> ask;
    std::vector<std::string> lines;
  };
  auto failed = [](std::string what) { return std::vector<std::string>{"error Quorvex deferred change failed: " + what}; };
  std::vector<Case> const cases = {
      {"applies", [](Document& d) { return d.set_text_by_id("label", "changed"); }, {}},
      {"text of an unknown id", [](Document& d) { return d.set_text_by_id("nope", "x"); },
       failed(R"(set_text_by_id("nope"): no such element)")},
      {"text of an element with elements", [](Document& d) { return d.set_text_by_id("holder", "x"); },
       failed(R"(set_text_by_id("holder"): the element holds more than text)")},
      {"attribute of an unknown id", [](Document& d) { return d.set_attribute_by_id("nope", "class", "x"); },
       failed(R"(set_attribute_by_id("nope", "class"): no such element)")},
      {"attribute of an unknown id removed", [](Document& d) { return d.remove_attribute_by_id("nope", "title"); },
       failed(R"(remove_attribute_by_id("nope", "title"): no such element)")},
      {"attribute without a name", [](Document& d) { return d.set_attribute_by_id("label", "", "x"); },
       failed(R"(set_attribute_by_id("label", ""): no attribute name)")},
      // Asking for what the document already holds is no failure: a paint that writes the same
      // value every frame stays quiet.
      {"attribute set to the value it has", [](Document& d) { return d.set_attribute_by_id("label", "id", "label"); },
       {}},
      {"missing attribute removed", [](Document& d) { return d.remove_attribute_by_id("label", "title"); }, {}},
      {"body attribute set to the value it has",
       [](Document& d) { return d.set_body_attribute("data-x", "1") && d.set_body_attribute("data-x", "1"); }, {}},
      {"unknown widget", [](Document& d) { return d.set_widget_value("nope", "secret value"); },
       failed(R"(set_widget_value("nope"): no such widget)")},
      {"names escaped", [](Document& d) { return d.set_text_by_id("a\"b\\\n", "x"); },
       failed(R"(set_text_by_id("a\"b\\\x0A"): no such element)")},
      {"a page that went", [](Document& d) { return d.set_html(kReplacement), d.set_text_by_id("label", "x"); },
       failed(R"(set_text_by_id("label"): no such element)")},
      {"throws",
       [](Document& d) {
         d.set_imm_view([] { throw std::runtime_error("broken view"); });
         d.tick_imm();
         return true;
       },
       failed("broken view")},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    Document doc;
    doc.set_html(std::string(kPaintPage) + "<div id=holder><span>inner</span></div>");
    bool asked = false;
    std::vector<std::string> lines;
    doc.set_custom_paint("p", [&](Painter&, Rect const&) {
      if (std::exchange(asked, true)) return;
      EXPECT_TRUE(c.ask(doc));  // it waits, so nothing is known yet
      EXPECT_TRUE(lines.empty());
    });
    set_log_handler([&](LogRecord const& record) {
      if (record.text.find("deferred change") != std::string_view::npos)
        lines.push_back(std::string(log_level_name(record.level)) + " " + std::string(record.text));
    });
    lay_out_and_draw(doc);
    set_log_handler({});
    EXPECT_TRUE(asked);
    EXPECT_EQ(lines, c.lines);
  }
}

// ---- clipboard hooks ----

TEST(ReentryClipboard, AHookThatReloadsDuringACutOrPasteLoadsWhenTheKeyIsDone) {
  struct Case {
    char const* name;
    Key key;
    bool reload_in_get;
  };
  for (Case const& c : {Case{"paste", Key::V, true}, Case{"cut", Key::X, false}}) {
    SCOPED_TRACE(c.name);
    Document doc;
    doc.set_html(kPaintPage);
    focus_field(doc);
    int hooks = 0;
    doc.set_clipboard(
        [&] {
          ++hooks;
          if (c.reload_in_get) doc.set_html(kFreshPage);
          EXPECT_TRUE(has_element(doc, "field"));  // the page being edited stays as it is
          return std::string("pasted");
        },
        [&](std::string_view) {
          ++hooks;
          if (!c.reload_in_get) doc.set_html(kFreshPage);
          EXPECT_TRUE(has_element(doc, "field"));
        });
    DispatchResult const r = doc.dispatch(key(c.key, true));
    EXPECT_EQ(hooks, 1);
    EXPECT_TRUE(r.event_consumed);
    EXPECT_FALSE(has_element(doc, "field"));
    EXPECT_EQ(text_of(doc, "fresh"), "fresh");  // the new page is as loaded
  }
}

TEST(ReentryClipboard, AnAppReloadAskedForByAPasteHookApplies) {
  App app;
  app.load_html(kPaintPage);
  focus_field(app.document());
  app.document().set_clipboard(
      [&] {
        app.load_html(kFreshPage);
        return std::string("pasted");
      },
      [](std::string_view) {});
  EXPECT_TRUE(app.dispatch(key(Key::V, true)));
  EXPECT_EQ(text_of(app.document(), "fresh"), "fresh");
}

// ---- the App's changes from a paint ----

struct AppChange {
  char const* name;
  std::function<void(App&)> ask;
  std::function<bool(App const&)> applied;
};

void replacement_view(View& v) { v.paragraph("from the view", {}, "replaced"); }

bool shows_view(App const& app) {
  for (Block const& b : app.document().impl().model.blocks)
    if (b.text == "from the view") return true;
  return false;
}

TEST(ReentryPaint, AppChangesAskedForByACustomPaintApplyWhenTheDrawEnds) {
  std::vector<AppChange> const changes = {
      {"load_html", [](App& a) { a.load_html(kReplacement); },
       [](App const& a) { return has_element(a.document(), "replaced"); }},
      {"set_stylesheet", [](App& a) { a.set_stylesheet("#field{display:none}"); },
       [](App const& a) { return not_displayed(a.document(), "field"); }},
      {"set_view", [](App& a) { a.set_view(replacement_view); }, shows_view},
      {"load_view",
       [](App& a) {
         View v;
         v.begin(static_cast<ViewSink*>(nullptr));
         replacement_view(v);
         v.end();
         a.load_view(v);
       },
       shows_view},
  };
  for (AppChange const& change : changes) {
    SCOPED_TRACE(change.name);
    App app;
    app.load_html(kPaintPage);
    int calls = 0;
    app.set_custom_paint("p", [&](Painter&, Rect const&) {
      ++calls;
      change.ask(app);
    });
    lay_out_and_draw(app.document());
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(change.applied(app));
  }
}

TEST(ReentryPaint, ARebuildAskedForByACustomPaintRunsOnceWhenTheDrawEnds) {
  App app;
  int builds = 0;
  app.set_view([&](View& v) {
    ++builds;
    v.canvas("p", {}, "one");
    v.canvas("p", {}, "two");
  });
  app.set_custom_paint("p", [&](Painter&, Rect const&) { app.rebuild_view(); });
  lay_out_and_draw(app.document());
  EXPECT_EQ(builds, 2);  // both paints asked; the requests became one rebuild
}

// ---- providers ----

struct ListApp {
  App app;
  VirtualListProvider list;
  VirtualTreeProvider tree;
  int builds = 0;

  ListApp() {
    list.item_count = [] { return std::size_t(50); };
    list.item_text = [](std::size_t i) { return "row " + std::to_string(i); };
    tree.item_count = [] { return std::size_t(50); };
    tree.item_text = [](std::size_t i) { return "node " + std::to_string(i); };
    tree.is_expandable = [](std::size_t) { return true; };
  }
  void build() {
    app.set_view([this](View& v) {
      ++builds;
      v.virtual_list("list", list);
      v.virtual_tree("tree", tree);
    });
  }
  // The rows of a list's window, by their text.
  int rows_with_text(std::string_view prefix) const {
    int n = 0;
    for (Block const& b : app.document().impl().model.blocks)
      if (b.text.starts_with(prefix)) ++n;
    return n;
  }
};

// Wraps a query so that its first call asks `ask` of the App.
template <class R, class... Args>
std::function<R(Args...)> asking_once(std::function<R(Args...)> query, bool& asked, std::function<void()> ask) {
  return [query = std::move(query), &asked, ask = std::move(ask)](Args... args) {
    if (!asked) {
      asked = true;
      ask();
    }
    return query(args...);
  };
}

TEST(ReentryProviders, ARebuildAskedForByAProviderQueryRunsWhenTheBuildEnds) {
  struct Case {
    char const* name;
    std::function<void(ListApp&, bool&)> wire;
  };
  auto rebuild = [](ListApp& a) { return [&a] { a.app.rebuild_view(); }; };
  std::vector<Case> const cases = {
      {"on_item_count",
       [&](ListApp& a, bool& asked) { a.list.item_count = asking_once(a.list.item_count, asked, rebuild(a)); }},
      {"on_item_size",
       [&](ListApp& a, bool& asked) {
         a.list.item_size =
             asking_once(std::function<double(std::size_t)>([](std::size_t) { return 20.0; }), asked, rebuild(a));
       }},
      {"on_is_selected",
       [&](ListApp& a, bool& asked) {
         a.list.is_selected =
             asking_once(std::function<bool(std::size_t)>([](std::size_t i) { return i == 1; }), asked, rebuild(a));
       }},
      {"on_depth",
       [&](ListApp& a, bool& asked) {
         a.tree.depth = asking_once(std::function<int(std::size_t)>([](std::size_t) { return 0; }), asked, rebuild(a));
       }},
      {"on_is_expandable",
       [&](ListApp& a, bool& asked) { a.tree.is_expandable = asking_once(a.tree.is_expandable, asked, rebuild(a)); }},
      {"on_is_expanded",
       [&](ListApp& a, bool& asked) {
         a.tree.is_expanded =
             asking_once(std::function<bool(std::size_t)>([](std::size_t) { return true; }), asked, rebuild(a));
       }},
  };
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    ListApp a;
    bool asked = false;
    c.wire(a, asked);
    a.build();
    EXPECT_TRUE(asked);
    EXPECT_EQ(a.builds, 2);  // the first build, then the one asked for
    EXPECT_GT(a.rows_with_text("row "), 0);
    EXPECT_GT(a.rows_with_text("node "), 0);
  }
}

TEST(ReentryProviders, AViewSetByAProviderQueryReplacesTheBuilderWhenTheBuildEnds) {
  ListApp a;
  bool asked = false;
  a.list.is_selected = asking_once(std::function<bool(std::size_t)>([](std::size_t) { return false; }), asked,
                                   [&] { a.app.set_view(replacement_view); });
  a.build();
  EXPECT_TRUE(asked);
  EXPECT_EQ(a.builds, 1);
  EXPECT_TRUE(shows_view(a.app));
  EXPECT_EQ(a.rows_with_text("row "), 0);
}

TEST(ReentryProviders, ABuilderThatAsksForARebuildItselfDoesNotBuildIntoItsOpenView) {
  App app;
  int builds = 0;
  app.set_view([&](View& v) {
    ++builds;
    v.paragraph("build " + std::to_string(builds), {}, "p");
    app.rebuild_view();
  });
  // The first build and the one it asked for; that one's own request waits for the next work,
  // which runs it after its own build.
  EXPECT_EQ(builds, 2);
  app.rebuild_view();
  EXPECT_EQ(builds, 4);
}

}  // namespace
}  // namespace quorvex
