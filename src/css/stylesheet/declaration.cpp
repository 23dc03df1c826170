// Declarations from syntax: name lookup, raw text, and the parsed value record.
#include "base/text.hpp"
#include "css/values.hpp"
#include "stylesheet/builder.hpp"
#include "syntax/declarations.hpp"

namespace quorvex::css {

namespace detail {

namespace {

// Value records whose alternatives own memory need their destructor run with the arena.
bool owns_memory(PropertyValue const& v) {
  return std::holds_alternative<BoxShadow>(v) || std::holds_alternative<Background>(v) ||
         std::holds_alternative<BackgroundSize>(v) || std::holds_alternative<Transform>(v) ||
         std::holds_alternative<Animation>(v) || std::holds_alternative<FontFamily>(v) ||
         std::holds_alternative<Font>(v) || std::holds_alternative<Content>(v);
}

}  // namespace

ParsedValue const* DeclarationBuilder::parse_value(PropertyId id, ComponentValues const& v, uint32_t first,
                                                   uint32_t last) {
  if (!has_value_parser(id)) return nullptr;
  value_tokens(v, first, last, tokens_);
  PropertyValue value;
  if (!parse_property_value(id, std::span<ValueToken const>(tokens_), value)) return nullptr;
  if (owns_memory(value)) return arena_.make<ParsedValue>(ParsedValue{std::move(value)});
  return arena_.make_untracked<ParsedValue>(ParsedValue{std::move(value)});
}

std::span<Declaration const> DeclarationBuilder::build(ComponentValues const& v, uint32_t first, uint32_t last) {
  declarations_.clear();
  split_declarations(v, first, last, [&](DeclarationSlice const& slice) {
    if (slice.kind != DeclarationSlice::Kind::Declaration) return;
    Declaration d;
    d.name = v[slice.first].token.value;
    d.important = slice.important;
    bool const custom = d.name.starts_with("--");
    d.id = custom ? PropertyId::Custom : property_id_by_name(d.name);
    if (d.id == PropertyId::Undefined) d.id = PropertyId::Custom;
    std::string_view raw = source_.substr(slice.value_begin, slice.value_end - slice.value_begin);
    while (!raw.empty() && is_css_space(raw.back())) raw.remove_suffix(1);
    if (!custom)
      while (!raw.empty() && is_css_space(raw.front())) raw.remove_prefix(1);
    d.raw = raw;
    if (d.id != PropertyId::Custom) d.parsed = parse_value(d.id, v, slice.value_first, slice.value_last);
    declarations_.push_back(d);
  });
  return arena_.copy(std::span<Declaration const>(declarations_));
}

}  // namespace detail

Declarations parse_declaration_list(std::string_view text) try {
  SyntaxParser parser(text);
  ComponentValues values = parser.component_values();
  detail::DeclarationBuilder builder(*parser.storage(), parser.source());
  std::span<Declaration const> items = builder.build(values, 0, static_cast<uint32_t>(values.size()));
  return Declarations(parser.storage(), items);
} catch (std::bad_alloc const&) {
  return {};
}

std::string serialize_declaration_value(Declaration const& d) try {
  if (!d.parsed) return std::string(d.raw);
  return serialize_property_value(d.id, d.parsed->value);
} catch (std::bad_alloc const&) {
  return {};
}

}  // namespace quorvex::css
