// The event callback of App::run: the window's input as `Event`s on the dispatch path, with
// what only a real window needs around it (CSS pixels, the overlay's own pointer input, the
// developer-tools hotkeys, deferred resizes, the cursor and the input method).
#include <exception>

#include "framework/app/shell/app_impl.hpp"
#include "framework/app/shell/format.hpp"
#include "framework/app/shell/frame_rules.hpp"
#include "framework/app/shell/traces.hpp"
#include "framework/app/shell/translate.hpp"
#include "quorvex/tools.hpp"

namespace quorvex::detail {

namespace {

using WindowType = window::EventType;

// The cursor follows the hovered element; the window is told only of changes.
void update_cursor(AppImpl& app) {
  int32_t const kind = app.document.hovered_cursor();
  if (kind == app.last_cursor) return;
  window::set_mouse_cursor(window_cursor_for(kind));
  app.last_cursor = kind;
}

// True when the overlay took the event for itself: a hover over it shows a pointing hand, a
// left press moves it to the next corner.
bool overlay_takes(AppImpl& app, Event const& e) {
  if (!app.overlay.enabled) return false;
  Size const fb{window::framebuffer_width(), window::framebuffer_height()};
  Rect const box = overlay_hit_box(app.overlay.corner, css_extent(fb.w, app.last_dpi), css_extent(fb.h, app.last_dpi));
  if (!overlay_hit(box, e.pos)) return false;
  if (e.type == EventType::MouseMove) {
    window::set_mouse_cursor(window::Cursor::PointingHand);
    app.last_cursor = 1;
    return true;
  }
  if (e.type == EventType::MouseDown && e.button == MouseButton::Left) {
    app.overlay.corner = next_overlay_corner(app.overlay.corner);
    app.settle_frames = kSettleFrames;
    return true;
  }
  return false;
}

void pointer_input(AppImpl& app, window::Event const& ev) {
  app.last_dpi = effective_dpi(window::dpi_scale(), app.last_dpi);
  Event const e = pointer_event(ev, app.last_dpi);
  if (overlay_takes(app, e)) return;
  if (e.type == EventType::MouseMove) {
    app.pointer_moves += 1;
    app.pointer_moves_dispatched += 1;
    app.last_move_time = app_now(app);
    app.has_move_time = true;
  }
  record_pointer(app, e);
  dispatch_loaded_view_event(app, e);
  // A wheel step that scrolled hits the pointer again now, as App::dispatch does; a list it
  // scrolled is rebuilt and hit by the frame.
  bool const wheel = e.type == EventType::MouseWheel;
  if (wheel && !app.rebuild_requested) rehover_resting_pointer(app);
  if (e.type == EventType::MouseMove || wheel) update_cursor(app);
  if (e.type == EventType::MouseDown || e.type == EventType::MouseUp) sync_input_method(app);
}

void key_down(AppImpl& app, window::Event const& ev) {
  if (app.config.devtools_hotkeys && is_devtools_hotkey(ev)) {
    tools_open_devtools();
    return;
  }
  dispatch_loaded_view_event(app, key_event(ev));
  sync_input_method(app);
}

// Losing the window's focus ends every press the document saw: a release of each held button
// at the last pointer position comes first, so that no drag stays armed while the window is away.
void window_focus(AppImpl& app, window::Event const& ev, bool gained) {
  if (!gained) {
    for (MouseButton const button : {MouseButton::Left, MouseButton::Right, MouseButton::Middle}) {
      uint8_t const bit = uint8_t(1u << uint32_t(button));
      if (!(app.held_buttons & bit)) continue;
      app.held_buttons &= uint8_t(~bit);
      Event up = blank_event(EventType::MouseUp, ev);
      up.pos = app.last_pointer;
      up.button = button;
      dispatch_loaded_view_event(app, up);
    }
  }
  dispatch_loaded_view_event(app, blank_event(gained ? EventType::FocusGained : EventType::FocusLost, ev));
}

void window_resized(AppImpl& app, window::Event const& ev) {
  app.resize_pending = true;
  if (input_trace_on())
    write_trace_line(resize_trace_line(window::framebuffer_width(), window::framebuffer_height(), ev.framebuffer_width,
                                       ev.framebuffer_height));
}

void translate_and_dispatch(AppImpl& app, window::Event const& ev) {
  rebuild_before_event(app);
  // As App::dispatch: changes made since the last event are hit first, where the pointer rested.
  if (!app.rebuild_requested) rehover_resting_pointer(app);
  switch (ev.type) {
    case WindowType::KeyDown: key_down(app, ev); break;
    case WindowType::KeyUp: dispatch_loaded_view_event(app, key_event(ev)); break;
    case WindowType::Char:
      if (std::optional<Event> const e = text_input_event(ev)) {
        dispatch_loaded_view_event(app, *e);
        sync_input_method(app);
      }
      break;
    case WindowType::MouseDown:
    case WindowType::MouseUp:
    case WindowType::MouseScroll:
    case WindowType::MouseMove: pointer_input(app, ev); break;
    case WindowType::MouseLeave:
      // Nothing rests under a pointer that left: a rebuild hovers nothing again. The position
      // stays for the releases of a focus loss.
      app.pointer_known = false;
      dispatch_loaded_view_event(app, leave_event(ev));
      update_cursor(app);
      break;
    case WindowType::Resized: window_resized(app, ev); break;
    case WindowType::Focused: window_focus(app, ev, true); break;
    case WindowType::Unfocused: window_focus(app, ev, false); break;
    case WindowType::Composition:
      dispatch_loaded_view_event(app, composition_event(ev));
      sync_input_method(app);
      break;
    default: break;
  }
}

uint64_t elapsed_us(AppImpl const& app, SteadyClock::time_point start) {
  return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(app_now(app) - start).count());
}

}  // namespace

void app_event(AppImpl& app, window::Event const& ev) {
  bool const timed = input_trace_on();
  SteadyClock::time_point const start = timed ? app_now(app) : SteadyClock::time_point{};
  try {
    translate_and_dispatch(app, ev);
  } catch (std::exception const& e) {
    end_run_after_failure(app, "event callback", &e);
  } catch (...) {
    end_run_after_failure(app, "event callback", nullptr);
  }
  if (timed) app.input_time_us += elapsed_us(app, start);
}

void sync_input_method(AppImpl& app) {
  bool const active = app.document.text_input_active();
  if (active != app.ime_enabled) {
    app.ime_enabled = active;
    window::ime_set_enabled(active);
  }
  if (!active) return;
  Rect const r = app.renderer.caret_rect(render_source(app));
  if (r.w <= 0 || r.h <= 0 || r == app.last_ime_rect) return;
  app.last_ime_rect = r;
  float const d = effective_dpi(window::dpi_scale(), app.last_dpi);
  window::ime_set_rect(int32_t(float(r.x) * d), int32_t(float(r.y) * d), int32_t(float(r.w) * d),
                       int32_t(float(r.h) * d));
}

}  // namespace quorvex::detail
