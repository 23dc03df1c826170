// The host facade: the document and renderer a host drives, its handler lists and click
// bindings, and the file loader of `load`.
#include "quorvex/ui.hpp"

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "framework/app/shell/assets.hpp"
#include "framework/app/shell/document_frames.hpp"
#include "framework/document/model/deferred_changes.hpp"
#include "quorvex/log.hpp"

namespace quorvex {
namespace detail {

// One binding of `on_click`. Held through shared pointers so that the list a click copies costs
// one allocation however many bindings there are.
struct UiClickBinding {
  std::string selectors;
  std::function<void()> callback;
};

// Member order is destruction order reversed: the hover chain goes first, the document last.
struct UiImpl {
  Document document;
  Renderer renderer;
  DocumentFrames frames{document};  // the record never moves: it lives behind a shared pointer
  bool dirty = true;
  bool animating = false;
  uint64_t html_epoch = 0;
  uint64_t render_epoch = 0;
  std::vector<std::shared_ptr<UiClickBinding const>> click_bindings;
  std::vector<Ui::EventHandler> capture_handlers;
  std::vector<Ui::EventHandler> event_handlers;
  std::vector<std::function<void(double)>> frame_callbacks;
  std::vector<Document::HoverInfo> hover_chain;
  bool pointer_captured = false;
  uint64_t log_sink_id = 0;
  // What `load` builds its loader from (InitDesc).
  std::vector<std::filesystem::path> asset_folders;
  bool allow_absolute_paths = false;

