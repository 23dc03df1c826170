// Images from encoded data (PNG, JPEG, BMP, GIF, TGA), decoded to RGBA.
//
// The decoder (Debian libstb-dev, header only) is compiled here with internal linkage and
// its allocations routed through the accounted allocator. Formats nobody asks for are left
// out to keep the surface exposed to untrusted files small.
#include <climits>
#include <cstdio>
#include <vector>

#include "vg/context_impl.hpp"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_PSD
#define STBI_NO_HDR
#define STBI_NO_PIC
#define STBI_NO_PNM
#define STBI_NO_STDIO
#define STBI_MALLOC(size) quorvex::mem::allocate((size), 16)
#define STBI_REALLOC(block, size) quorvex::mem::reallocate((block), (size), 16)
#define STBI_FREE(block) quorvex::mem::deallocate(block)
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

namespace quorvex::vg {
namespace {

// Larger images are refused before decoding, so a forged header cannot make the decoder
// allocate gigabytes.
constexpr int kMaxImageSide = 16384;
constexpr int64_t kMaxImagePixels = int64_t(1) << 26;

bool acceptable(int w, int h) {
    return w > 0 && h > 0 && w <= kMaxImageSide && h <= kMaxImageSide && int64_t(w) * h <= kMaxImagePixels;
}

}  // namespace

int32_t Context::create_image_from_memory(uint8_t const* data, size_t size, ImageFlags flags) {
    if (!data || size == 0 || size > size_t(INT_MAX)) return 0;
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(data, int(size), &w, &h, &channels) || !acceptable(w, h)) return 0;
    stbi_uc* pixels = stbi_load_from_memory(data, int(size), &w, &h, &channels, 4);
    if (!pixels) return 0;
    int32_t const id = acceptable(w, h) ? create_image_rgba(w, h, flags, pixels) : 0;
    stbi_image_free(pixels);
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
