// The host facade without a GPU: epochs, the event path through capture handlers, the document,
// event handlers, click bindings by selector list and the mounted builder's clicks; the file
// loader of `load` and its confinement; the log sink; move-only ownership; and a Ui destroyed
// from inside its own callbacks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "framework/document/document_impl.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/model/imm_runtime.hpp"
#include "quorvex/log.hpp"
#include "quorvex/ui.hpp"

namespace quorvex {
namespace {

namespace fs = std::filesystem;
using Chain = std::vector<Document::HoverInfo>;

// A Ui can be handed on but not duplicated, and neither form of move may throw, so a transfer
// cannot stop halfway.
static_assert(!std::is_copy_constructible_v<Ui> && !std::is_copy_assignable_v<Ui>);
static_assert(std::is_nothrow_move_constructible_v<Ui> && std::is_nothrow_move_assignable_v<Ui>);

Event mouse(EventType type, int x, int y, MouseButton button = MouseButton::Left) {
  Event e;
  e.type = type;
  e.pos = {x, y};
  e.button = button;
  return e;
}

// A button with id ok and the classes primary and big inside div.panel, at (0,0) 100 x 40.
constexpr char const* kPanel =
    "<style>body{margin:0} div{width:200px} button{display:block;width:100px;height:40px;margin:0;padding:0;"
    "border:0}</style><div class=panel><button id=ok class='primary big'>OK</button></div>";

// Layout comes before the move because the pointer is matched against laid-out boxes. The point
// (10, 10) lies in the 100 x 40 button of kPanel, so the button is already hovered when a test
// presses it.
void show(Ui& ui, std::string_view html) {
  ui.html(html);
  ui.document().layout(320, 240);
  ui.dispatch(mouse(EventType::MouseMove, 10, 10));
}

// Press and release of a button at one point; the result of the release.
bool click(Ui& ui, int x, int y, MouseButton button = MouseButton::Left) {
  // The result of the press is dropped; a test that cares about it must dispatch the press itself.
  ui.dispatch(mouse(EventType::MouseDown, x, y, button));
  return ui.dispatch(mouse(EventType::MouseUp, x, y, button));
}

// ---- epochs --------------------------------------------------------------------------------

class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the final name over the X characters, so it needs this modifiable string and
    // not a literal.
    std::string tmpl = (fs::temp_directory_path() / "quorvex-ui-XXXXXX").string();
    EXPECT_NE(::mkdtemp(tmpl.data()), nullptr);
    // Links in the system's temp path are resolved once here, so the only links the loader tests
    // meet below path_ are those they create.
    path_ = fs::canonical(tmpl);
  }
  ~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  fs::path const& path() const { return path_; }
  void write(fs::path const& relative, std::string_view bytes) const {
    // Missing parent folders are made first, so a path such as pages/sub/deep.css can be written
    // in one call.
    fs::create_directories((path_ / relative).parent_path());
    std::ofstream(path_ / relative, std::ios::binary) << bytes;
  }

 private:
  fs::path path_;
};

TEST(UiEpochs, HtmlAndLoadCountCssAndResetDoNot) {
  TempDir dir;
  dir.write("page.html", "<p id=p>file</p>");
  Ui ui;
  EXPECT_TRUE(ui.needs_update());
  // The count goes 0, 1 for html, still 1 after css, 2 for the load that works, and still 2 after
  // the two loads that fail. A failed load must not count, since the old page stays.
  EXPECT_EQ(ui.html_epoch(), 0u);
  ui.html("<p>a</p>");
  EXPECT_EQ(ui.html_epoch(), 1u);
  ui.css("p{color:red}");
  EXPECT_EQ(ui.html_epoch(), 1u);
  EXPECT_TRUE(ui.load((dir.path() / "page.html").string()));
  EXPECT_EQ(ui.html_epoch(), 2u);
  EXPECT_FALSE(ui.load((dir.path() / "missing.html").string()));
  EXPECT_FALSE(ui.load(dir.path().string()));  // a folder is no page
  EXPECT_EQ(ui.html_epoch(), 2u);
  EXPECT_TRUE(ui.set_text("p", "still here"));  // the loaded page stayed
  // The document is emptied, as the failing set_text below shows, but the epoch is not set back,
  // so a value already handed out does not come round again for another page.
  ui.reset();
  EXPECT_EQ(ui.html_epoch(), 2u);
  EXPECT_EQ(ui.render_epoch(), 0u);
  EXPECT_FALSE(ui.set_text("p", "gone"));
}

