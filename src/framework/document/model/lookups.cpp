// Document lookups and the attribute-list check.
//
// Sections: 1 lookups, 2 the attribute-list check.
#include "framework/document/model/lookups.hpp"

#include <cstdlib>
#include <string>

#include "framework/document/model/blocks.hpp"
#include "framework/style/keyframes.hpp"

namespace quorvex::detail {

// ---------------------------------------------------------------------------------------------
// 1. Lookups.

dom::Element* first_descendant_input(dom::Element* element) { return first_descendant_tag(element, "input"); }

dom::Element* first_descendant_tag(dom::Element* element, std::string_view tag) {
  if (!element) return nullptr;
  // Pre-order over the element and its element descendants.
  for (dom::Node* n = element; n; n = n->next_in_tree(element))
    if (n->is_element() && n->as_element()->qualified_name() == tag) return n->as_element();
  return nullptr;
}

KeyframeSet const* find_keyframes(DocumentImpl const& doc, uint32_t name_id) {
  return name_id == 0 ? nullptr : find_keyframes(doc.styles.rules.keyframe_sets, name_id);
}

bool focused_text_control(DocumentImpl& doc, Block*& block) {
  block = nullptr;
  if (!valid_block_index(doc.model.blocks, doc.input.focused_block)) return false;
  Block& b = doc.model.blocks[size_t(doc.input.focused_block)];
  if (!b.accepts_text) return false;
  block = &b;
  return true;
}

// ---------------------------------------------------------------------------------------------
// 2. The attribute-list check.
//
// The list is read as a chain: first and last attribute, and per attribute its owner and its
// previous and next links. Our DOM keeps an element's attributes in one array it owns, so the
// links and the owner follow from the array; the walk checks them as read all the same, and a
// walk longer than 64 attributes is reported as too long, as the check has always done.

namespace {

constexpr size_t kMaxChain = 64, kReportedBlocks = 3, kReportedAttrs = 8;

struct AttrLinks {
  dom::Attribute const* self = nullptr;
  dom::Attribute const* prev = nullptr;
  dom::Attribute const* next = nullptr;
  dom::Element const* owner = nullptr;
};

class AttrChain {
 public:
  explicit AttrChain(dom::Element const* element) : element_(element), attrs_(element->attributes()) {}
  dom::Attribute const* first() const { return attrs_.empty() ? nullptr : &attrs_.front(); }
  dom::Attribute const* last() const { return attrs_.empty() ? nullptr : &attrs_.back(); }
  AttrLinks links(dom::Attribute const* a) const {
    size_t i = size_t(a - attrs_.data());
    return {a, i > 0 ? &attrs_[i - 1] : nullptr, i + 1 < attrs_.size() ? &attrs_[i + 1] : nullptr, element_};
  }

 private:
  dom::Element const* element_;
  std::span<dom::Attribute const> attrs_;
};

// The failure text, or null for a sound list.
char const* check_chain(dom::Element const* element, AttrChain const& chain) {
  dom::Attribute const *first = chain.first(), *last = chain.last();
  if ((first == nullptr) != (last == nullptr)) return "first/last nullness mismatch";
  dom::Attribute const* before = nullptr;
  size_t count = 0;
  for (dom::Attribute const* a = first; a;) {
    AttrLinks l = chain.links(a);
    if (l.prev != before) return "prev link broken";
    if (l.owner != element) return "owner mismatch";
    if (++count > kMaxChain) return "chain too long/cyclic";
    before = a;
    a = l.next;
  }
  if (before != last) return "last_attr mismatch";
  return nullptr;
}

// The DOM interns names without numeric ids; reports show the name's FNV-1a hash instead.
unsigned name_id(std::string_view name) { return animation_name_id(name); }

std::string class_list(dom::Element const* element) {
  std::string out;
  for_each_class_token(element->class_name(), [&out](std::string_view c) {
    out.append(c).push_back(' ');
    return false;
  });
  return out;
}

void report_corrupt(std::FILE* out, std::string_view site, size_t index, Block const& b, dom::Element const* element,
                    AttrChain const& chain, char const* failure) {
  std::string site_s(site), cls = class_list(element), id(element->id());
  std::fprintf(out,
               "[attrcheck:%s] CORRUPT block=%zu tag=%s id=%s cls=%s elem=%p ntype=%d nlocal=%u first=%p last=%p: %s\n",
               site_s.c_str(), index, b.tag.c_str(), id.c_str(), cls.c_str(), static_cast<void const*>(element),
               int(element->kind()), name_id(element->local_name()), static_cast<void const*>(chain.first()),
               static_cast<void const*>(chain.last()), failure);
  size_t k = 0;
  for (dom::Attribute const* a = chain.first(); a && k < kReportedAttrs; ++k) {
    AttrLinks l = chain.links(a);
    std::string_view v = a->value();
    std::string value = v.data() ? std::string(v.substr(0, 32)) : std::string("<null>");
    std::fprintf(out, "    attr[%zu]=%p name=%u owner=%p%s prev=%p next=%p value=%.32s\n", k,
                 static_cast<void const*>(a), name_id(a->local_name()), static_cast<void const*>(l.owner),
                 l.owner == element ? "(self)" : "(OTHER)", static_cast<void const*>(l.prev),
                 static_cast<void const*>(l.next), value.c_str());
    a = l.next;
  }
  std::fflush(out);
}

bool attr_check_enabled() {
  static bool const enabled = std::getenv("QUORVEX_ATTR_CHECK") != nullptr;
  return enabled;
}

}  // namespace

size_t validate_attr_lists(DocumentImpl const& doc, std::string_view site, std::FILE* out) {
  size_t corrupt = 0;
  for (size_t i = 0; i < doc.model.blocks.size(); ++i) {
    dom::Element const* element = doc.styles.style_store.element_of(doc.model.blocks[i].element);
    if (!element) continue;
    AttrChain chain(element);
    char const* failure = check_chain(element, chain);
    if (!failure) continue;
    if (corrupt < kReportedBlocks) report_corrupt(out, site, i, doc.model.blocks[i], element, chain, failure);
    ++corrupt;
  }
  std::string site_s(site);
  std::fprintf(out, "[attrcheck:%s] swept %zu blocks, %zu corrupt\n", site_s.c_str(), doc.model.blocks.size(), corrupt);
  std::fflush(out);
  return corrupt;
}

void debug_validate_attr_lists(DocumentImpl const& doc, std::string_view site) {
  if (attr_check_enabled()) validate_attr_lists(doc, site, stderr);
}

}  // namespace quorvex::detail
