// Declarations through the syntax layer: parsed records, unparsed values kept with their id.
#include "css/declaration.hpp"
#include "helpers.hpp"

namespace quorvex::css::test {
namespace {

TEST(DeclarationValue, ParsedDeclarationsCarryTheirRecord) {
  Declarations ds = parse_declaration_list(
      "gap: 10px 10px; box-shadow: 1px 2px red, inset 0 0 3px blue; justify-content: space-evenly !important;"
      "transform: rotate(10deg); animation-duration: 2s");
  // The comma in box-shadow separates shadows, not declarations, so the list has five entries.
  // Stopping here also protects the indexing below.
  ASSERT_EQ(ds.size(), 5u);
  for (Declaration const& d : ds) EXPECT_TRUE(d.is_parsed()) << d.name;
  EXPECT_EQ(ds[0].id, PropertyId::Gap);
  // Two equal gaps are written in the shorter one-value form.
  EXPECT_EQ(serialize_declaration_value(ds[0]), "10px");
  EXPECT_EQ(serialize_declaration_value(ds[1]), "1px 2px red, inset 0 0 3px blue");
  // The flag is split off before the value is read, so the record holds only the keyword.
  EXPECT_TRUE(ds[2].important);
  EXPECT_EQ(std::get<KeywordValue>(ds[2].parsed->value).id, kw::SpaceEvenly);
  // Transforms are written as a fixed word, not as their functions, so this text cannot be parsed
  // back into the same value.
  EXPECT_EQ(serialize_declaration_value(ds[3]), "transform-list");
  EXPECT_EQ(serialize_declaration_value(ds[4]), "none");
}

TEST(DeclarationValue, UnparsedDeclarationsKeepIdAndRawText) {
  Declarations ds = parse_declaration_list(
      "width: calc(100% - 10px); width: var(--w); color: var(--c, red); margin: 1px 2px 3px 4px 5px;"
      "background: linear-gradient(calc(10deg), red, blue); --x:  1px 2px; frobnicate: 3");
  // Nothing is dropped: the second width does not replace the first, and values that fail to parse
  // still take their place in order.
  ASSERT_EQ(ds.size(), 7u);
  EXPECT_EQ(ds[0].id, PropertyId::Width);
  EXPECT_FALSE(ds[0].is_parsed());
  EXPECT_EQ(ds[0].raw, "calc(100% - 10px)");
  // With no record to write out, serialization falls back to the raw text.
  EXPECT_EQ(serialize_declaration_value(ds[0]), "calc(100% - 10px)");
  EXPECT_EQ(ds[1].id, PropertyId::Width);
  EXPECT_FALSE(ds[1].is_parsed());
  EXPECT_EQ(ds[1].raw, "var(--w)");
  EXPECT_EQ(ds[2].id, PropertyId::Color);
  EXPECT_FALSE(ds[2].is_parsed());
  // Five sides are too many, yet the declaration keeps its property id, so the id alone does not
  // prove a parsed value.
  EXPECT_EQ(ds[3].id, PropertyId::Margin);
  EXPECT_FALSE(ds[3].is_parsed());
  EXPECT_EQ(ds[4].id, PropertyId::Background);
  EXPECT_FALSE(ds[4].is_parsed());
  EXPECT_TRUE(ds[5].is_custom());
  EXPECT_FALSE(ds[5].is_parsed());
  // A name that is not in the property table is treated as custom even without the leading dashes.
  EXPECT_TRUE(ds[6].is_custom());
}

TEST(DeclarationValue, ListsOwnTheirTextAndRecords) {
  Declarations kept;
  {
    std::string text = "OPACITY: 0.5; --name: \\41 b; wid\\74h: 3px";
    kept = parse_declaration_list(text);
    text.assign(text.size(), 'x');  // the list does not read the caller's buffer afterwards
  }
  ASSERT_EQ(kept.size(), 3u);
  // The name keeps the case it was written in, while the property lookup ignores case, as the
  // parsed value shows.
  EXPECT_EQ(kept[0].name, "OPACITY");
  EXPECT_EQ(serialize_declaration_value(kept[0]), "0.5");
  // Raw text of a custom property keeps its leading space and its escapes undecoded.
  EXPECT_EQ(kept[1].raw, " \\41 b");
  EXPECT_EQ(kept[2].name, "width");  // escapes decoded
  EXPECT_EQ(kept[2].id, PropertyId::Width);
  // The original list is emptied after copying, so the copy must own everything its records and
  // text refer to.
  Declarations copy = kept;
  kept = Declarations{};
  EXPECT_EQ(serialize_declaration_value(copy[2]), "3px");
}

TEST(DeclarationValue, CommentsAndCaseInValues) {
  // A comment separates tokens just as a space does, so these are two radii. Its slashes must not
  // be taken for the slash between horizontal and vertical radii.
  Declarations ds = parse_declaration_list("BORDER-RADIUS: 1PX/*x*/2Px; Display:/**/FLEX");
  ASSERT_EQ(ds.size(), 2u);
  ASSERT_TRUE(ds[0].is_parsed());
  EXPECT_EQ(serialize_declaration_value(ds[0]), "1px 2px");
  EXPECT_EQ(std::get<KeywordValue>(ds[1].parsed->value).id, kw::Flex);
}

}  // namespace
}  // namespace quorvex::css::test
