// Sections: 1 inherited start and presets, 2 the resolver, 3 passes, 4 var() and calc() texts,
// 5 overlays, 6 factory.
#include "framework/style/style_resolver.hpp"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "framework/style/cascade_order.hpp"
#include "framework/style/declaration_apply.hpp"
#include "framework/style/element_index_map.hpp"
#include "framework/style/style_store.hpp"
#include "framework/style/substitution_cache.hpp"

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

bool is_longhand(CascadeItem const& item, css::PropertyId id) { return item.longhand == css::longhand_of(id); }

// The border side styles: 0 top to 3 left; -1 for others.
int side_style_index(css::Longhand longhand) {
  auto const n = uint16_t(longhand), top = uint16_t(css::Longhand::BorderTopStyle);
  return n >= top && n <= uint16_t(css::Longhand::BorderLeftStyle) ? n - top : -1;
}

// ---------------------------------------------------------------------------------------------
// 2. The resolver.

// What an element's style is made of when it has no inline style and no preset: its match set
// (the cascade's serial) and what it reads of its parent — the members inherited_style() copies,
// the parent's border colours (which "inherit" takes) and its custom property map, by identity.
// Elements with equal keys resolve to equal styles, so siblings and cousins of repeated
// components (cards, rows, list items) share one resolution.
struct ShareKey {
  static constexpr size_t kBytes = 64;
  unsigned char bytes[kBytes] = {};
  size_t hash = 0;
  friend bool operator==(ShareKey const& a, ShareKey const& b) {
    return a.hash == b.hash && std::memcmp(a.bytes, b.bytes, kBytes) == 0;
  }
};
struct ShareKeyHash {
  size_t operator()(ShareKey const& k) const { return k.hash; }
};

ShareKey share_key(uint64_t serial, ResolvedStyle const& parent) {
  ShareKey k;
  size_t at = 0;
  auto put = [&](auto value) {
    static_assert(std::is_trivially_copyable_v<decltype(value)>);
    if (at + sizeof value > ShareKey::kBytes) return;  // 57 bytes are written
    std::memcpy(k.bytes + at, &value, sizeof value);
    at += sizeof value;
  };
  ComputedStyle const& p = parent.computed;
  AnimatedStyle const& a = parent.animated;
  put(serial);
  put(static_cast<void const*>(parent.custom_properties.get()));
  put(a.color);
  put(a.border_color);
  put(a.border_top_color);
  put(a.border_right_color);
  put(a.border_bottom_color);
  put(a.border_left_color);
  put(p.font_size);
  put(p.font_weight);
  put(p.line_height);
  put(p.letter_spacing);
  put(p.text_indent);
  put(p.white_space);
  put(p.text_transform);
  put(p.visibility);
  put(p.font_family);
  put(a.border_color_sides);
  // Bit fields packed by hand.
  put(uint8_t(p.border_collapse | uint8_t(p.background_clip) << 1 | uint8_t(p.font_style) << 3 |
              p.text_indent_percent << 5));
  put(uint8_t(uint8_t(p.cursor) | uint8_t(p.text_align) << 3 | uint8_t(p.list_style) << 5));
  // Eight bytes a step (the bytes not written are zero): a bytewise hash is a chain of 57
  // multiplications per element.
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < ShareKey::kBytes; i += sizeof(uint64_t)) {
    uint64_t word = 0;
    std::memcpy(&word, k.bytes + i, sizeof word);
    h = (h ^ word) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
  }
  k.hash = size_t(h);
  return k;
}

// Elements whose style the share table may hold: those with no preset of their own and no
// inline declarations, matched by the cascade.
bool shareable(dom::Element const& element, uint64_t serial) {
  if (serial == 0) return false;
  std::string_view const name = element.qualified_name();
  return name != "textarea" && name != "input" && !element.has_attribute("style");
}

// Cached styles, kept as numbers of shared entries: the computed and animated styles in pools
// (as the style store keeps them), the animation and payload pointers in a list of the distinct
// ones. A page of many thousand elements has a few dozen distinct styles, so an element costs a
// few bytes instead of a whole record. Clearing keeps the arrays' storage.
class StyleSlab {
 public:
  uint32_t add(ResolvedStyle const& style) {
    entries_.push_back({computed_.hold(style.computed), animated_.hold(style.animated), tail_of(style)});
    return uint32_t(entries_.size() - 1);
  }
  ResolvedStyle at(uint32_t i) const {
    Entry const& e = entries_[i];
    Tail const& t = tails_[e.tail];
    ResolvedStyle s;
    s.computed = computed_.at(e.computed);
    s.animated = animated_.at(e.animated);
    s.animation = t.animation;
    s.custom_properties = t.custom_properties;
    s.box_shadows = t.box_shadows;
    s.gradient_stops = t.gradient_stops;
    s.background_layers = t.background_layers;
    return s;
  }
  // Releases the styles' payloads and keeps the arrays.
  void clear() {
    entries_.clear();
    tails_.clear();
    tail_index_.clear();
    computed_.clear();
    animated_.clear();
  }
  size_t capacity_bytes() const {
    return entries_.capacity() * sizeof(Entry) + tails_.capacity() * sizeof(Tail) +
           (computed_.size() * sizeof(ComputedStyle) + animated_.size() * sizeof(AnimatedStyle));
  }

