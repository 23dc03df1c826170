// App: construction in its fixed order, moves, accessors, content and the run entry points.
#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "framework/app/shell/app_impl.hpp"
#include "framework/app/shell/assets.hpp"
#include "framework/app/shell/frame_rules.hpp"
#include "framework/app/shell/traces.hpp"
#include "quorvex/log.hpp"
#include "quorvex/pellax.hpp"
#include "quorvex/theme.hpp"
#include "quorvex/tools.hpp"

namespace quorvex {

namespace detail {

namespace {

uint64_t g_log_frame = 0;
double g_log_t_ms = 0;

ResourceLoader resource_loader_for(App::Config const& config, std::shared_ptr<AssetLoads> loads) {
  ResourceLoader loader =
      config.resource_loader ? config.resource_loader : make_asset_resource_loader(config.asset_folders);
  if (!config.no_bundle_pellax) loader = with_bundle_fallback(std::move(loader));
  return with_load_budget(std::move(loader), std::move(loads));
}

// A text the running window refuses is reported to the document by throwing, so that a cut
// keeps what it could not put anywhere and the refusal is logged there once.
[[noreturn]] void refuse_clipboard_text(size_t size) {
  if (size > kClipboardLimit)
    throw std::runtime_error(std::to_string(size) + " bytes are more than the clipboard takes (" +
                             std::to_string(kClipboardLimit) + ")");
  throw std::runtime_error("the window system refused the text");
}

void install_clipboard(Document& document) {
  document.set_clipboard([] { return window::clipboard_string(); },
                         [](std::string_view text) {
                           if (!window::set_clipboard_string(text) && window::running())
                             refuse_clipboard_text(text.size());
                         });
}

// The framework's stylesheet as the user stylesheet when it is part of the program. Without it
// the user stylesheet stays empty: every load attaches the user-agent sheet first already, and the
// same sheet again as the user stylesheet (which ranks above the page's own) would override the
// page's rules of equal specificity - a page's `h2 { font-size: 16px }` or `body { padding: 20px }`
// would lose to the defaults.
void install_user_stylesheet(Document& document, bool no_bundle) {
  if (no_bundle || !pellax::available()) return;
  std::string const bundle = pellax::css_bundle();
  if (!bundle.empty()) document.set_user_stylesheet(bundle, "frameworks/css/");
}

}  // namespace

AppAssetLoad::AppAssetLoad(AppImpl& app) : loads_(app.asset_loads) {
  if (loads_) loads_->begin();
}

AppAssetLoad::~AppAssetLoad() {
  if (loads_) loads_->end();
}

void request_repaint(AppImpl& app) {
  app.paint_requested = true;
  app.animating = false;
  window::request_frame();
}

void request_settled_repaint(AppImpl& app) {
  app.settle_frames = kSettleFrames;
  request_repaint(app);
}

RenderDocument& render_source(AppImpl& app) { return app.frames; }

std::pair<uint64_t, double> app_log_frame_source() { return {g_log_frame, g_log_t_ms}; }

void publish_log_frame(uint64_t frame, double t_ms) {
  g_log_frame = frame;
  g_log_t_ms = t_ms;
}

}  // namespace detail

char const* version_string() { return kVersion; }

App::App() : App(Config{}) {}

App::App(Config config) : impl_(std::make_shared<detail::AppImpl>()) {
  detail::AppImpl& app = *impl_;
  app.config = std::move(config);
  app.overlay.enabled = app.config.perf_overlay || detail::perf_overlay_from_env();
  app.overlay.corner = int32_t(app.config.perf_overlay_corner);
  telemetry::sink_open_from_env();
  tools_listen_from_env();
  detail::set_log_frame_source(detail::app_log_frame_source);
  app.renderer.set_clear_color(app.config.clear_color);
  app.asset_loads = std::make_shared<detail::AssetLoads>(app.config.asset_budget_bytes);
  app.document.set_resource_loader(detail::resource_loader_for(app.config, app.asset_loads));
  detail::install_clipboard(app.document);
  detail::install_user_stylesheet(app.document, app.config.no_bundle_pellax);
  app.owner = this;
}

App::App(App&& other) noexcept : impl_(std::move(other.impl_)) {
  if (impl_) impl_->owner = this;
}

App& App::operator=(App&& other) noexcept {
  if (this == &other) return *this;
  if (impl_) impl_->owner = nullptr;
  impl_ = std::move(other.impl_);
  if (impl_) impl_->owner = this;
  return *this;
}

App::~App() {
  if (impl_) impl_->owner = nullptr;
}

void App::mount(std::function<void()> builder) {
  impl_->mounted_fn = std::move(builder);
  impl_->paint_requested = true;
  impl_->animating = false;
}

void App::quit(int code) {
  impl_->quit_requested = true;
  impl_->exit_code = code;
  window::request_quit();
}

Document& App::document() { return impl_->document; }
Document const& App::document() const { return impl_->document; }

// At least 1 x 1, also before a window exists: callers divide by these sizes.
Size App::framebuffer_size() const {
  return {std::max(window::framebuffer_width(), 1), std::max(window::framebuffer_height(), 1)};
}

float App::dpi_scale() const { return window::dpi_scale(); }

Size App::window_size() const {
  float s = window::dpi_scale();
  if (!(s > 0)) s = 1;
  Size const fb = framebuffer_size();
  return {int32_t(float(fb.w) / s + 0.5f), int32_t(float(fb.h) / s + 0.5f)};
}

FrameTelemetry const& App::frame_telemetry() const { return impl_->telemetry; }

int run(std::string_view html) {
  App app;
  app.load_html(html);
  return app.run();
}

int run(std::function<void()> builder) {
  App app;
  app.mount(std::move(builder));
  return app.run();
}

int run(App::Config config) {
  App app(std::move(config));
  return app.run();
}

int run(App::Config config, std::function<void()> builder) {
  App app(std::move(config));
  app.mount(std::move(builder));
  return app.run();
}

}  // namespace quorvex
