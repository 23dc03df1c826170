// Images from encoded data (PNG, JPEG, BMP, GIF, TGA), decoded to RGBA.
//
// The decoder (Debian libstb-dev, header only) is compiled here with internal linkage and
// its allocations routed through the accounted allocator. Formats nobody asks for are left
// out to keep the surface exposed to untrusted files small.
//
// Sections: decode budget | the decoder | checks before decoding | decode_image | Context images |
// zlib streams
#include <climits>
#include <cstdio>
#include <vector>

#include "vg/image_decode.hpp"

#include "vg/context_impl.hpp"

// ---- Decode budget ----------------------------------------------------------------------------
//
// Lengths inside a file (a PNG chunk's, say) can claim far more than the file holds, and the
// decoder allocates what they claim before it finds the data missing. Every allocation of one
// decode is therefore counted against what an image of the declared size can need; a request
// past that is refused (the decoder then fails cleanly) before anything is allocated.
namespace quorvex::vg {
namespace {

struct DecodeBudget {
  uint64_t limit = 0;
  uint64_t live = 0;
};

// The decode running on this thread; null outside decode_image (blocks freed later, such as
// the returned pixels, are then not counted).
thread_local DecodeBudget* t_budget = nullptr;

// Each block starts with its size, so frees and reallocations can be counted.
constexpr size_t kBlockHeader = 16;

size_t block_size(void* block) { return *reinterpret_cast<size_t*>(static_cast<unsigned char*>(block) - kBlockHeader); }

// Live bytes once a block of old_size is given up (blocks from before the budget count as 0).
uint64_t live_without(uint64_t old_size) { return t_budget->live > old_size ? t_budget->live - old_size : 0; }

bool within_budget(uint64_t old_size, uint64_t new_size) {
  return !t_budget || (new_size <= t_budget->limit && live_without(old_size) <= t_budget->limit - new_size);
}

void count(uint64_t old_size, uint64_t new_size) {
  if (t_budget) t_budget->live = live_without(old_size) + new_size;
}

void* budget_reallocate(void* block, size_t size) {
  size_t const old_size = block ? block_size(block) : 0;
  if (size > SIZE_MAX - kBlockHeader || !within_budget(old_size, size)) return nullptr;
  void* base = block ? static_cast<unsigned char*>(block) - kBlockHeader : nullptr;
  auto* fresh = static_cast<unsigned char*>(mem::reallocate(base, size + kBlockHeader, 16));
  if (!fresh) return nullptr;
  *reinterpret_cast<size_t*>(fresh) = size;
  count(old_size, size);
  return fresh + kBlockHeader;
}

void* budget_allocate(size_t size) { return budget_reallocate(nullptr, size); }

void budget_free(void* block) {
  if (!block) return;
  count(block_size(block), 0);
  mem::deallocate(static_cast<unsigned char*>(block) - kBlockHeader);
}

// Installs a budget for the decoder calls made while it lives.
class BudgetScope {
 public:
  explicit BudgetScope(uint64_t limit) : budget_{limit, 0}, outer_(t_budget) { t_budget = &budget_; }
  ~BudgetScope() { t_budget = outer_; }
  BudgetScope(BudgetScope const&) = delete;
  BudgetScope& operator=(BudgetScope const&) = delete;

 private:
  DecodeBudget budget_;
  DecodeBudget* outer_;
};

// Reading a header needs only the decoder's fixed tables.
constexpr uint64_t kHeaderBudget = uint64_t(1) << 20;

// What decoding a w x h image from `input` bytes may need at most: twice the input (a PNG's
// image data is gathered into one buffer that doubles as it grows), a few working planes per
// pixel (inflated rows of up to 8 bytes a pixel, JPEG coefficients and component planes, the
// output and its conversion to RGBA) over the image padded to whole 32-pixel blocks, and the
// fixed tables (JPEG Huffman tables, GIF code tables, a TGA palette).
uint64_t decode_budget(int w, int h, size_t input) {
  constexpr uint64_t kBytesPerPixel = 48;
  uint64_t const padded = uint64_t(w + 32) * uint64_t(h + 32);
  return 2 * uint64_t(input) + kBytesPerPixel * padded + (uint64_t(1) << 20);
}

}  // namespace
}  // namespace quorvex::vg

// ---- The decoder ------------------------------------------------------------------------------

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_PSD
#define STBI_NO_HDR
#define STBI_NO_PIC
#define STBI_NO_PNM
#define STBI_NO_STDIO
#define STBI_MALLOC(size) quorvex::vg::budget_allocate(size)
#define STBI_REALLOC(block, size) quorvex::vg::budget_reallocate((block), (size))
#define STBI_FREE(block) quorvex::vg::budget_free(block)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wpedantic"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