TEST(UiEpochs, AnEmptyFileIsAPage) {
  TempDir dir;
  dir.write("empty.html", "");
  Ui ui;
  // Zero bytes read is a success: load must tell an empty file from one it cannot open.
  EXPECT_TRUE(ui.load((dir.path() / "empty.html").string()));
  EXPECT_EQ(ui.html_epoch(), 1u);
}

// ---- click bindings ------------------------------------------------------------------------

TEST(UiClicks, ALeftReleaseRunsEachMatchingSelectorListOnceInOrder) {
  Ui ui;
  show(ui, kPanel);
  std::vector<std::string> ran;
  // The click goes to the button inside div.panel. A list runs if one of its parts names an
  // element of that chain, so " .panel , #other" runs through the div. Case counts, so "#OK" and
  // "BUTTON" stay silent, and so do the compound forms "div.panel" and ".primary.big", the empty
  // list and the lone comma.
  for (char const* list : {"#ok", "div.panel", ".big", "#OK", "button", " .panel , #other", "#ok,#ok, button",
                           "", ",", "BUTTON", ".primary.big", "#"})
    ui.on_click(list, [&ran, list] { ran.push_back(list); });
  EXPECT_TRUE(click(ui, 10, 10));
  // The order is that of registration, not of depth in the chain. "#ok,#ok, button" fits the
  // button three times and still appears once.
  EXPECT_EQ(ran, (std::vector<std::string>{"#ok", ".big", "button", " .panel , #other", "#ok,#ok, button", "#"}));
  // "#" matched the div, whose id is empty.
  ran.clear();
  EXPECT_FALSE(click(ui, 10, 10, MouseButton::Right));
  EXPECT_TRUE(ran.empty());
}

TEST(UiClicks, WhiteSpaceIsOnlySpaceTabNewlineAndReturn) {
  Ui ui;
  show(ui, kPanel);
  int tabs = 0, vertical_tab = 0;
  // The tab, return, newline and space around the selector are trimmed. The vertical tab in the
  // next binding is not, so it stays part of the selector and nothing matches.
  ui.on_click("\t\r\n#ok \n", [&] { ++tabs; });
  ui.on_click("\v#ok", [&] { ++vertical_tab; });
  click(ui, 10, 10);
  EXPECT_EQ(tabs, 1);
  EXPECT_EQ(vertical_tab, 0);
}

TEST(UiClicks, ABindingRegisteredByACallbackRunsFromTheNextClick) {
  Ui ui;
  show(ui, kPanel);
  int late = 0;
  // The first click registers one inner binding without running it, so late is 0. The second click
  // runs that one and registers another, which again has to wait, so late is 1 and not 2.
  ui.on_click("#ok", [&] { ui.on_click("#ok", [&] { ++late; }); });
  click(ui, 10, 10);
  EXPECT_EQ(late, 0);
  click(ui, 10, 10);
  EXPECT_EQ(late, 1);
}

TEST(UiClicks, WithoutAMatchingBindingTheBuilderHearsTheChainInnermostFirst) {
  Ui ui;
  std::vector<int> clicks;
  ui.mount([&] {
    // The builder drives the runtime directly, and the pointer is fetched inside it because it is
    // dereferenced unchecked and a builder run is when a runtime is active. The numbers 1 and 2
    // tie each register_click to the element opened with the same number.
    auto& rt = *detail::imm_active_runtime();
    rt.open_element("div", 1);
    rt.open_element("button", 2);
    rt.append_text_to_current("Go");
    rt.close_element();
    rt.close_element();
    rt.register_click(1, [&] { clicks.push_back(1); });
    rt.register_click(2, [&] { clicks.push_back(2); });
  });
  ui.css("body{margin:0} button{display:block;width:100px;height:40px;border:0;padding:0}");
  // Nothing renders in this test, so the builder is run by hand and its elements are laid out
  // before the click can hit them.
  ui.document().tick_imm();
  ui.document().layout(320, 240);
  EXPECT_FALSE(ui.document().imm_dirty());
  EXPECT_TRUE(click(ui, 10, 10));
  EXPECT_EQ(clicks, std::vector<int>{2});  // the walk ended at the button
  // A click heard by the builder asks for a new run, because its callback may have changed what
  // the builder would produce.
  EXPECT_TRUE(ui.needs_update());
  EXPECT_TRUE(ui.document().imm_dirty());

  ui.on_click("button", [&] { clicks.push_back(0); });
  ui.document().tick_imm();
  ui.document().layout(320, 240);
  EXPECT_TRUE(click(ui, 10, 10));
  EXPECT_EQ(clicks, (std::vector<int>{2, 0}));  // a binding ran: the builder hears nothing
}

