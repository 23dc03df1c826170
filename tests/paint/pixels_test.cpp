// Box painting drawn through the vector painter on OpenGL and compared with a browser's
// screenshots of the same pages (tests/data/paint/pages.txt, made by
// tools/reference/paint/generate.py). A pixel matches when no channel differs by more than
// kTolerance, which absorbs antialiasing and gradient interpolation; each page must reach its
// own least share of matching pixels.
#include <gtest/gtest.h>

#include <charconv>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include "framework/layout/paint/box_paint.hpp"
#include "painter_gl_test.hpp"
#include "quorvex/document.hpp"
#include "vg/image_decode.hpp"

namespace {

using namespace quorvex;
using namespace quorvex::detail;

// Renders small styled pages and scores each against a stored screenshot. Pages from the list are
// drawn in two ways from the same properties: apply() turns them into style structs that
// paint_boxes() hands straight to the box painter, and box_css() turns them into HTML that a
// Document styles, lays out and draws. DocumentPixels instead reads whole HTML files that state
// their own window and least share. These three routes end in share_matching(), which also keeps a
// diff image; two further tests check pixels directly without a screenshot. A key added to apply()
// must also be added to box_css(), or the two routes paint different pages.
constexpr int kTolerance = 40;
// The 256 px box of the blur test has to fit in these 260 rows, and DocumentPixels refuses a
// window larger than this.
constexpr int kCanvasW = 420, kCanvasH = 260;

// ---- pages -------------------------------------------------------------------------------------

struct PageBox {
  ComputedStyle computed;
  AnimatedStyle animated;
  // Two or more layers are passed to the painter as this vector; a single one is copied into the
  // animated style by paint_boxes().
  std::vector<BoxShadowLayer> shadows;
  std::vector<GradientStop> stops;
  Rect rect;
  std::vector<std::pair<std::string, std::string>> props;  // as written, for the page's HTML
};

// w and h are both the layout window and the exact size the screenshot must have. min_share is a
// fraction, so the default of 1 demands that every pixel match. A Page without boxes is what a
// failed lookup returns.
struct Page {
  std::string name;
  int32_t w = 0, h = 0;
  double min_share = 1;
  std::vector<PageBox> boxes;
};

// Accepts only the nine-character form, red first and alpha in the lowest byte: "#f0e0c0ff" gives
// 0xf0e0c0ff. Any other length, or a missing '#', gives 0.
uint32_t hex_color(std::string_view v) {
  uint32_t c = 0;
  if (v.size() == 9 && v[0] == '#') std::from_chars(v.data() + 1, v.data() + 9, c, 16);
  return c;
}

// An empty string gives no parts at all and a trailing separator adds none, so "1,2," has two
// parts. Callers that index the result rely on the page line having every value written out.
std::vector<std::string> split(std::string const& s, char sep) {
  std::vector<std::string> out;
  std::stringstream in(s);
  for (std::string part; std::getline(in, part, sep);) out.push_back(part);
  return out;
}

// Parsing stops at the first character that is not part of the number, so "50%" gives 50, which
// radius() relies on. Text without a leading number gives 0. The result has to fit 16 bits.
int16_t number(std::string const& s) {
  int v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return int16_t(v);
}

// A radius: px, or a percentage kept as minus hundredths.
int16_t radius(std::string const& s) { return s.ends_with('%') ? int16_t(-number(s) * 100) : number(s); }

// Sizes go to the computed style, colours and gradients to the animated one. Keys with four values
// index all four unchecked, so "b=4" is not a valid short form of "b=4,4,4,4". An unknown key is
// ignored. Repeating "sh" adds a layer, while repeating a plain key such as "bg" overwrites it.
void apply(PageBox& b, std::string const& key, std::string const& value) {
  ComputedStyle& c = b.computed;
  AnimatedStyle& a = b.animated;
  auto const v = split(value, ',');
  if (key == "bg") {
    a.background_color = hex_color(value);
  } else if (key == "b") {
    // The order is top, right, bottom, left, as in the CSS shorthand, so box_css() can write the
    // same list unchanged.
    c.border_top_width = number(v[0]), c.border_right_width = number(v[1]);
    c.border_bottom_width = number(v[2]), c.border_left_width = number(v[3]);
    // All sides are marked even where the width is 0; with "0,0,4,0" only the width tells the
    // painter that three sides have no border.
    c.border_sides = kAllSides;
  } else if (key == "bs") {
    using S = ComputedStyle::BorderStyle;
    c.border_style = value == "solid"    ? S::Solid
                     : value == "dashed" ? S::Dashed
                     : value == "dotted" ? S::Dotted
                                         : S::Double;
  } else if (key == "bc") {
    a.border_color = hex_color(value);
  } else if (key == "bct" || key == "bcr" || key == "bcb" || key == "bcl") {
    uint32_t const color = hex_color(value);
    char const side = key[2];
    // The bit records that this side has a colour of its own; "bc" leaves the bits alone, so here
    // the order of the two keys does not matter.
    if (side == 't') a.border_top_color = color, a.border_color_sides |= kSideTop;
    if (side == 'r') a.border_right_color = color, a.border_color_sides |= kSideRight;
    if (side == 'b') a.border_bottom_color = color, a.border_color_sides |= kSideBottom;
    if (side == 'l') a.border_left_color = color, a.border_color_sides |= kSideLeft;
  } else if (key == "r") {
    // Corners run clockwise from the top left, as in CSS. A percentage is stored negative to tell
    // it from pixels: "50%" becomes -5000 and "16" stays 16.
    c.radius_top_left = radius(v[0]), c.radius_top_right = radius(v[1]);
    c.radius_bottom_right = radius(v[2]), c.radius_bottom_left = radius(v[3]);
  } else if (key == "p") {
    c.padding_top = number(v[0]), c.padding_right = number(v[1]);
    c.padding_bottom = number(v[2]), c.padding_left = number(v[3]);
  } else if (key == "clip") {
    // The page line has the CSS name without its "-box" ending, which box_css() puts back.
    c.background_clip =
        value == "content" ? ComputedStyle::BackgroundClip::ContentBox : ComputedStyle::BackgroundClip::PaddingBox;
  } else if (key == "sh") {
    // Written as x, y, blur, spread, colour and an optional "inset", but the layer takes its
    // colour first: "0,4,12,0,#00000080" gives y 4 and blur 12.
    b.shadows.push_back({hex_color(v[4]), number(v[0]), number(v[1]), number(v[2]), number(v[3]),
                         uint8_t(v.size() > 5 && v[5] == "inset")});
  } else if (key == "lg" || key == "rg") {
    bool const linear = key == "lg";
    // Colours follow one leading value (the angle) for a linear gradient and two (the centre, in
    // percent) for a radial one.
    size_t const first = linear ? 1 : 2;
    size_t const n = v.size() - first;
    // Stops are spread evenly: three colours land at 0, 0.5 and 1. At least two are needed, since
    // n - 1 is the divisor. stop_list() must space them the same way.
    for (size_t i = 0; i < n; ++i) b.stops.push_back({float(i) / float(n - 1), hex_color(v[first + i])});
    a.gradient_kind = linear ? GradientKind::Linear : GradientKind::Radial;
    if (linear) a.gradient_angle = number(v[0]);
    if (!linear) a.gradient_center_x = uint8_t(number(v[0])), a.gradient_center_y = uint8_t(number(v[1]));
    // The end colours are stored here too because a gradient of two stops is painted from them
    // alone; paint_boxes() passes the vector only from three stops on.
    a.gradient_from = b.stops.front().color;
    a.gradient_to = b.stops.back().color;
  }
}

// A "page" line opens a page and each "box" line after it joins the latest one. Other lines are
// skipped, as is a box before the first page. A file that cannot be opened gives an empty list,
// which page() then reports as a missing page.
std::vector<Page> read_pages() {
  std::ifstream in(QUORVEX_TEST_DATA "/paint/pages.txt");
  std::vector<Page> pages;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    if (kind == "page") {
      Page p;
      words >> p.name >> p.w >> p.h >> p.min_share;
      pages.push_back(p);
    } else if (kind == "box" && !pages.empty()) {
      PageBox b;
      words >> b.rect.x >> b.rect.y >> b.rect.w >> b.rect.h;
      // Properties are separated by whitespace, so a value cannot contain a space; its parts are
      // joined by commas.
      for (std::string prop; words >> prop;) {
        auto const eq = prop.find('=');
        b.props.emplace_back(prop.substr(0, eq), prop.substr(eq + 1));
        apply(b, b.props.back().first, b.props.back().second);
      }
      pages.back().boxes.push_back(b);
    }
  }
  return pages;
}

