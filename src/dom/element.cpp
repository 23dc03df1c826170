// Attributes and character data.
#include "dom/internal.hpp"

namespace quorvex::dom {

std::string_view Attribute::local_name() const {
  if (ns_ == AttrNamespace::None) return name_;
  size_t colon = name_.find(':');
  return colon == std::string_view::npos ? name_ : name_.substr(colon + 1);
}

namespace {
bool name_matches(Element const& e, std::string_view stored, std::string_view query) {
  return e.is_html() ? ascii_iequal(stored, query) : stored == query;
}
}  // namespace

Attribute* Element::find_mutable(std::string_view name) {
  for (Attribute& a : attrs_)
    if (name_matches(*this, a.name_, name)) return &a;
  return nullptr;
}

Attribute const* Element::find_attribute(std::string_view name) const {
  return const_cast<Element*>(this)->find_mutable(name);
}

std::string_view Element::get_attribute(std::string_view name) const {
  Attribute const* a = find_attribute(name);
  return a ? a->value() : std::string_view();
}

void Element::refresh_cached_indexes() {
  id_index_ = class_index_ = UINT32_MAX;
  for (size_t i = attrs_.size(); i-- > 0;) {
    std::string_view n = attrs_[i].name_;
    if (n == "id")
      id_index_ = uint32_t(i);
    else if (n == "class")
      class_index_ = uint32_t(i);
  }
}

std::string_view Element::id() const {
  return id_index_ == UINT32_MAX ? std::string_view() : attrs_[id_index_].value();
}

std::string_view Element::class_name() const {
  return class_index_ == UINT32_MAX ? std::string_view() : attrs_[class_index_].value();
}

bool Element::set_attribute(std::string_view name, std::string_view value) {
  if (!valid_name(name)) return false;
  try {
    std::string_view stored;
    if (Attribute* a = find_mutable(name)) {
      if (a->value() == value) return true;  // unchanged: no notification
      a->value_.assign(value.data(), value.size());
      stored = a->name_;
    } else {
      NameTable& names = TreeAccess::names(owner_document());
      stored = is_html() ? names.intern_lower(name) : names.intern(name);
      AttrNamespace ns = AttrNamespace::None;
      attrs_.push_back(TreeAccess::make_attribute(stored, value, ns));
      refresh_cached_indexes();
    }
    TreeAccess::notify_attribute_changed(this, stored);
    return true;
  } catch (std::bad_alloc const&) {
    return false;
  }
}

bool Element::remove_attribute(std::string_view name) {
  for (size_t i = 0; i < attrs_.size(); ++i) {
    if (!name_matches(*this, attrs_[i].name_, name)) continue;
    std::string_view stored = attrs_[i].name_;  // interned: outlives the attribute
    attrs_.erase(attrs_.begin() + long(i));
    refresh_cached_indexes();
    TreeAccess::notify_attribute_changed(this, stored);
    return true;
  }
  return false;
}

bool CharacterData::set_data(std::string_view data) {
  try {
    data_.assign(data.data(), data.size());
    return true;
  } catch (std::bad_alloc const&) {
    return false;
  }
}

}  // namespace quorvex::dom
