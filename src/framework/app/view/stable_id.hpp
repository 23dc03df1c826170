// Node identities: FNV-1a 64 over parent id, kind and key or source position.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "quorvex/source_location.hpp"
#include "quorvex/view.hpp"

namespace quorvex::detail {

struct Fnv1a {
  uint64_t hash = kRootStableId;  // the FNV-1a 64 offset basis

  void byte(uint8_t b) { hash = (hash ^ b) * 0x100000001b3ull; }
  void bytes(std::string_view text) {
    for (char c : text) byte(static_cast<uint8_t>(c));
  }
  // Eight bytes, least significant first.
  void u64(uint64_t value) {
    for (int i = 0; i < 8; ++i) byte(static_cast<uint8_t>(value >> (8 * i)));
  }
};

// The hash of a child before its position is mixed in: parent id, kind, then the key, or for an
// empty key the source file name, line and column (a default location mixes 16 zero bytes).
uint64_t child_hash_base(StableId parent, WidgetKind kind, std::string_view key, SourceLocation const& location);

// child_hash_base for the children of one parent, remembering per kind the hash after the
// parent id and kind, and after the last source file, so a child costs only its key (or its
// line and column) to hash.
class ChildHashCache {
 public:
  void reset() { known_ = 0; }
  uint64_t base(StableId parent, WidgetKind kind, std::string_view key, SourceLocation const& location);

 private:
  struct PerKind {
    uint64_t prefix = 0;         // after the parent id and the kind
    char const* file = nullptr;  // the file name last mixed after `prefix`
    uint64_t after_file = 0;
  };
  std::array<PerKind, 16> kinds_{};
  uint32_t known_ = 0;  // bit k: kinds_[k].prefix is set
};

// Mixes a sibling position (cursor + 1) into a base hash.
uint64_t mix_position(uint64_t base, uint64_t cursor);

// "qvx-" and the id as 16 lower-case hexadecimal digits.
std::string element_id_for(StableId id);

}  // namespace quorvex::detail