// The page as the browser got it (tools/reference/paint/generate.py writes the same boxes):
// absolutely placed border boxes on a white body.
std::string px_list(std::string const& value) {
  // "16,50%" becomes "16px 50%": percentages keep their own unit.
  std::string out;
  for (std::string const& v : split(value, ',')) out += (out.empty() ? "" : " ") + v + (v.ends_with('%') ? "" : "px");
  return out;
}

// first is the number of leading values that are not colours. With {"90", A, B, C} and first 1 the
// result is "A 0%, B 50%, C 100%", the positions apply() computes as fractions.
std::string stop_list(std::vector<std::string> const& colors, size_t first) {
  std::string out;
  size_t const n = colors.size() - first;
  for (size_t i = 0; i < n; ++i) {
    char pos[32];
    std::snprintf(pos, sizeof pos, "%g%%", 100.0 * double(i) / double(n - 1));
    out += (i ? ", " : "") + colors[first + i] + " " + pos;
  }
  return out;
}

// The colours need no conversion, as CSS reads #rrggbbaa directly. Declarations follow the order
// of the page line, except border width, border style and shadows, which are collected and written
// last.
std::string box_css(PageBox const& b) {
  // The rectangle is the border box. Without border-box sizing, a 120 px box with 4 px borders
  // would come out 128 px wide.
  std::string css = "position:absolute;box-sizing:border-box;left:" + std::to_string(b.rect.x) +
                    "px;top:" + std::to_string(b.rect.y) + "px;width:" + std::to_string(b.rect.w) +
                    "px;height:" + std::to_string(b.rect.h) + "px";
  std::string widths = "0px 0px 0px 0px", style = "none", shadows;
  static std::map<std::string, std::string> const sides{
      {"bct", "top"}, {"bcr", "right"}, {"bcb", "bottom"}, {"bcl", "left"}};
  for (auto const& [key, value] : b.props) {
    auto const v = split(value, ',');
    if (key == "bg") css += ";background-color:" + value;
    if (key == "b") widths = px_list(value);
    if (key == "bs") style = value;
    if (key == "bc") css += ";border-color:" + value;
    // A later border-color resets all four sides in CSS, so "bc" has to stand before the side
    // colours in the page line.
    if (sides.contains(key)) css += ";border-" + sides.at(key) + "-color:" + value;
    if (key == "r") css += ";border-radius:" + px_list(value);
    if (key == "p") css += ";padding:" + px_list(value);
    if (key == "clip") css += ";background-clip:" + value + "-box";
    // Layers are joined into one declaration because a second box-shadow would replace the first.
    if (key == "sh")
      shadows += (shadows.empty() ? "" : ", ") + v[0] + "px " + v[1] + "px " + v[2] + "px " + v[3] + "px " + v[4] +
                 (v.size() > 5 && v[5] == "inset" ? " inset" : "");
    if (key == "lg") css += ";background-image:linear-gradient(" + v[0] + "deg, " + stop_list(v, 1) + ")";
    // The shape is spelled out because CSS would otherwise draw an ellipse on a box that is not
    // square.
    if (key == "rg")
      css += ";background-image:radial-gradient(circle farthest-corner at " + v[0] + "% " + v[1] + "%, " +
             stop_list(v, 2) + ")";
  }
  css += ";border-width:" + widths + ";border-style:" + style;
  if (!shadows.empty()) css += ";box-shadow:" + shadows;
  return css;
}

