// Selector dependencies of attribute changes.
//
// Sections: 1 what a simple selector tests, 2 the walk over the attached sheets, 3 the cached
// questions, 4 generated content.
#include "framework/document/styles/selector_deps.hpp"

#include <algorithm>
#include <vector>

#include "css/css.hpp"
#include "framework/core/ascii.hpp"
#include "framework/document/model/dom_access.hpp"

namespace quorvex::detail {

// ---------------------------------------------------------------------------------------------
// 1. What a simple selector tests.

namespace {

// The attributes an HTML state pseudo-class reads (see the CSS library's HTML state rules).
// "value" is left out: a value change never goes through selector matching.
std::span<std::string_view const> attributes_read_by(css::PseudoClass pseudo) {
  static constexpr std::string_view kChecked[] = {"checked", "selected", "type"};
  static constexpr std::string_view kDisabled[] = {"disabled"};
  static constexpr std::string_view kRequired[] = {"required", "type"};
  static constexpr std::string_view kReadWrite[] = {"readonly", "disabled", "contenteditable", "type"};
  static constexpr std::string_view kPlaceholder[] = {"placeholder", "type"};
  static constexpr std::string_view kLink[] = {"href"};
  static constexpr std::string_view kLang[] = {"lang"};
  static constexpr std::string_view kDir[] = {"dir"};
  using P = css::PseudoClass;
  switch (pseudo) {
    case P::Checked:
    case P::Default:
    case P::Indeterminate: return kChecked;
    case P::Disabled:
    case P::Enabled: return kDisabled;
    case P::Required:
    case P::Optional: return kRequired;
    case P::ReadOnly:
    case P::ReadWrite: return kReadWrite;
    case P::PlaceholderShown: return kPlaceholder;
    case P::Link: return kLink;
    case P::Lang: return kLang;
    case P::Dir: return kDir;
    default: return {};
  }
}

enum class Test : uint8_t { None, Direct, State };

// How the simple selector tests the attribute: directly (class, id, attribute selectors), through
// an element state that other elements share (pseudo-classes), or not at all. With a `token`, a
// class or id selector tests only that class token or id (compared without case, as quirks mode
// matches them: a wider answer is only more work); attribute selectors test every value.
Test simple_tests(css::SimpleSelector const& s, std::string_view name, std::string_view token = {}) {
  switch (s.kind) {
    case css::SimpleKind::Class:
      return name == "class" && (token.empty() || iequals_ascii(s.name, token)) ? Test::Direct : Test::None;
    case css::SimpleKind::Id:
      return name == "id" && (token.empty() || iequals_ascii(s.name, token)) ? Test::Direct : Test::None;
    case css::SimpleKind::Attribute: return iequals_ascii(s.name, name) ? Test::Direct : Test::None;
    case css::SimpleKind::PseudoClass: {
      // Whether an element is empty depends on it alone.
      if (s.pseudo == css::PseudoClass::Empty) return name == kEmptinessName ? Test::Direct : Test::None;
      auto names = attributes_read_by(s.pseudo);
      bool reads = std::any_of(names.begin(), names.end(), [&](std::string_view n) { return iequals_ascii(n, name); });
      return reads ? Test::State : Test::None;
    }
    default: return Test::None;
  }
}

// ---------------------------------------------------------------------------------------------
// 2. The walk.

// Where a selector list sits: whether its rightmost compounds are matched against the element
// itself, whether a sibling relation is involved, whether it is inside :has().
struct ListContext {
  css::SelectorList const* list = nullptr;
  bool subject = true;
  bool sibling = false;
  bool in_has = false;
  bool anchor_subject = false;  // inside :has(): that :has() sits in a subject compound
};

// Everything the four questions need to know about one attribute name.
struct AttrUse {
  bool referenced = false;
  bool outside_subject = false;
  bool with_sibling = false;
  bool in_has = false;
  // Some test inside :has() can change elements other than the ancestors of the changed one:
  // its :has() is not in a subject compound, or a sibling relation is involved.
  bool in_has_beyond_ancestors = false;