 private:
  struct Entry {
    uint32_t computed, animated, tail;
  };
  struct Tail {
    ResolvedStyle::CssAnimation animation;
    std::shared_ptr<CustomPropertyMap const> custom_properties;
    std::shared_ptr<std::vector<BoxShadowLayer> const> box_shadows;
    std::shared_ptr<std::vector<GradientStop> const> gradient_stops;
    std::shared_ptr<std::vector<BackgroundLayer> const> background_layers;
  };
  // What tells two tails apart: the animation's bytes and the four payload addresses.
  struct TailKey {
    unsigned char bytes[sizeof(ResolvedStyle::CssAnimation) + 4 * sizeof(void const*)];
    bool operator==(TailKey const& o) const { return std::memcmp(bytes, o.bytes, sizeof bytes) == 0; }
  };
  struct TailHash {
    size_t operator()(TailKey const& k) const { return std::hash<std::string_view>{}({reinterpret_cast<char const*>(k.bytes), sizeof k.bytes}); }
  };
  static TailKey key_of(ResolvedStyle const& s) {
    void const* pointers[4] = {s.custom_properties.get(), s.box_shadows.get(), s.gradient_stops.get(),
                               s.background_layers.get()};
    TailKey key;
    std::memcpy(key.bytes, &s.animation, sizeof s.animation);
    std::memcpy(key.bytes + sizeof s.animation, pointers, sizeof pointers);
    return key;
  }
  // Neighbours mostly share their tail: the last one is tried first.
  uint32_t tail_of(ResolvedStyle const& s) {
    TailKey const key = key_of(s);
    if (!tails_.empty() && key == last_key_) return last_tail_;
    auto [it, fresh] = tail_index_.try_emplace(key, uint32_t(tails_.size()));
    if (fresh)
      tails_.push_back({s.animation, s.custom_properties, s.box_shadows, s.gradient_stops, s.background_layers});
    last_key_ = key;
    last_tail_ = it->second;
    return it->second;
  }

  std::vector<Entry> entries_;
  std::vector<Tail> tails_;
  std::unordered_map<TailKey, uint32_t, TailHash> tail_index_;
  TailKey last_key_{};
  uint32_t last_tail_ = 0;
  // Held once per entry and never dropped: cleared with the rest.
  StylePool<ComputedStyle> computed_;
  StylePool<AnimatedStyle> animated_;
};

class CascadeResolver final : public StyleResolver {
 public:
  CascadeResolver(dom::Document const* document, int32_t viewport_width, int32_t viewport_height)
      : document_(document), viewport_width_(viewport_width), viewport_height_(viewport_height) {
    // A resolver styles its whole document: sizing the cache for it once spares the rehashes.
    if (document_) cached_.reserve(document_->node_count());
  }

  ResolvedStyle resolve(dom::Element const* element, ResolvedStyle const& parent) override;
  void apply_declarations(css::Declarations const* list, ResolvedStyle& style) override;
  void invalidate(dom::Element const*) override { clear_cache(); }
  void clear_cache() override {
    // The map's array is sized for the whole document: after a few resolves (a restyle of some
    // blocks), erasing their keys costs less than clearing every slot.
    if (keys_.size() * 32 * kSlotBytes < cached_.capacity_bytes())
      for (dom::Element const* key : keys_) cached_.erase(key);
    else
      cached_.clear();
    keys_.clear();
    styles_.clear();
    shared_.clear();
    shared_styles_.clear();
  }
  uint16_t viewport_dependency() const override { return flags_.packed(); }
  void set_viewport(int32_t width, int32_t height) override {
    if (width != viewport_width_ || height != viewport_height_) {
      texts_.clear();
      shared_.clear();  // the styles stay: cached elements may still name them
    }
    viewport_width_ = width;
    viewport_height_ = height;
  }
  size_t cache_bytes() const override {
    return cached_.capacity_bytes() + styles_.capacity_bytes() + keys_.capacity() * sizeof(dom::Element const*) +
           shared_styles_.capacity_bytes() + shared_.size() * (sizeof(ShareKey) + sizeof(Shared) + sizeof(void*));
  }

 private:
  ApplyContext context(ResolvedStyle const* parent, double em_base) {
    ApplyContext c;
    c.lengths = {em_base, double(viewport_width_), double(viewport_height_), &flags_};
    c.parent = parent;
    return c;
  }

