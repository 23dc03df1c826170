// Encoded image bytes into the vector core's image decoder.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "vg/recording_backend.hpp"
#include "vg/vg.hpp"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    using namespace quorvex::vg;
    static std::unique_ptr<Context> ctx = Context::create(std::make_unique<RecordingBackend>());
    int32_t const id = ctx->create_image_from_memory(data, size, ImageFlags::None);
    if (id > 0) {
        quorvex::Size const s = ctx->image_size(id);
        if (s.w <= 0 || s.h <= 0) __builtin_trap();
        ctx->delete_image(id);
    }
    return 0;
}
