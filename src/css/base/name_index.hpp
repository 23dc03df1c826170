// Lookup of a name in a fixed table, ASCII case-insensitively, in one hash probe sequence: the
// property, keyword and unit tables are searched this way for every token that names one.
#pragma once
#ifndef QUORVEX_CSS_INTERNAL
#error "internal header of the CSS library: include css/css.hpp instead"
#endif

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/text.hpp"

namespace quorvex::css::detail {

class NameIndex {
 public:
  // `names` outlive the index; empty names are skipped. A name's value is `first_value` plus its
  // position in `names`.
  template <class Names>
  NameIndex(Names const& names, uint32_t first_value = 0) {
    size_t count = 0;
    for (std::string_view n : names) count += !n.empty();
    size_t capacity = 16;
    while (capacity < count * 2) capacity *= 2;
    slots_.resize(capacity);
    uint32_t value = first_value;
    for (std::string_view n : names) {
      if (!n.empty()) insert(n, value);
      ++value;
    }
  }

  // The value of `name`, or `missing` when the table does not have it.
  uint32_t find(std::string_view name, uint32_t missing) const {
    if (name.empty() || name.size() > kMaxLength) return missing;
    uint32_t const h = hash(name);
    size_t const mask = slots_.size() - 1;
    for (size_t s = h & mask; !slots_[s].name.empty(); s = (s + 1) & mask)
      if (slots_[s].hash == h && ascii_iequals(slots_[s].name, name)) return slots_[s].value;
    return missing;
  }

 private:
  static constexpr size_t kMaxLength = 64;
  struct Slot {
    std::string_view name;
    uint32_t hash = 0, value = 0;
  };
  std::vector<Slot> slots_;

  static uint32_t hash(std::string_view name) { return text_hash(name, true); }
  void insert(std::string_view name, uint32_t value) {
    uint32_t const h = hash(name);
    size_t const mask = slots_.size() - 1;
    size_t s = h & mask;
    while (!slots_[s].name.empty()) s = (s + 1) & mask;
    slots_[s] = {name, h, value};
  }
};

}  // namespace quorvex::css::detail