// ---- the event path ------------------------------------------------------------------------

TEST(UiEvents, EveryCaptureHandlerRunsAndOneTrueStopsTheEvent) {
  Ui ui;
  show(ui, kPanel);
  std::vector<std::string> calls;
  bool consume = true;
  // The chain passed in describes the elements under the pointer. This handler searches it for the
  // button, which shows that capture handlers get a filled chain before the document has seen the
  // event.
  ui.on_event_capture([&](Event const&, Chain const& chain) {
    bool const over = std::any_of(chain.begin(), chain.end(), [](auto const& h) { return h.tag == "button"; });
    calls.push_back(over ? "capture button" : "capture");
    return consume;
  });
  // push_back returns void, so the comma expression records the call and then returns false,
  // meaning not consumed.
  ui.on_event_capture([&](Event const&, Chain const&) { return calls.push_back("capture 2"), false; });
  ui.on_event([&](Event const&, Chain const&) { return calls.push_back("handler"), false; });
  int clicks = 0;
  ui.on_click("#ok", [&] { ++clicks; });
  EXPECT_TRUE(click(ui, 10, 10));
  EXPECT_EQ(clicks, 0);
  // Press and release each run both capture handlers, which makes four entries. The true from the
  // first one does not spare the second, but it keeps the event from the handler and the click
  // binding.
  EXPECT_EQ(calls, (std::vector<std::string>{"capture button", "capture 2", "capture button", "capture 2"}));
  // The document never saw the press: a release now activates nothing in it.
  consume = false;
  calls.clear();
  ui.dispatch(mouse(EventType::MouseUp, 10, 10));
  EXPECT_EQ(calls, (std::vector<std::string>{"capture button", "capture 2", "handler"}));
  // The binding ran on a release without a press that got through: click bindings go by the
  // release and the chain, not by an activation in the document.
  EXPECT_EQ(clicks, 1);
}

TEST(UiEvents, WithoutHandlersDispatchReturnsTheDocumentsConsumedFlag) {
  Ui ui;
  // The twin gets the same page, layout and events as the Ui. Events change state such as focus
  // and scroll position, so both must hear all of them in the same order for the answers to be
  // comparable.
  Document twin;
  std::string const html =
      "<style>body{margin:0} #s{height:60px;overflow:auto} #s div{height:400px}</style>"
      "<div id=s><div>long</div></div><input id=t value=abc>";
  ui.html(html);
  twin.set_html(html);
  ui.document().layout(320, 240);
  twin.layout(320, 240);
  // The scroller takes the top 60 pixels, so y = 5 falls in it and y = 70 below it, where the
  // input follows. The press there comes before the text and key events, which need a focused
  // input to act on.
  std::vector<Event> events{mouse(EventType::MouseMove, 5, 5), mouse(EventType::MouseDown, 5, 5),
                            mouse(EventType::MouseUp, 5, 5, MouseButton::Right), mouse(EventType::MouseMove, 5, 70),
                            mouse(EventType::MouseDown, 5, 70)};
  Event wheel = mouse(EventType::MouseWheel, 5, 5);
  wheel.wheel_dy = -3;
  events.push_back(wheel);
  Event text;
  text.type = EventType::TextInput;
  text.text = "x";
  events.push_back(text);
  Event key;
  key.type = EventType::KeyDown;
  key.key = Key::ArrowLeft;
  events.push_back(key);
  int consumed = 0;
  for (Event const& e : events) {
    bool const expected = twin.dispatch(e).event_consumed;
    consumed += expected;
    EXPECT_EQ(ui.dispatch(e), expected) << int(e.type);
  }
  EXPECT_GT(consumed, 0);  // the table exercises both answers
  EXPECT_LT(consumed, int(events.size()));
}

