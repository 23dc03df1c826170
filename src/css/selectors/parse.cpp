// Selector parsing and specificity (Selectors Level 4 subset).
#include "css/selector.hpp"

#include <algorithm>

#include "text/text.hpp"

namespace quorvex::css {

using detail::ascii_iequals;

uint32_t pack_specificity(uint32_t ids, uint32_t classes, uint32_t types) {
  return std::min(ids, 511u) << 18 | std::min(classes, 511u) << 9 | std::min(types, 511u);
}

namespace {

struct Counts {
  uint32_t ids = 0, classes = 0, types = 0;
  void add_packed(uint32_t p) {
    ids += (p >> 18) & 511;
    classes += (p >> 9) & 511;
    types += p & 511;
  }
};

struct PseudoName {
  std::string_view name;
  PseudoClass pseudo;
};

constexpr PseudoName kPseudoClasses[] = {
    {"root", PseudoClass::Root},
    {"empty", PseudoClass::Empty},
    {"first-child", PseudoClass::FirstChild},
    {"last-child", PseudoClass::LastChild},
    {"only-child", PseudoClass::OnlyChild},
    {"first-of-type", PseudoClass::FirstOfType},
    {"last-of-type", PseudoClass::LastOfType},
    {"only-of-type", PseudoClass::OnlyOfType},
    {"checked", PseudoClass::Checked},
    {"disabled", PseudoClass::Disabled},
    {"enabled", PseudoClass::Enabled},
    {"hover", PseudoClass::Hover},
    {"active", PseudoClass::Active},
    {"focus", PseudoClass::Focus},
    {"focus-within", PseudoClass::FocusWithin},
    {"focus-visible", PseudoClass::FocusVisible},
};

constexpr PseudoName kPseudoFunctions[] = {
    {"not", PseudoClass::Not},
    {"is", PseudoClass::Is},
    {"where", PseudoClass::Where},
    {"nth-child", PseudoClass::NthChild},
    {"nth-last-child", PseudoClass::NthLastChild},
    {"nth-of-type", PseudoClass::NthOfType},
    {"nth-last-of-type", PseudoClass::NthLastOfType},
};

// Pseudo-elements that CSS 2 allowed with a single colon.
constexpr std::string_view kLegacyPseudoElements[] = {"before", "after", "first-line", "first-letter"};

class SelectorParser {
 public:
  explicit SelectorParser(ComponentValues const& v) : v_(v) {}

  bool list(uint32_t first, uint32_t last, int depth, SelectorList& out) {
    if (depth > kMaxSelectorNesting) return false;
    uint32_t start = first;
    for (uint32_t i = first;; i = v_[i].next) {
      if (i >= last || v_[i].token.type == TokenType::Comma) {
        ComplexSelector sel;
        if (!complex(start, i, depth, sel)) return false;
        out.selectors.push_back(std::move(sel));
        if (i >= last) break;
        start = v_[i].next;
      }
    }
    return !out.selectors.empty();
  }

 private:
  ComponentValues const& v_;
  int compounds_ = 0;

  Token const& tok(uint32_t i) const { return v_[i].token; }
  bool is_ws(uint32_t i, uint32_t last) const { return i < last && tok(i).type == TokenType::Whitespace; }

  static Combinator combinator_of(Token const& t) {
    if (t.is_delim('>')) return Combinator::Child;
    if (t.is_delim('+')) return Combinator::NextSibling;
    if (t.is_delim('~')) return Combinator::SubsequentSibling;
    return Combinator::None;
  }

  bool complex(uint32_t first, uint32_t last, int depth, ComplexSelector& out) {
    uint32_t i = first;
    while (is_ws(i, last)) i = v_[i].next;
    Counts counts;
    Combinator pending = Combinator::None;
    bool expect_compound = true;
    while (i < last) {
      if (expect_compound) {
        if (++compounds_ > kMaxSelectorCompounds) return false;
        Compound c;
        c.combinator = out.compounds.empty() ? Combinator::None : pending;
        if (!compound(i, last, depth, c, counts, out.never_matches)) return false;
        out.compounds.push_back(std::move(c));
        expect_compound = false;
        continue;
      }
      // Between compounds: whitespace and at most one explicit combinator.
      bool saw_ws = false;
      while (is_ws(i, last)) {
        saw_ws = true;
        i = v_[i].next;
      }
      if (i >= last) break;
      Combinator c = combinator_of(tok(i));
      if (c != Combinator::None) {
        i = v_[i].next;
        while (is_ws(i, last)) i = v_[i].next;
        if (i >= last) return false;
      } else if (saw_ws) {
        c = Combinator::Descendant;
      } else {
        return false;
      }
      pending = c;
      expect_compound = true;
    }
    if (out.compounds.empty() || expect_compound) return false;
    out.specificity = pack_specificity(counts.ids, counts.classes, counts.types);
    return true;
  }

