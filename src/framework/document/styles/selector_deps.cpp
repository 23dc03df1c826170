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
// an element state that other elements share (pseudo-classes), or not at all.
Test simple_tests(css::SimpleSelector const& s, std::string_view name) {
  switch (s.kind) {
    case css::SimpleKind::Class: return name == "class" ? Test::Direct : Test::None;
    case css::SimpleKind::Id: return name == "id" ? Test::Direct : Test::None;
    case css::SimpleKind::Attribute: return iequals_ascii(s.name, name) ? Test::Direct : Test::None;
    case css::SimpleKind::PseudoClass: {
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
};

// Everything the four questions need to know about one attribute name.
struct AttrUse {
  bool referenced = false;
  bool outside_subject = false;
  bool with_sibling = false;
  bool in_has = false;

  void add(Test test, bool subject, bool sibling, bool in_has_arg) {
    if (test == Test::None) return;
    referenced = true;
    bool state = test == Test::State;
    outside_subject |= !subject || state;
    with_sibling |= sibling || state;
    in_has |= in_has_arg;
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
// elements; "of S" lists of the nth pseudo-classes depend on the siblings.
ListContext argument_context(css::SimpleSelector const& s, bool subject, bool sibling, bool in_has) {
  bool has = s.pseudo == css::PseudoClass::Has;
  bool nth = s.pseudo == css::PseudoClass::NthChild || s.pseudo == css::PseudoClass::NthLastChild;
  return {s.list, subject && !has, sibling || nth, in_has || has};
}

// Adds what one selector list (and the lists nested in it) says about `name`; `pending` is the
// walk's stack, reused between lists.
void walk_list(ListContext top, std::string_view name, AttrUse& use, std::vector<ListContext>& pending) {
  pending.assign(1, top);
  while (!pending.empty()) {
    ListContext ctx = pending.back();
    pending.pop_back();
    for (css::ComplexSelector const& complex : ctx.list->selectors) {
      bool sibling = ctx.sibling || has_sibling_combinator(complex);
      size_t last = complex.compounds.size();
      for (size_t k = 0; k < last; ++k) {
        bool subject = ctx.subject && k + 1 == last;
        for (css::SimpleSelector const& s : complex.compounds[k].simples) {
          use.add(simple_tests(s, name), subject, sibling, ctx.in_has);
          if (s.kind == css::SimpleKind::PseudoClass && s.list)
            pending.push_back(argument_context(s, subject, sibling, ctx.in_has));
        }
      }
    }
  }
}

// Walks every selector of every style rule of every sheet attached to the document's cascade
// (applying media blocks are sheets of their own there).
AttrUse attr_use_in_sheets(DocumentImpl const& doc, std::string_view name) {
  AttrUse use;
  css::DocumentStyles const* styles = doc.model.dom ? css::DocumentStyles::find(*doc.model.dom) : nullptr;
  if (!styles) return use;
  std::vector<ListContext> pending;
  for (size_t i = 0; i < styles->stylesheet_count(); ++i) {
    for (css::Rule const& rule : styles->stylesheet(i).rules) {
      if (rule.kind != css::Rule::Kind::Style) continue;
      walk_list({&rule.style.selectors}, name, use, pending);
    }
  }
  return use;
}

// ---------------------------------------------------------------------------------------------
// 3. The cached questions.

// One walk answers all four questions; each cache gets its answer.
void fill_caches(DocumentImpl& doc, std::string_view name) {
  AttrUse use = attr_use_in_sheets(doc, name);
  std::string key(name);
  doc.styles.attr_referenced[key] = use.referenced;
  doc.styles.attr_subject_only[key] = !use.outside_subject;
  doc.styles.attr_sibling_safe[key] = !use.with_sibling;
  doc.styles.attr_reaches_ancestors[key] = use.in_has;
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

// ---------------------------------------------------------------------------------------------
// 4. Generated content.

namespace {

// Tokens of `a` that are not in `b`, appended to `out`.
void append_missing_tokens(std::vector<std::string> const& a, std::vector<std::string> const& b,
                           std::vector<std::string>& out) {
  for (std::string const& token : a)
    if (std::find(b.begin(), b.end(), token) == b.end()) out.push_back(token);
}

bool compound_depends(dom::Element const* element, CompoundSelector const& compound, std::string_view name,
                      std::span<std::string const> changed) {
  return compound_tests_attr(compound, name, changed) && compound_matches_ignoring_attr(element, compound, name);
}

}  // namespace

bool compound_tests_attr(CompoundSelector const& compound, std::string_view name,
                         std::span<std::string const> changed) {
  for (SimpleSelector const& s : compound.simple) {
    if (s.kind == SimpleSelector::kId && name == "id") return true;
    if (s.kind == SimpleSelector::kAttribute && s.name == name) return true;
    if (s.kind == SimpleSelector::kClass && name == "class" &&
        std::find(changed.begin(), changed.end(), s.name) != changed.end())
      return true;
  }
  return false;
}

bool compound_matches_ignoring_attr(dom::Element const* element, CompoundSelector const& compound,
                                    std::string_view name) {
  if (!element) return false;
  for (SimpleSelector const& s : compound.simple) {
    bool holds = true;
    switch (s.kind) {
      case SimpleSelector::kTag: holds = tag_view(element) == s.name; break;
      case SimpleSelector::kId: holds = name == "id" || (has_attr(element, "id") && element->id() == s.name); break;
      case SimpleSelector::kClass:
        holds = name == "class" || class_tokens_contain(element->class_name(), s.name);
        break;
      case SimpleSelector::kAttribute:
        holds = s.name == name ||
                (has_attr(element, s.name) && (!s.has_value || element->get_attribute(s.name) == s.value));
        break;
      default: break;
    }
    if (!holds) return false;
  }
  return true;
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
  for (GeneratedContentRule const& rule : doc.styles.rules.generated_content_rules) {
    if (compound_depends(element, rule.subject, name, changed)) return true;
    if (rule.has_sibling && compound_depends(element, rule.sibling, name, changed)) return true;
    for (CompoundSelector const& ancestor : rule.ancestors)
      if (compound_depends(element, ancestor, name, changed)) return true;
  }
  return false;
}

}  // namespace quorvex::detail
