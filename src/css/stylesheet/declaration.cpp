// Turning parsed declaration syntax into cascade declarations.
#include "css/declaration.hpp"

#include "text/text.hpp"

namespace quorvex::css {

namespace {

using detail::is_css_space;

}  // namespace

Declaration make_declaration(SyntaxDeclaration&& syntax, std::string_view source) {
  Declaration d;
  d.name = std::move(syntax.name);
  d.important = syntax.important;
  bool custom = d.name.size() >= 2 && d.name[0] == '-' && d.name[1] == '-';
  d.id = custom ? PropertyId::Custom : property_id_by_name(d.name);
  if (d.id == PropertyId::Undefined) d.id = PropertyId::Custom;
  std::string_view raw = source.substr(syntax.value_begin, syntax.value_end - syntax.value_begin);
  while (!raw.empty() && is_css_space(raw.back())) raw.remove_suffix(1);
  if (!custom)
    while (!raw.empty() && is_css_space(raw.front())) raw.remove_prefix(1);
  d.raw.assign(raw);
  d.value = std::move(syntax.value);
  if (d.id != PropertyId::Custom) parse_declaration_value(d);
  return d;
}

Declarations parse_declaration_list(std::string_view text) {
  SyntaxParser parser(text);
  Declarations out;
  for (SyntaxItem& item : parser.declaration_list())
    if (item.kind == SyntaxItem::Kind::Declaration)
      out.push_back(make_declaration(std::move(item.declaration), parser.source()));
  return out;
}

}  // namespace quorvex::css
