// CSS framework personalities, as far as the View's build pass, selectors and background need
// them. Each personality is a stateless, process-wide object; callers never create or delete one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "quorvex/types.hpp"
#include "quorvex/view.hpp"

namespace quorvex {

class ViewFramework {
 public:
  virtual ~ViewFramework() = default;
  // The page background to clear to.
  virtual Color default_background() const = 0;
  // Per-kind attributes for a node; `attrs` is a copy of the node's list, changed in place.
  virtual void apply_kind_attrs(WidgetKind /*kind*/, std::vector<WidgetAttribute>& /*attrs*/) const {}
  // False when apply_kind_attrs never changes anything, so the build pass can skip the copy.
  virtual bool has_kind_attrs() const { return false; }
  // The attributes a selector turns into; `name` is already in its normal form.
  virtual void apply_selector(std::string_view name, std::string_view value,
                              std::vector<WidgetAttribute>& attrs) const = 0;
  // The attributes every page of this personality carries unless the View set them.
  virtual void apply_document_defaults(std::vector<WidgetAttribute>& /*attrs*/) const {}
  // "pellax", "bootstrap"; empty for the plain personality.
  virtual std::string_view name() const { return {}; }
  // The stylesheet version used when the View pins none; empty without a stylesheet.
  virtual std::string_view version() const { return {}; }
  // The path of the stylesheet of `version` (never empty); empty without a stylesheet.
  virtual std::string bundle_href(std::string_view /*version*/) const { return {}; }
};

namespace detail {

// Plain for 0, Pellax for 2, Bootstrap for every other value.
ViewFramework const& framework_for_theme(ViewTheme theme);

// The stylesheet link of a page: the personality's file for the pinned version, or for its own
// version when none is pinned; empty for a personality without a stylesheet.
std::string framework_bundle_href(ViewFramework const& framework, std::string_view pinned_version);

// Sets `name` to `value` in place, or appends it.
void upsert_attr(std::vector<WidgetAttribute>& attrs, std::string_view name, std::string_view value);

}  // namespace detail

}  // namespace quorvex
