// Converts a fixture's CSS declarations into engine styles, as a browser would read them.
#pragma once

#include <string>
#include <string_view>

#include "flex/flex.hpp"

namespace quorvex::flex::testing {

// Applies one declaration. Invalid values are ignored, as CSS ignores them. Returns a reason
// when the declaration uses a feature the engine does not have, else an empty string.
std::string apply_css(Node& node, std::string_view property, std::string_view value);

// Ahem at 10px: every character is a 10px square; lines break at spaces, never inside a word.
// Offered at most a width, text that must wrap takes that width (or its longest word, when
// wider), as a browser's fit-content size does; text that fits keeps its max-content width.
Size measure_ahem_text(std::string_view text, float width, MeasureMode mode);

// The baseline of such text in its node: Ahem's ascent is 0.8em, so 8px below the content top.
float ahem_text_baseline(Node const& node, float width, float height);

// Collapses white space runs to one space and trims, as white-space: normal renders.
std::string collapse_white_space(std::string_view text);

}  // namespace quorvex::flex::testing