// Each box carries its style in its style attribute, as the browser's page has it (background-clip
// included).
std::string page_html(Page const& page) {
  std::string body;
  // The style sits in a double-quoted attribute, so box_css() must not produce a double quote.
  // Boxes keep their order, and later ones paint over earlier ones.
  for (PageBox const& box : page.boxes) body += "<div style=\"" + box_css(box) + "\"></div>";
  return "<!doctype html><html><head><style>body{margin:0;background:#fff}</style></head><body>" + body +
         "</body></html>";
}

// ---- the comparison ----------------------------------------------------------------------------

class BoxPixels : public test::VectorPainterGlTest {
 protected:
  BoxPixels() : VectorPainterGlTest(kCanvasW, kCanvasH) {}

  test::Pixels const& render(Page const& page) {
    return paint_frame([&](Painter& p) { paint_boxes(p, page); }, 1, 1, 1, 1);
  }

  static void paint_boxes(Painter& painter, Page const& page) {
    // The BoxPaint only borrows pointers into the page, so the page must outlive both paint calls.
    for (PageBox const& b : page.boxes) {
      BoxPaint box;
      box.rect = b.rect;
      box.computed = &b.computed;
      box.animated = &b.animated;
      if (b.shadows.size() > 1) box.shadows = &b.shadows;
      if (b.stops.size() > 2) box.gradient_stops = &b.stops;
      if (b.shadows.size() == 1) {
        // One layer lives in the animated style, as the style engine keeps it.
        PageBox& m = const_cast<PageBox&>(b);
        BoxShadowLayer const& l = b.shadows[0];
        // box.animated already points at this same style, so the values reach both calls below.
        // Painting the page again writes the same values.
        m.animated.shadow_color = l.color, m.animated.shadow_x = l.x, m.animated.shadow_y = l.y;
        m.animated.shadow_blur = l.blur, m.animated.shadow_spread = l.spread, m.animated.shadow_inset = l.inset;
      }
      paint_box_background(painter, box);
      paint_box_borders(painter, box);
    }
  }

