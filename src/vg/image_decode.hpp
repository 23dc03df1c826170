// Decoding of encoded images, shared by the context and the decoder's fuzz target.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvex::vg {

// Default limits: images over 16384 px a side or 64 M px are refused before decoding.
inline constexpr int32_t kMaxDecodedSide = 16384;
inline constexpr int64_t kMaxDecodedPixels = int64_t(1) << 26;

// Straight RGBA pixels owned by the decoder; release with free_decoded_image.
struct DecodedImage {
  uint8_t* pixels = nullptr;
  int32_t w = 0, h = 0;
};

// False for unreadable, corrupt or oversized data (more than max_pixels, or a side over
// kMaxDecodedSide). The memory a decode uses is bounded by what an image of the declared size
// can need (a few dozen bytes a pixel, twice the input and fixed tables): lengths in the file
// that claim more are refused before anything is allocated. Safe to call from several threads.
bool decode_image(uint8_t const* data, size_t size, int64_t max_pixels, DecodedImage& out);
void free_decoded_image(DecodedImage& image);

// Inflates a zlib stream (with its header) into exactly out_size bytes of `out`; false when the
// stream is corrupt or does not inflate to exactly that size.
bool inflate_zlib(uint8_t const* data, size_t size, uint8_t* out, size_t out_size);

}  // namespace quorvex::vg
