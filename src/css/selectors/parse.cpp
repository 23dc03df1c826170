// Selector parsing and specificity (Selectors Level 4, as browsers accept it).
//
// Sections: 1 names, 2 the parser (lists, complex selectors, compounds, simple selectors,
// pseudo-classes), 3 public entry points and inspection.
//
// Parts are collected on scratch stacks and copied into the arena once complete, so a
// selector costs no allocation beyond its final storage. Only argument lists nest, and their
// depth is capped.
#include "selectors/parse.hpp"

#include <algorithm>
#include <vector>

#include "base/text.hpp"

namespace quorvex::css {

// Turns a run of component values into selector lists and answers questions about finished lists.
// Control descends from list() through complex() and compound() to the readers of single parts,
// and a functional pseudo-class enters list() again for its argument. Each level reports failure
// as false, and the list above decides whether that drops one branch or rejects the list. One
// Counts per complex selector gathers specificity on the way, while the depth and compound limits
// belong to the whole parse. The inspection functions read the result through visit_simples().
uint32_t pack_specificity(uint32_t ids, uint32_t classes, uint32_t types) {
  // Nine bits a field with ids on top, so comparing two packed values as plain integers compares
  // ids first, then classes, then types. The cap keeps a field from spilling into its neighbour:
  // 600 classes count as 511 and still weigh less than one id. Counts of 1, 2 and 3 give 262144 +
  // 1024 + 3 = 263171.
  return std::min(ids, 511u) << 18 | std::min(classes, 511u) << 9 | std::min(types, 511u);
}

namespace {

using detail::Arena;
using detail::ascii_iequals;

// ---- 1. names ----------------------------------------------------------------------------

struct PseudoName {
  std::string_view name;
  PseudoClass pseudo;
};

// Names written without parentheses. Entries must be lower case, because pseudo() lowers the name
// and then compares exactly; a name absent here makes its selector invalid. Names that share
// OtherState can be told apart afterwards only by the simple selector's name.
constexpr PseudoName kPseudoClasses[] = {
    {"root", PseudoClass::Root},
    {"scope", PseudoClass::Scope},
    {"empty", PseudoClass::Empty},
    {"first-child", PseudoClass::FirstChild},
    {"last-child", PseudoClass::LastChild},
    {"only-child", PseudoClass::OnlyChild},
    {"first-of-type", PseudoClass::FirstOfType},
    {"last-of-type", PseudoClass::LastOfType},
    {"only-of-type", PseudoClass::OnlyOfType},
    {"link", PseudoClass::Link},
    {"any-link", PseudoClass::Link},
    {"-webkit-any-link", PseudoClass::Link},
    {"visited", PseudoClass::Visited},
    {"checked", PseudoClass::Checked},
    {"disabled", PseudoClass::Disabled},
    {"enabled", PseudoClass::Enabled},
    {"required", PseudoClass::Required},
    {"optional", PseudoClass::Optional},
    {"read-only", PseudoClass::ReadOnly},
    {"read-write", PseudoClass::ReadWrite},
    {"placeholder-shown", PseudoClass::PlaceholderShown},
    {"default", PseudoClass::Default},
    {"indeterminate", PseudoClass::Indeterminate},
    {"defined", PseudoClass::Defined},
    {"hover", PseudoClass::Hover},
    {"active", PseudoClass::Active},
    {"focus", PseudoClass::Focus},
    {"focus-within", PseudoClass::FocusWithin},
    {"focus-visible", PseudoClass::FocusVisible},
    {"target", PseudoClass::OtherState},
    {"fullscreen", PseudoClass::OtherState},
    {"modal", PseudoClass::OtherState},
    {"popover-open", PseudoClass::OtherState},
    {"open", PseudoClass::OtherState},
    {"autofill", PseudoClass::OtherState},
    {"-webkit-autofill", PseudoClass::OtherState},
    {"valid", PseudoClass::OtherState},
    {"invalid", PseudoClass::OtherState},
    {"user-valid", PseudoClass::OtherState},
    {"user-invalid", PseudoClass::OtherState},
    {"in-range", PseudoClass::OtherState},
    {"out-of-range", PseudoClass::OtherState},
    {"paused", PseudoClass::OtherState},
    {"playing", PseudoClass::OtherState},
    {"picture-in-picture", PseudoClass::OtherState},
};

// Names written with parentheses, kept apart so that `:not` without an argument and `:hover()` are
// both refused. A value added here also needs a case in pseudo_arguments(), whose default rejects
// it.
constexpr PseudoName kPseudoFunctions[] = {
    {"not", PseudoClass::Not},
    {"is", PseudoClass::Is},
    {"-webkit-any", PseudoClass::Is},
    {"where", PseudoClass::Where},
    {"has", PseudoClass::Has},
    {"nth-child", PseudoClass::NthChild},
    {"nth-last-child", PseudoClass::NthLastChild},
    {"nth-of-type", PseudoClass::NthOfType},
    {"nth-last-of-type", PseudoClass::NthLastOfType},
    {"lang", PseudoClass::Lang},
    {"dir", PseudoClass::Dir},
};

// Pseudo-elements that CSS 2 allowed with a single colon.
constexpr std::string_view kLegacyPseudoElements[] = {"before", "after", "first-line", "first-letter"};

constexpr std::string_view kPseudoElements[] = {
    "before",        "after",          "first-line",  "first-letter",         "marker",
    "placeholder",   "selection",      "backdrop",    "file-selector-button", "cue",
    "grammar-error", "spelling-error", "target-text",
};

// Attributes whose values HTML compares ASCII case-insensitively in selectors on HTML elements.
constexpr std::string_view kCaseInsensitiveHtmlAttributes[] = {
    "accept",   "accept-charset", "align",    "alink",      "axis",   "bgcolor",  "charset",   "checked",  "clear",
    "codetype", "color",          "compact",  "declare",    "defer",  "dir",      "direction", "disabled", "enctype",
    "face",     "frame",          "hreflang", "http-equiv", "lang",   "language", "link",      "media",    "method",
    "multiple", "nohref",         "noresize", "noshade",    "nowrap", "readonly", "rel",       "rev",      "rules",
    "scope",    "scrolling",      "selected", "shape",      "target", "text",     "type",      "valign",   "valuetype",
    "vlink",
};

template <size_t N>
bool listed(std::string_view const (&names)[N], std::string_view name) {
  return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

template <size_t N>
bool find_pseudo(PseudoName const (&table)[N], std::string_view name, PseudoClass& out) {
  for (PseudoName const& p : table)
    if (p.name == name) {
      out = p.pseudo;
      return true;
    }
  return false;
}

bool is_known_pseudo_element(std::string_view lower) {
  // Vendor pseudo-elements of the `-webkit-` family are accepted as browsers accept them.
  return listed(kPseudoElements, lower) || lower.starts_with("-webkit-");
}

// What may follow a pseudo-element in its compound, as Chromium accepts it: user-action
// pseudo-classes after the vendor pseudo-elements (`::-webkit-scrollbar:hover`), nothing else.
bool may_follow_pseudo_element(std::string_view pseudo_element, SimpleSelector const& s) {
  if (s.kind != SimpleKind::PseudoClass || !pseudo_element.starts_with("-webkit-")) return false;
  return s.pseudo == PseudoClass::Hover || s.pseudo == PseudoClass::Active || s.pseudo == PseudoClass::Focus;
}

// Running specificity of one complex selector, shared by its compounds. The sums are kept
// unpacked, so the cap of 511 is applied when the selector is complete and not at each addition.
struct Counts {
  uint32_t ids = 0, classes = 0, types = 0;
  // Adds the packed specificity of an argument, field by field. Adding packed integers directly
  // could carry: 300 + 300 types would overflow nine bits and show up as a class.
  void add_packed(uint32_t p) {
    ids += (p >> 18) & 511;
    classes += (p >> 9) & 511;
    types += p & 511;
  }
};

// ---- 2. the parser -----------------------------------------------------------------------

// How an argument list treats its branches.
enum class ListMode : uint8_t {
  Plain,      // any invalid branch invalidates the list; at least one branch
  Forgiving,  // :is() and :where(): invalid branches are dropped; may end up empty
  Relative,   // :has(): relative selectors, any invalid one invalidates the list
};

// Recursive-descent parser for one top-level list. Positions are indices into the component
// values, and `next` steps over a whole block or function, so a reader sees only the siblings at
// its own level. A reader that takes `i` by reference moves it past what it read; after a failure
// its value no longer matters, since the enclosing complex selector is given up.
class SelectorParser {
 public:
  SelectorParser(ComponentValues const& v, Arena& arena) : v_(v), arena_(arena) {}
  // A copy would share the scratch stacks, and its destructor would cut them back under the other
  // parser.
  SelectorParser(SelectorParser const&) = delete;
  SelectorParser& operator=(SelectorParser const&) = delete;
  // Leaves the shared scratch as it was, also when running out of memory cut a parse short.
  ~SelectorParser() {
    // The base sizes were taken at construction, so entries that were already on the stacks then
    // are kept.
    complexes_.resize(base_complexes_);
    compounds_.resize(base_compounds_);
    simples_.resize(base_simples_);
  }

  // Splits [first, last) at its own commas and parses each piece; commas inside `:is(a, b)` are
  // stepped over with the function. An empty piece fails in complex(), so `a,` and `a,,b` are
  // invalid in a plain list, while `:is()` succeeds with no selectors. `out` is written only on
  // success.
  bool list(uint32_t first, uint32_t last, int depth, ListMode mode, SelectorList& out) {
    // Past the limits the whole selector is invalid, forgiving arguments or not.
    if (depth > kMaxSelectorNesting) over_limit_ = true;
    // The flag is never cleared, so every later list in this parse fails too.
    if (over_limit_) return false;
    size_t const mark = complexes_.size();
    uint32_t start = first;
    for (uint32_t i = first;; i = v_[i].next) {
      if (i >= last || tok(i).type == TokenType::Comma) {
        ComplexSelector sel;
        bool pseudo_element = false;
        // The end of the range closes the last piece just as a comma does, which is why this runs
        // before the test that leaves the loop.
        bool ok = complex(start, i, depth, mode == ListMode::Relative, sel, pseudo_element);
        // Arguments of pseudo-classes take no pseudo-elements.
        if (ok && pseudo_element && depth > 0) ok = false;
        if (ok)
          complexes_.push_back(sel);
        else if (mode != ListMode::Forgiving || over_limit_)
          return drop_to(mark, false);
        if (i >= last) break;
        start = v_[i].next;
      }
    }
    // A safeguard for the two strict modes: success there means at least one selector.
    if (mode != ListMode::Forgiving && complexes_.size() == mark) return false;
    out.selectors = take(complexes_, mark);
    return true;
  }

 private:
  ComponentValues const& v_;
  Arena& arena_;
  // Counts over the whole parse, arguments included, and not per selector; branches that a
  // forgiving list drops have used up their share as well.
  int compounds_made_ = 0;
  int has_depth_ = 0;        // > 0 while reading a :has() argument, where :has() may not nest
  bool over_limit_ = false;  // nesting or compound count past its limit
  // Scratch stacks: a part's pieces are pushed, then moved into the arena as one array. They
  // keep their capacity from one selector list to the next.
  struct Scratch {
    std::vector<ComplexSelector> complexes;
    std::vector<Compound> compounds;
    std::vector<SimpleSelector> simples;
  };
  // One set per thread, shared by every parser on it. This works because use is strictly last in,
  // first out: each level notes the stack size as its mark and leaves nothing above it when it
  // returns.
  static Scratch& scratch() {
    thread_local Scratch s;
    return s;
  }
  Scratch& scratch_ = scratch();
  // Members are initialized in declaration order, so scratch_ must stay above these sizes and the
  // references below.
  size_t const base_complexes_ = scratch_.complexes.size(), base_compounds_ = scratch_.compounds.size(),
               base_simples_ = scratch_.simples.size();
  std::vector<ComplexSelector>& complexes_ = scratch_.complexes;
  std::vector<Compound>& compounds_ = scratch_.compounds;
  std::vector<SimpleSelector>& simples_ = scratch_.simples;

  Token const& tok(uint32_t i) const { return v_[i].token; }
  bool is_ws(uint32_t i, uint32_t last) const { return i < last && tok(i).type == TokenType::Whitespace; }
  uint32_t skip_ws(uint32_t i, uint32_t last) const {
    while (is_ws(i, last)) i = v_[i].next;
    return i;
  }

  // Moves everything above `mark` into the arena and pops it. Pieces below the mark belong to
  // enclosing levels that are still being read: while the argument of `a:is(b)` is parsed, the
  // simple selector for `a` waits there untouched.
  template <class T>
  std::span<T const> take(std::vector<T>& stack, size_t mark) {
    std::span<T const> out = arena_.copy(std::span<T const>(stack.data() + mark, stack.size() - mark));
    stack.resize(mark);
    return out;
  }
  bool drop_to(size_t mark, bool result) {
    complexes_.resize(mark);
    return result;
  }

  static Combinator combinator_of(Token const& t) {
    if (t.is_delim('>')) return Combinator::Child;
    if (t.is_delim('+')) return Combinator::NextSibling;
    if (t.is_delim('~')) return Combinator::SubsequentSibling;
    return Combinator::None;
  }

  // Text without ASCII capitals comes back as the same view, uncopied, so the result may live only
  // as long as the caller's text; otherwise the lowered copy lives in the arena.
  std::string_view lowered(std::string_view s) {
    bool upper = false;
    for (char c : s) upper = upper || (c >= 'A' && c <= 'Z');
    if (!upper) return s;
    std::string copy(s);
    detail::ascii_lower_in_place(copy);
    return arena_.copy(copy);
  }

  // One complex selector over [first, last); `relative` reads a leading combinator.
  bool complex(uint32_t first, uint32_t last, int depth, bool relative, ComplexSelector& out, bool& pseudo_element) {
    // Compounds from here up are this selector's own; fail() removes exactly those.
    size_t const mark = compounds_.size();
    auto fail = [&] {
      compounds_.resize(mark);
      return false;
    };
    uint32_t i = skip_ws(first, last);
    Counts counts;
    Combinator pending = Combinator::None;
    // A relative selector always has a combinator before its first compound: `:has(> a)` stores
    // Child on `a`, and `:has(a)` stores Descendant. In other selectors the first compound keeps
    // None.
    if (relative) {
      pending = Combinator::Descendant;
      if (i < last && combinator_of(tok(i)) != Combinator::None) {
        pending = combinator_of(tok(i));
        i = skip_ws(v_[i].next, last);
      }
      out.relative = true;
    }
    bool expect_compound = true;
    // Alternates between a compound and the gap after it. In `a > b`, the gap sets `pending` to
    // Child and `b` is stored with it, so each compound carries the combinator that joins it to
    // the one on its left.
    while (i < last) {
      if (expect_compound) {
        if (++compounds_made_ > kMaxSelectorCompounds) {
          over_limit_ = true;
          return fail();
        }
        // Nothing may follow a compound with a pseudo-element.
        if (pseudo_element) return fail();
        Compound c;
        c.combinator = pending;
        if (!compound(i, last, depth, c, counts, out, pseudo_element)) return fail();
        compounds_.push_back(c);
        expect_compound = false;
        continue;
      }
      // Between compounds: white space and at most one explicit combinator.
      bool saw_ws = false;
      while (is_ws(i, last)) {
        saw_ws = true;
        i = v_[i].next;
      }
      // White space at the end is no combinator: `a ` is complete here.
      if (i >= last) break;
      // An explicit combinator wins over the white space around it, so `a > b` and `a>b` give the
      // same result. A second one, as in `a > > b`, fails because compound() then finds nothing to
      // read.
      Combinator c = combinator_of(tok(i));
      if (c != Combinator::None) {
        i = skip_ws(v_[i].next, last);
        // A combinator needs a right-hand side, so `a >` is invalid.
        if (i >= last) return fail();
      } else if (saw_ws) {
        c = Combinator::Descendant;
      } else {
        return fail();
      }
      pending = c;
      expect_compound = true;
    }
    // Catches empty input, white space alone, and a relative selector that holds just its
    // combinator, as in `:has(>)`.
    if (compounds_.size() == mark || expect_compound) return fail();
    out.compounds = take(compounds_, mark);
    out.specificity = pack_specificity(counts.ids, counts.classes, counts.types);
    return true;
  }

  // Reads simple selectors from i until white space, a combinator, or `last`.
  bool compound(uint32_t& i, uint32_t last, int depth, Compound& c, Counts& counts, ComplexSelector& out,
                bool& pseudo_element) {
    size_t const mark = simples_.size();
    auto fail = [&] {
      simples_.resize(mark);
      return false;
    };
    std::string_view pseudo_element_name;  // of this compound, once read
    while (i < last) {
      Token const& t = tok(i);
      if (t.type == TokenType::Whitespace || combinator_of(t) != Combinator::None) break;
      SimpleSelector s;
      bool const first = simples_.size() == mark;
      if (t.type == TokenType::Ident || t.is_delim('*') || t.is_delim('|')) {
        // A type or universal selector may stand only at the start: `a.b` parses, `.b*` does not.
        if (!first || !type_selector(i, last, s, counts, out)) return fail();
      } else if (t.type == TokenType::Hash) {
        // A hash is an id only when its text is a valid identifier: `#a1` is, `#1a` is not.
        if (!t.id_hash) return fail();
        s.kind = SimpleKind::Id;
        s.name = t.value;
        ++counts.ids;
        i = v_[i].next;
      } else if (t.is_delim('.')) {
        // The name must be the very next token; `. a` fails because white space comes between.
        uint32_t const n = v_[i].next;
        if (n >= last || tok(n).type != TokenType::Ident) return fail();
        s.kind = SimpleKind::Class;
        s.name = tok(n).value;
        ++counts.classes;
        i = v_[n].next;
      } else if (t.type == TokenType::LeftBracket) {
        if (!attribute(i, s)) return fail();
        ++counts.classes;
        i = v_[i].next;
      } else if (t.type == TokenType::Colon) {
        if (!pseudo(i, last, depth, s, counts)) return fail();
      } else {
        return fail();
      }
      // Tested before the name is recorded below, so the pseudo-element itself passes while
      // whatever follows is checked. `::before::after` and `::before.a` are both rejected.
      if (!pseudo_element_name.empty() && !may_follow_pseudo_element(pseudo_element_name, s)) return fail();
      if (s.kind == SimpleKind::PseudoElement) {
        // The selector can match no element directly. The name is kept on it so that the
        // pseudo-element can still be matched through the element it belongs to.
        out.never_matches = true;
        out.pseudo_element = s.name;
        pseudo_element = true;
        pseudo_element_name = s.name;
      }
      simples_.push_back(s);
    }
    // Nothing was read, so nothing has to be popped.
    if (simples_.size() == mark) return false;
    c.simples = take(simples_, mark);
    return true;
  }

  // `name`, `*`, and their namespace-prefixed forms `*|name` (any namespace) and `|name` (no
  // namespace, which no element here has). Other prefixes would need @namespace: invalid.
  bool type_selector(uint32_t& i, uint32_t last, SimpleSelector& s, Counts& counts, ComplexSelector& out) {
    auto is_name_or_star = [&](uint32_t k) {
      return k < last && (tok(k).type == TokenType::Ident || tok(k).is_delim('*'));
    };
    // Index of the token holding the local name or star; the prefix forms move it past the bar.
    // `*|a` ends on `a`, and `svg|a` is refused.
    uint32_t name = i;
    if (tok(i).is_delim('|')) {
      name = v_[i].next;
      if (!is_name_or_star(name)) return false;
      out.never_matches = true;
      out.no_namespace = true;
    } else {
      uint32_t const n = v_[i].next;
      if (n < last && tok(n).is_delim('|')) {
        if (!tok(i).is_delim('*')) return false;
        name = v_[n].next;
        if (!is_name_or_star(name)) return false;
      }
    }
    // For `*` the simple selector stays as constructed and adds no specificity.
    if (tok(name).type == TokenType::Ident) {
      s.kind = SimpleKind::Type;
      s.name = tok(name).value;
      s.lower_name = lowered(s.name);
      ++counts.types;
    }
    i = v_[name].next;
    return true;
  }

  // Reads the inside of a bracket block, whose contents run from the token after `block` up to the
  // block's `next`. The caller steps over the block itself.
  bool attribute(uint32_t block, SimpleSelector& s) {
    uint32_t i = block + 1;
    uint32_t const last = v_[block].next;
    i = skip_ws(i, last);
    if (i >= last || tok(i).type != TokenType::Ident) return false;
    s.kind = SimpleKind::Attribute;
    s.name = tok(i).value;
    s.lower_name = lowered(s.name);
    i = skip_ws(v_[i].next, last);
    // Presence alone, as in `[href]`; the flags for comparing values are left unset.
    if (i >= last) {
      s.op = AttrOp::Exists;
      return true;
    }
    switch (tok(i).type) {
      case TokenType::Delim:
        if (tok(i).delim != '=') return false;
        s.op = AttrOp::Equals;
        break;
      case TokenType::IncludeMatch: s.op = AttrOp::Includes; break;
      case TokenType::DashMatch: s.op = AttrOp::DashMatch; break;
      case TokenType::PrefixMatch: s.op = AttrOp::Prefix; break;
      case TokenType::SuffixMatch: s.op = AttrOp::Suffix; break;
      case TokenType::SubstringMatch: s.op = AttrOp::Substring; break;
      default: return false;
    }
    i = skip_ws(v_[i].next, last);
    if (i >= last || (tok(i).type != TokenType::Ident && tok(i).type != TokenType::String)) return false;
    s.value = tok(i).value;
    // White space before the flag is optional: `[a="b"i]` and `[a="b" i]` read alike.
    i = skip_ws(v_[i].next, last);
    if (i < last) {
      if (tok(i).type != TokenType::Ident) return false;
      // Only the `i` flag: Chromium rejects the `s` flag, and so does this parser.
      if (!ascii_iequals(tok(i).value, "i")) return false;
      s.case_insensitive = true;
      i = skip_ws(v_[i].next, last);
    }
    // An explicit flag already covers every element, so this one is set only without it:
    // `[type=a]` sets it, `[type=a i]` does not.
    s.html_case_insensitive = !s.case_insensitive && listed(kCaseInsensitiveHtmlAttributes, s.lower_name);
    // Anything left after the value and flag makes the selector invalid.
    return i >= last;
  }

  // Reads from the first colon. A second colon directly after it asks for a pseudo-element; the
  // legacy names become one with a single colon too, so `:before` and `::before` yield the same
  // simple selector and each count as a type.
  bool pseudo(uint32_t& i, uint32_t last, int depth, SimpleSelector& s, Counts& counts) {
    uint32_t n = v_[i].next;
    bool element = false;
    if (n < last && tok(n).type == TokenType::Colon) {
      element = true;
      n = v_[n].next;
    }
    if (n >= last) return false;
    Token const& t = tok(n);
    if (t.type != TokenType::Ident && t.type != TokenType::Function) return false;
    s.name = lowered(t.value);
    i = v_[n].next;
    if (!element && t.type == TokenType::Ident && listed(kLegacyPseudoElements, s.name)) element = true;
    if (element) {
      // Functional pseudo-elements (::part(), ::slotted(), ...) are not supported.
      if (t.type != TokenType::Ident || !is_known_pseudo_element(s.name)) return false;
      s.kind = SimpleKind::PseudoElement;
      ++counts.types;
      return true;
    }
    s.kind = SimpleKind::PseudoClass;
    if (t.type == TokenType::Ident) {
      if (!find_pseudo(kPseudoClasses, s.name, s.pseudo)) return false;
      ++counts.classes;
      return true;
    }
    if (!find_pseudo(kPseudoFunctions, s.name, s.pseudo)) return false;
    // The arguments lie between the function token and its `next`; for `:is()` that range is
    // empty.
    return pseudo_arguments(n + 1, v_[n].next, depth, s, counts);
  }

  // Apart from `:where()`, which adds nothing, the selector-list functions count as their most
  // specific argument and not as a class themselves: `:is(#a, .b)` adds one id, whichever branch
  // matches.
  bool pseudo_arguments(uint32_t args, uint32_t args_end, int depth, SimpleSelector& s, Counts& counts) {
    switch (s.pseudo) {
      case PseudoClass::Not:
      case PseudoClass::Is:
      case PseudoClass::Where:
      case PseudoClass::Has: {
        ListMode const mode = s.pseudo == PseudoClass::Has   ? ListMode::Relative
                              : s.pseudo == PseudoClass::Not ? ListMode::Plain
                                                             : ListMode::Forgiving;
        // The depth carries through lists in between, so the inner one in `:has(:is(:has(a)))`
        // fails as well. There the forgiving `:is()` just drops that branch and ends up empty, and
        // the outer selector stays valid.
        if (s.pseudo == PseudoClass::Has && has_depth_ > 0) return false;  // :has() does not nest
        if (!argument_list(args, args_end, depth, mode, s)) return false;
        if (s.pseudo != PseudoClass::Where) counts.add_packed(max_specificity(*s.list));
        return true;
      }
      case PseudoClass::NthChild:
      case PseudoClass::NthLastChild:
      case PseudoClass::NthOfType:
      case PseudoClass::NthLastOfType: return nth_arguments(args, args_end, depth, s, counts);
      case PseudoClass::Lang:
      case PseudoClass::Dir: ++counts.classes; return text_arguments(args, args_end, s);
      default: return false;
    }
  }

  bool argument_list(uint32_t args, uint32_t args_end, int depth, ListMode mode, SimpleSelector& s) {
    auto* list = arena_.make<SelectorList>();
    if (mode == ListMode::Relative) ++has_depth_;
    // One level deeper: this feeds the nesting limit and, being above 0, bars pseudo-elements from
    // the argument.
    bool const ok = this->list(args, args_end, depth + 1, mode, *list);
    if (mode == ListMode::Relative) --has_depth_;
    if (!ok) return false;
    s.list = list;
    return true;
  }

  // Packed values order correctly as integers. An empty forgiving list gives 0, and dropped
  // branches do not count.
  static uint32_t max_specificity(SelectorList const& list) {
    uint32_t best = 0;
    for (ComplexSelector const& sel : list.selectors) best = std::max(best, sel.specificity);
    return best;
  }

  // `An+B`, or `An+B of S` for the child forms.
  bool nth_arguments(uint32_t args, uint32_t args_end, int depth, SimpleSelector& s, Counts& counts) {
    ++counts.classes;
    // The whole argument is tried as An+B first; only when that fails is an `of` looked for.
    if (parse_an_plus_b(v_, args, args_end, s.a, s.b)) return true;
    if (s.pseudo != PseudoClass::NthChild && s.pseudo != PseudoClass::NthLastChild) return false;
    uint32_t of = args;
    while (of < args_end && !(tok(of).type == TokenType::Ident && ascii_iequals(tok(of).value, "of"))) of = v_[of].next;
    if (of >= args_end || !parse_an_plus_b(v_, args, of, s.a, s.b)) return false;
    auto* list = arena_.make<SelectorList>();
    if (!this->list(v_[of].next, args_end, depth + 1, ListMode::Plain, *list)) return false;
    s.list = list;
    // Comes on top of the class counted above: `:nth-child(2 of #a)` adds one id and one class.
    counts.add_packed(max_specificity(*list));
    return true;
  }

  // :lang(en) and :dir(ltr): one identifier, as Chromium takes them (any identifier parses;
  // only language tags and ltr / rtl ever match).
  bool text_arguments(uint32_t args, uint32_t args_end, SimpleSelector& s) {
    uint32_t const k = skip_ws(args, args_end);
    // Exactly one identifier, with white space allowed around it; `:lang(en, fr)` is refused.
    if (k >= args_end || tok(k).type != TokenType::Ident || skip_ws(v_[k].next, args_end) < args_end) return false;
    s.value = s.pseudo == PseudoClass::Dir ? lowered(tok(k).value) : tok(k).value;
    return true;
  }
};

// Every simple selector of a list, nested arguments included, without recursion: the lists
// still to visit wait on an explicit stack.
template <class Fn>
void visit_simples(SelectorList const& root, Fn fn) {
  std::vector<SelectorList const*> pending{&root};
  while (!pending.empty()) {
    SelectorList const* list = pending.back();
    pending.pop_back();
    // Lists found in this pass are all inserted at this same index, each pushing the earlier ones
    // towards the back, where the next is taken. For `:is(a):not(b)` the stack ends as b, a, so
    // `a` is visited first.
    size_t const insert_at = pending.size();
    for (ComplexSelector const& sel : list->selectors)
      for (Compound const& c : sel.compounds)
        for (SimpleSelector const& s : c.simples) {
          fn(s);
          // Nested lists are visited after this one, in source order.
          if (s.list) pending.insert(pending.begin() + insert_at, s.list);
        }
  }
}

}  // namespace

// ---- 3. entry points --------------------------------------------------------------------

namespace detail {

// Starts at depth 0, the one level where pseudo-elements are allowed, and in plain mode, so one
// bad branch rejects the list.
bool parse_selector_list(ComponentValues const& v, uint32_t first, uint32_t last, Arena& arena, SelectorList& out) {
  SelectorParser p(v, arena);
  return p.list(first, last, 0, ListMode::Plain, out);
}

}  // namespace detail

// Null stands for an invalid selector and for exhausted memory alike.
std::shared_ptr<ParsedSelectorList const> parse_selector_list(std::string_view text) try {
  SyntaxParser syntax(text);
  ComponentValues v = syntax.component_values();
  auto out = std::allocate_shared<ParsedSelectorList>(mem::StdAllocator<ParsedSelectorList>());
  // The result shares ownership of the arena its arrays are allocated in, so the list stays valid
  // as long as the returned object does.
  out->storage = syntax.storage();
  if (!out->storage) return nullptr;
  if (!detail::parse_selector_list(v, 0, static_cast<uint32_t>(v.size()), *out->storage, out->list)) return nullptr;
  return out;
} catch (std::bad_alloc const&) {
  return nullptr;
}

// Calls `fn` for each simple selector, passing `context` through; those of a list come before
// those nested in its arguments.
void for_each_simple_selector(SelectorList const& list, SimpleSelectorFn fn, void* context) {
  try {
    visit_simples(list, [&](SimpleSelector const& s) { fn(s, context); });
  } catch (std::bad_alloc const&) {
    // Out of memory for the visit stack: the walk ends early.
  }
}

// Each name appears once, in the order first met: `.a#b[href].c` gives class, id, href. Attribute
// names are views taken from the list, so its storage must outlive them. Pseudo-classes add no
// name of their own, though selectors in their arguments do.
std::vector<std::string_view> referenced_attributes(SelectorList const& list) try {
  std::vector<std::string_view> out;
  auto add = [&](std::string_view name) {
    if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(name);
  };
  visit_simples(list, [&](SimpleSelector const& s) {
    if (s.kind == SimpleKind::Attribute) add(s.lower_name);
    if (s.kind == SimpleKind::Id) add("id");
    if (s.kind == SimpleKind::Class) add("class");
  });
  return out;
} catch (std::bad_alloc const&) {
  return {};
}

}  // namespace quorvex::css
