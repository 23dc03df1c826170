// Stylesheet byte decoding: encoding choice and UTF-16 conversion.
#include "base/guard.hpp"
#include "base/text.hpp"
#include "css/syntax.hpp"

namespace quorvex::css {

namespace {

// Canonical name of a supported label, empty when unknown.
std::string_view encoding_for_label(std::string_view label) {
  using detail::ascii_iequals;
  // A label matches whatever its letter case and surrounding white space, so " UTF-8 " gives
  // "utf-8".
  label = detail::trim_html_space(label);
  if (ascii_iequals(label, "utf-8") || ascii_iequals(label, "utf8") || ascii_iequals(label, "unicode-1-1-utf-8"))
    return "utf-8";
  if (ascii_iequals(label, "utf-16be")) return "utf-16be";
  // A label without a byte order means little-endian; only "utf-16be" selects the other order.
  if (ascii_iequals(label, "utf-16") || ascii_iequals(label, "utf-16le")) return "utf-16le";
  return {};
}

// Reads two bytes per unit, and the loop condition keeps unit() from reading past the end.
std::string from_utf16(std::string_view bytes, bool big_endian) {
  std::string out;
  out.reserve(bytes.size());
  size_t i = 0;
  auto unit = [&](size_t at) -> char32_t {
    auto b0 = static_cast<unsigned char>(bytes[at]), b1 = static_cast<unsigned char>(bytes[at + 1]);
    return big_endian ? (b0 << 8 | b1) : (b1 << 8 | b0);
  };
  while (i + 1 < bytes.size()) {
    char32_t u = unit(i);
    i += 2;
    if (u >= 0xd800 && u <= 0xdbff && i + 1 < bytes.size()) {
      char32_t lo = unit(i);
      // A pair joins into one code point: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
      // 0x1F600. When the second unit is not a low surrogate it stays unread, and the next pass
      // handles it on its own.
      if (lo >= 0xdc00 && lo <= 0xdfff) {
        i += 2;
        append_utf8(out, 0x10000 + ((u - 0xd800) << 10) + (lo - 0xdc00));
        continue;
      }
    }
    append_utf8(out, u == 0 ? 0 : u);  // NUL and lone surrogates become U+FFFD downstream
  }
  // An odd byte count leaves half a unit, which becomes one U+FFFD.
  if (i < bytes.size()) append_utf8(out, 0xfffd);
  return out;
}

}  // namespace

DecodedStylesheet decode_stylesheet_bytes(std::string_view bytes, std::string_view protocol_label,
                                          std::string_view environment_label) {
  return detail::or_on_failure<DecodedStylesheet>(DecodedStylesheet(), [&]() -> DecodedStylesheet {
    DecodedStylesheet out;
    std::string_view enc;
    // A byte order mark outranks both labels and is removed, so it never reaches the text.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
      enc = "utf-8";
      bytes.remove_prefix(3);
    } else if (bytes.substr(0, 2) == "\xFE\xFF") {
      enc = "utf-16be";
      bytes.remove_prefix(2);
    } else if (bytes.substr(0, 2) == "\xFF\xFE") {
      enc = "utf-16le";
      bytes.remove_prefix(2);
    }
    // An unknown label comes back empty, so the choice falls through to the next source: protocol
    // label, @charset, environment label, then UTF-8.
    if (enc.empty()) enc = encoding_for_label(protocol_label);
    if (enc.empty() && bytes.substr(0, 10) == "@charset \"") {
      size_t close = bytes.find('"', 10);
      // Only the exact form counts: `@charset "` at the first byte, and the next quote followed
      // directly by a semicolon.
      if (close != std::string_view::npos && bytes.substr(close, 2) == "\";") {
        enc = encoding_for_label(bytes.substr(10, close - 10));
        // A stylesheet that can declare its encoding in ASCII is not UTF-16.
        if (enc == "utf-16le" || enc == "utf-16be") enc = "utf-8";
      }
    }
    if (enc.empty()) enc = encoding_for_label(environment_label);
    if (enc.empty()) enc = "utf-8";
    out.encoding = enc;
    if (enc == "utf-8")
      out.text.assign(bytes);
    else
      out.text = from_utf16(bytes, enc == "utf-16be");
    return out;
  });
}

}  // namespace quorvex::css