  void add(Test test, bool subject, bool sibling, ListContext const& ctx) {
    if (test == Test::None) return;
    referenced = true;
    bool state = test == Test::State;
    outside_subject |= !subject || state;
    with_sibling |= sibling || state;
    in_has |= ctx.in_has;
    in_has_beyond_ancestors |= ctx.in_has && (!ctx.anchor_subject || sibling || state);
  }
};

bool is_sibling_combinator(css::Combinator c) {
  return c == css::Combinator::NextSibling || c == css::Combinator::SubsequentSibling;
}

bool has_sibling_combinator(css::ComplexSelector const& complex) {
  return std::any_of(complex.compounds.begin(), complex.compounds.end(),
                     [](css::Compound const& c) { return is_sibling_combinator(c.combinator); });
}

// The context of a pseudo-class's argument list: :has() arguments are matched against other
// elements; "of S" lists of the nth pseudo-classes are matched against the siblings too, so a
// change there re-matches more than the element itself.
ListContext argument_context(css::SimpleSelector const& s, bool subject, bool sibling, ListContext const& ctx) {
  bool has = s.pseudo == css::PseudoClass::Has;
  bool nth = s.pseudo == css::PseudoClass::NthChild || s.pseudo == css::PseudoClass::NthLastChild;
  // A :has() in the subject compound is tested on the element being matched: a change below it
  // changes the answer of its ancestors only, unless siblings are involved.
  bool anchor_subject = has ? subject && !sibling : ctx.anchor_subject;
  return {s.list, subject && !has && !nth, sibling || nth, ctx.in_has || has, anchor_subject};
}

bool is_interaction_state(css::SimpleSelector const& s) {
  return s.kind == css::SimpleKind::PseudoClass &&
         (s.pseudo == css::PseudoClass::Hover || s.pseudo == css::PseudoClass::Active ||
          s.pseudo == css::PseudoClass::Focus);
}

// Adds what one complex selector in context `ctx` says about `name` (its nested lists go on
// `pending`); sets `interaction` when it carries an interaction state.
void walk_complex(css::ComplexSelector const& complex, ListContext ctx, std::string_view name, std::string_view token,
                  AttrUse& use, std::vector<ListContext>& pending, bool& interaction) {
  bool sibling = ctx.sibling || has_sibling_combinator(complex);
  size_t last = complex.compounds.size();
  for (size_t k = 0; k < last; ++k) {
    bool subject = ctx.subject && k + 1 == last;
    for (css::SimpleSelector const& s : complex.compounds[k].simples) {
      use.add(simple_tests(s, name, token), subject, sibling, ctx);
      interaction |= is_interaction_state(s);
      if (s.kind == css::SimpleKind::PseudoClass && s.list)
        pending.push_back(argument_context(s, subject, sibling, ctx));
    }
  }
}

// The lists on `pending` (and those nested in them), walked until none is left.
void walk_pending(std::string_view name, std::string_view token, AttrUse& use, std::vector<ListContext>& pending,
                  bool& interaction) {
  while (!pending.empty()) {
    ListContext ctx = pending.back();
    pending.pop_back();
    for (css::ComplexSelector const& complex : ctx.list->selectors)
      walk_complex(complex, ctx, name, token, use, pending, interaction);
  }
}

// Adds what one selector list (and the lists nested in it) says about `name`; `pending` is the
// walk's stack, reused between lists.
void walk_list(ListContext top, std::string_view name, std::string_view token, AttrUse& use,
               std::vector<ListContext>& pending) {
  bool interaction = false;
  pending.assign(1, top);
  walk_pending(name, token, use, pending, interaction);
}

// Walks every selector of every style rule of every sheet attached to the document's cascade
// (applying media blocks are sheets of their own there).
AttrUse attr_use_in_sheets(DocumentImpl const& doc, std::string_view name, std::string_view token = {}) {
  AttrUse use;
  css::DocumentStyles const* styles = doc.model.dom ? css::DocumentStyles::find(*doc.model.dom) : nullptr;
  if (!styles) return use;
  std::vector<ListContext> pending;
  for (size_t i = 0; i < styles->stylesheet_count(); ++i) {
    for (css::Rule const& rule : styles->stylesheet(i).rules) {
      if (rule.kind != css::Rule::Kind::Style) continue;
      walk_list({&rule.style.selectors}, name, token, use, pending);
    }
  }
  return use;
}

void add_unique(std::vector<std::string>& list, std::string_view value) {
  if (std::none_of(list.begin(), list.end(), [&](std::string const& v) { return iequals_ascii(v, value); }))
    list.emplace_back(value);
}

// The class, id and type tests of a subject compound go into `out`; a compound with none makes
// every element a candidate.
void add_subject_tests(css::Compound const& subject, RestyleCandidates& out) {
  bool tested = false;
  for (css::SimpleSelector const& s : subject.simples) {
    if (s.kind == css::SimpleKind::Class) add_unique(out.classes, s.name);
    else if (s.kind == css::SimpleKind::Id) add_unique(out.ids, s.name);
    else if (s.kind == css::SimpleKind::Type) add_unique(out.types, s.name);
    else continue;
    tested = true;
  }
  if (!tested) out.every = true;
}

// Each top-level selector is walked on its own, so that its subject compound is known when a
// test of the name turns up elsewhere in it. An element other than the changed one can only
// start or stop matching such a selector by passing its subject compound, whose class, id and
// type tests read the element alone.
RestyleCandidates candidates_in_sheets(DocumentImpl const& doc, std::string_view name, std::string_view token) {
  RestyleCandidates out;
  css::DocumentStyles const* styles = doc.model.dom ? css::DocumentStyles::find(*doc.model.dom) : nullptr;
  if (!styles) return out;
  std::vector<ListContext> pending;
  for (size_t i = 0; i < styles->stylesheet_count(); ++i) {
    for (css::Rule const& rule : styles->stylesheet(i).rules) {
      if (rule.kind != css::Rule::Kind::Style) continue;
      for (css::ComplexSelector const& complex : rule.style.selectors.selectors) {
        if (complex.compounds.empty()) continue;
        AttrUse use;
        bool interaction = false;
        pending.clear();
        walk_complex(complex, {&rule.style.selectors}, name, token, use, pending, interaction);
        walk_pending(name, token, use, pending, interaction);
        if (!use.referenced) continue;
        out.selectors.push_back(&complex);
        out.interaction |= interaction;
        if (use.outside_subject) add_subject_tests(complex.compounds.back(), out);
      }
    }
  }
  return out;
}

// Adds what one selector list (and those nested in it) says about a change of children.
void walk_structure(ListContext top, StructureReach& reach, std::vector<ListContext>& pending) {
  pending.assign(1, top);
  while (!pending.empty()) {
    ListContext const ctx = pending.back();
    pending.pop_back();
    for (css::ComplexSelector const& complex : ctx.list->selectors) {
      bool const sibling = ctx.sibling || has_sibling_combinator(complex);
      // A sibling relation inside :has(): its anchor can precede the changed element's ancestors.
      if (ctx.in_has && has_sibling_combinator(complex)) reach.earlier_siblings = true;
      size_t const last = complex.compounds.size();
      for (size_t k = 0; k < last; ++k) {
        bool const subject = ctx.subject && k + 1 == last;
        for (css::SimpleSelector const& s : complex.compounds[k].simples) {
          if (s.kind != css::SimpleKind::PseudoClass) continue;
          if (s.pseudo == css::PseudoClass::Empty && !subject) reach.siblings = true;
          if (s.pseudo == css::PseudoClass::Has) {
            reach.ancestors = true;
            // Only the anchor reads its answer when the :has() sits on the subject outside any
            // sibling relation of an enclosing list.
            if (!subject || ctx.sibling) {
              reach.far = true;
              add_subject_tests(complex.compounds[k], reach.far_anchors);
            }
          }
          if (s.list) pending.push_back(argument_context(s, subject, sibling, ctx));
        }
      }
    }
  }
}

StructureReach structure_reach_in_sheets(DocumentImpl const& doc) {
  StructureReach reach;
  css::DocumentStyles const* styles = doc.model.dom ? css::DocumentStyles::find(*doc.model.dom) : nullptr;
  if (!styles) return reach;
  std::vector<ListContext> pending;
  for (size_t i = 0; i < styles->stylesheet_count(); ++i)
    for (css::Rule const& rule : styles->stylesheet(i).rules)
      if (rule.kind == css::Rule::Kind::Style) walk_structure({&rule.style.selectors}, reach, pending);
  return reach;
}

// ---------------------------------------------------------------------------------------------
// 3. The cached questions.

// The cache key of a token's answers: the name, a space (in neither names nor tokens) and the
// token.
std::string token_key(std::string_view name, std::string_view token) {
  std::string key(name);
  key += ' ';
  key += token;
  return key;
}

// One walk answers all four questions; each cache gets its answer.
void fill_caches(DocumentImpl& doc, std::string_view name, std::string_view token = {}, bool by_token = false) {
  AttrUse use = attr_use_in_sheets(doc, name, token);
  std::string key = by_token ? token_key(name, token) : std::string(name);
  doc.styles.attr_referenced[key] = use.referenced;
  doc.styles.attr_subject_only[key] = !use.outside_subject;
  doc.styles.attr_sibling_safe[key] = !use.with_sibling;
  doc.styles.attr_reaches_ancestors[key] = use.in_has;
  doc.styles.attr_reaches_only_ancestors[key] = !use.in_has_beyond_ancestors;
}

using AnswerMap = std::unordered_map<std::string, bool>;

bool cached_answer(DocumentImpl& doc, AnswerMap& cache, std::string_view name) {
  auto found = cache.find(std::string(name));
  if (found != cache.end()) return found->second;
  fill_caches(doc, name);
  return cache.find(std::string(name))->second;
}

}  // namespace

bool attr_referenced_by_selectors(DocumentImpl& doc, std::string_view name) {
  return cached_answer(doc, doc.styles.attr_referenced, name);
}

bool attr_change_matches_element_only(DocumentImpl& doc, std::string_view name) {
  return cached_answer(doc, doc.styles.attr_subject_only, name);
}

bool attr_change_spares_siblings(DocumentImpl& doc, std::string_view name) {
  return cached_answer(doc, doc.styles.attr_sibling_safe, name);
}

bool attr_change_reaches_ancestors(DocumentImpl& doc, std::string_view name) {
  return cached_answer(doc, doc.styles.attr_reaches_ancestors, name);
}

bool attr_change_reaches_only_ancestors(DocumentImpl& doc, std::string_view name) {
  return cached_answer(doc, doc.styles.attr_reaches_only_ancestors, name);
}

AttrReach attr_change_reach(DocumentImpl& doc, std::string_view name, std::span<std::string const> tokens) {
  AttrReach reach;
  if (name != "class" && name != "id") {
    reach.referenced = attr_referenced_by_selectors(doc, name);
    reach.element_only = attr_change_matches_element_only(doc, name);
    reach.spares_siblings = attr_change_spares_siblings(doc, name);
    reach.reaches_ancestors = attr_change_reaches_ancestors(doc, name);
    reach.only_ancestors = attr_change_reaches_only_ancestors(doc, name);
    return reach;
  }
  // No token changed (class tokens reordered or repeated): only attribute selectors see it,
  // through a token no class or id selector can name.
  static std::string const kNoToken = " ";
  std::span<std::string const> const asked = tokens.empty() ? std::span<std::string const>(&kNoToken, 1) : tokens;
  for (std::string const& token : asked) {
    std::string key = token_key(name, token);
    if (!doc.styles.attr_referenced.contains(key)) fill_caches(doc, name, token, true);
    reach.referenced |= doc.styles.attr_referenced[key];
    reach.element_only &= doc.styles.attr_subject_only[key];
    reach.spares_siblings &= doc.styles.attr_sibling_safe[key];
    reach.reaches_ancestors |= doc.styles.attr_reaches_ancestors[key];
    reach.only_ancestors &= doc.styles.attr_reaches_only_ancestors[key];
  }
  return reach;
}

StructureReach const& structure_change_reach(DocumentImpl& doc) {
  if (!doc.styles.structure_reach) doc.styles.structure_reach = structure_reach_in_sheets(doc);
  return *doc.styles.structure_reach;
}

namespace {

RestyleCandidates const& cached_candidates(DocumentImpl& doc, std::string_view name, std::string_view token,
                                           bool by_token) {
  std::string key = by_token ? token_key(name, token) : std::string(name);
  auto found = doc.styles.restyle_candidates.find(key);
  if (found != doc.styles.restyle_candidates.end()) return found->second;
  return doc.styles.restyle_candidates.emplace(std::move(key), candidates_in_sheets(doc, name, token)).first->second;
}

void merge_candidates(RestyleCandidates const& from, RestyleCandidates& into) {
  into.every |= from.every;
  into.interaction |= from.interaction;
  for (std::string const& v : from.classes) add_unique(into.classes, v);
  for (std::string const& v : from.ids) add_unique(into.ids, v);
  for (std::string const& v : from.types) add_unique(into.types, v);
  for (css::ComplexSelector const* s : from.selectors)
    if (std::find(into.selectors.begin(), into.selectors.end(), s) == into.selectors.end()) into.selectors.push_back(s);
}

bool any_token_of(std::string_view list, std::vector<std::string> const& names) {
  size_t i = 0;
  while (i < list.size()) {
    while (i < list.size() && is_ascii_ws(list[i])) ++i;
    size_t start = i;
    while (i < list.size() && !is_ascii_ws(list[i])) ++i;
    if (i > start) {
      std::string_view token = list.substr(start, i - start);
      for (std::string const& n : names)
        if (iequals_ascii(n, token)) return true;
    }
  }
  return false;
}

bool any_equal(std::string_view value, std::vector<std::string> const& names) {
  return std::any_of(names.begin(), names.end(), [&](std::string const& n) { return iequals_ascii(n, value); });
}

}  // namespace

RestyleCandidates restyle_candidates(DocumentImpl& doc, std::string_view name, std::span<std::string const> tokens) {
  if (name != "class" && name != "id") return cached_candidates(doc, name, {}, false);
  // As attr_change_reach: no changed token is a change only attribute selectors see.
  static std::string const kNoToken = " ";
  std::span<std::string const> const asked = tokens.empty() ? std::span<std::string const>(&kNoToken, 1) : tokens;
  if (asked.size() == 1) return cached_candidates(doc, name, asked[0], true);
  RestyleCandidates out;
  for (std::string const& token : asked) merge_candidates(cached_candidates(doc, name, token, true), out);
  return out;
}

RestyleCandidates restyle_candidates_by_name(DocumentImpl& doc, std::string_view name) {
  return cached_candidates(doc, name, {}, false);
}

bool is_restyle_candidate(RestyleCandidates const& candidates, dom::Element const& element) {
  if (candidates.every) return true;
  if (!candidates.types.empty() && any_equal(element.local_name(), candidates.types)) return true;
  if (!candidates.ids.empty() && any_equal(element.id(), candidates.ids)) return true;
  return !candidates.classes.empty() && any_token_of(element.class_name(), candidates.classes);
}

std::vector<std::string> changed_tokens(std::string_view name, std::string_view old_value, std::string_view new_value) {
  std::vector<std::string> changed;
  if (name == "class") {
    std::vector<std::string> before = split_classes(old_value), after = split_classes(new_value);
    for (std::string const& token : after)
      if (std::find(before.begin(), before.end(), token) == before.end()) changed.push_back(token);
    for (std::string const& token : before)
      if (std::find(after.begin(), after.end(), token) == after.end()) changed.push_back(token);
  } else if (name == "id") {
    for (std::string_view v : {old_value, new_value})
      if (!v.empty()) changed.emplace_back(v);
  }
  return changed;
}

// ---------------------------------------------------------------------------------------------
// 4. Generated content.

namespace {

// Tokens of `a` that are not in `b`, appended to `out`.
void append_missing_tokens(std::vector<std::string> const& a, std::vector<std::string> const& b,
                           std::vector<std::string>& out) {
  for (std::string const& token : a)
    if (std::find(b.begin(), b.end(), token) == b.end()) out.push_back(token);
}

bool compound_depends(dom::Element const* element, css::Compound const& compound, std::string_view name,
                      std::span<std::string const> changed) {
  if (!element || !compound_tests_attr(compound, name, changed)) return false;
  // The element's emptiness is about to change: whatever it is now says nothing.
  return name == kEmptinessName || css::compound_may_match(compound, *element, name);
}

}  // namespace

bool compound_tests_attr(css::Compound const& compound, std::string_view name, std::span<std::string const> changed) {
  for (css::SimpleSelector const& s : compound.simples) {
    if (s.kind == css::SimpleKind::Id && name == "id") return true;
    if (s.kind == css::SimpleKind::PseudoClass && s.pseudo == css::PseudoClass::Empty && name == kEmptinessName)
      return true;
    if (s.kind == css::SimpleKind::Attribute && iequals_ascii(s.name, name)) return true;
    if (s.kind == css::SimpleKind::Class && name == "class" &&
        std::find(changed.begin(), changed.end(), s.name) != changed.end())
      return true;
  }
  return false;
}

bool generated_content_depends_on_attr(DocumentImpl& doc, std::string_view name, dom::Element const* element,
                                       std::string_view old_value, std::string_view new_value) {
  std::vector<std::string> changed;
  if (name == "class") {
    std::vector<std::string> before = split_classes(old_value), after = split_classes(new_value);
    append_missing_tokens(after, before, changed);
    append_missing_tokens(before, after, changed);
    if (changed.empty()) return false;
  }
  for (GeneratedContentRule const& rule : doc.styles.rules.generated_content_rules)
    for (css::Compound const& compound : rule.selector->compounds)
      if (!rule.matches_nothing && compound_depends(element, compound, name, changed)) return true;
  return false;
}

}  // namespace quorvex::detail
