// The CSS library: the one header other parts of Quorvex include.
//
// What it offers, by header:
//   css/syntax.hpp       tokens, component values and the CSS Syntax Level 3 parser; the choice
//                        of a stylesheet's encoding
//   css/property_id.hpp  the fixed property ids and their names
//   css/values.hpp       keywords, units, colours, the value record of every property and the
//                        parse / serialize / initial-value operations over them
//   css/declaration.hpp  declarations and declaration lists (inline styles)
//   css/selector.hpp     the selector model, specificity, parsing and matching against DOM
//                        elements
//   css/stylesheet.hpp   parsed stylesheets: style rules and raw at-rules
//   css/cascade.hpp      the cascade bound to a DOM document: attaching sheets, rematching,
//                        and the walks over an element's winning declarations
// Everything else under src/css is internal and does not compile elsewhere.
//
// Rules:
//  - Ownership: a Stylesheet owns its rules, selectors and declarations; the cascade keeps a
//    shared reference to every sheet attached to a document and per-element data that is freed
//    with its element. Views and pointers handed out (declarations, cascade entries) stay valid
//    while their owner lives and, for cascade data, until the element is rematched.
//  - Errors: no function of this library throws. Input that does not parse is dropped or kept
//    unparsed as CSS prescribes. A call that cannot complete, running out of memory included,
//    reports it through its result (false, an empty value, null, -1) and leaves the objects it
//    was given valid; the DOM callbacks the cascade installs let no exception escape into the
//    DOM. Exceptions thrown by a caller's own callbacks (the walk functions) are the caller's.
//  - Depth: nothing recurses on the nesting of the input or the depth of the document; selector
//    nesting is capped (kMaxSelectorNesting).
//  - Numbers are read and written locale-independently.
//  - Memory goes through quorvex::mem, so mem::stats() sees it.
//  - Threading: parsed stylesheets are immutable and may be read from several threads; a
//    document's cascade belongs to the thread that owns the document.
#pragma once

#include "css/cascade.hpp"
#include "css/declaration.hpp"
#include "css/property_id.hpp"
#include "css/selector.hpp"
#include "css/stylesheet.hpp"
#include "css/syntax.hpp"
#include "css/values.hpp"