TEST(UiEvents, EventHandlersRunAfterTheDocumentAndHearMovesTwiceWhileCaptured) {
  Ui ui;
  show(ui, kPanel);
  int moves = 0;
  // The comparison adds 1 for a move and 0 for other events. Returning false leaves the event
  // unconsumed.
  ui.on_event([&](Event const& e, Chain const&) { return moves += e.type == EventType::MouseMove, false; });
  ui.dispatch(mouse(EventType::MouseMove, 12, 12));
  EXPECT_EQ(moves, 1);
  ui.capture_pointer();
  EXPECT_TRUE(ui.pointer_captured());
  ui.dispatch(mouse(EventType::MouseMove, 13, 13));
  // One dispatched move raised the count from 1 to 3: while the pointer is captured the handler
  // hears it twice. After the release a move adds 1 again.
  EXPECT_EQ(moves, 3);
  ui.release_pointer();
  ui.dispatch(mouse(EventType::MouseMove, 14, 14));
  EXPECT_EQ(moves, 4);
}

TEST(UiEvents, ResetDropsHandlersBindingsAndTheBuilder) {
  Ui ui;
  show(ui, kPanel);
  int calls = 0;
  ui.on_click("#ok", [&] { ++calls; });
  ui.on_event([&](Event const&, Chain const&) { return ++calls, false; });
  ui.on_event_capture([&](Event const&, Chain const&) { return ++calls, false; });
  ui.on_frame([&](double) { ++calls; });
  ui.mount([&] { ++calls; });
  ui.capture_pointer();
  ui.reset();
  EXPECT_FALSE(ui.pointer_captured());
  EXPECT_FALSE(ui.document().imm_dirty());
  // The panel is shown again so that "#ok" exists for the click. Otherwise a count of zero could
  // come from the missing button and not from the dropped binding.
  show(ui, kPanel);
  click(ui, 10, 10);
  ui.run_frame_callbacks(0.016);
  ui.document().tick_imm();
  EXPECT_EQ(calls, 0);
}

// ---- destroying the Ui inside its own callbacks ----------------------------------------------

TEST(UiLifetime, DestroyingTheUiInsideItsOwnCallbacksIsSafe) {
  enum class Where { Capture, Handler, Click, Frame, Builder };
  for (Where where : {Where::Capture, Where::Handler, Where::Click, Where::Frame, Where::Builder}) {
    auto ui = std::make_unique<Ui>();
    show(*ui, kPanel);
    int after = 0;
    // This is the reset of unique_ptr, not Ui::reset: it deletes the object whose method is still
    // running. The pointer is null from then on, which the checks below rely on.
    auto destroy = [&] { ui.reset(); };
    switch (where) {
      case Where::Capture:
        // In each case but the builder's, a first callback destroys the Ui and a second counts.
        // The second must still run, so dispatch may not read its list of callbacks from the
        // object that is gone.
        ui->on_event_capture([&](Event const&, Chain const&) { return destroy(), false; });
        ui->on_event_capture([&](Event const&, Chain const&) { return ++after, false; });
        break;
      case Where::Handler:
        ui->on_event([&](Event const&, Chain const&) { return destroy(), false; });
        ui->on_event([&](Event const&, Chain const&) { return ++after, true; });
        break;
      case Where::Click:
        ui->on_click("#ok", destroy);
        ui->on_click("button", [&] { ++after; });
        break;
      case Where::Frame:
        ui->on_frame([&](double) { destroy(); });
        ui->on_frame([&](double) { ++after; });
        break;
      case Where::Builder:
        ui->mount([&] {
          detail::imm_active_runtime()->register_click(1, destroy);
          // Replaces the panel: a button of the page's style, at the same place.
          detail::imm_active_runtime()->open_element("button", 1);
          detail::imm_active_runtime()->append_text_to_current("Go");
          detail::imm_active_runtime()->close_element();
        });
        // The new button must be built and laid out before the press, since the click callback
        // belongs to it and not to the panel's button.
        ui->document().tick_imm();
        ui->document().layout(320, 240);
        break;
    }
    if (where == Where::Frame) {
      ui->run_frame_callbacks(0.016);
    } else {
      Ui* raw = ui.get();
      raw->dispatch(mouse(EventType::MouseDown, 10, 10));
      // Capture and event handlers already destroy the Ui on the press, and then no release may be
      // sent. The click binding and the builder's callback wait for the release.
      if (ui) raw->dispatch(mouse(EventType::MouseUp, 10, 10));
    }
    EXPECT_EQ(ui, nullptr) << int(where);
    // The copied lists still ran their other entries.
    EXPECT_EQ(after, where == Where::Builder ? 0 : 1) << int(where);
  }
}

