// The window layer's input as the library's `Event`s: the mapping tables (keys, buttons,
// modifiers, cursors), the builders of each event kind and the performance overlay's hit box.
// Pure functions over values, so every table is testable without a window.
#pragma once

#include <cstdint>
#include <optional>

#include "quorvex/event.hpp"
#include "quorvex/types.hpp"
#include "window/window.hpp"

namespace quorvex::detail {

// Every `Key` the public header declares comes from its window code; every other code is Unknown.
Key key_from_window(int32_t window_key_code);
// The document's cursor kinds (0 default, 1 pointer, 2 text, 3 crosshair, 4 move,
// 5 not-allowed, 6 ew-, 7 ns-, 8 nwse-, 9 nesw-resize) as window cursors.
window::Cursor window_cursor_for(int32_t hovered_cursor);
// F12, or I with both shift and control held.
bool is_devtools_hotkey(window::Event const& ev);

// The scale from framebuffer to CSS pixels: the window's when above 0, else the last one when
// above 0, else 1.
float effective_dpi(float reported, float last);
// A length in framebuffer pixels as CSS pixels, rounded to nearest.
int32_t css_extent(int32_t pixels, float dpi);

// An event with the modifiers of `ev` and every other field empty.
Event blank_event(EventType type, window::Event const& ev);
Event key_event(window::Event const& ev);  // KeyDown or KeyUp
// TextInput for a Char event; none for control characters or a code point without UTF-8 form.
std::optional<Event> text_input_event(window::Event const& ev);
// MouseDown, MouseUp, MouseWheel or MouseMove at the pointer in CSS pixels (scale `dpi`).
Event pointer_event(window::Event const& ev, float dpi);
Event leave_event(window::Event const& ev);  // MouseMove at (-1, -1)
Event composition_event(window::Event const& ev);

// The performance overlay's box in CSS pixels for a window of `css_width` x `css_height`.
inline constexpr int32_t kOverlayBoxWidth = 330;
inline constexpr int32_t kOverlayBoxHeight = 132;
Rect overlay_hit_box(int32_t corner, int32_t css_width, int32_t css_height);
bool overlay_hit(Rect const& box, Point p);
// Clockwise: 0 to 1, 1 to 2, 2 to 3, 3 to 0; any other value to 1.
int32_t next_overlay_corner(int32_t corner);

}  // namespace quorvex::detail
