// The style engine's raw-text readers, calc() evaluation and var() expansion over arbitrary bytes.
//
// Input layout: lines. Lines that start with "--" and hold a ":" declare custom properties (name
// before the first ":", value after it) for the var() routines; every input is also read whole
// by each reader. The traps check the bounds the engine promises.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/style/style.hpp"

using namespace quorvex::detail;

namespace {

CustomPropertyMap declared_properties(std::string_view in) {
  CustomPropertyMap map;
  size_t pos = 0;
  while (pos < in.size()) {
    size_t end = in.find('\n', pos);
    if (end == std::string_view::npos) end = in.size();
    std::string_view line = in.substr(pos, end - pos);
    size_t colon = line.find(':');
    if (line.starts_with("--") && colon != std::string_view::npos)
      map[std::string(line.substr(0, colon))] = std::string(line.substr(colon + 1));
    pos = end + 1;
  }
  return map;
}

void read_everything(std::string_view in) {
  uint32_t rgba = 0;
  (void)parse_hex_color(trim_css_ws(in), rgba);
  (void)parse_resize_keyword(in);
  (void)parse_cursor_keyword(in);
  GridTrackHints tracks{};
  if (parse_grid_template_columns(in, tracks) > kMaxGridTracks) __builtin_trap();
  std::pair<std::string, std::string> const props[] = {{"width", "1px"}, {"color", "red"}};
  (void)style_with_properties(in, props);
  std::vector<double> numbers;
  (void)parse_number_list(in, numbers);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  std::string_view in(reinterpret_cast<char const*>(data), size);
  read_everything(in);

  ViewportFlags flags;
  std::string evaluated;
  evaluate_calc_text(evaluated, in, &flags, 16, 1280, 800);
  if (flags.width > 1 || flags.height > 1) __builtin_trap();

  CustomPropertyMap declared = declared_properties(in);
  std::string style_result = substitute_vars(in, declared);
  std::string declaration_result = substitute_declaration_vars(in, declared);
  if (style_result.size() > kMaxSubstitutedBytes || declaration_result.size() > kMaxSubstitutedBytes) __builtin_trap();
  auto computed = with_custom_properties(nullptr, declared);
  for (auto const& [name, value] : *computed)
    if (value.size() > kMaxSubstitutedBytes && value != declared.at(name)) __builtin_trap();
  (void)substitute_declaration_vars(in, *computed);
  return 0;
}