// ---- ownership -----------------------------------------------------------------------------

void record_sink(LogLevel, char const* text, void* user) {
  // The user pointer is the log_user given to init, so the vector must outlive the sink that
  // writes to it.
  static_cast<std::vector<std::string>*>(user)->push_back(text);
}

TEST(UiOwnership, AMovedFromUiIsSafeToDestroyAndRefusesUse) {
  Ui a;
  a.html("<p id=p>x</p>");
  Ui b(std::move(a));
  EXPECT_TRUE(b.set_text("p", "y"));
  // A moved-from Ui throws logic_error when used, for a setter and a query alike. Only destruction
  // and assignment are open to it, and the assignment further down makes it usable again.
  EXPECT_THROW(a.html("<p/>"), std::logic_error);
  EXPECT_THROW((void)a.needs_update(), std::logic_error);
  Ui c;
  c = std::move(b);
  EXPECT_TRUE(c.set_text("p", "z"));
  a = std::move(c);  // a moved-from Ui may be assigned to
  EXPECT_TRUE(a.set_text("p", "w"));
}

TEST(UiOwnership, InitInstallsTheLogSinkAndDestructionRemovesIt) {
  // Declared outside the block so that it outlives both facades; the last log call must find no
  // sink and add no third line.
  std::vector<std::string> lines;
  {
    Ui ui;
    Ui::InitDesc desc;
    desc.log_sink = &record_sink;
    desc.log_user = &lines;
    EXPECT_TRUE(ui.init(desc));  // no GPU asked for: nothing failed
    log(LogLevel::Info, "while alive");
    Ui other;
    other = std::move(ui);  // the sink goes with the record
    log(LogLevel::Info, "after the move");
  }
  log(LogLevel::Info, "after destruction");
  EXPECT_EQ(lines, (std::vector<std::string>{"while alive", "after the move"}));
}

TEST(UiOwnership, AnotherFacadesSinkStaysWhenAnOlderOneDies) {
  std::vector<std::string> first, second;
  auto older = std::make_unique<Ui>();
  Ui newer;
  Ui::InitDesc desc;
  desc.log_sink = &record_sink;
  desc.log_user = &first;
  older->init(desc);
  // Both facades install the same function and differ only in the user pointer. The older one,
  // when it dies, must therefore not take the function alone as proof that the installed sink is
  // its own.
  desc.log_user = &second;
  newer.init(desc);
  older.reset();
  log(LogLevel::Info, "to the newer");
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(second, std::vector<std::string>{"to the newer"});
}

TEST(UiOwnership, InitReportsAGpuSetUpThatFailed) {
  Ui ui;
  GpuContext gpu;
  gpu.backend = 7;  // not OpenGL
  Ui::InitDesc desc;
  desc.gpu = &gpu;
  std::vector<std::string> lines;
  desc.log_sink = &record_sink;
  desc.log_user = &lines;
  // The lines checked below arrive only because the sink is in place before the GPU set-up is
  // tried, so a failing init can still report its reason.
  EXPECT_FALSE(ui.init(desc));
  EXPECT_FALSE(ui.renderer().ready());
  EXPECT_FALSE(lines.empty());  // the renderer said why
}

// ---- the loader of `load` ------------------------------------------------------------------

uint32_t text_color(Document& doc) {
  // Finds the first block whose id is "p" and reads the colour its element ends up with, after the
  // cascade and any animation.
  for (Block const& b : doc.impl().model.blocks)
    if (quorvex::detail::block_id(doc.impl(), b) == "p") return doc.impl().styles.style_store.animated(b.element).color;
  // The ASSERT macros need a function that returns void, so this records a failure that does not
  // stop the test and falls back to 0.
  ADD_FAILURE() << "no paragraph";
  return 0;
}

