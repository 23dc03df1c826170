// The README's smallest application (examples/hello/hello.cpp), compiled as it is, clicked.
//
// Its main() builds a View into an App and hands over to App::run. Here its App is one whose run
// lays the page out without a window, clicks the button the way the window's events would, runs
// the rebuild the click callback asked for, and keeps the page's text before and after.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/app/shell/app_impl.hpp"
#include "framework/document/document_impl.hpp"
#include "framework/document/model/blocks.hpp"
#include "quorvex/app.hpp"
#include "quorvex/view.hpp"
#include "css_rect.hpp"

namespace quorvex {

class ClickingHelloApp : public App {
 public:
  using App::App;
  static inline std::vector<std::string> pages;

  int run() {
    pages.push_back(page_text());
    document().layout(480, 320);
    Rect const button = test::css_rect(document(), "button");
    Event e;
    e.pos = {button.x + button.w / 2, button.y + button.h / 2};
    e.button = MouseButton::Left;
    for (EventType type : {EventType::MouseMove, EventType::MouseDown, EventType::MouseUp}) {
      e.type = type;
      dispatch(e);
    }
    if (impl().rebuild_requested) rebuild_view();  // what the next frame would do
    pages.push_back(page_text());
    return 0;
  }

 private:
  std::string page_text() {
    dom::Element const* root = detail::find_dom_element_by_id(document().impl(), "qvx-root");
    return root ? root->text_content() : std::string("<no page>");
  }
};

}  // namespace quorvex

// The example's own source, its App and main renamed; its includes were included above.
#define App ClickingHelloApp
#define main hello_main
#include "hello.cpp"
#undef main
#undef App

namespace {

TEST(HelloExample, ADispatchedClickIsCounted) {
  quorvex::ClickingHelloApp::pages.clear();
  EXPECT_EQ(hello_main(), 0);
  EXPECT_EQ(quorvex::ClickingHelloApp::pages,
            (std::vector<std::string>{"Clicked 0 timesClick me", "Clicked 1 timesClick me"}));
}

}  // namespace
