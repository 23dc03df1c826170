// Sections: 1 inherited start and presets, 2 the resolver, 3 passes, 4 var() and calc() texts,
// 5 overlays, 6 factory.
#include "framework/style/style_resolver.hpp"

#include <string>
#include <unordered_map>

#include "framework/style/calc.hpp"
#include "framework/style/cascade_order.hpp"
#include "framework/style/custom_properties.hpp"
#include "framework/style/declaration_apply.hpp"

namespace quorvex::detail {

// ---------------------------------------------------------------------------------------------
// 1. Inherited start and presets.

ResolvedStyle inherited_style(ResolvedStyle const& parent) {
  ResolvedStyle style;
  ComputedStyle& c = style.computed;
  ComputedStyle const& p = parent.computed;
  c.border_collapse = p.border_collapse;
  c.background_clip = p.background_clip;
  c.visibility = p.visibility;
  c.font_size = p.font_size;
  c.font_weight = p.font_weight;
  c.line_height = p.line_height;
  c.letter_spacing = p.letter_spacing;
  c.text_indent = p.text_indent;
  c.text_indent_percent = p.text_indent_percent;
  c.white_space = p.white_space;
  c.text_transform = p.text_transform;
  c.font_style = p.font_style;
  c.cursor = p.cursor;
  c.text_align = p.text_align;
  c.list_style = p.list_style;
  c.font_family = p.font_family;
  style.animated.color = parent.animated.color;
  style.custom_properties = parent.custom_properties;
  return style;
}

namespace {

// Defaults of form controls, applied before any declaration so that stylesheets override them.
void apply_element_presets(dom::Element const& element, ComputedStyle& s) {
  std::string_view const name = element.qualified_name();
  if (name == "textarea") {
    s.cursor = ComputedStyle::Cursor::Text;
    s.overflow = ComputedStyle::Overflow::Auto;
  } else if (name == "input") {
    s.white_space = ComputedStyle::WhiteSpace::Pre;
  }
}

double em_of(ComputedStyle const& s) { return s.font_size ? s.font_size : 16; }

bool is_font_size(CascadeItem const& item) { return item.id == css::PropertyId::FontSize; }
bool is_font(CascadeItem const& item) { return item.id == css::PropertyId::Font; }
bool is_color(CascadeItem const& item) { return item.id == css::PropertyId::Color; }

// ---------------------------------------------------------------------------------------------
// 2. The resolver.

class CascadeResolver final : public StyleResolver {
 public:
  CascadeResolver(dom::Document const* document, int32_t viewport_width, int32_t viewport_height)
      : document_(document), viewport_width_(viewport_width), viewport_height_(viewport_height) {
    cache_.max_load_factor(1.0f);
  }

  ResolvedStyle resolve(dom::Element const* element, ResolvedStyle const& parent) override;
  void apply_declarations(css::Declarations const* list, ResolvedStyle& style) override;
  void invalidate(dom::Element const*) override { cache_.clear(); }
  void clear_cache() override { cache_.clear(); }
  uint16_t viewport_dependency() const override { return flags_.packed(); }
  void set_viewport(int32_t width, int32_t height) override {
    viewport_width_ = width;
    viewport_height_ = height;
  }
  size_t cache_bytes() const override {
    using Node = std::pair<dom::Element const* const, ResolvedStyle>;
    return cache_.size() * (sizeof(Node) + sizeof(void*)) + cache_.bucket_count() * sizeof(void*);
  }

 private:
  ApplyContext context(ResolvedStyle const* parent, bool set_font_size, double em_base) {
    ApplyContext c;
    c.lengths = {em_base, double(viewport_width_), double(viewport_height_), &flags_};
    c.parent = parent;
    c.set_font_size = set_font_size;
    return c;
  }

  bool is_connected(dom::Element const& element) const;
  void install_custom_properties(ResolvedStyle& style, ResolvedStyle const& parent) const;
  void apply_passes(ResolvedStyle& style, ResolvedStyle const& parent);
  void apply_item(CascadeItem const& item, ResolvedStyle& style, ApplyContext const& context);
  void apply_unparsed(css::PropertyId id, std::string_view raw, ResolvedStyle& style, ApplyContext const& context);
  void apply_property_text(css::PropertyId id, std::string_view text, ResolvedStyle& style,
                           ApplyContext const& context);

