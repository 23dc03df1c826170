// What the HTML standard says about an element's state, as far as the document alone decides it:
// links, form control states (checked, disabled, required, read-only, ...), definedness,
// language and direction. The pseudo-classes of the same names read these.
#pragma once
#ifndef QUORVEX_CSS_INTERNAL
#error "internal header of the CSS library: include css/css.hpp instead"
#endif

#include <string_view>

#include "dom/dom.hpp"

namespace quorvex::css::detail {

bool is_html(dom::Element const& e, std::string_view local_name);

bool is_link(dom::Element const& e);
bool is_checked(dom::Element const& e);
bool is_default(dom::Element const& e);
bool is_indeterminate(dom::Element const& e);
// Elements that can be disabled: button, input, select, textarea, optgroup, option, fieldset.
bool can_be_disabled(dom::Element const& e);
// Disabled per HTML: the element's own attribute, a disabled ancestor fieldset (outside its
// first legend), a disabled optgroup for an option.
bool is_disabled(dom::Element const& e);
// :required applies to input, select and textarea; :optional to those and buttons.
bool is_required(dom::Element const& e);
bool is_optional(dom::Element const& e);
bool is_read_write(dom::Element const& e);
bool is_placeholder_shown(dom::Element const& e);
bool is_defined(dom::Element const& e);
// The language of the element: the nearest lang attribute (xml:lang on foreign elements);
// null data when none.
std::string_view language_of(dom::Element const& e);
// True when `language` is `range` or starts with it and a hyphen, ignoring ASCII case ("en"
// matches "en" and "en-US"); an empty language matches nothing.
bool language_matches(std::string_view language, std::string_view range);
// The element's directionality, "ltr" or "rtl": from the nearest dir attribute, where `auto`
// (and a bdi element without one) takes the first strong character of the text.
std::string_view direction_of(dom::Element const& e);

}  // namespace quorvex::css::detail