  // The same page as HTML, loaded, laid out and painted by a Document.
  test::Pixels const& render_document(Page const& page) {
    Document doc;
    doc.set_html(page_html(page));
    // The window is the page's size, not the canvas's, so anything that depends on the window
    // resolves as it did for the screenshot.
    doc.layout(page.w, page.h, painter_.get());
    return paint_frame([&](Painter& p) { doc.draw(p); }, 1, 1, 1, 1);
  }

  // The share of the page's pixels within kTolerance of the browser's screenshot.
  double share_matching(Page const& page, test::Pixels const& got, std::string const& label) {
    vg::DecodedImage expected;
    EXPECT_TRUE(read_png(QUORVEX_TEST_DATA "/paint/" + page.name + ".png", expected));
    if (expected.w != page.w || expected.h != page.h) {
      ADD_FAILURE() << "screenshot size of " << page.name;
      // The decoded pixels are released by hand on both ways out: here and after the loop.
      vg::free_decoded_image(expected);
      return 0;
    }
    // Starts out opaque white; a pixel that does not match loses green and blue and shows up red.
    test::Pixels diff{page.w, page.h, std::vector<uint8_t>(size_t(page.w) * size_t(page.h) * 4, 255)};
    int64_t matching = 0;
    for (int32_t y = 0; y < page.h; ++y)
      for (int32_t x = 0; x < page.w; ++x) {
        // Four bytes per pixel in rows without padding: in a page 200 wide, x 3 and y 2 start at
        // byte (400 + 3) * 4 = 1612.
        uint8_t const* e = expected.pixels + (size_t(y) * size_t(page.w) + size_t(x)) * 4;
        test::Rgba const g = got.at(x, y);
        // The worst of the three colour channels decides, and alpha is not compared. (240, 224,
        // 192) against (240, 190, 192) differs by 34 and matches; a difference of 41 in one
        // channel would not.
        int const d = std::max({std::abs(int(g.r) - e[0]), std::abs(int(g.g) - e[1]), std::abs(int(g.b) - e[2])});
        if (d <= kTolerance) {
          ++matching;
        } else {
          uint8_t* px = diff.rgba.data() + (size_t(y) * size_t(page.w) + size_t(x)) * 4;
          px[1] = px[2] = 0;
        }
      }
    vg::free_decoded_image(expected);
    double const share = double(matching) / double(int64_t(page.w) * page.h);
    std::cout << "[pixels] " << label << " " << page.name << " " << matching << "/" << int64_t(page.w) * page.h << " = "
              << share * 100 << "% matching\n";
    RecordProperty("matching_share", std::to_string(share));
    keep_image("diff", diff);
    return share;
  }

