// The smallest application: a View with a line of text and a button that counts its clicks.
// It uses only the public headers and the shared library, as an application outside the tree
// does (see the README for the compiler line and the CMake way).
#include <quorvex/app.hpp>
#include <quorvex/view.hpp>

#include <string>

int main() {
  quorvex::App app(quorvex::App::Config{.title = "Hello", .width = 480, .height = 320});
  int clicks = 0;
  app.set_view([&](quorvex::View& v) {
    v.text("Clicked " + std::to_string(clicks) + " times");
    // A click callback may change the state; invalidate() rebuilds the view on the next frame.
    v.button("Click me").on_click([&] {
      ++clicks;
      app.invalidate();
    });
  });
  return app.run();  // 1 when no window can be opened
}
