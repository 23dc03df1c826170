// The property table, the keyword set and the unit table: fixed ids, lookups, initial values.
#include "helpers.hpp"

namespace quorvex::css::test {
namespace {

// Checks the lookup tables of the CSS value layer against literal numbers and strings, so
// renumbering a listed property, keyword or unit fails a test. Names are converted to ids and ids
// back to names, and misses must give PropertyId::Undefined, keyword id 0 or Unit::None. Three
// property tests walk every id from 2 to kPropertyCount - 1 and treat the initial value as the
// reference for what the parser and serializer of that property deal in. The tests share no
// mutable state and need no order among themselves.
TEST(PropertyTable, PinnedIds) {
  struct Pin {
    char const* name;
    uint16_t id;
  };
  for (Pin p : {Pin{"align-content", 2},
                {"background", 6},
                {"border-bottom-left-radius", 13},
                {"box-shadow", 26},
                {"column-gap", 30},
                {"gap", 50},
                {"row-gap", 86},
                {"z-index", 113},
                {"overflow", 114},
                {"font", 115},
                {"border-collapse", 122},
                {"list-style-type", 123},
                {"list-style", 124},
                {"background-image", 125},
                {"content", 126},
                {"transform", 127},
                {"animation", 128},
                {"animation-play-state", 136},
                {"inset", 137},
                {"background-size", 138},
                {"transform-origin", 139},
                {"border-top-style", 140},
                {"border-left-style", 143}}) {
    EXPECT_EQ(uint16_t(property_id_by_name(p.name)), p.id) << p.name;
    EXPECT_EQ(property_name(p.id), p.name);
  }
  // Ids run up to 143, the last one pinned above, so adding a property means changing this count
  // as well.
  EXPECT_EQ(kPropertyCount, 144);
}

TEST(PropertyTable, NamesRoundTripAndSortedBlock) {
  // Undefined and Custom have no value parser (tested below), while every id walked here has one,
  // so neither of them falls in this range.
  for (uint16_t id = 2; id < kPropertyCount; ++id)
    EXPECT_EQ(uint16_t(property_id_by_name(property_name(id))), id) << property_name(id);
  // Ids 2 to 113 are in strictly ascending name order, which also rules out duplicates among them.
  // The loop starts at 3 because each step looks back at id - 1. The order ends there: "z-index"
  // is 113 and "overflow" is 114.
  for (uint16_t id = 3; id <= 113; ++id) EXPECT_LT(property_name(id - 1), property_name(id));
  // 144 is the first id past the table and 65535 the largest a uint16_t holds; both must give an
  // empty name.
  EXPECT_TRUE(property_name(144).empty());
  EXPECT_TRUE(property_name(65535).empty());
}

TEST(PropertyTable, LookupIsCaseInsensitiveAndExact) {
  EXPECT_EQ(property_id_by_name("TRANSFORM"), PropertyId::Transform);
  EXPECT_EQ(property_id_by_name("Transform"), PropertyId::Transform);
  EXPECT_EQ(property_id_by_name("Animation"), PropertyId::Animation);
  EXPECT_EQ(property_id_by_name("FONT-SIZE"), PropertyId::FontSize);
  // The misses are near hits: one character too many or too few, a leading hyphen, an underscore
  // in place of a hyphen. The names starting with an underscore or two hyphens must not resolve to
  // a table entry either.
  for (char const* miss : {"transformx", "transfor", "font-sizes", "-font-size", "_undef", "_custom", "", "--x",
                           "list-style-types", "colour", "z_index"})
    EXPECT_EQ(property_id_by_name(miss), PropertyId::Undefined) << miss;
}

TEST(PropertyTable, EveryPropertyHasParserSerializerAndInitial) {
  EXPECT_FALSE(has_value_parser(PropertyId::Undefined));
  EXPECT_FALSE(has_value_parser(PropertyId::Custom));
  for (uint16_t id = 2; id < kPropertyCount; ++id) {
    PropertyId pid{id};
    EXPECT_TRUE(has_value_parser(pid));
    PropertyValue const& init = initial_value(pid);
    // These two hold std::monostate as their initial value, so there is nothing to serialize and
    // the check below skips them.
    bool no_initial = pid == PropertyId::Font || pid == PropertyId::FontFamily;
    EXPECT_EQ(std::holds_alternative<std::monostate>(init), no_initial) << property_name(id);
    if (!no_initial) {
      EXPECT_FALSE(serialize_property_value(pid, init).empty()) << property_name(id);
    }
    // Every property accepts a global keyword without crashing; most take it whole.
    PropertyValue v;
    parse_property_value(pid, std::string_view("inherit"), v);
  }
}

// A property always yields the same record type, the one of its initial value.
TEST(PropertyTable, RecordTypeIsFixedPerProperty) {
  char const* const samples[] = {"inherit",       "initial",    "0",       "auto",     "none",
                                 "normal",        "red",        "1px",     "50%",      "1",
                                 "1px solid red", "12px serif", "spin 1s", "scale(2)", "left top"};
  for (uint16_t id = 2; id < kPropertyCount; ++id) {
    PropertyId pid{id};
    // index() is the position of the held alternative in the PropertyValue variant, so comparing
    // indexes compares record types without naming them.
    size_t expected = initial_value(pid).index();
    // The initial value of font is std::monostate, whose index would be wrong here; a
    // default-constructed record supplies the right one.
    if (pid == PropertyId::Font) expected = PropertyValue(Font{}).index();
    if (pid == PropertyId::FontFamily) expected = PropertyValue(FontFamily{}).index();
    for (char const* text : samples) {
      PropertyValue v;
      // A sample the property rejects is skipped: only successful parses have to produce the fixed
      // record type.
      if (parse_property_value(pid, std::string_view(text), v)) {
        EXPECT_EQ(v.index(), expected) << property_name(id) << ": " << text;
      }
    }
  }
}

// The initial value goes through the serializer before it is compared, so a failure can come from
// either the value or its text form. Box shorthands such as border-style are written with all four
// sides even when these are equal, while border-radius shrinks to a single "0".
TEST(PropertyTable, InitialValues) {
  struct Row {
    PropertyId id;
    char const* text;
  };
  for (Row r : {Row{PropertyId::ListStyleType, "disc"},
                {PropertyId::ListStyle, "disc"},
                {PropertyId::BorderCollapse, "separate"},
                {PropertyId::Transform, "none"},
                {PropertyId::TransformOrigin, "50% 50%"},
                {PropertyId::Gap, "normal"},
                {PropertyId::ColumnGap, "normal"},
                {PropertyId::Background, "transparent"},
                {PropertyId::BackgroundImage, "transparent"},
                {PropertyId::BoxShadow, "none"},
                {PropertyId::Overflow, "visible"},
                {PropertyId::BorderStyle, "none none none none"},
                {PropertyId::BorderWidth, "medium medium medium medium"},
                {PropertyId::BorderTopWidth, "medium"},
                {PropertyId::Content, "normal"},
                {PropertyId::Animation, "none"},
                {PropertyId::Inset, "auto"},
                {PropertyId::BackgroundSize, "auto"},
                {PropertyId::BorderRadius, "0"},
                {PropertyId::BorderTopLeftRadius, "0"},
                {PropertyId::BorderColor, "currentcolor currentcolor currentcolor currentcolor"},
                {PropertyId::JustifyContent, "flex-start"},
                {PropertyId::Display, "inline"}})
    EXPECT_EQ(serialize_property_value(r.id, initial_value(r.id)), r.text) << property_name(uint16_t(r.id));
  // A single animation longhand carries a whole Animation record. std::get throws if the variant
  // holds another type.
  auto const& anim = std::get<Animation>(initial_value(PropertyId::AnimationDuration));
  EXPECT_EQ(anim.iteration_count, 1.0);
  EXPECT_FALSE(anim.has_name);
  EXPECT_EQ(std::get<BackgroundSize>(initial_value(PropertyId::BackgroundSize)).pairs.size(), 1u);
}

TEST(Keywords, PinnedIdsAndLookup) {
  struct Pin {
    char const* name;
    ValueId id;
  };
  for (Pin p :
       {Pin{"initial", 1},    {"inherit", 2},     {"unset", 3},           {"revert", 4},         {"flex-start", 5},
        {"space-around", 9},  {"stretch", 10},    {"auto", 12},           {"thin", 28},          {"medium", 29},
        {"thick", 30},        {"none", 31},       {"hidden", 32},         {"outset", 40},        {"currentcolor", 49},
        {"transparent", 50},  {"aliceblue", 52},  {"rebeccapurple", 171}, {"yellowgreen", 199},  {"rgb", 219},
        {"rgba", 220},        {"hsl", 221},       {"hsla", 222},          {"start", 269},        {"end", 270},
        {"math", 283},        {"xx-small", 289},  {"smaller", 297},       {"normal", 298},       {"italic", 307},
        {"oblique", 308},     {"bold", 309},      {"lighter", 311},       {"visible", 321},      {"clip", 322},
        {"scroll", 323},      {"underline", 335}, {"overline", 336},      {"line-through", 337}, {"collapse", 357},
        {"space-evenly", 373}}) {
    // Both directions are checked: "auto" must give 12, and 12 must give "auto".
    EXPECT_EQ(keyword_by_name(p.name), p.id) << p.name;
    EXPECT_EQ(keyword_name(p.id), p.name);
  }
  EXPECT_EQ(keyword_by_name("SPACE-EVENLY"), kw::SpaceEvenly);
  // These ids have a name for output only; looking that name up gives 0, as the next checks show.
  EXPECT_EQ(keyword_name(kw::Length), "_length");
  EXPECT_EQ(keyword_name(kw::Percentage), "_percentage");
  EXPECT_EQ(keyword_name(kw::Number), "_number");
  EXPECT_EQ(keyword_by_name("_length"), 0u);  // type markers are not keywords
  EXPECT_EQ(keyword_by_name("space-evenlyy"), 0u);
  EXPECT_EQ(keyword_by_name(""), 0u);
  // 373, "space-evenly", is the last named id. Id 0 means "not found" in lookups and so must have
  // no name.
  EXPECT_TRUE(keyword_name(374).empty());
  EXPECT_TRUE(keyword_name(0).empty());
}

TEST(Keywords, TableIsConsistent) {
  for (ValueId id = 1; id < kw::kCount; ++id) {
    std::string_view name = keyword_name(id);
    // Names starting with an underscore cannot be looked up, so they are left out of the round
    // trip. The empty test comes first because name[0] must not be read from an empty view.
    if (name.empty() || name[0] == '_') continue;
    EXPECT_EQ(keyword_by_name(name), id) << name;
  }
}

TEST(Units, PinnedIdsAndKinds) {
  EXPECT_EQ(length_unit_by_name("px"), Unit::Px);
  EXPECT_EQ(uint32_t(Unit::Px), 7u);
  EXPECT_EQ(uint32_t(Unit::Em), 10u);
  EXPECT_EQ(uint32_t(Unit::Rem), 14u);
  EXPECT_EQ(uint32_t(Unit::Vb), 16u);
  EXPECT_EQ(uint32_t(Unit::Vw), 21u);
  EXPECT_EQ(uint32_t(Unit::Deg), 22u);
  EXPECT_EQ(uint32_t(Unit::Turn), 25u);
  EXPECT_EQ(length_unit_by_name("PX"), Unit::Px);
  EXPECT_EQ(length_unit_by_name("VMin"), Unit::Vmin);
  EXPECT_EQ(length_unit_by_name("q"), Unit::Q);
  // Lengths and angles have separate lookups: a valid angle unit is a miss among lengths, and "px"
  // is a miss among angles.
  EXPECT_EQ(length_unit_by_name("deg"), Unit::None);
  EXPECT_EQ(angle_unit_by_name("TURN"), Unit::Turn);
  EXPECT_EQ(angle_unit_by_name("px"), Unit::None);
  EXPECT_EQ(length_unit_by_name("pxx"), Unit::None);
  // One radian is 180/pi degrees, a quarter turn is 0.25 * 360 = 90, and 100 gradians are 100 *
  // 0.9 = 90.
  EXPECT_DOUBLE_EQ(angle_to_degrees(1, Unit::Rad), 57.29577951308232);
  EXPECT_DOUBLE_EQ(angle_to_degrees(0.25, Unit::Turn), 90);
  EXPECT_DOUBLE_EQ(angle_to_degrees(100, Unit::Grad), 90);
}

}  // namespace
}  // namespace quorvex::css::test
