// The three framework personalities, their markup table and the version rules.
#include "framework/app/view/framework.hpp"

#include "quorvex/pellax.hpp"

#include <array>
#include <string>

namespace quorvex {

namespace detail {

void upsert_attr(std::vector<WidgetAttribute>& attrs, std::string_view name, std::string_view value) {
  // Only the first attribute with the name is updated, and its position in the list is kept.
  for (WidgetAttribute& a : attrs) {
    if (a.name == name) {
      a.value = value;
      return;
    }
  }
  attrs.push_back({std::string(name), std::string(value)});
}

std::string framework_bundle_href(ViewFramework const& framework, std::string_view pinned_version) {
  // A pinned version wins over the personality's own. When both are empty the fixed stylesheet
  // path is used, so bundle_href() is not called with an empty version from here.
  std::string_view const version = pinned_version.empty() ? framework.version() : pinned_version;
  return version.empty() ? std::string(framework.stylesheet_path()) : framework.bundle_href(version);
}

}  // namespace detail

FrameworkVersion FrameworkVersion::parse(std::string_view text) {
  FrameworkVersion v;
  // The pointer table lets one index step through major, minor and patch.
  uint32_t* const fields[] = {&v.major, &v.minor, &v.patch};
  size_t field = 0;
  size_t i = 0;
  while (i < text.size()) {
    char const c = text[i];
    if (c == '.') {
      // A dot is seen here only at the start or right after another dot, since the dot after a
      // number is consumed below. It skips a field: "1..2" sets major to 1 and patch to 2.
      if (field == 2) break;
      ++field;
      ++i;
      continue;
    }
    if (c < '0' || c > '9') break;
    uint32_t value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      value = value * 10u + uint32_t(text[i] - '0');  // wraps, as unsigned arithmetic does
      ++i;
    }
    *fields[field] = value;
    if (i == text.size() || text[i] != '.' || field == 2) break;
    ++field;
    ++i;
  }
  // There is no failure result: text that starts with anything but a digit or a dot leaves the
  // fields at their initial values.
  return v;
}

