// A second connection to the display that plays the user through the XTest extension: focus,
// pointer, buttons and keys as the server itself makes them.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>

namespace quorvex::window::test {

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
    if (x11(window, info)) XSetInputFocus(display_, info.info.x11.window, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
  }
  // Where the window's top-left corner is on the screen as the server has it now (the window's
  // own view of its position may be ahead of the server's).
  bool origin(SDL_Window* window, int& x, int& y) {
    SDL_SysWMinfo info;
    Window child;
    return x11(window, info) &&
           XTranslateCoordinates(display_, info.info.x11.window, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
  }
  // Moves the window and waits until the server has it there (false after `limit`).
  bool place(SDL_Window* window, int x, int y, std::chrono::seconds limit = std::chrono::seconds(30)) {
    SDL_SetWindowPosition(window, x, y);
    auto const give_up = std::chrono::steady_clock::now() + limit;
    for (;;) {
      int wx = 0, wy = 0;
      if (origin(window, wx, wy) && wx == x && wy == y) return true;
      if (std::chrono::steady_clock::now() > give_up) return false;
      SDL_Delay(1);
    }
  }
  // Waits until the server has carried out everything the window's own connection sent it, a
  // shown frame's image included.
  void settle(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (x11(window, info)) XSync(info.info.x11.display, False);
  }
  // The pointer to the screen's bottom-right corner, away from where the tests' windows open.
  // A server whose last client left puts it back in the middle, inside a new centred window.
  void park() {
    move(DisplayWidth(display_, DefaultScreen(display_)) - 1, DisplayHeight(display_, DefaultScreen(display_)) - 1);
  }
  void move(int x, int y) { XTestFakeMotionEvent(display_, -1, x, y, CurrentTime), XSync(display_, False); }
  void click(unsigned button) {
    XTestFakeButtonEvent(display_, button, True, CurrentTime);
    XTestFakeButtonEvent(display_, button, False, CurrentTime);
    XSync(display_, False);
  }
  // The screen's colour at a root position, as 0xRRGGBB.
  unsigned long pixel(int x, int y) {
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return ~0ul;
    unsigned long const p = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return p;
  }
  void type(KeySym sym) {
    unsigned const code = XKeysymToKeycode(display_, sym);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XSync(display_, False);
  }

  // Each character of a text of lower-case letters, one key after the other. A release and a
  // press of the same key within the same millisecond read as the key's auto-repeat, so keys are
  // a few milliseconds apart, as a person's are.
  void type_letters(char const* letters) {
    for (char const* c = letters; *c; ++c) {
      if (c != letters) SDL_Delay(5);
      type(KeySym(XK_a + (*c - 'a')));
    }
  }

  // A key pressed while a modifier is held.
  void chord(KeySym modifier, KeySym sym) {
    unsigned const mod = XKeysymToKeycode(display_, modifier), code = XKeysymToKeycode(display_, sym);
    XTestFakeKeyEvent(display_, mod, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XTestFakeKeyEvent(display_, mod, False, CurrentTime);
    XSync(display_, False);
  }

 private:
  static bool x11(SDL_Window* window, SDL_SysWMinfo& info) {
    SDL_VERSION(&info.version);
    return SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
  }

  Display* display_;
};

}  // namespace quorvex::window::test