class UiLoader : public ::testing::Test {
 protected:
  void SetUp() override {
    // style.css exists in pages and in assets with different bytes, so the bytes fetched tell
    // which folder was asked first. x.css sits one level above the page, as a target for paths
    // that climb out.
    dir_.write("pages/main.html", "<link rel=stylesheet href=style.css><p id=p>main</p>");
    dir_.write("pages/style.css", "p{color:red}");
    dir_.write("pages/sub/deep.css", "deep");
    dir_.write("x.css", "outside");
    dir_.write("abs/x.png", "png bytes");
    dir_.write("assets/shared.css", "shared");
    dir_.write("assets/style.css", "the asset folder's");
  }

  // The result of load_resource is dropped, so a refused path and a missing file both come back as
  // an empty string. No file of this fixture is empty, which keeps "" a clear sign that nothing
  // was served.
  std::string fetch(Ui& ui, std::string_view url) {
    std::string bytes;
    ui.document().load_resource(url, bytes);
    return bytes;
  }

  TempDir dir_;
};

TEST_F(UiLoader, ServesTheFilesFolderAndAssetFoldersOnly) {
  Ui ui;
  Ui::InitDesc desc;
  desc.asset_folders = {(dir_.path() / "assets").string()};
  ui.init(desc);
  ASSERT_TRUE(ui.load((dir_.path() / "pages/main.html").string()));
  // The file does exist, so an empty answer for it means it was refused and not that it was
  // missing.
  std::string const abs = (dir_.path() / "abs/x.png").string();
  // The fields are std::string so that a url can hold a NUL. "style.css\0.png" is 9 + 1 + 4 = 14
  // bytes; cut at the NUL it would name a file that exists, yet it must serve nothing. Dots are
  // judged by where they end: "sub/../style.css" stays inside the folder, "sub/../../x.css" leaves
  // it.
  struct Case {
    std::string url;
    std::string bytes;
  } const cases[] = {
      {"style.css", "p{color:red}"},  // the page's folder before the asset folders
      {"sub/deep.css", "deep"},
      {"sub/../style.css", "p{color:red}"},
      {"./style.css", "p{color:red}"},
      {"shared.css", "shared"},
      {"../x.css", ""},
      {"sub/../../x.css", ""},
      {"..", ""},
      {abs, ""},  // absolute paths need the opt-in
      {"file:///x.css", ""},
      {"file://" + abs, ""},
      {"data:text/css,p{}", ""},
      {"", ""},
      {"missing.css", ""},
      {"sub", ""},  // a folder is no file
      {std::string("style.css\0.png", 14), ""},
  };
  for (Case const& c : cases) EXPECT_EQ(fetch(ui, c.url), c.bytes) << c.url;
}

// Read up to its NUL, "assets\0/sub" would serve all of "assets": the folder is left out with a
// warning, and the page's own folder still serves.
TEST_F(UiLoader, AnAssetFolderWithANulByteIsLeftOut) {
  std::vector<std::string> lines;
  Ui ui;
  Ui::InitDesc desc;
  // The length 5 is given because a plain literal would end at its first byte, the NUL, and add
  // nothing to the folder's name.
  desc.asset_folders = {(dir_.path() / "assets").string() + std::string("\0/sub", 5)};
  desc.log_sink = &record_sink;
  desc.log_user = &lines;
  ui.init(desc);
  ASSERT_TRUE(ui.load((dir_.path() / "pages/main.html").string()));
  EXPECT_EQ(fetch(ui, "shared.css"), "");
  EXPECT_EQ(fetch(ui, "style.css"), "p{color:red}");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "[quorvex] Ui::init: refused asset folder (a path with a NUL byte)"), 1)
      << ::testing::PrintToString(lines);
}

TEST_F(UiLoader, AbsolutePathsAreServedWithTheOptIn) {
  Ui ui;
  Ui::InitDesc desc;
  desc.allow_absolute_paths = true;
  ui.init(desc);
  ASSERT_TRUE(ui.load((dir_.path() / "pages/main.html").string()));
  EXPECT_EQ(fetch(ui, (dir_.path() / "abs/x.png").string()), "png bytes");
  EXPECT_EQ(fetch(ui, "../x.css"), "");  // relative paths stay confined
  EXPECT_EQ(fetch(ui, "file://" + (dir_.path() / "abs/x.png").string()), "");
}