namespace {

// --- The markup table -----------------------------------------------------------------------

struct RoleRow {
  // Only a tag is kept for the plain personality, because it emits no classes; the other two carry
  // a tag and a class list.
  std::string_view plain_tag;
  ElementSpec pellax;
  ElementSpec bootstrap;
};

// One row per role, in role order. The primary variants of the button roles are below.
constexpr std::array<RoleRow, kMarkupRoleCount> kRoles{{
    {"div", {"section", "plx-panel plx-panel--bordered plx-panel--raised plx-form"},
     {"section", "card shadow-sm p-4 qvx-bs-form"}},
    {"section", {"section", "plx-panel plx-panel--bordered"}, {"section", "card shadow-sm"}},
    {"div", {"h3", "plx-panel__header"}, {"h3", "card-header h6 mb-0"}},
    {"button", {"button", "plx-btn"}, {"button", "btn btn-outline-secondary"}},
    {"label", {"div", "plx-field"}, {"div", "qvx-bs-field"}},
    {"input", {"input", "plx-check__input"}, {"input", "form-check-input"}},
    {"span", {"span", "plx-field__label"}, {"label", "qvx-bs-field__label form-label"}},
    {"label", {"label", "plx-field"}, {"div", "qvx-bs-field"}},
    {"span", {"span", "plx-field__label"}, {"label", "qvx-bs-field__label form-label"}},
    {"input", {"input", "plx-input"}, {"input", "form-control"}},
    {"textarea", {"textarea", "plx-textarea plx-field__fill"}, {"textarea", "form-control"}},
    {"select", {"select", "plx-select"}, {"select", "form-select"}},
    {"div", {"div", "plx-btn-group"}, {"div", "btn-group"}},
    {"button", {"button", "plx-btn"}, {"button", "btn btn-outline-primary"}},
    {"label", {"div", "plx-field"}, {"div", "qvx-bs-field"}},
    {"span", {"span", "plx-field__label"}, {"label", "qvx-bs-field__label form-label"}},
    {"input", {"div", "plx-slider"}, {"input", "form-range"}},
    {"label", {"div", "plx-field"}, {"div", "qvx-bs-field"}},
    {"span", {"span", "plx-field__label"}, {"label", "qvx-bs-field__label form-label"}},
    {"input", {"div", "plx-knob"}, {"input", "form-range"}},
    {"div", {"div", "plx-toolbar"}, {"div", "btn-toolbar gap-2 align-items-center"}},
    {"div", {"span", "plx-toolbar__sep"}, {"div", "vr"}},
    {"div", {"button", "plx-btn plx-btn--icon plx-btn--ghost"}, {"button", "btn btn-light btn-sm"}},
    {"div", {"nav", "plx-menubar"}, {"nav", "navbar navbar-expand"}},
    {"div", {"button", "plx-menubar__item"}, {"button", "btn btn-link nav-link"}},
    {"div", {"div", "plx-menu"}, {"div", "dropdown-menu"}},
    {"div", {"button", "plx-menu__item"}, {"button", "dropdown-item"}},
    {"div", {"div", "plx-dock plx-dock--v"}, {"div", "d-flex flex-column"}},
    {"div", {"section", "plx-dockpane"}, {"section", "card"}},
    {"div", {"button", "plx-dockpane__tab"}, {"button", "nav-link active"}},
    {"div", {"div", "plx-dockpane__body"}, {"div", "card-body"}},
    {"div", {"div", "plx-splitter"}, {"div", "qvx-bs-splitter"}},
    {"div", {"div", "plx-tree"}, {"div", "list-group"}},
    {"div", {"button", "plx-tree__row"}, {"button", "list-group-item list-group-item-action"}},
    {"div", {"div", "plx-list"}, {"div", "list-group"}},
    {"div", {"button", "plx-list__item"}, {"button", "list-group-item list-group-item-action"}},
    {"div", {"table", "plx-table"}, {"table", "table"}},
    {"div", {"div", "plx-foldout"}, {"div", "accordion-item"}},
    {"div", {"button", "plx-foldout__header"}, {"button", "accordion-button"}},
    {"div", {"div", "plx-foldout__body"}, {"div", "accordion-body"}},
    {"div", {"div", "plx-statusbar"}, {"div", "d-flex align-items-center gap-2 small text-body-secondary"}},
    {"div", {"span", "plx-statusbar__item"}, {"span", ""}},
    {"div", {"div", "plx-toast"}, {"div", "toast show"}},
}};

// The answer of all three personalities for a role outside the table.
constexpr ElementSpec kBareDiv{"div", ""};

RoleRow const* role_row(MarkupRole role) {
  // The role's numeric value is the row index, so the enumeration and the table must be reordered
  // together. Through the unsigned cast a negative value becomes a huge one and fails the same
  // bounds check.
  auto const index = static_cast<uint32_t>(role);
  return index < kRoles.size() ? &kRoles[index] : nullptr;
}

// --- Selectors ------------------------------------------------------------------------------

// Bootstrap and Pellax store "med" and "medium" sizes as "md".
std::string_view normalise_size(std::string_view name, std::string_view value) {
  // Only the "size" selector is rewritten; "medium" under another name passes through. The result
  // is either a literal or the caller's own view, so nothing is allocated.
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

// --- The personalities ----------------------------------------------------------------------

class PlainFramework final : public ViewFramework {
 public:
  Color default_background() const override { return {30, 30, 46, 255}; }
  ElementSpec element_spec(MarkupRole role, bool) const override {
    RoleRow const* row = role_row(role);
    return row ? ElementSpec{row->plain_tag, {}} : kBareDiv;
  }
  void apply_selector(std::string_view name, std::string_view value,
                      std::vector<WidgetAttribute>& attrs) const override {
    // The value is stored as given: this personality does not turn "medium" into "md" and writes
    // no second attribute.
    upsert_qvx(attrs, name, value);
  }
};

class BootstrapFramework final : public ViewFramework {
 public:
  // The version appears both in this path and in version(), so change the two together. With
  // nothing pinned, the link is built from version() and should name the same file.
  std::string_view stylesheet_path() const override { return "frameworks/css/bootstrap-5.3.8.min.css"; }
  std::string_view version() const override { return "5.3.8"; }
  std::string_view name() const override { return "bootstrap"; }
  std::string bundle_href(std::string_view version) const override {
    return std::string("frameworks/css/bootstrap-").append(version).append(".min.css");
  }
  Color default_background() const override { return {255, 255, 255, 255}; }
  ElementSpec element_spec(MarkupRole role, bool primary) const override {
    // The primary look is chosen before the table is read, since the rows hold only the ordinary
    // variants. For other roles the primary flag has no effect.
    if (primary && role == MarkupRole::Button) return {"button", "btn btn-primary"};
    if (primary && role == MarkupRole::GroupButton) return {"button", "btn btn-primary"};
    RoleRow const* row = role_row(role);
    return row ? row->bootstrap : kBareDiv;
  }
  void apply_document_defaults(std::vector<WidgetAttribute>& attrs) const override {
    // Only a missing size is filled in, so one that is already set survives. Going through
    // apply_selector() keeps the attribute name and the normalising in one place.
    if (!has_attr(attrs, "data-qvx-size")) apply_selector("size", "md", attrs);
  }
  void apply_selector(std::string_view name, std::string_view value,
                      std::vector<WidgetAttribute>& attrs) const override {
    // Normalise first, so that the stored attribute holds the short form: size "med" ends up as
    // data-qvx-size "md".
    value = normalise_size(name, value);
    upsert_qvx(attrs, name, value);
    // Bootstrap's own stylesheet reads its colour mode from data-bs-theme, so the theme is written
    // a second time under that name.
    if (name == "theme") detail::upsert_attr(attrs, "data-bs-theme", value);
  }
};

class PellaxFramework final : public ViewFramework {
 public:
  // As with Bootstrap, this path and version() name the same release and have to move together.
  std::string_view stylesheet_path() const override { return "frameworks/css/pellax-css-0.6.2.bundle.min.css"; }
  std::string_view version() const override { return "0.6.2"; }
  std::string_view name() const override { return "pellax"; }
  std::string bundle_href(std::string_view version) const override {
    return std::string("frameworks/css/pellax-css-").append(version).append(".bundle.min.css");
  }
  Color default_background() const override { return {31, 34, 42, 255}; }
  ElementSpec element_spec(MarkupRole role, bool primary) const override {
    // Only Button has a primary variant here; a primary GroupButton gets its ordinary table row,
    // unlike in Bootstrap.
    if (primary && role == MarkupRole::Button) return {"button", "plx-btn plx-btn--primary"};
    RoleRow const* row = role_row(role);
    return row ? row->pellax : kBareDiv;
  }
  void apply_document_defaults(std::vector<WidgetAttribute>& attrs) const override {
    // The class is set whatever was there before, while the selectors below fill in only what is
    // missing.
    detail::upsert_attr(attrs, "class", "plx");
    if (!has_attr(attrs, "data-qvx-size")) apply_selector("size", "md", attrs);
    // Either prefix counts as a choice already made: a document that carries only data-plx-style
    // keeps it and gets no "flat" default. Density works the same way.
    if (!has_attr(attrs, "data-qvx-style") && !has_attr(attrs, "data-plx-style"))
      apply_selector("style", "flat", attrs);
    if (!has_attr(attrs, "data-qvx-density") && !has_attr(attrs, "data-plx-density"))
      apply_selector("density", "compact", attrs);
  }
  void apply_selector(std::string_view name, std::string_view value,
                      std::vector<WidgetAttribute>& attrs) const override {
    value = normalise_size(name, value);
    upsert_qvx(attrs, name, value);
    // The selectors listed below are written twice: style "flat" sets data-qvx-style and
    // data-plx-style, whereas size "medium" sets only data-qvx-size, to "md".
    if (has_pellax_form(name)) detail::upsert_attr(attrs, std::string("data-plx-").append(name), value);
  }

 private:
  // The selectors the Pellax stylesheet keys on under its own prefix ("size" is not one).
  static bool has_pellax_form(std::string_view name) {
    // A selector missing from this list still gets its data-qvx- attribute but no data-plx- one,
    // so a new Pellax selector has to be added here.
    return name == "style" || name == "density" || name == "accent" || name == "radius" || name == "dark";
  }
};

}  // namespace

ViewFramework const& detail::framework_for_theme(ViewTheme theme) {
  // Function-local statics are built once, on the first call, and live until the program ends, so
  // callers may keep the returned reference. The objects are const and hold no data of their own,
  // which lets Views share them.
  static PlainFramework const plain;
  static BootstrapFramework const bootstrap;
  static PellaxFramework const pellax;
  switch (theme) {
    case ViewTheme::Plain: return plain;
    case ViewTheme::Pellax: return pellax;
    // Bootstrap is the fallback: besides its own theme, a value outside the enumeration lands here
    // too.
    default: return bootstrap;
  }
}

std::string framework_bundle_href(ViewTheme theme, std::string_view version) {
  // An empty version selects the personality's own: for Pellax that gives
  // "frameworks/css/pellax-css-0.6.2.bundle.min.css".
  return detail::framework_bundle_href(detail::framework_for_theme(theme), version);
}

std::string_view framework_default_version(ViewTheme theme) { return detail::framework_for_theme(theme).version(); }

std::string pellax::bundle_href(std::string_view version) {
  // The version goes into the file name as given; the fallback to a default version is in
  // detail::framework_bundle_href(), which this call does not pass through.
  return detail::framework_for_theme(ViewTheme::Pellax).bundle_href(version);
}

}  // namespace quorvex
