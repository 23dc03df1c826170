// The DPI scale from the display's Xft.dpi resource, and the window sized by it.
#include "window_harness.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <climits>
#include <optional>

namespace quorvex::window {
namespace {

// Sets the root window's resource database for the life of the object, then puts the old one
// back. Only this test sets it; the other window tests leave high DPI off.
class RootResources {
 public:
  explicit RootResources(std::string const& text) : display_(XOpenDisplay(nullptr)) {
    if (!display_) return;
    old_ = read();
    write(text);
  }
  ~RootResources() {
    if (!display_) return;
    if (old_)
      write(*old_);
    else
      XDeleteProperty(display_, DefaultRootWindow(display_), XA_RESOURCE_MANAGER);
    XSync(display_, False);
    XCloseDisplay(display_);
  }
  bool ok() const { return display_ != nullptr; }

 private:
  std::optional<std::string> read() {
    Atom type = None;
    int format = 0;
    unsigned long items = 0, remaining = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display_, DefaultRootWindow(display_), XA_RESOURCE_MANAGER, 0, LONG_MAX / 4, False, XA_STRING,
                       &type, &format, &items, &remaining, &data);
    std::optional<std::string> text;
    if (data && type == XA_STRING) text.emplace(reinterpret_cast<char*>(data), items);
    if (data) XFree(data);
    return text;
  }
  void write(std::string const& text) {
    XChangeProperty(display_, DefaultRootWindow(display_), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<unsigned char const*>(text.data()), int(text.size()));
    XSync(display_, False);
  }

  Display* display_;
  std::optional<std::string> old_;
};

struct Seen {
  float dpi = 0;
  int32_t width = 0, height = 0;
};

Seen open_with(bool high_dpi) {
  Desc d = test::test_desc();
  d.width = 200;
  d.height = 100;
  d.high_dpi = high_dpi;
  Seen seen;
  auto rec = test::run_script({[&] { seen = {dpi_scale(), framebuffer_width(), framebuffer_height()}; }}, d);
  EXPECT_EQ(rec.status, RunStatus::Finished) << rec.error;
  return seen;
}

// One test for both cases: tests run in parallel processes, and the resource is the display's.
TEST(WindowDpi, HighDpiWindowsScaleByXftDpiAndOthersDoNot) {
  {
    RootResources resources("Xft.antialias:\t1\nXft.dpi:\t192\n");
    ASSERT_TRUE(resources.ok());
    Seen const high = open_with(true);
    EXPECT_FLOAT_EQ(high.dpi, 2.0f);
    EXPECT_EQ(high.width, 400);
    EXPECT_EQ(high.height, 200);
    Seen const plain = open_with(false);
    EXPECT_FLOAT_EQ(plain.dpi, 1.0f);
    EXPECT_EQ(plain.width, 200);
    EXPECT_EQ(plain.height, 100);
  }
  RootResources resources("Xft.antialias:\t1\n");
  Seen const unset = open_with(true);
  EXPECT_FLOAT_EQ(unset.dpi, 1.0f);
  EXPECT_EQ(unset.width, 200);
}

}  // namespace
}  // namespace quorvex::window
