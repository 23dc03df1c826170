// App construction without a window: defaults, the overlay switch, moves and accessors.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "framework/app/shell/app_impl.hpp"
#include "framework/document/document_impl.hpp"
#include "quorvex/app.hpp"
#include "quorvex/log.hpp"
#include "quorvex/pellax.hpp"
#include "quorvex/theme.hpp"

namespace quorvex {
namespace {

TEST(AppConfig, Defaults) {
  App::Config const c;
  EXPECT_EQ(c.title, "Quorvex");
  EXPECT_EQ(c.width, 1024);
  EXPECT_EQ(c.height, 768);
  EXPECT_EQ(c.clear_color, (Color{30, 30, 46, 255}));
  EXPECT_TRUE(c.high_dpi);
  EXPECT_TRUE(c.vsync);
  EXPECT_EQ(c.default_font_family, "sans-serif");
  EXPECT_EQ(c.default_font_size, 16);
  EXPECT_EQ(c.asset_folders, std::vector<std::string>{"."});
  EXPECT_FALSE(c.resource_loader);
  EXPECT_FALSE(c.perf_overlay);
  EXPECT_EQ(c.perf_overlay_corner, DebugOverlayCorner::TopRight);
  EXPECT_TRUE(c.devtools_hotkeys);
  EXPECT_FALSE(c.on_layout_changed);
  EXPECT_FALSE(c.no_bundle_pellax);
  EXPECT_STREQ(version_string(), "0.4.2");
}

TEST(AppConfig, ConstructionTakesTheSettings) {
  App::Config c;
  c.title = "mine";
  c.clear_color = {1, 2, 3, 255};
  c.perf_overlay_corner = DebugOverlayCorner::BottomLeft;
  App app(c);
  EXPECT_EQ(app.impl().config.title, "mine");
  EXPECT_EQ(app.impl().renderer.clear_color(), (Color{1, 2, 3, 255}));
  // The overlay stores its corner as a number: BottomLeft is 3 here, and BottomRight is 2 in the
  // setter test below.
  EXPECT_EQ(app.impl().overlay.corner, 3);
  EXPECT_EQ(app.impl().owner, &app);
  // A new app starts with a paint pending, which is why tests that look for a fresh request clear
  // this flag first.
  EXPECT_TRUE(app.impl().paint_requested);
  EXPECT_EQ(app.frame_telemetry().frame, 0u);
  EXPECT_EQ(app.frame_telemetry().v, 0u);  // all zero until a frame renders
}

TEST(AppConfig, TheFrameworkStylesheetIsTheUserStylesheetUnlessLeftOut) {
  std::string const bundle = pellax::css_bundle();
  // With an empty bundle both rounds of the loop would expect the same thing and prove nothing, so
  // the test stops here.
  ASSERT_FALSE(bundle.empty());
  for (bool no_bundle : {false, true}) {
    App::Config c;
    c.no_bundle_pellax = no_bundle;
    App app(c);
    EXPECT_EQ(app.document().impl().model.user_css, no_bundle ? "" : bundle) << no_bundle;
    // The base path goes with the stylesheet: both are set or both are empty.
    EXPECT_EQ(app.document().impl().model.user_css_base, no_bundle ? "" : "frameworks/css/") << no_bundle;
  }
}

TEST(AppConfig, TheDocumentLoadsFromTheAssetFoldersOnly) {
  namespace fs = std::filesystem;
  // The process id keeps test processes running side by side out of each other's folders.
  fs::path const dir = fs::temp_directory_path() / ("quorvex-app-assets-" + std::to_string(::getpid()));
  fs::create_directories(dir / "assets");
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before anything loads it.
  std::ofstream(dir / "assets" / "a.css") << "p{}";
  // This file exists next to the asset folder, so the empty answers below, for a relative and an
  // absolute path to it, mean a refusal and not a missing file.
  std::ofstream(dir / "outside.css") << "secret";
  App::Config c;
  c.asset_folders = {(dir / "assets").string()};
  App app(c);
  auto const& load = app.document().impl().model.resource_loader;
  ASSERT_TRUE(load);
  EXPECT_EQ(load("a.css"), "p{}");
  EXPECT_EQ(load("../outside.css"), "");
  EXPECT_EQ(load((dir / "outside.css").string()), "");
  EXPECT_EQ(load("frameworks/css/pellax.min.css"), "");  // not a bundle path
  // The asset folder holds no such file; this one path is answered with the built-in bundle.
  EXPECT_EQ(load("frameworks/css/pellax-css-0.6.2.bundle.min.css"), pellax::css_bundle());
  // An application's own loader replaces the folders and is not confined.
  App::Config own;
  own.resource_loader = [](std::string_view url) { return "own:" + std::string(url); };
  App custom(own);
  // The absolute path reaches the application's loader unchanged.
  EXPECT_EQ(custom.document().impl().model.resource_loader("/abs/x.png"), "own:/abs/x.png");
  fs::remove_all(dir);
}

// Read up to its NUL, a folder named "root\0/sub" would be "root", wider than named: it is left
// out with a warning, and a list it leaves empty serves nothing (not the working folder either,
// which is "root" here).
TEST(AppConfig, AnAssetFolderWithANulByteIsLeftOut) {
  namespace fs = std::filesystem;
  fs::path const dir = fs::temp_directory_path() / ("quorvex-app-nul-" + std::to_string(::getpid()));
  fs::create_directories(dir / "root" / "sub");
  fs::create_directories(dir / "other");
  std::ofstream(dir / "root" / "wide.css") << "wide";
  std::ofstream(dir / "root" / "sub" / "named.css") << "named";
  std::ofstream(dir / "other" / "other.css") << "other";
  // The explicit length of 5 counts the NUL and the four characters after it; without it the
  // string would end at the NUL and add nothing to the folder name.
  std::string const nul_folder = (dir / "root").string() + std::string("\0/sub", 5);
  struct Case {
    char const* name;
    std::vector<std::string> folders;
    std::vector<std::pair<char const*, char const*>> served;  // url, bytes
  };
  // An empty answer for wide.css shows that the shortened path is not served, and one for
  // named.css that the full path is not served either. The second case shows that a good folder in
  // the same list keeps working.
  std::vector<Case> const cases = {
      {"alone", {nul_folder}, {{"wide.css", ""}, {"named.css", ""}, {"sub/named.css", ""}}},
      {"beside another", {nul_folder, (dir / "other").string()}, {{"wide.css", ""}, {"other.css", "other"}}},
      {"bare", {std::string("\0", 1)}, {{"wide.css", ""}}},
  };
  fs::path const cwd = fs::current_path();
  // The working folder now holds wide.css, so falling back to it would answer "wide" and fail the
  // check.
  fs::current_path(dir / "root");
  for (Case const& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> warnings;
    set_log_handler([&](LogRecord const& record) {
      if (record.level == LogLevel::Warn) warnings.emplace_back(record.text);
    });
    App::Config config;
    config.asset_folders = c.folders;
    config.no_bundle_pellax = true;
    App app(config);
    // The handler refers to the local warnings list, so it must be removed before that list goes
    // out of scope at the end of the round.
    set_log_handler({});
    // Exactly one warning is expected in each case, also where a second, valid folder stands
    // beside the refused one.
    EXPECT_EQ(warnings, std::vector<std::string>{"[quorvex] App: refused asset folder (a path with a NUL byte)"});
    auto const& load = app.document().impl().model.resource_loader;
    for (auto const& [url, bytes] : c.served) EXPECT_EQ(load(url), bytes) << url;
  }
  // The working folder belongs to the whole process, so it is put back for later tests, and before
  // the tree that contains the current one is deleted.
  fs::current_path(cwd);
  fs::remove_all(dir);
}

TEST(AppConfig, OverlayVariableTurnsTheOverlayOn) {
  struct Case {
    char const* value;  // null: unset
    bool setting;
    bool shown;
  };
  // An empty value and zeros leave the overlay off, while other texts turn it on. The last case
  // shows that the variable can only add: "0" does not override a setting of true.
  for (Case c : {Case{nullptr, false, false},
                 {"0", false, false},
                 {"00", false, false},
                 {"", false, false},
                 {"1", false, true},
                 {"yes", false, true},
                 {"true", false, true},
                 {"0", true, true}}) {
    // The variable is set or removed anew in each round, because a value left from the round
    // before would leak into the next case.
    if (c.value)
      ::setenv("QUORVEX_PERF_OVERLAY", c.value, 1);
    else
      ::unsetenv("QUORVEX_PERF_OVERLAY");
    App::Config config;
    config.perf_overlay = c.setting;
    App app(config);
    EXPECT_EQ(app.perf_overlay_enabled(), c.shown) << (c.value ? c.value : "(unset)") << " " << c.setting;
  }
  ::unsetenv("QUORVEX_PERF_OVERLAY");
}

TEST(AppConfig, MovesKeepTheRecordAndItsOwner) {
  App a;
  // The address is noted before the move; finding it again in b and later in c proves that the
  // record is handed over and not rebuilt. Its owner pointer has to follow, or it would refer to a
  // moved-from App.
  detail::AppImpl* record = &a.impl();
  App b(std::move(a));
  EXPECT_EQ(&b.impl(), record);
  EXPECT_EQ(record->owner, &b);
  App c;
  detail::AppImpl* other = &c.impl();
  // The assignment replaces a record that c already had, so the old pointer in other is not
  // followed after this line.
  c = std::move(b);
  EXPECT_EQ(&c.impl(), record);
  EXPECT_EQ(record->owner, &c);
  (void)other;
}

TEST(AppConfig, SettersAndAccessorsWithoutAWindow) {
  App app;
  EXPECT_EQ(app.framebuffer_size(), (Size{1, 1}));  // at least 1 x 1, a window or not
  EXPECT_EQ(app.dpi_scale(), 0.0f);
  EXPECT_EQ(app.window_size(), (Size{1, 1}));  // a scale of 0 divides by 1
  app.set_min_frame_time(16.5);
  EXPECT_EQ(app.min_frame_time(), 16.5);
  app.set_perf_overlay_enabled(true);
  EXPECT_TRUE(app.perf_overlay_enabled());
  // Switching the overlay on asks for three settle frames, which is why the test has to zero this
  // counter before it expects an idle app.
  EXPECT_EQ(app.impl().settle_frames, 3);
  app.set_perf_overlay_corner(DebugOverlayCorner::BottomRight);
  EXPECT_EQ(app.impl().overlay.corner, 2);
  app.impl().paint_requested = false;
  app.set_perf_overlay_enabled(false);
  // With the paint flag cleared above and no settle frames left, should_render has no reason to
  // say yes, so the true after invalidate comes from that call alone.
  app.impl().settle_frames = 0;
  EXPECT_FALSE(app.should_render());
  app.invalidate();
  EXPECT_TRUE(app.impl().paint_requested);
  EXPECT_TRUE(app.should_render());
  // Without a running loop, quit shows up here as a flag and the exit code stored for later.
  app.quit(7);
  EXPECT_TRUE(app.impl().quit_requested);
  EXPECT_EQ(app.impl().exit_code, 7);
}

TEST(AppConfig, DispatchWithoutHandlersReportsTheDocumentsAnswer) {
  App app;
  Event resize;
  resize.type = EventType::Resize;
  app.impl().paint_requested = false;
  EXPECT_FALSE(app.dispatch(resize));  // the document does nothing with a resize
  // A paint is requested even though the dispatch answered false.
  EXPECT_TRUE(app.impl().paint_requested);
}

TEST(AppConfig, CaptureHandlersAllRunAndKeepTheEventFromTheRest) {
  App app;
  std::vector<int> calls;
  // Returning true takes the event but does not stop the second capture handler; only the ordinary
  // handler, which would log 3, is kept from it.
  app.on_event_capture([&](Event const&, auto const&) { return calls.push_back(1), true; });
  app.on_event_capture([&](Event const&, auto const&) { return calls.push_back(2), false; });
  app.on_event([&](Event const&, auto const&) { return calls.push_back(3), true; });
  Event move;
  move.type = EventType::MouseMove;
  EXPECT_TRUE(app.dispatch(move));
  EXPECT_EQ(calls, (std::vector<int>{1, 2}));
}

TEST(AppConfig, EventHandlersSeeCapturedPointerMovesTwice) {
  App app;
  int seen = 0;
  // The handler counts and returns false, so it never takes an event and cannot cut its own second
  // call short.
  app.on_event([&](Event const&, auto const&) { return ++seen, false; });
  Event move;
  move.type = EventType::MouseMove;
  app.dispatch(move);
  EXPECT_EQ(seen, 1);
  app.capture_pointer();
  EXPECT_TRUE(app.pointer_captured());
  // One dispatch adds two calls while the pointer is captured, bringing the count from 1 to 3.
  app.dispatch(move);
  EXPECT_EQ(seen, 3);  // before the document, and again after it
  app.release_pointer();
  EXPECT_FALSE(app.pointer_captured());
}

}  // namespace
}  // namespace quorvex
