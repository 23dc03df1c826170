// var() substitution (both routines), its depth limits and bounds, and computing an element's
// custom properties.
#include <gtest/gtest.h>

#include "framework/style/custom_properties.hpp"

namespace quorvex::detail {
namespace {

// Checks two routines that replace var() references in text, and the step that computes an
// element's custom properties from inherited and declared ones. A table runs each input through
// substitute_vars and substitute_declaration_vars against one map, because the two differ in
// matching, trimming and missing names. Long chains and doubling maps then push both into their
// depth and size bounds. The element tests go through compute to with_custom_properties, whose
// result holds resolved values, so substituting from it later does not need the parent.
CustomPropertyMap map_of(std::initializer_list<std::pair<char const*, std::string>> entries) {
  CustomPropertyMap map;
  for (auto const& [name, value] : entries) map[name] = value;
  return map;
}

// Both expected results sit beside the input because they can differ: for "var(--missing)" the
// first routine keeps the text and the second yields an empty string.
struct Case {
  char const* text;
  char const* style_result;
  char const* declaration_result;
};

void check(CustomPropertyMap const& map, std::initializer_list<Case> cases) {
  for (Case const& c : cases) {
    EXPECT_EQ(substitute_vars(c.text, map), c.style_result) << c.text;
    EXPECT_EQ(substitute_declaration_vars(c.text, map), c.declaration_result) << c.text;
  }
}

// Only the declaration routine ignores the case of "var", trims substituted values and refuses a
// match right after a letter, digit, "-" or "_". With a quoted ")" in a fallback, the first
// routine reads the string whole, while the second closes the reference at that ")" and keeps the
// rest as text. Both leave an unclosed reference as written.
TEST(VarSubstitution, BothRoutinesSideBySide) {
  CustomPropertyMap map = map_of({{"--a", "red"}, {"--w", " 10px"}, {"--pad", " 1px 2px "}});
  check(map,
        {
            {"var(--a)", "red", "red"},
            {"VAR(--a)", "VAR(--a)", "red"},
            {"somevar(--a)", "somered", "somevar(--a)"},
            {"var(--missing)", "var(--missing)", ""},
            {"a var(--missing) b", "a var(--missing) b", "a  b"},
            {"var(--missing, 4px)", "4px", "4px"},
            {"var(--missing, var(--a))", "red", "red"},
            {"var(--f, 1px, 2px)", "1px, 2px", "1px, 2px"},
            {"var(--x, \")\")", "\")\"", "\"\")"},
            {"calc(var(--w) + 2px)", "calc( 10px + 2px)", "calc(10px + 2px)"},
            {"var(--a", "var(--a", "var(--a"},
            {"x var(--a) var(--a", "x red var(--a", "x red var(--a"},
            {"var( --a )", "red", "red"},
            {"var(--pad) var(--a)", " 1px 2px  red", "1px 2px red"},
            {"no references", "no references", "no references"},
            {"", "", ""},
            {"var(--missing,)", "", ""},
            {"f(var(--a), var(--missing, (1, 2)))", "f(red, (1, 2))", "f(red, (1, 2))"},
            {"-var(--a) _var(--a) 1var(--a) (var(--a)", "-red _red 1red (red", "-var(--a) _var(--a) 1var(--a) (red"},
        });
}

// With no map set on the style, fallbacks still apply: --x gives its 2px, while --y has neither
// value nor fallback and stays as text.
TEST(VarSubstitution, EmptyMapStandsInForAStyleWithoutProperties) {
  ResolvedStyle style;
  EXPECT_EQ(substitute_style_vars("var(--x, 2px) var(--y)", style), "2px var(--y)");
  EXPECT_TRUE(empty_custom_properties().empty());
  EXPECT_EQ(&empty_custom_properties(), &empty_custom_properties());
  style.custom_properties = std::make_shared<CustomPropertyMap const>(map_of({{"--y", "blue"}}));
  EXPECT_EQ(substitute_style_vars("var(--x, 2px) var(--y)", style), "2px blue");
}

TEST(VarSubstitution, SelfReferenceStopsAtEachDepthLimit) {
  CustomPropertyMap self = map_of({{"--a", "var(--a)"}});
  EXPECT_EQ(substitute_vars("var(--a)", self), "var(--a)");
  EXPECT_EQ(substitute_declaration_vars("var(--a)", self), "var(--a)");
  // A chain is followed 13 levels deep by one routine and 33 by the other.
  CustomPropertyMap chain;
  // Forty links outlast both limits, so the leftover text comes from the limit. Had the
  // declaration routine reached the undefined --v41, its result would be empty.
  for (int i = 1; i <= 40; ++i) chain["--v" + std::to_string(i)] = "var(--v" + std::to_string(i + 1) + ")";
  EXPECT_EQ(substitute_vars("var(--v1)", chain), "var(--v14)");
  EXPECT_EQ(substitute_declaration_vars("var(--v1)", chain), "var(--v34)");
  EXPECT_EQ(kStyleVarDepth, 13);
  EXPECT_EQ(kDeclarationVarDepth, 33);
}

// Each level references the one below twice: the full expansion would be 2^depth copies.
CustomPropertyMap doubling_chain(int levels, std::string const& base) {
  CustomPropertyMap map;
  map["--l0"] = base;
  // Level i holds two copies of level i-1, so --l4 over a 100-byte base expands to 16 * 100 = 1600
  // bytes.
  for (int i = 1; i <= levels; ++i) {
    std::string below = "var(--l" + std::to_string(i - 1) + ")";
    map["--l" + std::to_string(i)] = below + below;
  }
  return map;
}

TEST(VarSubstitution, DoublingReferencesEndAsAnInvalidValue) {
  // A full --l30 would take 2^30 * 100 bytes. Once a bound is hit the whole result is empty, even
  // the literal "width: " in front of the reference.
  CustomPropertyMap growing = doubling_chain(30, std::string(100, 'x'));
  EXPECT_EQ(substitute_vars("var(--l30)", growing), "");
  EXPECT_EQ(substitute_declaration_vars("width: var(--l30)", growing), "");
  // References that expand to nothing still cost work, which is bounded as well.
  CustomPropertyMap empty_leaves = doubling_chain(32, "");
  // The 33 lookups from --l32 down to --l0 fit the depth limit of 33, so depth does not end this
  // one. A complete expansion would be empty too; what counts is returning without visiting 2^32
  // leaves.
  EXPECT_EQ(substitute_declaration_vars("var(--l32)", empty_leaves), "");
  // Below the bounds the expansion is complete.
  EXPECT_EQ(substitute_declaration_vars("var(--l4)", growing), std::string(1600, 'x'));
  CustomPropertyMap big = map_of({{"--big", std::string(kMaxSubstitutedBytes - 10, 'y')}});
  EXPECT_EQ(substitute_vars("var(--big)", big).size(), kMaxSubstitutedBytes - 10);
  // Each value fits alone, but the bound applies to the total, here twice the limit less 20 bytes.
  EXPECT_EQ(substitute_vars("var(--big)var(--big)", big), "");
}

TEST(VarSubstitution, FindHelpers) {
  EXPECT_EQ(find_var_call("var(", 0), 0);
  EXPECT_EQ(find_var_call("x VaR(", 0), 2);
  EXPECT_EQ(find_var_call("avar( -var( _var( 1var( var (", 0), -1);
  // Starting at offset 1 passes over the call at 0.
  EXPECT_EQ(find_var_call("var(a) var(b)", 1), 7);
  EXPECT_EQ(find_var_call("var", 0), -1);
  EXPECT_EQ(find_top_level_comma("a(b,c),d"), 6);
  EXPECT_EQ(find_top_level_comma("\"a,b\",c"), 5);
  EXPECT_EQ(find_top_level_comma(") , x"), 2);
  EXPECT_EQ(find_top_level_comma("'a,b"), -1);
  EXPECT_EQ(find_top_level_comma("abc"), -1);
  // The ")" at offset 6 is inside quotes, so the match is the one at 8.
  EXPECT_EQ(find_matching_paren("(a(b)\")\")", 0), 8);
  EXPECT_EQ(find_matching_paren("x(a", 1), -1);
  EXPECT_EQ(find_matching_paren("x(a)", 0), -1);  // not on a "("
  EXPECT_EQ(find_matching_paren("()", 5), -1);
}

// --- An element's custom properties -----------------------------------------------------------

std::shared_ptr<CustomPropertyMap const> compute(CustomPropertyMap const* inherited,
                                                 std::initializer_list<std::pair<char const*, std::string>> declared) {
  // The inherited map goes in as a raw pointer, null when there is no parent, so the caller must
  // keep it alive during the call.
  return with_custom_properties(inherited, map_of(declared));
}

TEST(ElementProperties, ReferencesTakeTheDeclaringElementsValues) {
  auto parent = compute(nullptr, {{"--b", "1px"}, {"--a", "var(--b)"}});
  EXPECT_EQ(parent->at("--a"), "1px");
  // The child overrides only --b. Its inherited --a was already resolved to 1px on the parent, so
  // the new --b cannot reach it.
  auto child = compute(parent.get(), {{"--b", "2px"}});
  EXPECT_EQ(child->at("--a"), "1px");  // as CSS computes it on the parent
  EXPECT_EQ(child->at("--b"), "2px");
  EXPECT_EQ(substitute_declaration_vars("var(--a)", *child), "1px");
  EXPECT_EQ(parent->at("--b"), "1px");  // the inherited map is not changed
  auto same_element = compute(parent.get(), {{"--w", "40px"}, {"--x", "var(--w)"}});
  EXPECT_EQ(substitute_declaration_vars("var(--x)", *same_element), "40px");
}

TEST(ElementProperties, OwnDeclarationsResolveInDependencyOrder) {
  // --a needs --b and --c, and --b needs --c, so the result must not depend on the order in which
  // the map yields its entries.
  auto map = compute(nullptr, {{"--a", "var(--b) var(--c)"}, {"--b", "var(--c)"}, {"--c", " 5px"}});
  EXPECT_EQ(map->at("--c"), " 5px");  // values without references are kept as written
  EXPECT_EQ(map->at("--b"), "5px");   // referenced values are trimmed
  EXPECT_EQ(map->at("--a"), "5px 5px");
}

// An invalid declaration does not let the inherited value through: --a has a value on the parent
// and is still absent here.
TEST(ElementProperties, InvalidPropertiesAreLeftOut) {
  CustomPropertyMap inherited = map_of({{"--a", "inherited"}, {"--ok", "1"}});
  auto map = compute(&inherited, {
                                     {"--a", "var(--a)"},  // a self reference is a cycle
                                     {"--b", "var(--c)"},
                                     {"--c", "var(--b)"},
                                     {"--d", "var(--b, 4px)"},  // its reference is invalid: fallback
                                     {"--e", "var(--c)"},       // no fallback: invalid too
                                     {"--f", "var(--missing)"},
                                     {"--g", "var(--missing, var(--ok))"},
                                     {"--h", "x var(--unclosed"},
                                 });
  EXPECT_FALSE(map->contains("--a"));
  EXPECT_FALSE(map->contains("--b"));
  EXPECT_FALSE(map->contains("--c"));
  EXPECT_EQ(map->at("--d"), "4px");
  EXPECT_FALSE(map->contains("--e"));
  EXPECT_FALSE(map->contains("--f"));
  // The fallback's own reference is found among the inherited values.
  EXPECT_EQ(map->at("--g"), "1");
  EXPECT_EQ(map->at("--h"), "x var(--unclosed");
  EXPECT_EQ(map->at("--ok"), "1");
  // An invalid property falls back at use time.
  EXPECT_EQ(substitute_declaration_vars("var(--a, 7px)", *map), "7px");
}

TEST(ElementProperties, DoublingDeclarationsAreInvalidWithinTheCap) {
  CustomPropertyMap declared = doubling_chain(40, std::string(100, 'x'));
  auto map = with_custom_properties(nullptr, declared);
  EXPECT_EQ(map->at("--l9").size(), 51200u);  // 2^9 copies: under the cap
  EXPECT_FALSE(map->contains("--l10"));       // 102400 bytes: over it
  // Each level above --l10 refers to an invalid property without a fallback, so the loss carries
  // up to --l40.
  EXPECT_FALSE(map->contains("--l40"));
  EXPECT_EQ(substitute_declaration_vars("var(--l40)", *map), "");
}

TEST(ElementProperties, LongChainsNeedNoDeepRecursion) {
  CustomPropertyMap declared;
  constexpr int kLength = 100000;
  // --c0 ends up 100000 references away from "end". The depth limits of the substitution routines
  // do not apply here, and one nested call per link could exhaust the stack.
  for (int i = 0; i < kLength; ++i) declared["--c" + std::to_string(i)] = "var(--c" + std::to_string(i + 1) + ")";
  declared["--c" + std::to_string(kLength)] = "end";
  auto map = with_custom_properties(nullptr, declared);
  EXPECT_EQ(map->at("--c0"), "end");
  EXPECT_EQ(map->at("--c50000"), "end");
  // Closing the chain into a ring makes every member invalid.
  declared["--c" + std::to_string(kLength)] = "var(--c0)";
  auto ring = with_custom_properties(nullptr, declared);
  EXPECT_FALSE(ring->contains("--c0"));
  EXPECT_FALSE(ring->contains("--c" + std::to_string(kLength)));
}

}  // namespace
}  // namespace quorvex::detail