  static bool read_png(std::string const& path, vg::DecodedImage& out) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A missing or empty file returns false before decoding. After a success the caller owns the
    // pixels and has to free them.
    return !bytes.empty() &&
           vg::decode_image(reinterpret_cast<uint8_t const*>(bytes.data()), bytes.size(), vg::kMaxDecodedPixels, out);
  }
};

class PagePixels : public BoxPixels, public ::testing::WithParamInterface<std::string> {
 protected:
  Page page() {
    std::vector<Page> const pages = read_pages();
    auto const it = std::find_if(pages.begin(), pages.end(), [](Page const& p) { return p.name == GetParam(); });
    // This failure does not stop the test, and a function returning a value cannot use ASSERT. The
    // empty Page returned next makes the caller's check on boxes end the test.
    if (it == pages.end()) ADD_FAILURE() << "no page " << GetParam();
    return it == pages.end() ? Page{} : *it;
  }
};

TEST_P(PagePixels, MatchesTheBrowser) {
  Page const p = page();
  ASSERT_FALSE(p.boxes.empty());
  EXPECT_GE(share_matching(p, render(p), "boxes"), p.min_share) << p.name;
}

// The whole pipeline: the page's HTML through style, layout and Document::draw, held to the
// same least share as the box painter alone.
TEST_P(PagePixels, AsADocumentMatchesTheBrowser) {
  Page const p = page();
  ASSERT_FALSE(p.boxes.empty());
  EXPECT_GE(share_matching(p, render_document(p), "document"), p.min_share) << p.name;
}

// A rounded box with a border on one side: nothing dark shows where the other sides would be,
// neither along the straight edges nor around the corners away from the border.
TEST_F(BoxPixels, ARoundedBoxWithOneBorderShowsNoHairlineOnItsOtherSides) {
  Page page{"one-side", 200, 120, 1, {}};
  PageBox b;
  b.rect = {40, 20, 120, 80};
  apply(b, "bg", "#f0e0c0ff");
  apply(b, "b", "0,0,4,0");
  apply(b, "bs", "solid");
  apply(b, "bc", "#000000ff");
  apply(b, "r", "16,16,16,16");
  page.boxes.push_back(b);
  test::Pixels const& px = render(page);
  auto dark = [&](int32_t x, int32_t y) {
    test::Rgba const c = px.at(x, y);
    // Black over the background counts as dark once it covers more than about a sixth of a pixel,
    // since 240 * 5/6 = 200, so even a faint hairline is caught.
    return c.r < 200 || c.g < 180;  // the background is (240, 224, 192), white around it
  };
  // The box covers columns 40 to 159 and rows 20 to 99, so these are its outermost columns, down
  // to where the 16 px corners begin at row 84.
  for (int32_t y = 20; y < 100 - 16; ++y) {  // the left and right edges above the bottom corners
    EXPECT_FALSE(dark(40, y)) << y;
    EXPECT_FALSE(dark(159, y)) << y;
  }
  for (int32_t x = 40; x < 160; ++x) EXPECT_FALSE(dark(x, 20)) << x;  // the top edge
  // The border fills rows 96 to 99. Columns 60 to 139 keep clear of the rounded corners, which end
  // at 56 and begin again at 144.
  for (int32_t x = 60; x < 140; ++x) EXPECT_TRUE(dark(x, 97)) << x;   // the border itself
}

