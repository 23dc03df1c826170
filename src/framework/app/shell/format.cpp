// The locale-independent formatter of the shell's diagnostic lines.
#include "framework/app/shell/format.hpp"

#include <charconv>
#include <cstdio>

namespace quorvex::detail {

namespace {

// Expands a printf-style format by appending to a string. For each '%', format_append has
// read_conversion parse the specification, convert turn the next argument into text, and
// append_padded apply the width. The text may be a view into stack buffers that format_append
// owns, so it is copied out before they go away. Arguments are matched by position, and a mismatch
// yields "?" instead of stopping the output.
struct Conversion {
  bool left = false;
  bool zero = false;
  int width = 0;
  int precision = -1;
  char conversion = 0;
};

// Reads the part of a conversion after '%'; `i` ends on the conversion character.
Conversion read_conversion(std::string_view format, size_t& i) {
  Conversion spec;
  while (i < format.size() && (format[i] == '-' || format[i] == '+' || format[i] == ' ' || format[i] == '#')) {
    // Only '-' has an effect; '+', ' ' and '#' are consumed and ignored.
    spec.left = spec.left || format[i] == '-';
    ++i;
  }
  if (i < format.size() && format[i] == '0') {
    spec.zero = true;
    ++i;
  }
  while (i < format.size() && format[i] >= '0' && format[i] <= '9') spec.width = spec.width * 10 + (format[i++] - '0');
  if (i < format.size() && format[i] == '.') {
    // A bare '.' means precision 0, which differs from the -1 of a conversion without one.
    spec.precision = 0;
    ++i;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9')
      spec.precision = spec.precision * 10 + (format[i++] - '0');
  }
  while (i < format.size() && (format[i] == 'l' || format[i] == 'h' || format[i] == 'z')) ++i;
  // A format that ends early leaves the conversion at 0, which convert answers with "?".
  if (i < format.size()) spec.conversion = format[i];
  return spec;
}

template <class T>
std::string_view integer_text(T v, char (&buffer)[32]) {
  // The result needs no error check: a 64-bit integer takes at most 20 characters with its sign.
  auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
  return {buffer, size_t(r.ptr - buffer)};
}

std::string_view real_text(double v, int precision, char (&buffer)[400]) {
  auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, precision < 0 ? 6 : precision);
  // The largest doubles have 309 integer digits, so 100 decimals would overrun the 400 characters
  // and give "?".
  if (r.ec != std::errc()) return "?";
  return {buffer, size_t(r.ptr - buffer)};
}

void append_padded(std::string& out, std::string_view text, Conversion const& spec) {
  size_t const pad = spec.width > 0 && size_t(spec.width) > text.size() ? size_t(spec.width) - text.size() : 0;
  bool const numeric =
      spec.conversion == 'd' || spec.conversion == 'i' || spec.conversion == 'u' || spec.conversion == 'f';
  // '-' wins over '0', and "?" is padded with spaces. For -42 under "%06d" the pad is 3, counted
  // with the sign, so the output is "-00042".
  if (spec.zero && !spec.left && numeric && text != "?") {
    // Zeros go between the sign and the digits.
    if (!text.empty() && text[0] == '-') {
      out.push_back('-');
      text.remove_prefix(1);
    }
    out.append(pad, '0');
    out.append(text);
    return;
  }
  if (!spec.left) out.append(pad, ' ');
  out.append(text);
  if (spec.left) out.append(pad, ' ');
}

// The text of one conversion, or "?" when the argument does not fit it.
std::string_view convert(Conversion const& spec, FormatArg const* arg, char (&small)[32], char (&large)[400]) {
  if (!arg) return "?";
  using Kind = FormatArg::Kind;
  bool const integer = arg->kind() == Kind::Signed || arg->kind() == Kind::Unsigned;
  switch (spec.conversion) {
    case 'd':
    case 'i': return integer ? integer_text(arg->as_signed(), small) : "?";
    // Signed values are widened to 64 bits first, so an int of -1 prints as 18446744073709551615.
    case 'u': return integer ? integer_text(arg->as_unsigned(), small) : "?";
    case 'f': return arg->kind() == Kind::Real ? real_text(arg->real(), spec.precision, large) : "?";
    case 'c':
      if (arg->kind() != Kind::Char) return "?";
      small[0] = arg->character();
      return {small, 1};
    case 's': {
      if (arg->kind() != Kind::Text) return "?";
      std::string_view text = arg->text();
      // Precision cuts by bytes: "%.3s" turns "frame" into "fra".
      return spec.precision >= 0 && size_t(spec.precision) < text.size() ? text.substr(0, size_t(spec.precision))
                                                                         : text;
    }
    default: return "?";
  }
}

}  // namespace

void format_append(std::string& out, std::string_view format, FormatArg const* args, size_t count) {
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out.push_back(format[i]);
      continue;
    }
    ++i;
    if (i < format.size() && format[i] == '%') {
      out.push_back('%');
      continue;
    }
    Conversion const spec = read_conversion(format, i);
    char small[32];
    char large[400];
    FormatArg const* arg = next < count ? &args[next] : nullptr;
    // A missing argument still advances the position, and surplus arguments are ignored.
    ++next;
    append_padded(out, convert(spec, arg, small, large), spec);
  }
}

// No newline is added; the caller's text must carry it.
void write_trace_line(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace quorvex::detail
