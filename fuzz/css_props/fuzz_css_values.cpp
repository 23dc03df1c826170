// Property value parsers and serializers on arbitrary text: the first byte picks the property.
// A value that parses must serialize, and the colour reader must agree with itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "css/values.hpp"

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  if (size == 0) return 0;
  using namespace quorvex::css;
  auto id = PropertyId(uint16_t(data[0] % kPropertyCount));
  std::string_view text(reinterpret_cast<char const*>(data + 1), size - 1);
  PropertyValue value;
  if (parse_property_value(id, text, value)) {
    std::string out = serialize_property_value(id, value);
    if (out.size() > 64 * text.size() + 256) std::abort();  // serialization stays proportional
  }
  if (auto color = parse_color(text)) {
    (void)color_to_rgba(*color);
    auto again = parse_color(serialize_color(*color));
    if (color->type != kw::ColorFn && !again) std::abort();  // a read colour reads back
  }
  return 0;
}
