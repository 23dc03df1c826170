/*
 * Turns a property's raw text into parsed declarations by substituting variables, evaluating
 * calc() and parsing, with one memo for the whole path and another for the final parse. Entries of
 * the first point into the second, so both are dropped together. A separate small cache lets
 * elements with equal inherited maps and declarations share one custom property map, and that
 * shared pointer is what makes the first memo hit.
 */
#include "framework/style/substitution_cache.hpp"

#include <algorithm>
#include <functional>

#include "framework/style/calc.hpp"
#include "framework/style/custom_properties.hpp"

namespace quorvex::detail {

// ---------------------------------------------------------------------------------------------
// Substituted texts.

css::Declarations const* SubstitutionCache::declarations(css::PropertyId id, std::string_view raw,
                                                         CustomPropertyMapPtr const& map,
                                                         CssConversionContext const& lengths) {
  size_t const hash = std::hash<std::string_view>{}(raw) ^ std::hash<void const*>{}(map.get()) * 31 ^ size_t(id);
  Entry& e = entries_[hash % kEntries];
  // Validity rests on the generation and not on the result, so a remembered null is a hit too.
  if (e.generation == generation_ && e.id == id && e.map == map && e.em_base == lengths.em_base && e.raw == raw)
    return e.result;
  substituted_ = substitute_declaration_vars(raw, map ? *map : empty_custom_properties());
  evaluate_calc_text(evaluated_, substituted_, lengths.flags, lengths.em_base, lengths.viewport_width,
                     lengths.viewport_height, css::takes_integer(id));
  // Parsing may clear the cache and raise the generation, so the entry is written only afterwards,
  // with the generation then current.
  css::Declarations const* result = parsed_text(id, evaluated_);
  e = {generation_, id, std::string(raw), map, lengths.em_base, result};
  return result;
}

void SubstitutionCache::clear() {
  // Raising the number invalidates all entries at once; results handed out earlier dangle from
  // here on.
  ++generation_;
  parsed_texts_.clear();
  for (Entry& e : entries_) e.map.reset();  // let go of the maps now
}

// Parses "name: text" once per distinct text.
css::Declarations const* SubstitutionCache::parsed_text(css::PropertyId id, std::string_view text) {
  std::string_view const name = css::property_name(uint16_t(id));
  if (id <= css::PropertyId::Custom || name.empty()) return nullptr;
  std::string declaration;
  declaration.reserve(name.size() + 1 + text.size());
  declaration.append(name).append(":").append(text);
  auto parsed = parsed_texts_.find(declaration);
  if (parsed != parsed_texts_.end()) return &parsed->second;
  if (parsed_texts_.size() >= kMaxParsedTexts) clear();  // entries point into the texts: both go
  css::Declarations list = css::parse_declaration_list(declaration);
  // Map nodes stay put when the table rehashes, so this pointer holds until clear().
  return &parsed_texts_.emplace(std::move(declaration), std::move(list)).first->second;
}

// ---------------------------------------------------------------------------------------------
// Custom property maps.

namespace {

bool same_declarations(std::vector<std::pair<std::string, std::string>> const& kept,
                       std::span<CustomDeclaration const> declared) {
  // Order counts: the same declarations in another order miss and build a new map.
  return kept.size() == declared.size() &&
         std::equal(kept.begin(), kept.end(), declared.begin(),
                    [](auto const& k, CustomDeclaration const& d) { return k.first == d.name && k.second == d.value; });
}

}  // namespace

CustomPropertyMapPtr CustomPropertyCache::map(CustomPropertyMapPtr const& inherited,
                                              std::span<CustomDeclaration const> declared) {
  for (Entry const& e : entries_)
    if (e.result && e.inherited == inherited && same_declarations(e.declared, declared)) return e.result;
  CustomPropertyMap names;
  // When a name is declared twice, the later value wins.
  for (CustomDeclaration const& d : declared) names.insert_or_assign(std::string(d.name), std::string(d.value));
  Entry& e = entries_[next_];
  next_ = (next_ + 1) % kEntries;
  // Holding the inherited map keeps its address from being reused, so comparing pointers is enough
  // to identify it.
  e.inherited = inherited;
  e.declared.clear();
  for (CustomDeclaration const& d : declared) e.declared.emplace_back(d.name, d.value);
  e.result = with_custom_properties(inherited.get(), names);
  return e.result;
}

}  // namespace quorvex::detail
