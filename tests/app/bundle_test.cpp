// The compiled-in framework bundle: every file inflates to its directory length, lookups are
// exact, damaged streams give nothing and say so once, and apply installs the stylesheet.
#include <gtest/gtest.h>

#include <zlib.h>

#include <set>
#include <string>
#include <vector>

#include "framework/app/shell/bundle.hpp"
#include "framework/document/document_impl.hpp"
#include "quorvex/app.hpp"
#include "quorvex/fonts.hpp"
#include "quorvex/log.hpp"
#include "quorvex/pellax.hpp"

namespace quorvex::pellax {
namespace {

using detail::BundleAsset;

// Two tests load this path, and css_bundle must return the same bytes. The near misses in
// OnlyExactPathsAreFound spell the name out by hand, so a renamed sheet needs them changed too:
// otherwise they would still pass but no longer sit one small step from a real path.
constexpr std::string_view kSheet = "frameworks/css/pellax-css-0.6.2.bundle.min.css";

// Collects the text of records at Warn or above for as long as the object lives. The handler holds
// this, so the object must stay where it was built. The destructor sets an empty handler instead
// of the previous one, so captures must not be nested.
struct WarningCapture {
  std::vector<std::string> lines;
  WarningCapture() {
    set_log_handler([this](LogRecord const& r) {
      if (r.level >= LogLevel::Warn) lines.emplace_back(r.text);
    });
  }
  ~WarningCapture() { set_log_handler({}); }
};

bool ends_with(std::string_view text, std::string_view suffix) { return text.ends_with(suffix); }

TEST(Bundle, EveryFileInflatesToItsDirectoryLength) {
  auto const directory = detail::bundle_directory();
  ASSERT_FALSE(directory.empty());
  bool has_font = false;
  for (BundleAsset const& asset : directory) {
    std::string const bytes = load(asset.path);
    ASSERT_EQ(bytes.size(), asset.inflated_size) << asset.path;
    // Strictly less: a packed file that compression does not shrink fails here.
    EXPECT_LT(asset.compressed_size, asset.inflated_size) << asset.path;
    std::string_view const path = asset.path;
    if (ends_with(path, ".ttf")) {
      // The explicit length of 4 matters: built from the bare literal, the string would end at its
      // leading NUL, and every file starts with an empty string.
      has_font = true;
      // A TrueType file header: version 1.0 or "true".
      EXPECT_TRUE(bytes.starts_with(std::string("\0\1\0\0", 4)) || bytes.starts_with("true")) << path;
    } else if (ends_with(path, ".css")) {
      EXPECT_TRUE(bytes.starts_with("/*")) << path << " begins with its banner comment";
    }
    EXPECT_TRUE(path.starts_with("frameworks/css/") || path.starts_with("frameworks/fonts/")) << path;
  }
  EXPECT_TRUE(has_font);
  EXPECT_EQ(css_bundle(), load(kSheet));
  EXPECT_FALSE(css_bundle().empty());
  EXPECT_TRUE(available());
}

// Each font is in the program once: the UI faces compiled into the library are not packed again,
// yet they load under their framework paths as the library's own bytes.
TEST(Bundle, EachFontIsPackedOnce) {
  auto const directory = detail::bundle_directory();
  std::set<std::string_view> paths;
  for (BundleAsset const& asset : directory) EXPECT_TRUE(paths.insert(asset.path).second) << asset.path;
  bool const bold[] = {false, true};
  // The index picks both the path and the weight, so kCompiledInFacePaths must list the regular
  // face at 0 and the bold one at 1.
  for (size_t i = 0; i < 2; ++i) {
    std::string_view const path = detail::kCompiledInFacePaths[i];
    EXPECT_EQ(detail::find_asset(directory, path), nullptr) << path;
    std::span<uint8_t const> const face = embedded_font_data(bold[i]);
    ASSERT_FALSE(face.empty());
    EXPECT_EQ(load(path), std::string(reinterpret_cast<char const*>(face.data()), face.size())) << path;
  }
  EXPECT_FALSE(detail::compiled_in_face("frameworks/fonts/roboto-regular.ttf"));
  EXPECT_FALSE(detail::compiled_in_face("frameworks/fonts/pellax-icons.ttf"));
}

TEST(Bundle, OnlyExactPathsAreFound) {
  ASSERT_FALSE(load(kSheet).empty());
  // Each entry is a near miss: a bare folder, other letter case, an unnormalized or absolute form,
  // a trailing space, a missing extension. Resolving dot segments is left to the caller; the asset
  // loader with bundle fallback does serve the "fonts/../css" form.
  for (std::string_view path : {
           "", "frameworks/css/", "frameworks/css", "Frameworks/css/pellax-css-0.6.2.bundle.min.css",
           "frameworks/css/PELLAX-css-0.6.2.bundle.min.css", "./frameworks/css/pellax-css-0.6.2.bundle.min.css",
           "frameworks/fonts/../css/pellax-css-0.6.2.bundle.min.css", "/frameworks/css/pellax-css-0.6.2.bundle.min.css",
           "frameworks/css/pellax-css-0.6.2.bundle.min.css ", "frameworks/css/pellax-css-0.6.2.bundle.min"}) {
    EXPECT_EQ(load(path), "") << path;
  }
  // A comparison that stopped at the first NUL would take this for the real path.
  std::string const with_nul = std::string(kSheet) + std::string(1, '\0');
  EXPECT_EQ(load(with_nul), "");
}

TEST(Bundle, DamagedStreamsGiveNothingAndLogOneLine) {
  std::string const text = "body{color:red}/* a small sheet */";
  // compress2 reads size as the room available and overwrites it with the length written, hence
  // the resize afterwards.
  uLongf size = compressBound(uLong(text.size()));
  std::vector<uint8_t> stream(size);
  ASSERT_EQ(compress2(stream.data(), &size, reinterpret_cast<Bytef const*>(text.data()), uLong(text.size()), 9), Z_OK);
  stream.resize(size);
  uint32_t const adler = uint32_t(adler32(adler32(0, nullptr, 0), reinterpret_cast<Bytef const*>(text.data()), uInt(text.size())));
  // The intact asset must inflate first, so that each failure below comes from the one thing its
  // row changes.
  BundleAsset good{"t.css", stream.data(), stream.size(), text.size(), adler};
  EXPECT_EQ(detail::inflate_asset(good), text);

  std::vector<uint8_t> bad_header = stream;
  // The two header bytes, read as one big-endian number, must be a multiple of 31. Flipping this
  // bit shifts that number by 256, which leaves 8 modulo 31, so the check fails.
  bad_header[0] ^= 0x01;
  std::vector<uint8_t> bad_body = stream;
  bad_body[stream.size() / 2] ^= 0xff;
  struct Case {
    char const* what;
    BundleAsset asset;
  };
  // The text has 34 bytes, so the first two rows claim 33 and 35. In the checksum row the stream
  // is intact, and only comparing with the directory's value can reveal the mismatch.
  Case const cases[] = {
      {"longer than the directory says", {"t.css", stream.data(), stream.size(), text.size() - 1, adler}},
      {"shorter than the directory says", {"t.css", stream.data(), stream.size(), text.size() + 1, adler}},
      {"header checksum broken", {"t.css", bad_header.data(), bad_header.size(), text.size(), adler}},
      {"body damaged", {"t.css", bad_body.data(), bad_body.size(), text.size(), adler}},
      {"cut short", {"t.css", stream.data(), stream.size() / 2, text.size(), adler}},
      {"wrong checksum", {"t.css", stream.data(), stream.size(), text.size(), adler ^ 1}},
      {"no data", {"t.css", nullptr, 0, text.size(), adler}},
  };
  for (Case const& c : cases) {
    // A fresh capture for each case keeps the count of one line per damaged stream.
    WarningCapture warnings;
    EXPECT_EQ(detail::inflate_asset(c.asset), "") << c.what;
    ASSERT_EQ(warnings.lines.size(), 1u) << c.what;
    EXPECT_NE(warnings.lines[0].find("t.css"), std::string::npos) << warnings.lines[0];
  }
}

TEST(Bundle, FindsByExactPathInADirectory) {
  // Lookup concerns paths alone, so the entries carry no data. The result must point into the
  // given array, not at a copy.
  BundleAsset const directory[] = {{"a/b.css", nullptr, 0, 0, 1}, {"a/c.ttf", nullptr, 0, 0, 1}};
  EXPECT_EQ(detail::find_asset(directory, "a/c.ttf"), &directory[1]);
  EXPECT_EQ(detail::find_asset(directory, "a/b.css"), &directory[0]);
  EXPECT_EQ(detail::find_asset(directory, "a/"), nullptr);
  EXPECT_EQ(detail::find_asset(directory, ""), nullptr);
  EXPECT_EQ(detail::find_asset({}, "a/b.css"), nullptr);
}

TEST(Bundle, ApplyInstallsTheStylesheetWithItsBaseUrl) {
  App::Config c;
  c.no_bundle_pellax = true;
  App app(c);
  // Starting from an empty sheet shows that the text found afterwards came from apply.
  ASSERT_EQ(app.document().impl().model.user_css, "");
  apply(app);
  EXPECT_EQ(app.document().impl().model.user_css, css_bundle());
  EXPECT_EQ(app.document().impl().model.user_css_base, "frameworks/css/");
}

}  // namespace
}  // namespace quorvex::pellax