  void touch() {
    dirty = true;
    animating = false;
  }
  void refresh_hover_chain() { document.hovered_info_chain(hover_chain); }
};

namespace {

bool is_selector_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view strip(std::string_view s) {
  while (!s.empty() && is_selector_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_selector_space(s.back())) s.remove_suffix(1);
  return s;
}

// One selector list against one element of the hover chain (see the header). No allocation.
bool ui_selector_list_matches(std::string_view list, Document::HoverInfo const& element) {
  for (;;) {
    size_t const comma = list.find(',');
    std::string_view const entry = strip(list.substr(0, comma));
    if (!entry.empty()) {
      if (entry.front() == '#') {
        if (entry.substr(1) == element.elem_id) return true;
      } else if (entry.front() == '.') {
        for (std::string const& token : element.classes)
          if (entry.substr(1) == token) return true;
      } else if (entry == element.tag) {
        return true;
      }
    }
    if (comma == std::string_view::npos) return false;
    list.remove_prefix(comma + 1);
  }
}

void warn_refused(std::string_view url) {
  std::string text = "[quorvex] Ui::load: refused resource path ";
  text.append(url);
  log(LogLevel::Warn, text);
}

// The loader of a loaded file: files under its folder and the asset folders, absolute paths only
// when allowed; "://" URLs, "data:" URLs, paths climbing out with ".." and links leading out of
// the folders get nothing.
Document::ResourceLoader make_file_loader(std::filesystem::path base, std::vector<std::filesystem::path> folders,
                                          bool allow_absolute) {
  folders.insert(folders.begin(), std::move(base));
  return [folders = std::move(folders), allow_absolute](std::string_view url) -> std::string {
    if (url.empty() || url.find("://") != std::string_view::npos || url.starts_with("data:")) return {};
    if (url.find('\0') != std::string_view::npos) {
      warn_refused("(a path with a NUL byte)");
      return {};
    }
    std::filesystem::path const path(url);
    if (path.has_root_directory() || path.has_root_name()) {
      if (!allow_absolute) {
        warn_refused(url);
        return {};
      }
      return read_file(path);
    }
    std::optional<std::filesystem::path> const relative = confined_asset_path(url);
    if (!relative) {
      warn_refused(url);
      return {};
    }
    ConfinedRead read = read_confined(folders, *relative);
    if (read.bytes.empty() && read.outside) warn_refused(url);
    return std::move(read.bytes);
  };
}

// The file's bytes; nullopt when it is not a readable regular file (an empty file is content).
std::optional<std::string> read_page(std::filesystem::path const& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return std::nullopt;
  std::string bytes = read_file(path);
  if (bytes.empty() && std::filesystem::file_size(path, error) != 0) return std::nullopt;
  return bytes;
}

// The click bindings whose selector lists name an element of the chain, each once, in
// registration order; then (when none did) the builder's click handlers by id. True when
// anything ran.
bool run_clicks(UiImpl& ui) {
  if (ui.hover_chain.empty()) return false;
  std::vector<std::shared_ptr<UiClickBinding const>> const bindings = ui.click_bindings;
  std::vector<std::shared_ptr<UiClickBinding const>> run;
  for (auto const& binding : bindings) {
    for (Document::HoverInfo const& element : ui.hover_chain) {
      if (ui_selector_list_matches(binding->selectors, element)) {
        run.push_back(binding);
        break;
      }
    }
  }
  if (!run.empty()) {
    for (auto const& binding : run) binding->callback();
    return true;
  }
  // A copy of the ids: the handler may rebuild what the chain describes.
  std::vector<Document::HoverInfo> const chain = ui.hover_chain;
  for (Document::HoverInfo const& element : chain)
    if (ui.document.invoke_imm_click(element.elem_id)) return true;
  return false;
}

// Runs the view function, then renders with the document held: what custom paints, the loader
// and the log ask of it applies once the frame is done, and the next render shows it.
template <class Render>
void render_holding(UiImpl& ui, Render const& render) {
  ui.document.tick_imm();
  bool waited = false;
  {
    DocumentWork const work(ui.document.impl());
    render();
    ++ui.render_epoch;
    ui.dirty = false;
    ui.animating = ui.renderer.stats().animating != 0;
    waited = changes_waiting(ui.document.impl());
  }
  if (waited || changes_waiting(ui.document.impl())) ui.dirty = true;
}

// Calls every handler of a copied list; true when any returned true.
bool run_handlers(std::vector<Ui::EventHandler> const& handlers, Event const& event,
                  std::vector<Document::HoverInfo> const& chain) {
  bool consumed = false;
  for (Ui::EventHandler const& handler : handlers)
    if (handler(event, chain)) consumed = true;
  return consumed;
}

}  // namespace
}  // namespace detail

using detail::UiImpl;

Ui::Ui() : impl_(std::make_shared<UiImpl>()) {}

Ui::~Ui() {
  if (impl_) detail::clear_log_sink(impl_->log_sink_id);
}

Ui::Ui(Ui&& other) noexcept = default;

Ui& Ui::operator=(Ui&& other) noexcept {
  if (this != &other) {
    Ui old(std::move(*this));  // unregisters this facade's sink as it goes
    impl_ = std::move(other.impl_);
  }
  return *this;
}

UiImpl& Ui::impl() const {
  if (!impl_) throw std::logic_error("quorvex::Ui used after it was moved from");
  return *impl_;
}

bool Ui::init(InitDesc const& desc) {
  UiImpl& ui = impl();
  if (desc.log_sink) {
    detail::clear_log_sink(ui.log_sink_id);
    ui.log_sink_id = detail::set_log_sink(desc.log_sink, desc.log_user);
  }
  if (desc.resource_loader) ui.document.set_resource_loader(desc.resource_loader);
  ui.asset_folders = detail::usable_asset_folders(desc.asset_folders, "Ui::init");
  ui.allow_absolute_paths = desc.allow_absolute_paths;
  bool ok = true;
  if (desc.gpu) {
    ui.renderer.init_embedded(*desc.gpu, desc.allocator);
    ok = ui.renderer.ready();
  }
  ui.touch();
  return ok;
}

void Ui::html(std::string_view html) {
  UiImpl& ui = impl();
  ui.document.set_html(html);
  ++ui.html_epoch;
  ui.touch();
}

void Ui::css(std::string_view css) {
  UiImpl& ui = impl();
  ui.document.set_user_stylesheet(css, {});
  ui.touch();
}

void Ui::mount(std::function<void()> builder) {
  UiImpl& ui = impl();
  ui.document.set_imm_view(std::move(builder));
  ui.touch();
}

bool Ui::load(std::string_view path) {
  UiImpl& ui = impl();
  std::filesystem::path const file(path);
  std::optional<std::string> const bytes = detail::read_page(file);
  if (!bytes) return false;
  std::filesystem::path base = file.parent_path();
  if (base.empty()) base = ".";
  // Fixed now, so that a later change of the working directory does not move the page's files.
  std::error_code error;
  if (std::filesystem::path absolute = std::filesystem::absolute(base, error); !error) base = std::move(absolute);
  ui.document.set_resource_loader(detail::make_file_loader(std::move(base), ui.asset_folders, ui.allow_absolute_paths));
  html(*bytes);
  return true;
}

void Ui::reset() {
  UiImpl& ui = impl();
  ui.document.set_imm_view({});
  ui.document.set_user_stylesheet({}, {});
  ui.document.set_html({});
  ui.click_bindings.clear();
  ui.capture_handlers.clear();
  ui.event_handlers.clear();
  ui.frame_callbacks.clear();
  ui.hover_chain.clear();
  ui.pointer_captured = false;
  ui.touch();
}

void Ui::render(int width, int height, float dpr) {
  std::shared_ptr<UiImpl> const self = impl_;  // the builder may destroy this Ui
  impl();
  detail::render_holding(*self, [&] { self->renderer.render(self->frames, width, height, dpr); });
}

void Ui::render(FrameTarget const& target) {
  std::shared_ptr<UiImpl> const self = impl_;
  impl();
  detail::render_holding(*self, [&] { self->renderer.render_to(self->frames, target); });
}

bool Ui::needs_update() const {
  UiImpl& ui = impl();
  if (ui.document.tick_caret_blink()) {
    ui.dirty = true;
    return true;
  }
  if (ui.dirty) return true;
  if (ui.document.imm_dirty()) return true;
  return ui.animating;
}

void Ui::mark_dirty() { impl().touch(); }

void Ui::invalidate() {
  UiImpl& ui = impl();
  ui.document.invalidate_imm();
  ui.touch();
}

std::vector<Rect> Ui::take_dirty_rects() { return impl().document.take_dirty_rects(); }
uint64_t Ui::html_epoch() const { return impl().html_epoch; }
uint64_t Ui::render_epoch() const { return impl().render_epoch; }

void Ui::set_clear_color(Color color) {
  UiImpl& ui = impl();
  ui.renderer.set_clear_color(color);
  ui.dirty = true;
}

Color Ui::clear_color() const { return impl().renderer.clear_color(); }

bool Ui::set_attr(std::string_view id, std::string_view name, std::string_view value) {
  UiImpl& ui = impl();
  if (!ui.document.set_attribute_by_id(id, name, value)) return false;
  ui.touch();
  return true;
}

bool Ui::remove_attr(std::string_view id, std::string_view name) {
  UiImpl& ui = impl();
  if (!ui.document.remove_attribute_by_id(id, name)) return false;
  ui.touch();
  return true;
}

bool Ui::set_text(std::string_view id, std::string_view text) {
  UiImpl& ui = impl();
  if (!ui.document.set_text_by_id(id, text)) return false;
  ui.touch();
  return true;
}

bool Ui::dispatch(Event const& event) { return dispatch_impl(event, nullptr); }
bool Ui::dispatch(Event const& event, Painter& painter) { return dispatch_impl(event, &painter); }

bool Ui::dispatch_impl(Event const& event, Painter* painter) {
  impl();
  // Held for the whole call: a handler may destroy this Ui, after which only `self` is used.
  std::shared_ptr<UiImpl> const self = impl_;
  UiImpl& ui = *self;
  if (event.type == EventType::Resize) ui.dirty = true;

  std::vector<EventHandler> const capture = ui.capture_handlers;
  if (!capture.empty()) {
    ui.refresh_hover_chain();
    if (detail::run_handlers(capture, event, ui.hover_chain)) return true;
  }

  std::vector<EventHandler> const handlers = ui.event_handlers;
  if (ui.pointer_captured && event.type == EventType::MouseMove && !handlers.empty()) {
    ui.refresh_hover_chain();
    if (detail::run_handlers(handlers, event, ui.hover_chain)) return true;
  }

  DispatchResult const result = painter ? ui.document.dispatch(event, *painter) : ui.renderer.dispatch(ui.frames, event);
  if (result.redraw_requested || result.invalidate_view) ui.dirty = true;

  if (event.type == EventType::MouseUp && event.button == MouseButton::Left) {
    ui.refresh_hover_chain();
    if (!result.event_consumed && !handlers.empty() && detail::run_handlers(handlers, event, ui.hover_chain))
      return true;
    if (detail::run_clicks(ui)) return true;
    return result.event_consumed;
  }
  if (handlers.empty()) {
    ui.hover_chain.clear();
    return result.event_consumed;
  }
  ui.refresh_hover_chain();
  if (result.event_consumed) return true;
  return detail::run_handlers(handlers, event, ui.hover_chain);
}

int32_t Ui::hovered_cursor() const { return impl().document.hovered_cursor(); }
bool Ui::text_input_active() const { return impl().document.text_input_active(); }

Rect Ui::caret_rect() const {
  UiImpl& ui = impl();
  return ui.renderer.caret_rect(ui.frames);
}

std::vector<Document::HoverInfo> Ui::hovered_info_chain() const { return impl().document.hovered_info_chain(); }
void Ui::capture_pointer() { impl().pointer_captured = true; }
void Ui::release_pointer() { impl().pointer_captured = false; }
bool Ui::pointer_captured() const { return impl().pointer_captured; }

void Ui::on_click(std::string_view selectors, std::function<void()> callback) {
  impl().click_bindings.push_back(
      std::make_shared<detail::UiClickBinding const>(detail::UiClickBinding{std::string(selectors), std::move(callback)}));
}

void Ui::on_event_capture(EventHandler handler) { impl().capture_handlers.push_back(std::move(handler)); }
void Ui::on_event(EventHandler handler) { impl().event_handlers.push_back(std::move(handler)); }
void Ui::on_frame(std::function<void(double)> callback) { impl().frame_callbacks.push_back(std::move(callback)); }

void Ui::run_frame_callbacks(double dt) {
  impl();
  std::shared_ptr<UiImpl> const self = impl_;
  std::vector<std::function<void(double)>> const callbacks = self->frame_callbacks;
  for (auto const& callback : callbacks) callback(dt);
}

Document& Ui::document() { return impl().document; }
Document const& Ui::document() const { return impl().document; }
Renderer& Ui::renderer() { return impl().renderer; }
Renderer const& Ui::renderer() const { return impl().renderer; }
Size Ui::content_size() const { return impl().document.content_size(); }

}  // namespace quorvex
