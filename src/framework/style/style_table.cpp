/*
 * Fills and edits a table whose items share style entries. A style not recognised by its address
 * is looked up by a hash of its bytes and source number, confirmed byte by byte, and appended when
 * nothing matches. The entries, the style pointers and both indexes use the same entry numbers, so
 * they must grow and be emptied together.
 */
#include "framework/style/style_table.hpp"

#include <cstring>

namespace quorvex::detail {

namespace {

uint64_t mix(uint64_t h, uint64_t w) {
  h = (h ^ w) * 0x9e3779b97f4a7c15ull;
  // Multiplying carries bits upwards only, so the high ones are folded back into the low ones.
  return h ^ (h >> 31);
}

// Every byte of the style (styles are plain data whose bytes are all initialised).
uint64_t style_sum(ComputedStyle const& s) {
  uint64_t h = 0x6a09e667f3bcc909ull;
  auto const* p = reinterpret_cast<unsigned char const*>(&s);
  size_t k = 0;
  for (; k + 8 <= sizeof s; k += 8) {
    uint64_t w;
    std::memcpy(&w, p + k, 8);
    h = mix(h, w);
  }
  if (k < sizeof s) {
    uint64_t w = 0;
    std::memcpy(&w, p + k, sizeof s - k);
    h = mix(h, w);
  }
  return h;
}

bool same_bytes(ComputedStyle const& a, ComputedStyle const& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

StyleTable::StyleTable(std::vector<ComputedStyle> const& styles) {
  of_.reserve(styles.size());
  for (ComputedStyle const& s : styles) of_.push_back(intern(s, kOwnSource));
}

void StyleTable::clear() {
  of_.clear();
  entries_.clear();
  styles_.clear();
  by_sum_.clear();
  by_address_.clear();
}

uint32_t StyleTable::intern(ComputedStyle const& style, uint32_t source) {
  uint64_t const key = mix(style_sum(style), source);
  // The number is claimed before its entry exists; the push below must make exactly that entry.
  auto const [it, made] = by_sum_.try_emplace(key, uint32_t(entries_.size()));
  if (!made) {
    Entry const& e = entries_[it->second];
    uint32_t const wanted = source == kOwnSource ? it->second : source;
    if (e.source == wanted && same_bytes(e.style, style)) return it->second;
    // Another style with the same key (a chance of about 2^-64): an entry of its own, unlisted.
  }
  uint32_t const n = uint32_t(entries_.size());
  entries_.push_back(Entry{style, source == kOwnSource ? n : source});
  styles_.push_back(&entries_.back().style);
  return n;
}

void StyleTable::push_back(ComputedStyle const& style) {
  auto const it = by_address_.find(&style);
  // Another style may have taken this address since, so the bytes decide; on a mismatch the
  // address is given its new entry.
  if (it != by_address_.end() && same_bytes(*styles_[it->second], style)) {
    of_.push_back(it->second);
    return;
  }
  uint32_t const e = intern(style, kOwnSource);
  by_address_[&style] = e;
  of_.push_back(e);
}

void StyleTable::assign(size_t i, ComputedStyle const& style) {
  uint32_t const source = entries_[of_[i]].source;
  if (same_bytes(*styles_[of_[i]], style)) return;
  of_[i] = intern(style, source);
}

void StyleTable::rebase(size_t i, ComputedStyle const& source, ComputedStyle const& style) {
  // The source goes in first because the style's entry records its number.
  of_[i] = intern(style, intern(source, kOwnSource));
}

}  // namespace quorvex::detail
