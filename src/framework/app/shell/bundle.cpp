// The Pellax bundle: lookups by exact path, inflation with stb_image's zlib decoder (which
// checks the stream header; the checksum is checked here), and installing the stylesheet.
#include "framework/app/shell/bundle.hpp"

#include <algorithm>
#include <exception>

#include "quorvex/app.hpp"
#include "quorvex/fonts.hpp"
#include "quorvex/log.hpp"
#include "quorvex/pellax.hpp"
#include "quorvex/view_framework.hpp"
#include "vg/image_decode.hpp"

namespace quorvex::pellax {

namespace detail {

namespace {

// Adler-32 keeps two sums modulo 65521: a starts at 1 and adds the bytes, b adds up each new a.
// For the single byte 97 both become 98, giving 0x00620062; empty input gives 1.
uint32_t adler32_of(std::string_view bytes) {
  constexpr uint32_t kMod = 65521;
  uint32_t a = 1, b = 0;
  size_t i = 0;
  while (i < bytes.size()) {
    // 5552 bytes is the longest run whose sums cannot overflow 32 bits before the reduction.
    size_t const end = std::min(bytes.size(), i + 5552);
    for (; i < end; ++i) {
      // Without the cast, bytes above 127 would be negative where char is signed and spoil the
      // sum.
      a += static_cast<unsigned char>(bytes[i]);
      b += a;
    }
    a %= kMod;
    b %= kMod;
  }
  return (b << 16) | a;
}

void report_damage(BundleAsset const& asset) {
  log(LogLevel::Warn, std::string("Quorvex bundle: ") + asset.path + " does not inflate to its " +
                          std::to_string(asset.inflated_size) + " bytes; treated as missing");
}

}  // namespace

std::optional<std::span<uint8_t const>> compiled_in_face(std::string_view path) {
  if (path == kCompiledInFacePaths[0]) return embedded_font_data(false);
  if (path == kCompiledInFacePaths[1]) return embedded_font_data(true);
  return std::nullopt;
}

// Linear scan in which the first match wins. The result points into the directory's own storage,
// so it is valid only as long as that is.
BundleAsset const* find_asset(std::span<BundleAsset const> directory, std::string_view path) {
  if (path.empty()) return nullptr;
  for (BundleAsset const& asset : directory) {
    if (path == asset.path) return &asset;
  }
  return nullptr;
}

std::string inflate_asset(BundleAsset const& asset) {
  std::string out;
  if (asset.inflated_size > 0) {
    try {
      out.resize(asset.inflated_size);
    } catch (std::exception const&) {
      // A size that cannot be allocated counts as damage, so the caller gets an empty string.
      report_damage(asset);
      return {};
    }
  }
  bool const ok = asset.data && vg::inflate_zlib(asset.data, asset.compressed_size,
                                                 reinterpret_cast<uint8_t*>(out.data()), out.size());
  // The sum is taken over the inflated bytes, and only once inflation has succeeded.
  if (!ok || adler32_of(out) != asset.adler32) {
    report_damage(asset);
    return {};
  }
  return out;
}

}  // namespace detail

bool available() { return true; }

// Nothing is cached: each call copies or inflates again. Unknown paths and damaged assets both
// answer empty, but only damage is logged.
std::string load(std::string_view path) {
  if (std::optional<std::span<uint8_t const>> const face = detail::compiled_in_face(path))
    return std::string(reinterpret_cast<char const*>(face->data()), face->size());
  detail::BundleAsset const* asset = detail::find_asset(detail::bundle_directory(), path);
  return asset ? detail::inflate_asset(*asset) : std::string();
}

std::string css_bundle() {
  return load(quorvex::detail::framework_for_theme(ViewTheme::Pellax).stylesheet_path());
}

void apply(App& app) {
  std::string const bundle = css_bundle();
  // An empty bundle leaves the App's present stylesheet alone. The base lets "../fonts/x.ttf" in
  // the sheet resolve to "frameworks/fonts/x.ttf".
  if (!bundle.empty()) app.set_stylesheet(bundle, "frameworks/css/");
}

}  // namespace quorvex::pellax