  dom::Document const* document_;
  int32_t viewport_width_;
  int32_t viewport_height_;
  ViewportFlags flags_;
  std::unordered_map<dom::Element const*, ResolvedStyle> cache_;
  ElementCascade cascade_;  // reused by every resolve
  std::string text_;        // reused by the var() and calc() path
  // Declaration texts that var() and calc() produced, parsed. Elements that share a rule mostly
  // produce the same texts, so each is parsed once; the memo is emptied when it fills.
  std::unordered_map<std::string, css::Declarations, StringHash, std::equal_to<>> parsed_texts_;
  static constexpr size_t kMaxParsedTexts = 1024;
};

ResolvedStyle CascadeResolver::resolve(dom::Element const* element, ResolvedStyle const& parent) {
  if (element)
    if (auto hit = cache_.find(element); hit != cache_.end()) return hit->second;
  ResolvedStyle style = inherited_style(parent);
  if (!element || !is_connected(*element)) return style;
  apply_element_presets(*element, style.computed);
  collect_cascade(*element, cascade_);
  install_custom_properties(style, parent);
  apply_passes(style, parent);
  cache_.insert_or_assign(element, style);
  return style;
}

// In the resolver's document tree. Walks up only to the first ancestor with a cached style (which
// was connected when it was resolved), so resolving a tree from the root down costs one step per
// element however deep the tree is.
bool CascadeResolver::is_connected(dom::Element const& element) const {
  if (!document_ || element.owner_document() != document_) return false;
  for (dom::Node const* n = element.parent(); n; n = n->parent()) {
    if (n == document_) return true;
    if (n->is_element() && cache_.contains(static_cast<dom::Element const*>(n))) return true;
  }
  return false;
}

void CascadeResolver::install_custom_properties(ResolvedStyle& style, ResolvedStyle const& parent) const {
  if (cascade_.customs.empty()) return;
  CustomPropertyMap declared;
  for (CustomDeclaration const& c : cascade_.customs) declared.insert_or_assign(std::string(c.name), c.value);
  style.custom_properties = with_custom_properties(parent.custom_properties.get(), declared);
}

// ---------------------------------------------------------------------------------------------
// 3. Passes.

void CascadeResolver::apply_passes(ResolvedStyle& style, ResolvedStyle const& parent) {
  std::vector<CascadeItem> const& items = cascade_.items;
  // Fonts first: font-size and the font shorthand measure em against the parent's size.
  ApplyContext const fonts = context(&parent, true, em_of(style.computed));
  for (CascadeItem const& item : items)
    if (is_font_size(item) || is_font(item)) apply_item(item, style, fonts);
  // Then colour, so that currentcolor in every other property sees the element's own.
  for (CascadeItem const& item : items)
    if (is_color(item)) apply_item(item, style, fonts);
  style.animated.border_color = style.animated.color;  // the initial border colour is currentcolor
  // The rest against the element's own font size; the font shorthand again for its other parts
  // (line height in em and percent needs the final size).
  ApplyContext const rest = context(&parent, true, em_of(style.computed));
  ApplyContext const font_again = context(&parent, false, em_of(style.computed));
  for (CascadeItem const& item : items)
    if (!is_font_size(item) && !is_color(item)) apply_item(item, style, is_font(item) ? font_again : rest);
}

void CascadeResolver::apply_item(CascadeItem const& item, ResolvedStyle& style, ApplyContext const& context) {
  if (item.value)
    apply_declaration(item.id, *item.value, style, context);
  else
    apply_unparsed(item.id, item.raw, style, context);
}

// ---------------------------------------------------------------------------------------------
// 4. var() and calc() texts.

void CascadeResolver::apply_unparsed(css::PropertyId id, std::string_view raw, ResolvedStyle& style,
                                     ApplyContext const& context) {
  CustomPropertyMap const& map = style.custom_properties ? *style.custom_properties : empty_custom_properties();
  std::string const substituted = substitute_declaration_vars(raw, map);
  CssConversionContext const& l = context.lengths;
  evaluate_calc_text(text_, substituted, l.flags, l.em_base, l.viewport_width, l.viewport_height);
  apply_property_text(id, text_, style, context);
}

// Parses "name: text" and applies what it yields; a text the parser rejects changes nothing.
void CascadeResolver::apply_property_text(css::PropertyId id, std::string_view text, ResolvedStyle& style,
                                          ApplyContext const& context) {
  std::string_view const name = css::property_name(uint16_t(id));
  if (text.empty() || id <= css::PropertyId::Custom || name.empty()) return;
  std::string declaration;
  declaration.reserve(name.size() + 1 + text.size());
  declaration.append(name).append(":").append(text);
  auto parsed = parsed_texts_.find(declaration);
  if (parsed == parsed_texts_.end()) {
    if (parsed_texts_.size() >= kMaxParsedTexts) parsed_texts_.clear();
    css::Declarations list = css::parse_declaration_list(declaration);
    parsed = parsed_texts_.emplace(std::move(declaration), std::move(list)).first;
  }
  for (css::Declaration const& d : parsed->second)
    if (d.is_parsed() && d.id > css::PropertyId::Custom) apply_declaration(d.id, d.parsed->value, style, context);
}

// ---------------------------------------------------------------------------------------------
// 5. Overlays.

void CascadeResolver::apply_declarations(css::Declarations const* list, ResolvedStyle& style) {
  if (!list) return;
  ApplyContext const context = this->context(nullptr, true, em_of(style.computed));
  for (css::Declaration const& d : *list) {
    if (d.is_custom()) {
      if (!std::string_view(d.name).starts_with("--")) continue;
      auto map = style.custom_properties ? std::make_shared<CustomPropertyMap>(*style.custom_properties)
                                         : std::make_shared<CustomPropertyMap>();
      map->insert_or_assign(std::string(d.name), std::string(d.raw));
      style.custom_properties = std::move(map);
    } else if (d.is_parsed()) {
      apply_declaration(d.id, d.parsed->value, style, context);
    } else if (d.id > css::PropertyId::Custom && holds_var_or_calc(d.raw)) {
      apply_unparsed(d.id, d.raw, style, context);
    }
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// 6. Factory.

std::unique_ptr<StyleResolver> make_style_resolver(dom::Document const* document, int32_t viewport_width,
                                                   int32_t viewport_height) {
  return std::make_unique<CascadeResolver>(document, viewport_width, viewport_height);
}

}  // namespace quorvex::detail
