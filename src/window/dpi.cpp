// The DPI scale of an X display: the Xft.dpi resource, which desktops set for their scaling,
// relative to the 96 dpi that X programs assume.
#include "window/detail.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <charconv>
#include <climits>

namespace quorvex::window::detail {

namespace {

constexpr double kBaseDpi = 96.0;
// Values outside this range are not a display's density but a typo; they count as absent.
constexpr double kMinDpi = 24.0, kMaxDpi = 1536.0;

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// One "name: value" line, when its name is exactly Xft.dpi.
std::optional<double> dpi_of_line(std::string_view line) {
  size_t const colon = line.find(':');
  if (colon == line.npos || trim(line.substr(0, colon)) != "Xft.dpi") return std::nullopt;
  std::string_view const value = trim(line.substr(colon + 1));
  double dpi = 0;
  auto const [end, ec] = std::from_chars(value.data(), value.data() + value.size(), dpi);
  if (ec != std::errc{} || end != value.data() + value.size()) return std::nullopt;
  if (!(dpi >= kMinDpi && dpi <= kMaxDpi)) return std::nullopt;
  return dpi;
}

// The RESOURCE_MANAGER property of the root window, read live (Xlib's copy is from connect time).
std::string read_resources(Display* display) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0, remaining = 0;
  unsigned char* data = nullptr;
  int const status = XGetWindowProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, 0, LONG_MAX / 4,
                                        False, XA_STRING, &type, &format, &items, &remaining, &data);
  std::string text;
  if (status == Success && data && type == XA_STRING && format == 8) text.assign(reinterpret_cast<char*>(data), items);
  if (data) XFree(data);
  return text;
}

}  // namespace

std::optional<double> xft_dpi(std::string_view resources) {
  std::optional<double> found;
  while (!resources.empty()) {
    size_t const eol = resources.find('\n');
    std::string_view const line = resources.substr(0, eol);
    // A later definition overrides an earlier one, as in an X resource database.
    if (auto dpi = dpi_of_line(line)) found = dpi;
    if (eol == resources.npos) break;
    resources.remove_prefix(eol + 1);
  }
  return found;
}

float x11_dpi_scale() {
  char const* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::string_view(driver) != "x11") return 1.0f;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1.0f;
  std::optional<double> const dpi = xft_dpi(read_resources(display));
  XCloseDisplay(display);
  return dpi ? float(*dpi / kBaseDpi) : 1.0f;
}

}  // namespace quorvex::window::detail
