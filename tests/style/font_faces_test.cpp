// Font faces: reading @font-face blocks, candidate rewriting, and registration through a loader
// and a painter (test doubles of both), with the trace lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <stdexcept>

#include "../render/render_test_document.hpp"
#include "framework/style/font_faces.hpp"

namespace quorvex::detail {
namespace {

// Records font registrations and accepts data that starts with "TTF"; draws nothing.
class FontPainter : public test::NullPainter {
 public:
  // Owns copies of the family and data, which arrive as views, so tests can read them after the
  // loaded bytes are gone.
  struct Registration {
    std::string family;
    int weight;
    bool italic;
    std::string data;
  };
  std::vector<Registration> registrations;
  bool throw_on_register = false;

  // Attempts are recorded before the data is judged, so registrations also counts rejected ones. A
  // throw comes first and records nothing.
  bool register_font_face(std::string_view family, int weight, bool italic, std::string_view data) override {
    if (throw_on_register) throw std::runtime_error("painter");
    registrations.push_back({std::string(family), weight, italic, std::string(data)});
    return data.starts_with("TTF");
  }
};

// Serves fixed resources by URL and records every request; some URLs throw.
struct Loader {
  std::map<std::string, std::string> files;
  std::vector<std::string> throwing;
  // Holds each URL in request order, including those that then throw or are not found, so tests
  // can check both the order and the absence of retries.
  std::vector<std::string> requests;

