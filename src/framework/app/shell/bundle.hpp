// The directory of the compiled-in framework bundle and its inflation, behind pellax.hpp.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quorvex::pellax::detail {

// One compiled-in file: its path in the bundle, one complete zlib stream (header, DEFLATE data,
// checksum) and the lengths and Adler-32 checksum of the file.
struct BundleAsset {
  char const* path;
  uint8_t const* data;
  uint64_t compressed_size;
  uint64_t inflated_size;
  uint32_t adler32;
};

// Generated at build time from the files under frameworks/css and frameworks/fonts: the
// stylesheets first, then the fonts, each group in path order. The UI faces the library compiles
// in already (the painter's default fonts) are not packed again.
std::span<BundleAsset const> bundle_directory();

// The paths of the compiled-in UI faces (regular, bold), which the bundle serves from the
// library's own copy; the build leaves exactly these files out of the directory.
inline constexpr std::string_view kCompiledInFacePaths[2] = {"frameworks/fonts/Roboto-Regular.ttf",
                                                             "frameworks/fonts/Roboto-Bold.ttf"};
// The bytes of the compiled-in face at that path; nothing for any other path.
std::optional<std::span<uint8_t const>> compiled_in_face(std::string_view path);

// The asset whose path equals `path` byte for byte; null for any other path.
BundleAsset const* find_asset(std::span<BundleAsset const> directory, std::string_view path);

// The inflated bytes of an asset; empty (and one warning line logged) when the stream is damaged,
// inflates to another length or fails its checksum.
std::string inflate_asset(BundleAsset const& asset);

}  // namespace quorvex::pellax::detail