// Links are judged by where they land: inside the page's folder or an asset folder they are
// served, out of them they are refused and logged, with or without the absolute-path opt-in.
TEST_F(UiLoader, LinksLeadingOutOfTheFoldersAreRefused) {
  // A relative link target counts from the folder that holds the link, so this one lands in
  // pages/sub. The absdir link below is a folder, so a url can also leave through a link in the
  // middle of its path.
  fs::create_symlink("sub/deep.css", dir_.path() / "pages/near.css");
  fs::create_symlink("../assets/shared.css", dir_.path() / "pages/shared-link.css");
  fs::create_symlink("../x.css", dir_.path() / "pages/out.css");
  fs::create_symlink(dir_.path() / "abs", dir_.path() / "pages/absdir");
  fs::create_symlink("../x.css", dir_.path() / "assets/asset-out.css");
  for (bool absolute : {false, true}) {
    SCOPED_TRACE(absolute ? "absolute paths allowed" : "relative paths only");
    std::vector<std::string> lines;
    Ui ui;
    Ui::InitDesc desc;
    desc.asset_folders = {(dir_.path() / "assets").string()};
    desc.allow_absolute_paths = absolute;
    desc.log_sink = &record_sink;
    desc.log_user = &lines;
    ui.init(desc);
    ASSERT_TRUE(ui.load((dir_.path() / "pages/main.html").string()));
    struct Case {
      char const* url;
      char const* bytes;
    };
    for (Case c : {Case{"near.css", "deep"},
                   {"shared-link.css", "shared"},
                   {"out.css", ""},
                   {"absdir/x.png", ""},
                   {"asset-out.css", ""}}) {
      // Emptied for each url, so a refusal found below belongs to this fetch and not to an earlier
      // one.
      lines.clear();
      EXPECT_EQ(fetch(ui, c.url), c.bytes) << c.url;
      bool const refused = std::any_of(lines.begin(), lines.end(), [&](std::string const& line) {
        return line == std::string("[quorvex] Ui::load: refused resource path ") + c.url;
      });
      // A refusal must be logged exactly where no bytes are expected. The linked files all exist,
      // so an empty answer without the log line would mean they were not found.
      EXPECT_EQ(refused, *c.bytes == '\0') << c.url;
    }
  }
}

TEST_F(UiLoader, ALinkedStylesheetIsFetchedRelativeToThePage) {
  Ui ui;
  std::vector<std::string> asked;
  Ui::InitDesc desc;
  // Records each url and serves nothing. If load left this loader in place, asked would not stay
  // empty and the stylesheet would be missing.
  desc.resource_loader = [&](std::string_view url) { return asked.emplace_back(url), std::string(); };
  ui.init(desc);
  fs::path const cwd = fs::current_path();
  fs::current_path(dir_.path());
  bool const loaded = ui.load("pages/main.html");  // a relative page path
  // The working folder is put back before the assertion, which would otherwise leave the test with
  // the process inside a temp folder about to be deleted.
  fs::current_path(cwd);
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(asked.empty());  // load's loader replaced the one given to init
  EXPECT_EQ(fetch(ui, "style.css"), "p{color:red}");  // the page's folder outlives the cd
  // The stylesheet applied: the paragraph has the colour of an inline sheet saying the same.
  Document same, plain;
  same.set_html("<style>p{color:red}</style><p id=p>main</p>");
  plain.set_html("<p id=p>main</p>");
  EXPECT_EQ(text_color(ui.document()), text_color(same));
  // The unstyled page must differ in colour; without this check the comparison above would also
  // pass if the red rule had no effect at all.
  EXPECT_NE(text_color(ui.document()), text_color(plain));
}

TEST_F(UiLoader, AMissingFileKeepsTheDocumentAndTheLoader) {
  Ui ui;
  ASSERT_TRUE(ui.load((dir_.path() / "pages/main.html").string()));
  // The path is in the same folder as the loaded page, so only the missing file makes this fail.
  // The old page must still take changes, and its stylesheet must still be served.
  EXPECT_FALSE(ui.load((dir_.path() / "pages/none.html").string()));
  EXPECT_TRUE(ui.set_text("p", "kept"));
  EXPECT_EQ(fetch(ui, "style.css"), "p{color:red}");
}

}  // namespace
}  // namespace quorvex