  // The returned function captures this, so the Loader must outlive it and stay in place. Files
  // added later are seen by functions already handed out. An unknown URL gives an empty string,
  // which is how a missing resource looks to the caller.
  DocumentResourceLoader function() {
    return [this](std::string_view url) -> std::string {
      requests.emplace_back(url);
      for (std::string const& t : throwing)
        if (t == url) throw std::runtime_error("unreachable");
      auto it = files.find(std::string(url));
      return it == files.end() ? std::string() : it->second;
    };
  }
};

std::vector<FontFaceRule> scan(std::string_view css, std::string_view base = {}) {
  std::vector<FontFaceRule> rules;
  scan_font_face_rules(css, base, rules);
  return rules;
}

// Supplies a source up front because a block without one is dropped; the body has to supply the
// family for the same reason. If no rule comes back, the expectation fails and a default rule
// avoids indexing an empty vector.
FontFaceRule one_rule(std::string_view body) {
  auto rules = scan("@font-face { src: url(a.ttf); " + std::string(body) + " }");
  EXPECT_EQ(rules.size(), 1u) << body;
  return rules.empty() ? FontFaceRule{} : rules[0];
}

// Only the first family of a list is kept, without quotes or "!important".
TEST(ScanFontFaces, FamilyWeightAndStyle) {
  EXPECT_EQ(one_rule("font-family: \"Inter\", sans-serif !important").family, "Inter");
  EXPECT_EQ(one_rule("font-family: 'Plex Sans'").family, "Plex Sans");
  EXPECT_EQ(one_rule("font-family: Mono !important").family, "Mono");
  // Numbers above 1000 are clamped to 1000, even one too long for a 64-bit integer, and a range
  // such as "100 900" gives its first number. Zero, unknown words and an empty value fall back to
  // 400. The keyword "bold" is matched in lower case only, unlike "Italic" below.
  struct Weight {
    std::string_view text;
    int32_t weight;
  } const weights[] = {
      {"600", 600},    {"bold", 700}, {"BOLD", 400},   {"1200", 1000},   {"0", 400},
      {"normal", 400}, {"", 400},     {"bolder", 400}, {"100 900", 100}, {"99999999999999999999", 1000}};
  for (Weight const& w : weights)
    EXPECT_EQ(one_rule("font-family: F; font-weight: " + std::string(w.text)).weight, w.weight) << w.text;
  EXPECT_TRUE(one_rule("font-family: F; font-style: Italic").italic);
  // An oblique face counts as italic, and its angle is ignored.
  EXPECT_TRUE(one_rule("font-family: F; font-style: oblique 10deg").italic);
  EXPECT_FALSE(one_rule("font-family: F; font-style: normal").italic);
}

// Of the eleven entries nine remain: local() and the empty url() are skipped. The base is put
// before relative paths only, so "a.woff2" becomes "fonts/a.woff2", while URLs with a scheme, a
// leading slash or backslashes, or a drive letter stay as written. The last entry shows that
// "format" inside a URL is not taken for a format() hint.
TEST(ScanFontFaces, SourcesJoinedToTheBaseUrl) {
  auto rules = scan(
      "@font-face { font-family: F; src: local(Inter), url(a.woff2) format(\"woff2\"), URL( 'b c.woff' ) "
      "FORMAT('woff'), url(), url(data:font/ttf;base64,AAAA) format(truetype), url(http://x/y.ttf), "
      "url(/abs/a.ttf), url(C:\\f.ttf), url(file:z.ttf), url(\\\\srv\\f.ttf), url(format.ttf) }",
      "fonts/");
  ASSERT_EQ(rules.size(), 1u);
  std::vector<FontFaceSource> expected = {
      {"fonts/a.woff2", "woff2"}, {"fonts/b c.woff", "woff"}, {"data:font/ttf;base64,AAAA", "truetype"},
      {"http://x/y.ttf", ""},     {"/abs/a.ttf", ""},         {"C:\\f.ttf", ""},
      {"file:z.ttf", ""},         {"\\\\srv\\f.ttf", ""},     {"fonts/format.ttf", ""},
  };
  EXPECT_EQ(rules[0].sources, expected);
}

// Only G survives. The others lack a family or a url() source, sit in a comment, a string or an
// @media block, or are never closed. In G the commented src is ignored, and the "}" inside the
// quoted URL does not end the block.
TEST(ScanFontFaces, DropsBlocksWithoutFamilyOrSourceAndSkipsNestedOnes) {
  auto rules = scan(
      "@font-face { src: url(a.ttf) } @font-face { font-family: A } @font-face { font-family: B; src: local(B) } "
      "/* @font-face { font-family: C; src: url(c.ttf) } */ "
      "@media print { @font-face { font-family: D; src: url(d.ttf) } } "
      "a { content: '@font-face { font-family: E; src: url(e.ttf) }' } "
      "@FONT-FACE { font-family: G; /* src: url(x.ttf); */ src: url('g}.ttf') } "
      "@font-face { font-family: H; src: url(h.ttf) ");
  ASSERT_EQ(rules.size(), 1u);  // the unclosed last block is dropped
  EXPECT_EQ(rules[0].family, "G");
  ASSERT_EQ(rules[0].sources.size(), 1u);
  EXPECT_EQ(rules[0].sources[0].url, "g}.ttf");
}

// Joins URL and format with "|", so a source without a format hint ends in a bare bar.
std::vector<std::string> candidate_urls(FontFaceRule const& rule) {
  std::vector<std::string> out;
  for (FontFaceSource const& c : font_face_candidates(rule)) out.push_back(c.url + "|" + c.format);
  return out;
}

TEST(FontCandidates, ReadableFirstThenTrueTypeVariants) {
  auto rules = scan("@font-face { font-family: F; src: url(a.woff2) format(\"woff2\"), url(a.woff) format(\"woff\") }",
                    "fonts/");
  ASSERT_EQ(rules.size(), 1u);
  // The woff2 source is not offered itself, only as its .ttf variant. The woff source comes first
  // as readable and adds a variant too, so fonts/a.ttf appears twice: the list is not
  // deduplicated.
  EXPECT_EQ(candidate_urls(rules[0]),
            (std::vector<std::string>{"fonts/a.woff|woff", "fonts/a.ttf|truetype", "fonts/a.ttf|truetype"}));
  // A variant swaps the extension and keeps the query and fragment. Files already named .ttf, .otf
  // or .ttc get none, nor do data URLs or paths without an extension; the dot in "dir.v2/font"
  // belongs to the directory. A readable format hint keeps "a.bin" as a candidate despite its
  // name.
  struct Case {
    std::string_view src;
    std::vector<std::string> candidates;
  } const cases[] = {
      {"url(fonts/a.woff2?v=3#x)", {"fonts/a.ttf?v=3#x|truetype"}},
      {"url(a.TTF)", {"a.TTF|"}},
      {"url(a.otf?x)", {"a.otf?x|"}},
      {"url(a.ttc)", {"a.ttc|"}},
      {"url(a.bin) format(opentype)", {"a.bin|opentype", "a.ttf|truetype"}},
      {"url(data:font/woff2;base64,AA)", {}},
      {"url(data:x) format(TrueType)", {"data:x|TrueType"}},
      {"url(dir.v2/font)", {}},
      {"url(noext)", {}},
      {"url(a.eot)", {"a.ttf|truetype"}},
  };
  for (Case const& c : cases) {
    auto r = scan("@font-face { font-family: F; src: " + std::string(c.src) + " }");
    ASSERT_EQ(r.size(), 1u) << c.src;
    EXPECT_EQ(candidate_urls(r[0]), c.candidates) << c.src;
  }
}

TEST(RegisterFontFaces, FirstAcceptedCandidateRegistersOnce) {
  auto rules = scan(
      "@font-face { font-family: Plex; font-weight: 600; font-style: italic; "
      "src: url(a.woff2) format('woff2'), url(a.woff) format('woff') }",
      "fonts/");
  Loader loader;
  // Loading succeeds here but the painter refuses the bytes, which must lead on to the next
  // candidate instead of failing the rule.
  loader.files["fonts/a.woff"] = "WOFF data the painter rejects";
  loader.files["fonts/a.ttf"] = "TTF data";
  FontPainter painter;
  ensure_font_faces_registered(rules, loader.function(), painter, nullptr);
  EXPECT_EQ(loader.requests, (std::vector<std::string>{"fonts/a.woff", "fonts/a.ttf"}));
  ASSERT_EQ(painter.registrations.size(), 2u);
  EXPECT_EQ(painter.registrations[1].family, "Plex");
  EXPECT_EQ(painter.registrations[1].weight, 600);
  EXPECT_TRUE(painter.registrations[1].italic);
  EXPECT_TRUE(rules[0].registered);
  EXPECT_FALSE(rules[0].failed);
  ensure_font_faces_registered(rules, loader.function(), painter, nullptr);
  EXPECT_EQ(loader.requests.size(), 2u);  // never tried again
}

TEST(RegisterFontFaces, MissingThrowingOrEmptyResourcesFailTheRuleForGood) {
  auto rules = scan(
      "@font-face { font-family: A; src: url(a.woff2), url(b.ttf) } "
      "@font-face { font-family: B; src: url(c.ttf) }");
  Loader loader;
  loader.throwing = {"a.ttf"};
  loader.files["b.ttf"] = "";
  loader.files["c.ttf"] = "TTF c";
  FontPainter painter;
  ensure_font_faces_registered(rules, loader.function(), painter, nullptr);
  EXPECT_EQ(loader.requests, (std::vector<std::string>{"b.ttf", "a.ttf", "c.ttf"}));
  EXPECT_TRUE(rules[0].failed);
  EXPECT_FALSE(rules[0].registered);
  EXPECT_TRUE(rules[1].registered);
  loader.files["b.ttf"] = "TTF b";  // a later fix of the resource does not bring the rule back
  ensure_font_faces_registered(rules, loader.function(), painter, nullptr);
  EXPECT_EQ(loader.requests.size(), 3u);
}

// Neither flag is set without a loader, so the same rules can still register once one is supplied.
TEST(RegisterFontFaces, WithoutALoaderNothingIsTriedOrMarked) {
  auto rules = scan("@font-face { font-family: A; src: url(a.ttf) }");
  FontPainter painter;
  ensure_font_faces_registered(rules, DocumentResourceLoader{}, painter, nullptr);
  EXPECT_FALSE(rules[0].registered || rules[0].failed);
  Loader loader;
  loader.files["a.ttf"] = "TTF";
  ensure_font_faces_registered(rules, loader.function(), painter, nullptr);
  EXPECT_TRUE(rules[0].registered);
}

// Unlike an exception from the loader, one from the painter reaches the caller. Both flags stay
// false, so the rule is not written off.
TEST(RegisterFontFaces, APainterThatThrowsLeavesTheRuleUntried) {
  auto rules = scan("@font-face { font-family: A; src: url(a.ttf) }");
  Loader loader;
  loader.files["a.ttf"] = "TTF";
  FontPainter painter;
  painter.throw_on_register = true;
  EXPECT_THROW(ensure_font_faces_registered(rules, loader.function(), painter, nullptr), std::runtime_error);
  EXPECT_FALSE(rules[0].registered || rules[0].failed);
}

// Takes the rules by reference, so their flags carry over from one call to the next.
std::string trace_of(std::vector<FontFaceRule>& rules, DocumentResourceLoader const& loader) {
  std::FILE* file = std::tmpfile();
  FontPainter painter;
  ensure_font_faces_registered(rules, loader, painter, file);
  // The position after the last write is the length of the trace. It has to be taken before the
  // rewind, which is also needed between writing and reading the same stream.
  std::string text(size_t(std::ftell(file)), '\0');
  std::rewind(file);
  size_t read = std::fread(text.data(), 1, text.size(), file);
  std::fclose(file);
  text.resize(read);
  return text;
}

TEST(RegisterFontFaces, TraceLines) {
  auto rules = scan(
      "@font-face { font-family: A; font-weight: bold; src: url(a.woff2) format(woff2) } "
      "@font-face { font-family: B; src: url(b.ttf) }");
  // This call must come first: without a loader it leaves both rules untried, so the next call can
  // still process them.
  EXPECT_EQ(trace_of(rules, {}), "[font] 2 @font-face rules but NO resource loader \xE2\x80\x94 none can load\n");
  Loader loader;
  // These four bytes load but do not start with "TTF", which produces the register failure and
  // then the closing line for rule A.
  loader.files["a.ttf"] = "junk";
  loader.files["b.ttf"] = "TTF";
  EXPECT_EQ(trace_of(rules, loader.function()),
            "[font] 'A' w700 src 'a.ttf' (truetype): 4 bytes\n"
            "[font] 'A' w700 register FAILED\n"
            "[font] 'A' w700 NOT LOADED (1 sources)\n"
            "[font] 'B' w400 src 'b.ttf' (): 3 bytes\n"
            "[font] 'B' w400 REGISTERED\n");
}

}  // namespace
}  // namespace quorvex::detail
