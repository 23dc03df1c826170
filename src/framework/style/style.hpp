// The CSS style engine: resolves every element's style into compact per-element records held in
// a style store, with the readers, unit conversions, calc() and var() that resolution needs.
// Read this header first; each header below opens with its own details.
//
// Records (style_records.hpp): ComputedStyle, AnimatedStyle, ResolvedStyle with its animation
// settings and four shared, immutable payloads, ElementId. Colours are 0xRRGGBBAA.
// Store (style_store.hpp): StyleStore, per-element slots keyed by ElementId with generations,
// state bits (hover, active, focus), dirty masks and interned font families ("sans" first).
// Readers (css_readers.hpp, css_chars.hpp, number_list.hpp): pure functions over raw CSS text.
// Lengths and calc() (css_length.hpp, calc.hpp): unit conversion to px with viewport-dependency
// flags; calc() evaluation in rejected declaration texts.
// Custom properties (custom_properties.hpp): var() substitution, an element's property map.
// Conversions (value_conversions.hpp): the CSS parser's value records to style encodings.
// The engine's own rules (sheet_rules.hpp gathers them and runs every scanner over a parsed
// sheet, once): the selectors they take and their order (rule_selectors.hpp; matching is the CSS
// library's), pseudo-class overlays by interaction state (pseudo_rules.hpp), rule fills
// (rule_fills.hpp), generated content (generated_content.hpp), font faces registered through the
// resource loader (font_faces.hpp), keyframes with easing and sampling (keyframes.hpp) and media
// blocks with query evaluation and the match signature (media.hpp). Declaration lists reach the
// resolver through DeclarationApplier (declaration_applier.hpp).
// Declaration application (declaration_apply.hpp): one parsed declaration's effect on a style.
// Resolver (style_resolver.hpp): an element's style from its cascaded declarations, cached per
// element, with the viewport dependency of what it resolved.
//
// Rules for the whole engine:
// - Ownership: records are plain values; payloads are shared and never changed in place. The
//   store owns its slots, never the DOM elements it maps.
// - Threading: the store and resolution run on the UI thread without locks; the readers,
//   conversions and substitutions are pure and may run anywhere.
// - Errors: hand-written readers never throw or report; malformed input gives an empty string,
//   false, 0 or "not set", and a failed conversion leaves its target unchanged. Only allocation
//   failures propagate.
// - Hostile input: no reader recurses on the nesting of its input beyond a fixed cap; var()
//   expansion and calc() nesting are bounded; numbers are read and written locale-independently
//   and huge values saturate instead of wrapping or rounding with undefined behaviour.
#pragma once

#include "framework/style/calc.hpp"
#include "framework/style/css_chars.hpp"
#include "framework/style/css_length.hpp"
#include "framework/style/css_number.hpp"
#include "framework/style/css_readers.hpp"
#include "framework/style/custom_properties.hpp"
#include "framework/style/declaration_apply.hpp"
#include "framework/style/number_list.hpp"
#include "framework/style/sheet_rules.hpp"
#include "framework/style/style_records.hpp"
#include "framework/style/style_resolver.hpp"
#include "framework/style/style_store.hpp"
#include "framework/style/value_conversions.hpp"