  // A cached element's style: its own slab entry, or with kSharedBit a shared one.
  static constexpr uint32_t kSharedBit = 0x80000000u;
  ResolvedStyle cached_style(uint32_t i) const {
    return i & kSharedBit ? shared_styles_.at(i & ~kSharedBit) : styles_.at(i);
  }
  bool is_connected(dom::Element const& element) const;
  void install_custom_properties(ResolvedStyle& style, ResolvedStyle const& parent);
  void apply_passes(ResolvedStyle& style, ResolvedStyle const& parent);
  void apply_item(CascadeItem const& item, ResolvedStyle& style, ApplyContext const& context);
  void apply_part(css::PropertyId id, css::PropertyValue const& record, css::Longhand longhand, ResolvedStyle& style,
                  ApplyContext const& context);
  void apply_longhand(css::Longhand longhand, css::PropertyValue const& value, ResolvedStyle& style,
                      ApplyContext const& context);
  void finish_borders(ResolvedStyle& style) const;
  void apply_substituted(css::PropertyId id, std::string_view raw, ResolvedStyle& style, ApplyContext const& context);

  dom::Document const* document_;
  int32_t viewport_width_;
  int32_t viewport_height_;
  ViewportFlags flags_;
  // The cache: each resolved element's index into styles_, and the elements in it.
  ElementIndexMap cached_;  // in tree order a walk streams through it (element_index_map.hpp)
  std::vector<dom::Element const*> keys_;
  static constexpr size_t kSlotBytes = 16;  // a pointer and an index
  StyleSlab styles_;
  // Styles shared by key (ShareKey), cleared with the cache; at most kMaxShared of them, so a
  // page of all-different elements stops adding.
  static constexpr size_t kMaxShared = 4096;
  // Each entry holds the parent's custom property map its key names by address, so that the
  // address is not reused for another map while the entry stands.
  struct Shared {
    uint32_t style = 0;
    std::shared_ptr<CustomPropertyMap const> parent_map;
  };
  std::unordered_map<ShareKey, Shared, ShareKeyHash> shared_;
  StyleSlab shared_styles_;
  ElementCascade cascade_;  // reused by every resolve
  SubstitutionCache texts_;
  CustomPropertyCache custom_maps_;
  css::PropertyValue part_;  // the part of a shorthand being applied
  // The element's border side styles; they become one border style once all are known.
  // `side_styles_given_` is false when no declaration set any.
  css::BorderStyle side_styles_;
  bool side_styles_given_ = false;
};

ResolvedStyle CascadeResolver::resolve(dom::Element const* element, ResolvedStyle const& parent) {
  if (element)
    if (uint32_t const* hit = cached_.find_in_walk(element)) return cached_style(*hit);
  if (!element || !is_connected(*element)) return inherited_style(parent);
  uint64_t const serial = css::match_serial(*element);
  bool const share = shareable(*element, serial);
  ShareKey key;
  if (share) {
    key = share_key(serial, parent);
    if (auto found = shared_.find(key); found != shared_.end()) {
      if (cached_.insert(element, found->second.style | kSharedBit)) keys_.push_back(element);
      return shared_styles_.at(found->second.style);
    }
  }
  ResolvedStyle style = inherited_style(parent);
  apply_element_presets(*element, style.computed);
  collect_cascade(*element, cascade_);
  install_custom_properties(style, parent);
  apply_passes(style, parent);
  uint32_t slot = 0;
  if (share && shared_.size() < kMaxShared) {
    uint32_t const index = shared_styles_.add(style);
    shared_.emplace(key, Shared{index, parent.custom_properties});
    slot = index | kSharedBit;
  } else {
    slot = styles_.add(style);
  }
  if (cached_.insert(element, slot)) keys_.push_back(element);
  return style;
}

// In the resolver's document tree. Walks up only to the first ancestor with a cached style (which
// was connected when it was resolved), so resolving a tree from the root down costs one step per
// element however deep the tree is.
bool CascadeResolver::is_connected(dom::Element const& element) const {
  if (!document_ || element.owner_document() != document_) return false;
  for (dom::Node const* n = element.parent(); n; n = n->parent()) {
    if (n == document_) return true;
    if (n->is_element() && cached_.contains(static_cast<dom::Element const*>(n))) return true;
  }
  return false;
}

void CascadeResolver::install_custom_properties(ResolvedStyle& style, ResolvedStyle const& parent) {
  if (!cascade_.customs.empty()) style.custom_properties = custom_maps_.map(parent.custom_properties, cascade_.customs);
}

// ---------------------------------------------------------------------------------------------
// 3. Passes.

