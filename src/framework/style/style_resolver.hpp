// The style resolver: turns an element of a parsed document into its ResolvedStyle from the
// declarations the CSS cascade matched to it, starting from its parent's style.
//
// Resolution of one element:
//  1. Start from the parent's inherited members (inherited_style); everything else takes its
//     default. Custom properties are shared with the parent.
//  2. Element presets that stylesheets may override: a textarea gets a text cursor and
//     overflow auto, an input white-space pre.
//  3. Collect, for every longhand some declaration sets, the declaration the cascade ranks first
//     (cascade_order.hpp): importance, specificity, then source order, so the later of two
//     equally specific declarations wins whether it is a shorthand or a longhand. Custom
//     properties are merged into the inherited map as CSS computes them (a declared var() takes
//     the values on the declaring element).
//  4. Apply the winners in three passes: font-size with the parent's font size as em base, then
//     color (so currentcolor elsewhere sees it), then every other longhand with the element's
//     own font size as em base; a shorthand gives each longhand its part. The four border side
//     styles then become one border style, and four equal side colours fold into one.
//  Declarations the CSS parser kept unparsed because they hold var() or calc() are substituted,
//  evaluated and parsed again for the longhands they win (substitution_cache.hpp).
//
// Cache: each element's result is kept by element pointer until invalidate() or clear_cache():
// a cached style is returned whatever parent the caller passes. The owner clears the cache after
// any change that alters cascaded declarations or inherited values, and after elements are
// freed (their pointers may be reused).
//
// Viewport: conversions of viewport units record which extent they used; viewport_dependency()
// reports it from then on (it is never cleared, also not by clear_cache or set_viewport), so a
// resize can tell whether styles must be resolved again with a new resolver.
//
// Errors: a null element, one of another document, or one detached from the document tree (its
// cascade data would be stale) resolves to the neutral result (the parent's inherited members,
// defaults elsewhere) and is not cached. Nothing throws except on allocation. Threading: UI thread
// only, no locks.
#pragma once

#include <cstdint>
#include <memory>

#include "css/css.hpp"
#include "dom/dom.hpp"
#include "framework/style/style_records.hpp"

namespace quorvex::detail {

class StyleResolver {
 public:
  virtual ~StyleResolver() = default;

  // The element's style (a cached copy when it has one). `parent` is the parent element's
  // resolved style, or the document's root style for the root element.
  virtual ResolvedStyle resolve(dom::Element const* element, ResolvedStyle const& parent) = 0;
  // Overlays a declaration list (pseudo-class rules, keyframe steps) onto `style` in list order,
  // without cascade ordering, passes or reset: custom properties replace the style's map with a
  // new one, parsed declarations apply with the style's own font size as em base, and var() or
  // calc() texts are substituted against the style's map. Nothing is cached. Null: nothing.
  virtual void apply_declarations(css::Declarations const* list, ResolvedStyle& style) = 0;
  // Drops the whole cache (one element's style can change its descendants').
  virtual void invalidate(dom::Element const* element) = 0;
  virtual void clear_cache() = 0;
  // Which viewport extents resolved styles used: 1 width, 256 height, 257 both, 0 none.
  virtual uint16_t viewport_dependency() const { return 0; }
  // Stores a new viewport size for later resolutions; keeps the cache and the flags.
  virtual void set_viewport(int32_t /*width*/, int32_t /*height*/) {}

  // Bytes held by the cache (for accounting and benchmarks).
  virtual size_t cache_bytes() const { return 0; }
};

// A resolver over the cascade of `document` (not owned; may be null, which resolves every
// element to the neutral result) with the viewport size in px.
std::unique_ptr<StyleResolver> make_style_resolver(dom::Document const* document, int32_t viewport_width,
                                                   int32_t viewport_height);

// The start of an element's style: the parent's inherited members (font, text, colour,
// visibility, cursor, list style, border-collapse, background-clip, custom properties) and the
// defaults for everything else.
ResolvedStyle inherited_style(ResolvedStyle const& parent);

}  // namespace quorvex::detail
