// CSS framework personalities of a View: Plain (bare elements), Bootstrap (its class names; the
// stylesheet is linked by path, not compiled in) and Pellax (the toolkit's own framework, whose
// stylesheet is compiled in, see pellax.hpp).
//
// A personality answers every framework-specific question of the View builder: the stylesheet to
// link, the framework's name and version, the page background, the element and classes of each
// markup role, the attributes of the page's body and how a selector becomes data attributes.
// Each exists once per process, holds no state and may be used from any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "quorvex/types.hpp"
#include "quorvex/widget_node.hpp"

namespace quorvex {

// The markup roles the widget library asks a personality for. Any larger value is accepted and
// answered with a bare "div".
enum class MarkupRole : uint32_t {
  FormPanel = 0,
  Card = 1,
  CardTitle = 2,
  Button = 3,
  CheckField = 4,
  CheckInput = 5,
  CheckLabel = 6,
  Field = 7,
  FieldLabel = 8,
  TextInput = 9,
  TextArea = 10,
  Select = 11,
  ButtonGroup = 12,
  GroupButton = 13,
  SliderField = 14,
  SliderLabel = 15,
  Slider = 16,
  KnobField = 17,
  KnobLabel = 18,
  Knob = 19,
  Toolbar = 20,
  ToolbarSeparator = 21,
  IconButton = 22,
  MenuBar = 23,
  MenuBarItem = 24,
  Menu = 25,
  MenuItem = 26,
  Dock = 27,
  DockPane = 28,
  DockTab = 29,
  DockBody = 30,
  Splitter = 31,
  Tree = 32,
  TreeRow = 33,
  List = 34,
  ListItem = 35,
  Table = 36,
  Foldout = 37,
  FoldoutHeader = 38,
  FoldoutBody = 39,
  StatusBar = 40,
  StatusBarItem = 41,
  Toast = 42,
};

inline constexpr uint32_t kMarkupRoleCount = 43;

// The element of a markup role: its tag and its space-separated classes (possibly empty). Both
// point to static text.
struct ElementSpec {
  std::string_view tag;
  std::string_view classes;
  friend bool operator==(ElementSpec const&, ElementSpec const&) = default;
};

// A framework version as three numbers; see parse.
struct FrameworkVersion {
  uint32_t major = 0;
  uint32_t minor = 0;
  uint32_t patch = 0;

  // Fills the fields from the left: digit runs are numbers (wrapping in 32 bits), "." moves to
  // the next field, and anything else, a fourth field or the end stops; what was read stands.
  // "1..2" is 1.0.2, ".5" is 0.5.0, "12abc" is 12.0.0, "x1.2" is 0.0.0.
  static FrameworkVersion parse(std::string_view text);
  friend bool operator==(FrameworkVersion const&, FrameworkVersion const&) = default;
};

class ViewFramework {
 public:
  virtual ~ViewFramework() = default;
  // The framework's stylesheet path; empty without a stylesheet.
  virtual std::string_view stylesheet_path() const { return {}; }
  // The framework's own version; empty without a stylesheet.
  virtual std::string_view version() const { return {}; }
  // "pellax", "bootstrap"; empty for the plain personality.
  virtual std::string_view name() const { return {}; }
  // The stylesheet path of `version`; empty without a stylesheet.
  virtual std::string bundle_href(std::string_view /*version*/) const { return {}; }
  // The page background to clear to.
  virtual Color default_background() const = 0;
  // The element of a role; `primary` matters only for the button roles.
  virtual ElementSpec element_spec(MarkupRole role, bool primary) const = 0;
  // The attributes every page of this personality carries unless the View set them.
  virtual void apply_document_defaults(std::vector<WidgetAttribute>& /*attrs*/) const {}
  // Per-kind attributes for a node; `attrs` is a copy of the node's list, changed in place.
  virtual void apply_kind_attrs(WidgetKind /*kind*/, std::vector<WidgetAttribute>& /*attrs*/) const {}
  // The attributes a selector turns into; `name` is already in its normal form.
  virtual void apply_selector(std::string_view name, std::string_view value,
                              std::vector<WidgetAttribute>& attrs) const = 0;
  // False when apply_kind_attrs never changes anything, so the build pass can skip the copy.
  virtual bool has_kind_attrs() const { return false; }
};

namespace detail {
// Plain for 0, Pellax for 2, Bootstrap for every other value.
ViewFramework const& framework_for_theme(ViewTheme theme);
}  // namespace detail

// The stylesheet a page of `theme` links: the personality's file for `version`, or for its own
// version when `version` is empty; empty for Plain. Bootstrap with "5.3.2" links
// "frameworks/css/bootstrap-5.3.2.min.css".
std::string framework_bundle_href(ViewTheme theme, std::string_view version);
// The personality's own version ("5.3.8", "0.6.2"; empty for Plain).
std::string_view framework_default_version(ViewTheme theme);

// Selector names and values the Pellax stylesheet keys on (View::selector).
namespace pellax {
namespace selector {
inline constexpr std::string_view size = "size";
inline constexpr std::string_view style = "style";
inline constexpr std::string_view density = "density";
inline constexpr std::string_view accent = "accent";
inline constexpr std::string_view radius = "radius";
inline constexpr std::string_view dark = "dark";
}  // namespace selector
namespace size {
inline constexpr std::string_view md = "md";
}
namespace style {
inline constexpr std::string_view flat = "flat";
}
namespace density {
inline constexpr std::string_view compact = "compact";
}
}  // namespace pellax

namespace bootstrap {
namespace selector {
inline constexpr std::string_view theme = "theme";
inline constexpr std::string_view size = "size";
}  // namespace selector
namespace size {
inline constexpr std::string_view md = "md";
}
}  // namespace bootstrap

}  // namespace quorvex