void CascadeResolver::apply_passes(ResolvedStyle& style, ResolvedStyle const& parent) {
  std::vector<CascadeItem> const& items = cascade_.items;
  side_styles_ = css::BorderStyle{};
  side_styles_given_ = false;
  // The font size first, measuring em against the parent's size.
  ApplyContext const fonts = context(&parent, em_of(style.computed));
  for (CascadeItem const& item : items)
    if (is_longhand(item, css::PropertyId::FontSize)) apply_item(item, style, fonts);
  // Then colour, so that currentcolor in every other property sees the element's own.
  for (CascadeItem const& item : items)
    if (is_longhand(item, css::PropertyId::Color)) apply_item(item, style, fonts);
  style.animated.border_color = style.animated.color;  // the initial border colour is currentcolor
  // The rest against the element's own font size.
  ApplyContext const rest = context(&parent, em_of(style.computed));
  for (CascadeItem const& item : items)
    if (!is_longhand(item, css::PropertyId::FontSize) && !is_longhand(item, css::PropertyId::Color))
      apply_item(item, style, rest);
  finish_borders(style);
}

void CascadeResolver::apply_item(CascadeItem const& item, ResolvedStyle& style, ApplyContext const& context) {
  if (item.value) {
    apply_longhand(item.longhand, *item.value, style, context);
    return;
  }
  css::Declaration const& d = *item.declaration;
  // var() or calc(): substituted, evaluated and parsed again as a declaration of its property.
  if (css::Declarations const* list = texts_.declarations(d.id, d.raw, style.custom_properties, context.lengths))
    for (css::Declaration const& reparsed : *list)
      if (reparsed.is_parsed() && reparsed.id == d.id)
        apply_part(d.id, reparsed.parsed->value, item.longhand, style, context);
}

// A declaration of `id` applied to one of its longhands: its own record, or the part of a
// shorthand's record that the longhand takes.
void CascadeResolver::apply_part(css::PropertyId id, css::PropertyValue const& record, css::Longhand longhand,
                                 ResolvedStyle& style, ApplyContext const& context) {
  if (css::PropertyValue const* value = css::longhand_record(id, record, longhand, part_))
    apply_longhand(longhand, *value, style, context);
}

void CascadeResolver::apply_longhand(css::Longhand longhand, css::PropertyValue const& value, ResolvedStyle& style,
                                     ApplyContext const& context) {
  int const side = side_style_index(longhand);
  if (side < 0) {
    apply_declaration(css::property_of(longhand), value, style, context);
    return;
  }
  auto const* keyword = std::get_if<css::KeywordValue>(&value);
  if (!keyword || css::kw::is_global(keyword->id)) return;
  css::ValueId* sides[] = {&side_styles_.top, &side_styles_.right, &side_styles_.bottom, &side_styles_.left};
  *sides[side] = keyword->id;
  side_styles_given_ = true;
}

// The four side styles become one border style for the sides that have one; four equal side
// colours fold into the border colour.
void CascadeResolver::finish_borders(ResolvedStyle& style) const {
  if (side_styles_given_) apply_border_side_styles(side_styles_, style.computed);
  fold_border_colors(style.animated);
}

// ---------------------------------------------------------------------------------------------
// 4. var() and calc() texts.

// What a rejected value gives once substituted, evaluated and parsed; a text the parser rejects
// changes nothing.
void CascadeResolver::apply_substituted(css::PropertyId id, std::string_view raw, ResolvedStyle& style,
                                        ApplyContext const& context) {
  if (css::Declarations const* list = texts_.declarations(id, raw, style.custom_properties, context.lengths))
    for (css::Declaration const& d : *list)
      if (d.is_parsed() && d.id > css::PropertyId::Custom) apply_declaration(d.id, d.parsed->value, style, context);
}

// ---------------------------------------------------------------------------------------------
// 5. Overlays.

void CascadeResolver::apply_declarations(css::Declarations const* list, ResolvedStyle& style) {
  if (!list) return;
  ApplyContext const context = this->context(nullptr, em_of(style.computed));
  // The map this call made, changed in place while nothing but the style holds it: a list of many
  // custom properties copies the map once, not once per declaration.
  std::shared_ptr<CustomPropertyMap> own;
  for (css::Declaration const& d : *list) {
    if (d.is_custom()) {
      if (!std::string_view(d.name).starts_with("--")) continue;
      bool const private_map = own && own == style.custom_properties && own.use_count() == 2;
      if (!private_map) {
        own = style.custom_properties ? std::make_shared<CustomPropertyMap>(*style.custom_properties)
                                      : std::make_shared<CustomPropertyMap>();
        style.custom_properties = own;
      }
      own->insert_or_assign(std::string(d.name), std::string(d.raw));
    } else if (d.is_parsed()) {
      apply_declaration(d.id, d.parsed->value, style, context);
    } else if (d.id > css::PropertyId::Custom && holds_var_or_calc(d.raw)) {
      apply_substituted(d.id, d.raw, style, context);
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
