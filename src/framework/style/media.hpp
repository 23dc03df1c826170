// Media blocks: the top-level @media rules of attached stylesheets, with their rules as the CSS
// library read them (a stylesheet of their own, attached while their query matches the viewport)
// and their query read once, and the signature that tells a viewport change which alters the set
// of matching blocks from one that does not.
//
// Queries are evaluated as Media Queries Level 4 describes for a screen: media types "all" and
// "screen" match, every other type ("print", "speech", ...) never does; "not" and "only" work;
// conditions combine with and, or, not and parentheses; an unknown feature, an unsupported value
// or unparsable text inside parentheses is "unknown", which counts as false (also under
// "not"); a query that does not parse matches nothing while the other queries of its list still
// count. Features: width, height, aspect-ratio (with min- and max- prefixes and the range forms),
// orientation, and for the pointer of a desktop machine hover / any-hover ("hover") and
// pointer / any-pointer ("fine"). Lengths take px, em and rem (16 px: a media query never sees
// an element's font), the viewport units, and calc() of those.
//
// Threading: pure functions. Nothing throws except the allocator; nesting is capped.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "css/css.hpp"

namespace quorvex::detail {

struct MediaViewport {
  int32_t width = 0;  // CSS px
  int32_t height = 0;
};

// A media query list (an @media prelude) read once, to be evaluated at any viewport. Copies share
// what was read.
class MediaQuery {
 public:
  MediaQuery() = default;  // the empty list
  explicit MediaQuery(std::string_view prelude);
  // Whether the list matches the viewport; an empty list matches.
  bool matches(MediaViewport viewport) const;

 private:
  struct Tokens;
  std::shared_ptr<Tokens const> tokens_;
};

struct MediaBlock {
  int32_t min_width = -1;    // the query's min-width in px (media_feature_px); -1 when it has none
  int32_t max_width = -1;    // the same for max-width
  std::string_view css;      // the rule's block text (kept alive by `sheet`)
  std::string_view prelude;  // the query list as written (the same)
  MediaQuery query;          // the prelude, read
  // The block's rules.
  std::shared_ptr<css::Stylesheet const> sheet;
};

// Parenthesised conditions nested deeper than this make the query invalid.
inline constexpr int kMaxMediaNesting = 32;

// Whether a media query list (an @media prelude) matches the viewport; an empty list matches.
bool media_query_matches(std::string_view prelude, MediaViewport viewport);
bool media_block_applies(MediaBlock const& block, MediaViewport viewport);

// The whole px of the first "feature: <number>px" (also em and rem at 16 px) in a prelude, or -1.
// A plain byte search for the feature name, as a quick summary of a block for tools; matching
// goes through media_query_matches.
int32_t media_feature_px(std::string_view prelude, std::string_view feature);

// A 64-bit fold of which blocks apply at the viewport: equal signatures mean the same set of
// blocks applies. Only ever compared for equality.
uint64_t media_match_signature(std::span<MediaBlock const> blocks, MediaViewport viewport);

// Appends a MediaBlock for every top-level @media rule of the sheet with a non-empty block, in
// order. Rules nested in a block are not recorded: they never apply.
void record_media_blocks(css::Stylesheet const& sheet, std::vector<MediaBlock>& out);

}  // namespace quorvex::detail