// ---- Checks before decoding -------------------------------------------------------------------

namespace quorvex::vg {
namespace {

// Larger images are refused before decoding, so a forged header cannot make the decoder
// allocate gigabytes.
bool acceptable(int w, int h, int64_t max_pixels) {
  return w > 0 && h > 0 && w <= kMaxDecodedSide && h <= kMaxDecodedSide && int64_t(w) * h <= max_pixels;
}

// The packaged decoder builds JPEG Huffman tables without checking that a table lists at most
// 256 codes, and writes past its tables when one lists more. Every byte pair that could be
// read as a table-definition marker (FF C4) is checked here the way the decoder would read
// it; a file with any oversized table is refused. Checking every occurrence, not only real
// markers, can only refuse more, never less.
bool jpeg_huffman_tables_fit(uint8_t const* data, size_t size) {
  // The decoder takes a file for a JPEG when it starts with FF bytes followed by D8.
  size_t start = 0;
  while (start < size && data[start] == 0xFF) ++start;
  if (start == 0 || start >= size || data[start] != 0xD8) return true;
  auto byte_at = [&](size_t i) -> uint32_t { return i < size ? data[i] : 0; };  // 0 past the end, as the decoder reads
  for (size_t m = 0; m + 1 < size; ++m) {
    if (data[m] != 0xFF || data[m + 1] != 0xC4) continue;
    size_t pos = m + 2;
    int64_t left = int64_t(byte_at(pos) << 8 | byte_at(pos + 1)) - 2;
    pos += 2;
    while (left > 0) {
      ++pos;  // table class and id
      uint32_t codes = 0;
      for (int i = 0; i < 16; ++i) codes += byte_at(pos++);
      if (codes > 256) return false;
      pos += codes;
      left -= 17 + int64_t(codes);
      if (pos > size + 17) break;  // ran off the end: the decoder fails here too
    }
  }
  return true;
}

}  // namespace

// ---- decode_image -----------------------------------------------------------------------------

bool decode_image(uint8_t const* data, size_t size, int64_t max_pixels, DecodedImage& out) {
  out = DecodedImage{};
  if (!data || size == 0 || size > size_t(INT_MAX)) return false;
  if (!jpeg_huffman_tables_fit(data, size)) return false;
  int w = 0, h = 0, channels = 0;
  {
    BudgetScope const scope(kHeaderBudget);
    if (!stbi_info_from_memory(data, int(size), &w, &h, &channels) || !acceptable(w, h, max_pixels)) return false;
  }
  stbi_uc* pixels = nullptr;
  {
    BudgetScope const scope(decode_budget(w, h, size));
    pixels = stbi_load_from_memory(data, int(size), &w, &h, &channels, 4);
  }
  if (!pixels) return false;
  if (!acceptable(w, h, max_pixels)) {
    stbi_image_free(pixels);
    return false;
  }
  out.pixels = pixels;
  out.w = w;
  out.h = h;
  return true;
}

// ---- Context images ---------------------------------------------------------------------------

void free_decoded_image(DecodedImage& image) {
  if (image.pixels) stbi_image_free(image.pixels);
  image = DecodedImage{};
}

int32_t Context::create_image_from_memory(uint8_t const* data, size_t size, ImageFlags flags) {
  DecodedImage image;
  if (!decode_image(data, size, kMaxDecodedPixels, image)) return 0;
  int32_t const id = create_image_rgba(image.w, image.h, flags, image.pixels);
  free_decoded_image(image);
  return id;
}

int32_t Context::create_image_from_file(char const* path, ImageFlags flags) {
  if (!path) return 0;
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return 0;
  std::vector<uint8_t, mem::StdAllocator<uint8_t>> bytes;
  try {
    uint8_t buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
      if (bytes.size() + n > size_t(INT_MAX)) {
        bytes.clear();
        break;
      }
      bytes.insert(bytes.end(), buffer, buffer + n);
    }
  } catch (std::bad_alloc const&) {
    bytes.clear();
  }
  std::fclose(f);
  return create_image_from_memory(bytes.data(), bytes.size(), flags);
}

}  // namespace quorvex::vg

// ---- zlib streams -----------------------------------------------------------------------------

namespace quorvex::vg {

bool inflate_zlib(uint8_t const* data, size_t size, uint8_t* out, size_t out_size) {
  if (!data || !out || size > size_t(INT32_MAX) || out_size > size_t(INT32_MAX)) return false;
  int const written = stbi_zlib_decode_buffer(reinterpret_cast<char*>(out), int(out_size),
                                              reinterpret_cast<char const*>(data), int(size));
  return written >= 0 && size_t(written) == out_size;
}

}  // namespace quorvex::vg
