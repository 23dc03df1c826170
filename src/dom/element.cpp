// Attributes and character data.
#include <algorithm>
#include <optional>

#include "dom/internal.hpp"

namespace quorvex::dom {

// Nodes come from the document's pool in classes of 16 bytes.
static_assert(sizeof(void*) != 8 || sizeof(Element) <= 96);

std::string_view Attribute::local_name() const {
  std::string_view const name = this->name();
  if (ns_ == AttrNamespace::None) return name;
  size_t colon = name.find(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

namespace {
bool name_matches(Element const& e, std::string_view stored, std::string_view query) {
  return e.is_html() ? ascii_iequal(stored, query) : stored == query;
}
}  // namespace

Attribute* Element::find_mutable(std::string_view name) {
  for (Attribute& a : attrs_)
    if (name_matches(*this, a.name(), name)) return &a;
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
  id_index_ = class_index_ = kNoIndex;
  for (size_t i = attrs_.size(); i-- > 0;) {
    std::string_view n = attrs_[i].name();
    auto const index = uint16_t(std::min<size_t>(i, kFarIndex));
    if (n == "id")
      id_index_ = index;
    else if (n == "class")
      class_index_ = index;
  }
}

std::string_view Element::indexed_value(uint16_t index, std::string_view name) const {
  if (index == kNoIndex) return {};
  if (index < kFarIndex) return attrs_[index].value();
  for (size_t i = kFarIndex; i < attrs_.size(); ++i)
    if (attrs_[i].name() == name) return attrs_[i].value();
  return {};
}

std::string_view Element::id() const { return indexed_value(id_index_, "id"); }

std::string_view Element::class_name() const { return indexed_value(class_index_, "class"); }

// Attribute changes are all or nothing: a change is made, every layer hears of it, and when a
// layer throws the change is undone and every layer hears of the attribute once more, so that
// none keeps what it read from the undone change.
namespace {
// `undo` returns false when it could not undo (memory); the change then stands and succeeds.
bool settle_change(Element* element, std::string_view stored, auto undo) {
  if (TreeAccess::notify_attribute_changed(element, stored)) return true;
  bool undone = undo();
  TreeAccess::notify_attribute_changed(element, stored);
  return !undone;
}

// While it lives, a change of the element's `id` attribute is under way: the element leaves the
// document's id index, and comes back under the id it then has.
class IdChange {
 public:
  IdChange(Element* element, bool is_id) : element_(element), is_id_(is_id) {
    if (is_id_) TreeAccess::ids(element_->owner_document()).forget(element_);
  }
  ~IdChange() {
    if (is_id_) TreeAccess::ids(element_->owner_document()).note(element_);
  }
  IdChange(IdChange const&) = delete;
  IdChange& operator=(IdChange const&) = delete;

 private:
  Element* element_;
  bool is_id_;
};
}  // namespace

bool Element::set_attribute(std::string_view name, std::string_view value) noexcept {
  if (!valid_name(name)) return false;
  if (Attribute* a = find_mutable(name)) {
    if (a->value() == value) return true;  // unchanged: no notification
    return replace_value(*a, value);
  }
  return append_attribute(name, value);
}

bool Element::replace_value(Attribute& attribute, std::string_view value) {
  String previous;
  try {
    previous.assign(value.data(), value.size());
  } catch (std::bad_alloc const&) {
    return false;
  }
  std::string_view stored = attribute.name();
  bool const is_id = stored == "id";
  {
    IdChange const change(this, is_id);
    std::swap(attribute.value_, previous);  // `previous` now holds the old value
  }
  return settle_change(this, stored, [&] {
    if (Attribute* again = find_mutable(stored)) {
      IdChange const change(this, is_id);
      std::swap(again->value_, previous);
    }
    return true;
  });
}

bool Element::append_attribute(std::string_view name, std::string_view value) {
  std::string_view stored;
  try {
    NameTable& names = TreeAccess::names(owner_document());
    stored = is_html() ? names.intern_lower(name) : names.intern(name);
    attrs_.push_back(TreeAccess::make_attribute(stored, value, AttrNamespace::None));
  } catch (std::bad_alloc const&) {
    return false;
  }
  bool const is_id = stored == "id";
  {
    IdChange const change(this, is_id);  // the cached indexes still name the attributes before the new one
    refresh_cached_indexes();
  }
  return settle_change(this, stored, [&] {
    if (Attribute* added = find_mutable(stored)) {
      IdChange const change(this, is_id);
      attrs_.erase(attrs_.begin() + (added - attrs_.data()));
      refresh_cached_indexes();
    }
    return true;
  });
}

bool Element::remove_attribute(std::string_view name) noexcept {
  Attribute* found = find_mutable(name);
  if (!found) return false;
  size_t index = size_t(found - attrs_.data());
  std::string_view stored = found->name();  // interned: outlives the attribute
  bool const is_id = stored == "id";
  std::optional<Attribute> removed;
  {
    IdChange const change(this, is_id);
    removed.emplace(std::move(*found));
    attrs_.erase(attrs_.begin() + long(index));
    refresh_cached_indexes();
  }
  return settle_change(this, stored, [&] {
    IdChange const change(this, is_id);
    try {
      // The erase left the capacity for it, unless a layer added attributes meanwhile.
      attrs_.insert(attrs_.begin() + long(std::min(index, attrs_.size())), std::move(*removed));
    } catch (std::bad_alloc const&) {
      return false;
    }
    refresh_cached_indexes();
    return true;
  });
}

bool CharacterData::set_data(std::string_view data) noexcept {
  try {
    data_.assign(data.data(), data.size());
    return true;
  } catch (std::bad_alloc const&) {
    return false;
  }
}

}  // namespace quorvex::dom
