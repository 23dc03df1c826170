#include "framework/app/view/framework.hpp"

#include <string>

namespace quorvex {

namespace detail {

void upsert_attr(std::vector<WidgetAttribute>& attrs, std::string_view name, std::string_view value) {
  for (WidgetAttribute& a : attrs) {
    if (a.name == name) {
      a.value = value;
      return;
    }
  }
  attrs.push_back({std::string(name), std::string(value)});
}

std::string framework_bundle_href(ViewFramework const& framework, std::string_view pinned_version) {
  std::string_view const version = pinned_version.empty() ? framework.version() : pinned_version;
  return version.empty() ? std::string() : framework.bundle_href(version);
}

}  // namespace detail

namespace {

// Bootstrap and Pellax store "med" and "medium" sizes as "md".
std::string_view normalise_size(std::string_view name, std::string_view value) {
  if (name == "size" && (value == "med" || value == "medium")) return "md";
  return value;
}

void upsert_qvx(std::vector<WidgetAttribute>& attrs, std::string_view name, std::string_view value) {
  detail::upsert_attr(attrs, std::string("data-qvx-").append(name), value);
}

bool has_attr(std::vector<WidgetAttribute> const& attrs, std::string_view name) {
  for (WidgetAttribute const& a : attrs) {
    if (a.name == name) return true;
  }
  return false;
}

class PlainFramework final : public ViewFramework {
 public:
  Color default_background() const override { return {30, 30, 46, 255}; }
  void apply_selector(std::string_view name, std::string_view value,
                      std::vector<WidgetAttribute>& attrs) const override {
    upsert_qvx(attrs, name, value);
  }
};

class BootstrapFramework final : public ViewFramework {
 public:
  Color default_background() const override { return {255, 255, 255, 255}; }
  void apply_selector(std::string_view name, std::string_view value,
                      std::vector<WidgetAttribute>& attrs) const override {
    value = normalise_size(name, value);
    upsert_qvx(attrs, name, value);
    if (name == "theme") detail::upsert_attr(attrs, "data-bs-theme", value);
  }
  void apply_document_defaults(std::vector<WidgetAttribute>& attrs) const override {
    if (!has_attr(attrs, "data-qvx-size")) apply_selector("size", "md", attrs);
  }
  std::string_view name() const override { return "bootstrap"; }
  std::string_view version() const override { return "5.3.8"; }
  std::string bundle_href(std::string_view version) const override {
    return std::string("frameworks/css/bootstrap-").append(version).append(".min.css");
  }
};

class PellaxFramework final : public ViewFramework {
 public:
  Color default_background() const override { return {31, 34, 42, 255}; }
  void apply_selector(std::string_view name, std::string_view value,
                      std::vector<WidgetAttribute>& attrs) const override {
    value = normalise_size(name, value);
    upsert_qvx(attrs, name, value);
    if (has_pellax_form(name)) detail::upsert_attr(attrs, std::string("data-plx-").append(name), value);
  }
  void apply_document_defaults(std::vector<WidgetAttribute>& attrs) const override {
    detail::upsert_attr(attrs, "class", "plx");
    if (!has_attr(attrs, "data-qvx-size")) apply_selector("size", "md", attrs);
    if (!has_attr(attrs, "data-qvx-style") && !has_attr(attrs, "data-plx-style"))
      apply_selector("style", "flat", attrs);
    if (!has_attr(attrs, "data-qvx-density") && !has_attr(attrs, "data-plx-density"))
      apply_selector("density", "compact", attrs);
  }
  std::string_view name() const override { return "pellax"; }
  std::string_view version() const override { return "0.6.2"; }
  std::string bundle_href(std::string_view version) const override {
    return std::string("frameworks/css/pellax-css-").append(version).append(".bundle.min.css");
  }

 private:
  // The selectors the Pellax stylesheet keys on under its own prefix ("size" is not one).
  static bool has_pellax_form(std::string_view name) {
    return name == "style" || name == "density" || name == "accent" || name == "radius" || name == "dark";
  }
};

}  // namespace

ViewFramework const& detail::framework_for_theme(ViewTheme theme) {
  static PlainFramework const plain;
  static BootstrapFramework const bootstrap;
  static PellaxFramework const pellax;
  switch (theme) {
    case ViewTheme::Plain: return plain;
    case ViewTheme::Pellax: return pellax;
    default: return bootstrap;
  }
}

}  // namespace quorvex