// Blurs far wider than their box paint in bounded time, without overflow, and as their cap: the
// page that showed the fault (a 10 px box with inset 0 0 31000px) paints exactly as with the cap
// of 256 box sizes, and a 256 px box with a boundless inset blur is covered by its colour.
TEST_F(BoxPixels, HugeShadowBlursPaintAsTheirCap) {
  auto page = [this](std::string const& style, int32_t side) {
    Document doc;
    doc.set_html(
        "<!doctype html><html><head><style>body{margin:0;background:#fff}</style></head><body><div "
        "style=\"width:" +
        std::to_string(side) + "px;height:" + std::to_string(side) + "px;box-shadow:" + style +
        "\"></div></body></html>");
    doc.layout(kCanvasW, kCanvasH, painter_.get());
    // Returned by value, because the first comparison below needs the pixels of two frames at
    // once.
    return test::Pixels(paint_frame([&](Painter& p) { doc.draw(p); }, 1, 1, 1, 1));
  };
  // The cap for a 10 px box is 256 * 10 = 2560 px, so the two frames must be equal byte for byte,
  // with no tolerance.
  EXPECT_EQ(page("inset 0 0 31000px red", 10).rgba, page("inset 0 0 2560px red", 10).rgba);
  test::Pixels const big = page("inset 0 0 1e9px red", 256);
  int32_t off = 0;
  for (int32_t y = 0; y < 256; ++y)
    for (int32_t x = 0; x < 256; ++x) {
      test::Rgba const c = big.at(x, y);
      // Adds one for each pixel that is not nearly pure red, so a bad frame gives one failure with
      // a count instead of thousands.
      off += c.r < 240 || c.g > 16 || c.b > 16;
    }
  EXPECT_EQ(off, 0);
}

// Each name must match a "page" line in pages.txt; a page added there is not tested until it is
// named here.
INSTANTIATE_TEST_SUITE_P(Pages, PagePixels,
                         ::testing::Values("boxes", "borders", "radii", "gradients", "shadows", "insets"));

// ---- whole documents ----------------------------------------------------------------------------

// Pages written as HTML (tests/data/paint/documents/<name>.html, screenshot <name>.png beside it),
// each naming its window and least share: "<!-- reference window W,H min S -->".
class DocumentPixels : public BoxPixels, public ::testing::WithParamInterface<std::string> {};

TEST_P(DocumentPixels, MatchesTheBrowser) {
  std::ifstream in(QUORVEX_TEST_DATA "/paint/documents/" + GetParam() + ".html");
  std::string const html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(html.empty()) << GetParam();
  // The "documents/" prefix makes share_matching() look for the screenshot beside the HTML file.
  Page page{"documents/" + GetParam(), 0, 0, 1, {}};
  size_t const at = html.find("reference window ");
  ASSERT_NE(at, std::string::npos);
  // 17 is the length of the phrase searched for, so reading starts at the width. Only its first
  // occurrence in the file counts.
  std::istringstream words(html.substr(at + 17, 64));
  char comma = 0;
  std::string min_word;
  // From "420,260 min 0.97" this reads 420, the comma, 260, the word "min" and 0.97.
  words >> page.w >> comma >> page.h >> min_word >> page.min_share;
  // Reading "min" in its place shows that both sizes before it were parsed. The upper limits keep
  // the window inside the canvas that is read back.
  ASSERT_TRUE(page.w > 0 && page.w <= kCanvasW && page.h > 0 && page.h <= kCanvasH && min_word == "min") << GetParam();
  Document doc;
  doc.set_html(html);
  doc.layout(page.w, page.h, painter_.get());
  test::Pixels const& got = paint_frame([&](Painter& p) { doc.draw(p); }, 1, 1, 1, 1);
  EXPECT_GE(share_matching(page, got, "html"), page.min_share) << GetParam();
}

// Each name needs both its .html and its .png under tests/data/paint/documents.
INSTANTIATE_TEST_SUITE_P(Pages, DocumentPixels,
                         ::testing::Values("border_styles", "gradient_positions", "transforms_order", "z_order",
                                           "percent_paddings", "repeating_gradients", "radial_shapes", "z_negative",
                                           "z_negative_auto", "inset_large", "gradient_lengths", "border_shorthands",
                                           "transparent_gradients", "root_background", "root_background_bare", "root_background_only",
                                           "stacking_overlaps", "inline_block_units", "clip_containing_block",
                                           "clip_transforms", "z_static", "body_stacking", "body_canvas_border",
                                           "app_toolbar_menu", "app_carousel", "inline_block_z", "context_boxes"));

}  // namespace
