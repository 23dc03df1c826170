// Input from the X server itself (through the XTest extension) into a mapped window: the whole
// road from X events through SDL to the layer's events, signs and positions included.
#include "window_harness.hpp"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace quorvex::window {
namespace {

using namespace test;

// A second connection to the display that plays the user.
class FakeUser {
 public:
  FakeUser() : display_(XOpenDisplay(nullptr)) {}
  ~FakeUser() {
    if (display_) XCloseDisplay(display_);
  }
  bool ok() const {
    int event_base, error_base, major, minor;
    return display_ && XTestQueryExtension(display_, &event_base, &error_base, &major, &minor);
  }
  void focus(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info))
      XSetInputFocus(display_, info.info.x11.window, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
  }
  void move(int x, int y) { XTestFakeMotionEvent(display_, -1, x, y, CurrentTime), XSync(display_, False); }
  void click(unsigned button) {
    XTestFakeButtonEvent(display_, button, True, CurrentTime);
    XTestFakeButtonEvent(display_, button, False, CurrentTime);
    XSync(display_, False);
  }
  void type(KeySym sym) {
    unsigned const code = XKeysymToKeycode(display_, sym);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XSync(display_, False);
  }

 private:
  Display* display_;
};

TEST(WindowRealInput, PointerWheelKeysAndLeavingTheWindow) {
  FakeUser user;
  ASSERT_TRUE(user.ok()) << "the X server needs the XTest extension";
  Desc d = test_desc();
  d.hidden = false;
  std::vector<Event> events;
  bool left = false;
  d.event = [&](Event const& ev) {
    events.push_back(ev);
    left = left || ev.type == EventType::MouseLeave;
  };
  d.frame = [&] {
    if (frame_count() == 0) {
      SDL_Window* window = SDL_GL_GetCurrentWindow();
      int x = 0, y = 0;
      SDL_GetWindowPosition(window, &x, &y);
      user.move(x + 20, y + 30);
      user.focus(window);
      user.click(1);  // at once after the focus change, which must not swallow it
      user.click(4);  // wheel away from the user
      user.click(6);  // wheel to the left
      user.type(XK_a);
      user.move(x + 400, y + 300);  // outside the 160 x 120 window
    }
    // Everything above was flushed at once; wait for the last of it, not for ever.
    if (left || frame_count() > 200) quit();
    SDL_Delay(5);
    request_frame();
    return FrameOutcome::Skipped;
  };
  ASSERT_EQ(run(d), RunStatus::Finished) << last_error();

  auto pick = [&](EventType t) { return of_type(events, {t}); };
  auto downs = pick(EventType::MouseDown);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].mouse_button, MouseButton::Left);
  EXPECT_EQ(downs[0].mouse_x, 20);
  EXPECT_EQ(downs[0].mouse_y, 30);
  auto scrolls = pick(EventType::MouseScroll);
  ASSERT_EQ(scrolls.size(), 2u);
  EXPECT_EQ(scrolls[0].scroll_y, 1.0f);
  EXPECT_EQ(scrolls[0].scroll_x, 0.0f);
  EXPECT_EQ(scrolls[1].scroll_x, 1.0f);
  auto keys = pick(EventType::KeyDown);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].key_code, KeyCode::A);
  auto chars = pick(EventType::Char);
  ASSERT_EQ(chars.size(), 1u);
  EXPECT_EQ(chars[0].char_code, uint32_t('a'));
  EXPECT_EQ(pick(EventType::KeyUp).size(), 1u);
  EXPECT_TRUE(left);
}

}  // namespace
}  // namespace quorvex::window