  // Reads simple selectors from i until whitespace, a combinator, or `last`.
  bool compound(uint32_t& i, uint32_t last, int depth, Compound& c, Counts& counts, bool& never) {
    bool first_simple = true;
    while (i < last) {
      Token const& t = tok(i);
      if (t.type == TokenType::Whitespace || combinator_of(t) != Combinator::None) break;
      SimpleSelector s;
      if (t.type == TokenType::Ident || t.is_delim('*')) {
        if (!first_simple) return false;
        uint32_t n = v_[i].next;
        if (n < last && tok(n).is_delim('|')) return false;  // namespace prefixes: unsupported
        if (t.type == TokenType::Ident) {
          s.kind = SimpleKind::Type;
          s.name = t.value;
          ++counts.types;
        }
        i = n;
      } else if (t.type == TokenType::Hash) {
        if (!t.id_hash) return false;
        s.kind = SimpleKind::Id;
        s.name = t.value;
        ++counts.ids;
        i = v_[i].next;
      } else if (t.is_delim('.')) {
        uint32_t n = v_[i].next;
        if (n >= last || tok(n).type != TokenType::Ident) return false;
        s.kind = SimpleKind::Class;
        s.name = tok(n).value;
        ++counts.classes;
        i = v_[n].next;
      } else if (t.type == TokenType::LeftBracket) {
        if (!attribute(i, s)) return false;
        ++counts.classes;
        i = v_[i].next;
      } else if (t.type == TokenType::Colon) {
        if (!pseudo(i, last, depth, s, counts, never)) return false;
      } else {
        return false;
      }
      first_simple = false;
      c.simples.push_back(std::move(s));
    }
    return !first_simple;
  }

  bool attribute(uint32_t block, SimpleSelector& s) {
    uint32_t i = block + 1, last = v_[block].next;
    auto skip_ws = [&] {
      while (is_ws(i, last)) i = v_[i].next;
    };
    skip_ws();
    if (i >= last || tok(i).type != TokenType::Ident) return false;
    s.kind = SimpleKind::Attribute;
    s.name = tok(i).value;
    detail::ascii_lower_in_place(s.name);
    i = v_[i].next;
    skip_ws();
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
    i = v_[i].next;
    skip_ws();
    if (i >= last || (tok(i).type != TokenType::Ident && tok(i).type != TokenType::String)) return false;
    s.value = tok(i).value;
    i = v_[i].next;
    skip_ws();
    if (i < last) {
      if (tok(i).type != TokenType::Ident) return false;
      if (ascii_iequals(tok(i).value, "i"))
        s.case_insensitive = true;
      else if (!ascii_iequals(tok(i).value, "s"))
        return false;
      i = v_[i].next;
      skip_ws();
    }
    return i >= last;
  }

  bool pseudo(uint32_t& i, uint32_t last, int depth, SimpleSelector& s, Counts& counts, bool& never) {
    uint32_t n = v_[i].next;
    bool element = false;
    if (n < last && tok(n).type == TokenType::Colon) {
      element = true;
      n = v_[n].next;
    }
    if (n >= last) return false;
    Token const& t = tok(n);
    if (t.type != TokenType::Ident && t.type != TokenType::Function) return false;
    s.name = t.value;
    detail::ascii_lower_in_place(s.name);
    i = v_[n].next;
    if (!element && t.type == TokenType::Ident)
      for (auto legacy : kLegacyPseudoElements)
        if (s.name == legacy) element = true;
    if (element) {
      s.kind = SimpleKind::PseudoElement;
      ++counts.types;
      never = true;
      return true;
    }
    s.kind = SimpleKind::PseudoClass;
    s.pseudo = PseudoClass::Unknown;
    if (t.type == TokenType::Ident) {
      for (auto& p : kPseudoClasses)
        if (s.name == p.name) s.pseudo = p.pseudo;
      ++counts.classes;
      if (s.pseudo == PseudoClass::Unknown) never = true;
      return true;
    }
    for (auto& p : kPseudoFunctions)
      if (s.name == p.name) s.pseudo = p.pseudo;
    uint32_t args = n + 1, args_end = v_[n].next;
    switch (s.pseudo) {
      case PseudoClass::Not:
      case PseudoClass::Is:
      case PseudoClass::Where: {
        auto list = std::allocate_shared<SelectorList>(mem::StdAllocator<SelectorList>());
        if (!this->list(args, args_end, depth + 1, *list)) return false;
        uint32_t best = 0;
        for (auto& sel : list->selectors) {
          best = std::max(best, sel.specificity);
          if (sel.never_matches) never = true;
        }
        if (s.pseudo != PseudoClass::Where) counts.add_packed(best);
        s.list = std::move(list);
        return true;
      }
      case PseudoClass::NthChild:
      case PseudoClass::NthLastChild:
      case PseudoClass::NthOfType:
      case PseudoClass::NthLastOfType:
        ++counts.classes;
        if (parse_an_plus_b(v_, args, args_end, s.a, s.b)) return true;
        // `An+B of S` is not supported: such a selector never matches.
        for (uint32_t k = args; k < args_end; k = v_[k].next)
          if (tok(k).type == TokenType::Ident && ascii_iequals(tok(k).value, "of")) {
            s.pseudo = PseudoClass::Unknown;
            never = true;
            return true;
          }
        return false;
      default:
        ++counts.classes;
        s.pseudo = PseudoClass::Unknown;
        never = true;
        return true;
    }
  }
};

}  // namespace

bool parse_selector_list(ComponentValues const& v, uint32_t first, uint32_t last, SelectorList& out) {
  SelectorParser p(v);
  return p.list(first, last, 0, out);
}

bool parse_selector_list(std::string_view text, SelectorList& out) {
  ComponentValues v = parse_component_values(text);
  return parse_selector_list(v, 0, static_cast<uint32_t>(v.size()), out);
}

}  // namespace quorvex::css
