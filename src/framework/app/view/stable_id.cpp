/*
 * Computes node ids by hashing parent, kind and key or source position, and formats them as
 * element ids. ChildHashCache resumes from stored intermediate hashes, so it must feed the same
 * bytes in the same order as child_hash_base, or ids would depend on which of the two ran.
 */
#include "framework/app/view/stable_id.hpp"

namespace quorvex::detail {

uint64_t child_hash_base(StableId parent, WidgetKind kind, std::string_view key, SourceLocation const& location) {
  Fnv1a h;
  h.u64(parent);
  h.u64(static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(kind))));
  if (!key.empty()) {
    h.bytes(key);
  } else {
    h.bytes(location.file_name());
    h.u64(location.line());
    h.u64(location.column());
  }
  return h.hash;
}

uint64_t ChildHashCache::base(StableId parent, WidgetKind kind, std::string_view key, SourceLocation const& location) {
  auto const k = static_cast<uint32_t>(kind);
  if (k >= kinds_.size()) return child_hash_base(parent, kind, key, location);
  PerKind& cached = kinds_[k];
  if (!(known_ & (1u << k))) {
    Fnv1a h;
    h.u64(parent);
    h.u64(static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(kind))));
    cached = PerKind{h.hash, nullptr, 0};
    known_ |= 1u << k;
  }
  if (!key.empty()) {
    Fnv1a h{cached.prefix};
    h.bytes(key);
    return h.hash;
  }
  char const* const file = location.file_name();
  // Compares pointers, not text: an equal name at another address is only hashed again, with the
  // same result. A new prefix sets the pointer to null, so after_file is recomputed for it.
  if (cached.file != file) {
    Fnv1a h{cached.prefix};
    h.bytes(file);
    cached.file = file;
    cached.after_file = h.hash;
  }
  Fnv1a h{cached.after_file};
  h.u64(location.line());
  h.u64(location.column());
  return h.hash;
}

uint64_t mix_position(uint64_t base, uint64_t cursor) {
  Fnv1a h{base};
  h.u64(cursor + 1);
  return h.hash;
}

std::string element_id_for(StableId id) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "qvx-0000000000000000";
  for (int i = 0; i < 16; ++i) out[4 + i] = kHex[(id >> (60 - 4 * i)) & 0xf];
  return out;
}

}  // namespace quorvex::detail
