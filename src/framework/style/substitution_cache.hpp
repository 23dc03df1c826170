// Internal to the resolver: the var() and calc() path with the memos that keep it cheap.
//
// A declaration the CSS parser kept as text (it holds var() or calc()) is substituted against the
// style's custom properties, its calc() evaluated and the result parsed again as a declaration
// of its property. Elements that share rules and custom properties produce the same texts again
// and again, so results are kept:
//  - SubstitutionCache maps (property, raw text, custom-property map, em base) to the parsed
//    declarations, and every distinct final text to its parse. The map is held by pointer and
//    kept alive by the entry, which is sound because maps are never changed once published.
//  - CustomPropertyCache keeps the last maps built from (inherited map, declared properties), so
//    siblings that declare the same properties under the same parent share one map.
// Both are bounded; the viewport size is part of every calc() result, so a viewport change
// clears the substitution cache.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "css/css.hpp"
#include "framework/style/cascade_order.hpp"
#include "framework/style/css_length.hpp"
#include "framework/style/style_records.hpp"
#include "framework/style/value_conversions.hpp"

namespace quorvex::detail {

using CustomPropertyMapPtr = std::shared_ptr<CustomPropertyMap const>;

class SubstitutionCache {
 public:
  // The declarations that `raw`, a value of property `id`, gives with var() substituted from
  // `map` (null: none) and calc() evaluated against `lengths`; an empty list when the result
  // does not parse, null when the property has no name. The viewport flags are set as the
  // conversions need them the first time a text is evaluated; they are never cleared, so a
  // remembered result needs them no more.
  css::Declarations const* declarations(css::PropertyId id, std::string_view raw, CustomPropertyMapPtr const& map,
                                        CssConversionContext const& lengths);
  void clear();

 private:
  struct Entry {
    uint64_t generation = 0;  // valid when equal to the cache's generation
    css::PropertyId id = css::PropertyId::Undefined;
    std::string raw;
    CustomPropertyMapPtr map;
    double em_base = 0;
    css::Declarations const* result = nullptr;
  };
  static constexpr size_t kEntries = 512;  // direct-mapped
  static constexpr size_t kMaxParsedTexts = 1024;

  css::Declarations const* parsed_text(css::PropertyId id, std::string_view text);

  std::array<Entry, kEntries> entries_;
  uint64_t generation_ = 1;
  std::unordered_map<std::string, css::Declarations, StringHash, std::equal_to<>> parsed_texts_;
  std::string substituted_, evaluated_;  // scratch
};

class CustomPropertyCache {
 public:
  // The map of an element that declares `declared` under `inherited` (with_custom_properties).
  CustomPropertyMapPtr map(CustomPropertyMapPtr const& inherited, std::span<CustomDeclaration const> declared);

 private:
  struct Entry {
    CustomPropertyMapPtr inherited;
    std::vector<std::pair<std::string, std::string>> declared;
    CustomPropertyMapPtr result;
  };
  static constexpr size_t kEntries = 8;  // the most recent, replaced in turn

  std::array<Entry, kEntries> entries_;
  size_t next_ = 0;
};

}  // namespace quorvex::detail
