// Encoded image bytes into the vector core's image decoder (with a smaller size limit than
// the context uses, so the fuzzer spends its time on the formats rather than on big images).
#include <cstddef>
#include <cstdint>

#include "vg/image_decode.hpp"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  using namespace quorvex::vg;
  DecodedImage image;
  if (decode_image(data, size, int64_t(1) << 20, image)) {
    if (!image.pixels || image.w <= 0 || image.h <= 0) __builtin_trap();
    // Touch the last pixel: the buffer must hold w * h * 4 bytes.
    volatile uint8_t last = image.pixels[size_t(image.w) * size_t(image.h) * 4 - 1];
    (void)last;
    free_decoded_image(image);
  }
  return 0;
}
