// Name interning and the small string helpers of the DOM.
#include <algorithm>
#include <cstring>

#include "dom/internal.hpp"

namespace quorvex::dom {

namespace {
constexpr size_t kChunkBytes = 4096;
}

NameTable::~NameTable() {
  set_.clear();
  for (Chunk* c = chunks_; c;) {
    Chunk* next = c->next;
    mem::deallocate(c);
    c = next;
  }
}

// The name's bytes after their length (see interned_name), and a NUL.
char* NameTable::store(std::string_view name) {
  if (name.size() > UINT32_MAX - 8) throw std::bad_alloc();
  auto const size = uint32_t(name.size());
  size_t need = sizeof size + name.size() + 1;
  auto write = [&](char* at) {
    std::memcpy(at, &size, sizeof size);
    std::memcpy(at + sizeof size, name.data(), name.size());
    at[sizeof size + name.size()] = 0;
    return at + sizeof size;
  };
  if (!chunks_ || chunks_->capacity - chunks_->used < need) {
    size_t capacity = need > kChunkBytes / 2 ? need : kChunkBytes;
    auto* c = static_cast<Chunk*>(mem::allocate(sizeof(Chunk) + capacity, alignof(Chunk)));
    if (!c) throw std::bad_alloc();
    c->used = 0;
    c->capacity = capacity;
    // A dedicated chunk for a large name goes behind the current one, which keeps its room.
    if (chunks_ && capacity != kChunkBytes) {
      c->next = chunks_->next;
      chunks_->next = c;
    } else {
      c->next = chunks_;
      chunks_ = c;
    }
    c->used = need;
    return write(c->data());
  }
  char* out = chunks_->data() + chunks_->used;
  chunks_->used += need;
  return write(out);
}

std::string_view NameTable::intern(std::string_view name) {
  auto it = set_.find(name);
  if (it != set_.end()) return *it;
  std::string_view stored(store(name), name.size());
  set_.insert(stored);
  return stored;
}

std::string_view NameTable::intern_lower(std::string_view name) {
  if (!has_upper(name)) return intern(name);
  char small[64];
  String big;
  char* buf = small;
  if (name.size() > sizeof small) {
    big.resize(name.size());
    buf = big.data();
  }
  for (size_t i = 0; i < name.size(); ++i) buf[i] = ascii_lower(name[i]);
  return intern(std::string_view(buf, name.size()));
}

NodePool::~NodePool() {
  for (Chunk* c = chunks_; c;) {
    Chunk* next = c->next;
    mem::deallocate(c);
    c = next;
  }
}

void* NodePool::allocate(size_t size) {
  size_t cls = (size + kGranule - 1) / kGranule;
  if (cls > kClasses) {
    void* p = mem::allocate(size, kGranule);
    if (!p) throw std::bad_alloc();
    return p;
  }
  if (FreeBlock* f = free_[cls - 1]) {
    free_[cls - 1] = f->next;
    return f;
  }
  size_t bytes = cls * kGranule;
  if (left_ < bytes) {
    // Chunks grow with the document, so small documents stay small.
    size_t chunk_size = next_chunk_;
    auto* c = static_cast<Chunk*>(mem::allocate(chunk_size, kGranule));
    if (!c) throw std::bad_alloc();
    c->next = chunks_;
    c->size = chunk_size;
    chunks_ = c;
    if (next_chunk_ < (size_t(256) << 10)) next_chunk_ *= 2;
    // Whatever remained of the previous chunk is handed to the free lists.
    while (left_ >= kGranule) {
      size_t k = std::min(left_ / kGranule, kClasses);
      release(bump_, k * kGranule);
      bump_ += k * kGranule;
      left_ -= k * kGranule;
    }
    bump_ = reinterpret_cast<char*>(c) + kGranule;  // the header fits in one granule
    left_ = chunk_size - kGranule;
  }
  void* p = bump_;
  bump_ += bytes;
  left_ -= bytes;
  return p;
}

void NodePool::release(void* block, size_t size) {
  size_t cls = (size + kGranule - 1) / kGranule;
  if (cls > kClasses) return mem::deallocate(block);
  auto* f = static_cast<FreeBlock*>(block);
  f->next = free_[cls - 1];
  free_[cls - 1] = f;
}

bool has_upper(std::string_view s) {
  for (char c : s)
    if (c >= 'A' && c <= 'Z') return true;
  return false;
}

bool ascii_iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

// Names that would not survive serialisation and re-parsing are refused.
bool valid_name(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    switch (c) {
      case ' ':
      case '\t':
      case '\n':
      case '\r':
      case '\f':
      case '\0':
      case '"':
      case '\'':
      case '<':
      case '>':
      case '/':
      case '=': return false;
      default: break;
    }
  }
  return true;
}

// ---- UTF-8 ------------------------------------------------------------------------------

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the well-formed sequence at `i` (Unicode's table of well-formed byte
// sequences: no overlongs, surrogates or code points past U+10FFFF), 0 when there is none.
size_t sequence_length(std::string_view s, size_t i) {
  auto byte = [&](size_t k) { return k < s.size() ? uint8_t(s[k]) : 0; };
  auto tail = [&](size_t k, uint8_t lo = 0x80, uint8_t hi = 0xBF) { return byte(k) >= lo && byte(k) <= hi; };
  uint8_t b = byte(i);
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return tail(i + 1) ? 2 : 0;
  if (b >= 0xE0 && b <= 0xEF) {
    uint8_t lo = b == 0xE0 ? 0xA0 : 0x80, hi = b == 0xED ? 0x9F : 0xBF;
    return tail(i + 1, lo, hi) && tail(i + 2) ? 3 : 0;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    uint8_t lo = b == 0xF0 ? 0x90 : 0x80, hi = b == 0xF4 ? 0x8F : 0xBF;
    return tail(i + 1, lo, hi) && tail(i + 2) && tail(i + 3) ? 4 : 0;
  }
  return 0;
}

// The bytes of an ill-formed sequence that one U+FFFD replaces: the lead byte and the
// continuation bytes that could still have completed it (the standard's maximal subpart).
size_t maximal_subpart(std::string_view s, size_t i) {
  uint8_t b = uint8_t(s[i]);
  size_t want = b >= 0xF0 && b <= 0xF4 ? 4 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xC2 && b <= 0xDF ? 2 : 1;
  size_t n = 1;
  while (n < want && i + n < s.size()) {
    // The prefix so far plus this byte must still begin a well-formed sequence.
    uint8_t c = uint8_t(s[i + n]);
    if (c < 0x80 || c > 0xBF) break;
    if (n == 1 &&
        ((b == 0xE0 && c < 0xA0) || (b == 0xED && c > 0x9F) || (b == 0xF0 && c < 0x90) || (b == 0xF4 && c > 0x8F)))
      break;
    ++n;
  }
  return n;
}

}  // namespace

bool valid_utf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    // Eight ASCII bytes at a time: the common case.
    while (i + 8 <= s.size()) {
      uint64_t word;
      std::memcpy(&word, s.data() + i, 8);
      if (word & 0x8080808080808080ull) break;
      i += 8;
    }
    if (i >= s.size()) break;
    if (uint8_t(s[i]) < 0x80) {  // the few bytes after the last whole word
      ++i;
      continue;
    }
    size_t n = sequence_length(s, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

void append_repaired_utf8(String& out, std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    size_t n = sequence_length(s, i);
    if (n) {
      out.append(s.data() + i, n);
      i += n;
    } else {
      out.append(kReplacement);
      i += maximal_subpart(s, i);
    }
  }
}

}  // namespace quorvex::dom
