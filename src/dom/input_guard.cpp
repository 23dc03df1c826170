// The input pre-scan. It follows the HTML tokenizer as far as it must to find tags and their
// attributes (comments, raw text, RCDATA, quoted attribute values, CDATA, plaintext) and models
// the tree builder's stack of open elements roughly: explicit end tags pop to their match, the
// commonest implied end tags (p, li, dt/dd, option, table parts) are applied, and the places
// where the tree builder ignores raw-text start tags (select, frameset) are known. Where the
// model is unsure it scans markup rather than skipping it, since only what it scans is guarded.
// It changes nothing in a document that needs no guard, so its approximations do not touch
// ordinary documents. Tags are identified by the parser's tag numbers; other names by a small
// hash (a collision only makes the model a little rougher).
//
// Sections: tag table · numeric character references · the scanner (driver, markup
// constructs, attributes, raw text, the stack model, output) · entry point.
#include "dom/input_guard.hpp"

#include <gumbo.h>

#include <array>
#include <initializer_list>
#include <vector>

#include "dom/internal.hpp"

namespace quorvex::dom::detail {

namespace {

constexpr size_t npos = std::string_view::npos;

// ---- tag table ----------------------------------------------------------------------------

using Id = uint16_t;
constexpr Id kUnknownBase = GUMBO_TAG_LAST + 1;
constexpr Id kUnknownBuckets = 1024;
constexpr size_t kIdCount = size_t(kUnknownBase) + kUnknownBuckets;

enum Flag : uint8_t { kVoid = 1, kRawText = 2, kRcData = 4, kClosesP = 8 };

std::array<uint8_t, kUnknownBase> const& tag_flags() {
  static std::array<uint8_t, kUnknownBase> const table = [] {
    std::array<uint8_t, kUnknownBase> t{};
    for (GumboTag g :
         {GUMBO_TAG_AREA,   GUMBO_TAG_BASE,    GUMBO_TAG_BASEFONT, GUMBO_TAG_BGSOUND, GUMBO_TAG_BR,     GUMBO_TAG_COL,
          GUMBO_TAG_EMBED,  GUMBO_TAG_FRAME,   GUMBO_TAG_HR,       GUMBO_TAG_IMAGE,   GUMBO_TAG_IMG,    GUMBO_TAG_INPUT,
          GUMBO_TAG_KEYGEN, GUMBO_TAG_LINK,    GUMBO_TAG_META,     GUMBO_TAG_PARAM,   GUMBO_TAG_SOURCE, GUMBO_TAG_TRACK,
          GUMBO_TAG_WBR,    GUMBO_TAG_ISINDEX, GUMBO_TAG_MENUITEM, GUMBO_TAG_HTML,    GUMBO_TAG_HEAD,   GUMBO_TAG_BODY})
      t[g] |= kVoid;  // html, head and body never add depth either
    for (GumboTag g :
         {GUMBO_TAG_SCRIPT, GUMBO_TAG_STYLE, GUMBO_TAG_XMP, GUMBO_TAG_IFRAME, GUMBO_TAG_NOEMBED, GUMBO_TAG_NOFRAMES})
      t[g] |= kRawText;
    for (GumboTag g : {GUMBO_TAG_TEXTAREA, GUMBO_TAG_TITLE}) t[g] |= kRcData;
    for (GumboTag g :
         {GUMBO_TAG_ADDRESS,    GUMBO_TAG_ARTICLE, GUMBO_TAG_ASIDE,  GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_CENTER,
          GUMBO_TAG_DETAILS,    GUMBO_TAG_DIR,     GUMBO_TAG_DIV,    GUMBO_TAG_DL,         GUMBO_TAG_FIELDSET,
          GUMBO_TAG_FIGCAPTION, GUMBO_TAG_FIGURE,  GUMBO_TAG_FOOTER, GUMBO_TAG_HEADER,     GUMBO_TAG_HGROUP,
          GUMBO_TAG_MAIN,       GUMBO_TAG_MENU,    GUMBO_TAG_NAV,    GUMBO_TAG_OL,         GUMBO_TAG_P,
          GUMBO_TAG_SECTION,    GUMBO_TAG_SUMMARY, GUMBO_TAG_UL,     GUMBO_TAG_H1,         GUMBO_TAG_H2,
          GUMBO_TAG_H3,         GUMBO_TAG_H4,      GUMBO_TAG_H5,     GUMBO_TAG_H6,         GUMBO_TAG_PRE,
          GUMBO_TAG_LISTING,    GUMBO_TAG_FORM,    GUMBO_TAG_TABLE,  GUMBO_TAG_PLAINTEXT})
      t[g] |= kClosesP;
    return t;
  }();
  return table;
}

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The bytes that end a run the scanner skips, one table lookup per byte. White space is as the
// tokenizer sees it (a carriage return becomes a line feed before it).
enum Stop : uint8_t {
  kSpace = 1,
  kTagNameStop = 2,        // white space, '/', '>'
  kAttributeNameStop = 4,  // the same and '='
  kUnquotedValueStop = 8,  // white space, '>'
};
constexpr std::array<uint8_t, 256> kStops = [] {
  std::array<uint8_t, 256> t{};
  for (unsigned char c : {' ', '\t', '\n', '\r', '\f'})
    t[c] = kSpace | kTagNameStop | kAttributeNameStop | kUnquotedValueStop;
  t['/'] = kTagNameStop | kAttributeNameStop;
  t['>'] = kTagNameStop | kAttributeNameStop | kUnquotedValueStop;
  t['='] = kAttributeNameStop;
  return t;
}();
bool stops(char c, Stop which) { return kStops[uint8_t(c)] & which; }
bool is_space(char c) { return stops(c, kSpace); }

// ---- numeric character references ---------------------------------------------------------

constexpr uint32_t kMaxCodePoint = 0x10FFFF;
// Decimal: the digits of a reference end at a character that is no decimal digit, so nothing
// that follows can extend this one.
constexpr std::string_view kReplacementReference = "&#65533";

int digit_value(char c, bool hex) {
  if (c >= '0' && c <= '9') return c - '0';
  if (!hex) return -1;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// For a numeric character reference at `amp` ('&') whose value lies past U+10FFFF, the end of
// its digits; 0 otherwise (another reference, or none). The value saturates, so no digit
// count overflows it.
size_t out_of_range_reference(std::string_view s, size_t amp) {
  size_t i = amp + 1;
  if (i >= s.size() || s[i] != '#') return 0;
  ++i;
  bool hex = i < s.size() && (s[i] == 'x' || s[i] == 'X');
  if (hex) ++i;
  size_t first = i;
  uint32_t value = 0;
  for (; i < s.size(); ++i) {
    int d = digit_value(s[i], hex);
    if (d < 0) break;
    if (value <= kMaxCodePoint) value = value * (hex ? 16 : 10) + uint32_t(d);
  }
  return (i > first && value > kMaxCodePoint) ? i : 0;
}

bool has_out_of_range_reference(std::string_view s) {
  for (size_t amp = s.find('&'); amp != npos; amp = s.find('&', amp + 1))
    if (out_of_range_reference(s, amp)) return true;
  return false;
}

// ---- the scanner --------------------------------------------------------------------------

// Which guards a scan applies; a guard that cannot trigger on this input stays off.
struct Guards {
  bool depth = false;
  bool attributes = false;
  bool references = false;
};

// Where a tag ends and what its attributes need.
struct TagEnd {
  size_t end = npos;  // just past its '>'; npos when the input ends inside the tag
  bool self_closing = false;
  size_t cut = npos;  // where the first attribute past the cap starts
};

class Scanner {
 public:
  Scanner(std::string_view in, ParseOptions const& options, Guards guards, MarkupStart start, String& out)
      : in_(in),
        max_depth_(options.max_depth == 0 ? 1 : options.max_depth),
        max_attributes_(options.max_attributes),
        guards_(guards),
        out_(out),
        foreign_(start == MarkupStart::Foreign ? 1 : 0),
        frameset_(start == MarkupStart::Frameset),
        flags_(tag_flags()) {
    counts_.assign(kIdCount, 0);
    // A select context stands below the fragment's own elements for good.
    if (start == MarkupStart::Select) ++counts_[GUMBO_TAG_SELECT];
  }

  std::string_view run(MarkupStart start) {
    if (start == MarkupStart::RcData) {
      fix_references(0, in_.size());
    } else if (start != MarkupStart::RawText) {
      scan_markup();
    }
    if (!changed_) return in_;
    out_.append(in_.substr(copied_));
    return {out_.data(), out_.size()};
  }

 private:
  struct Entry {
    Id id;
    bool is_virtual;
  };

  // Data: text up to the next '<', then the markup construct there.
  void scan_markup() {
    size_t i = 0;
    while (i < in_.size()) {
      size_t lt = in_.find('<', i);
      fix_references(i, lt == npos ? in_.size() : lt);
      if (lt == npos) return;
      i = step(lt);
      if (i == npos) return;
    }
  }

  uint8_t flags(Id id) const { return id < kUnknownBase ? flags_[id] : 0; }

  // ---- markup constructs ----

  // Handles the markup at `lt` ('<'); returns where scanning resumes, npos to stop.
  size_t step(size_t lt) {
    std::string_view rest = in_.substr(lt);
    if (rest.size() < 2) return lt + 1;
    if (rest.starts_with("<!--")) return comment_end(lt + 4);
    if (foreign_ > 0 && rest.starts_with("<![CDATA[")) return cdata_end(lt + 9);
    char c = rest[1];
    if (c == '!' || c == '?') return skip_to_gt(lt + 2);
    if (c == '/') {
      if (rest.size() > 2 && is_alpha(rest[2])) return end_tag(lt);
      return skip_to_gt(lt + 2);
    }
    if (is_alpha(c)) return start_tag(lt);
    return lt + 1;
  }

  size_t skip_to_gt(size_t from) const {
    size_t gt = in_.find('>', from);
    return gt == npos ? gt : gt + 1;
  }

  // A comment ends at "-->" or "--!>" (more dashes allowed), or at once as "<!-->" or "<!--->".
  size_t comment_end(size_t from) const {
    if (from < in_.size() && in_[from] == '>') return from + 1;
    if (in_.substr(from).starts_with("->")) return from + 2;
    for (size_t p = in_.find("--", from); p != npos; p = in_.find("--", p)) {
      size_t q = p + 2;
      while (q < in_.size() && in_[q] == '-') ++q;
      if (q < in_.size() && in_[q] == '>') return q + 1;
      if (q + 1 < in_.size() && in_[q] == '!' && in_[q + 1] == '>') return q + 2;
      p = q;
    }
    return npos;
  }

  // Inside an HTML integration point of foreign content, "<![CDATA[" is a bogus comment that
  // ends at the first '>'. The scan resumes there in every case: at worst it reads the rest
  // of a real CDATA section as markup, which guards more rather than less.
  size_t cdata_end(size_t from) const { return skip_to_gt(from); }

  // Reads the tag name at `from` into an id; returns the name's end.
  size_t read_name(size_t from, Id& id) {
    size_t i = from;
    while (i < in_.size() && !stops(in_[i], kTagNameStop)) ++i;
    std::string_view const name = in_.substr(from, i - from);
    // The same bytes as a recent name: its id again, without the parser's lookup. The slot is
    // picked by the length and the ends, which tell the names of a page apart well enough.
    size_t const slot = name.empty() ? 0 : name.size() * 9 + uint8_t(name.front()) * 2 + uint8_t(name.back()) * 3;
    Recent& recent = recent_[slot % recent_.size()];
    if (recent.name.data() && recent.name == name) {
      id = recent.id;
      return i;
    }
    GumboTag tag = gumbo_tagn_enum(name.data(), unsigned(name.size()));
    id = (tag != GUMBO_TAG_UNKNOWN && tag < GUMBO_TAG_LAST) ? Id(tag)
                                                            : Id(kUnknownBase + name_hash(name) % kUnknownBuckets);
    recent = {name, id};
    return i;
  }

  // The bucket hash of a name the parser does not know (ASCII case-insensitive).
  static uint32_t name_hash(std::string_view name) {
    uint32_t hash = 2166136261u;
    for (char c : name) hash = (hash ^ uint8_t(ascii_lower(c))) * 16777619u;
    return hash;
  }

  size_t start_tag(size_t lt) {
    Id id = 0;
    size_t after_name = read_name(lt + 1, id);
    TagEnd tag = scan_attributes(after_name, true);
    apply_cut(tag);
    if (tag.end == npos) return npos;
    std::string_view name = in_.substr(lt + 1, after_name - lt - 1);
    if (foreign_ == 0) {
      if (flags(id) & kVoid) return tag.end;
      switch (text_kind(id)) {
        case TextKind::Raw: return raw_text_end(tag.end, name, false);
        case TextKind::RcData: return raw_text_end(tag.end, name, true);
        case TextKind::Plain: return npos;
        case TextKind::Markup: break;
      }
      if (id == GUMBO_TAG_FRAMESET) frameset_ = true;
      implied_closes(id);
    } else if (tag.self_closing) {
      return tag.end;
    }
    push(id, tag.end, name);
    return tag.end;
  }

  size_t end_tag(size_t lt) {
    Id id = 0;
    size_t after_name = read_name(lt + 2, id);
    TagEnd tag = scan_attributes(after_name, false);  // end tags drop their attributes
    if (tag.end == npos) {
      apply_cut(tag);
      return npos;
    }
    if (pop_to(id, SIZE_MAX, {})) {
      drop(lt, tag.end);  // the end tag of an element closed early
    } else {
      apply_cut(tag);
    }
    return tag.end;
  }

  // ---- attributes ----

  // Follows the tokenizer's attribute states from just after a tag name to the end of the
  // tag, counting attributes; with `fix_values`, repairs references in the values of those
  // within the cap.
  TagEnd scan_attributes(size_t i, bool fix_values) {
    enum class State { BeforeName, Name, AfterName, BeforeValue, AfterQuotedValue, SelfClosing };
    TagEnd tag;
    uint64_t count = 0;
    State s = State::BeforeName;
    size_t const n = in_.size();
    auto start_attribute = [&](size_t at) {
      if (++count > max_attributes_ && tag.cut == npos && guards_.attributes) tag.cut = at;
    };
    auto value = [&](size_t from, size_t to) {
      if (fix_values && count <= max_attributes_) fix_references(from, to);
    };
    while (i < n) {
      char c = in_[i];
      switch (s) {
        case State::BeforeName:
          if (is_space(c)) {
            ++i;
          } else if (c == '/' || c == '>') {
            s = State::AfterName;
          } else {
            start_attribute(i++);  // a leading '=' belongs to the name
            s = State::Name;
          }
          break;
        case State::Name:
          while (i < n && !stops(in_[i], kAttributeNameStop)) ++i;
          if (i < n && in_[i] == '=') {
            ++i;
            s = State::BeforeValue;
          } else {
            s = State::AfterName;
          }
          break;
        case State::AfterName:
          if (is_space(c)) {
            ++i;
          } else if (c == '/') {
            ++i;
            s = State::SelfClosing;
          } else if (c == '=') {
            ++i;
            s = State::BeforeValue;
          } else if (c == '>') {
            tag.end = i + 1;
            return tag;
          } else {
            start_attribute(i++);
            s = State::Name;
          }
          break;
        case State::BeforeValue:
          if (is_space(c)) {
            ++i;
          } else if (c == '"' || c == '\'') {
            size_t close = in_.find(c, i + 1);
            if (close == npos) return tag;
            value(i + 1, close);
            i = close + 1;
            s = State::AfterQuotedValue;
          } else if (c == '>') {
            tag.end = i + 1;
            return tag;
          } else {
            size_t from = i;
            while (i < n && !stops(in_[i], kUnquotedValueStop)) ++i;
            value(from, i);
            s = State::BeforeName;
          }
          break;
        case State::AfterQuotedValue:
          if (is_space(c)) {
            ++i;
            s = State::BeforeName;
          } else if (c == '/') {
            ++i;
            s = State::SelfClosing;
          } else if (c == '>') {
            tag.end = i + 1;
            return tag;
          } else {
            s = State::BeforeName;  // attributes may follow a quoted value directly
          }
          break;
        case State::SelfClosing:
          if (c == '>') {
            tag.end = i + 1;
            tag.self_closing = true;
            return tag;
          }
          s = State::BeforeName;
          break;
      }
    }
    return tag;
  }

  // Drops the attributes past the cap. The space keeps a '/' before the cut from making the
  // tag self-closing. In a tag the input ends in, everything from the cut goes: the parser
  // drops such a tag and all of its text anyway.
  void apply_cut(TagEnd const& tag) {
    if (tag.cut == npos) return;
    mark_change_at(tag.cut);
    if (tag.end == npos) {
      copied_ = in_.size();
      return;
    }
    out_.append(tag.self_closing ? " />" : " >");
    copied_ = tag.end;
  }

  // ---- raw text ----

  enum class TextKind { Markup, Raw, RcData, Plain };

  // What follows a start tag in HTML content. The tree builder ignores these start tags in
  // select (except script, and textarea, which closes the select) and after a frameset
  // (except noframes); the tokenizer then reads markup as usual.
  TextKind text_kind(Id id) {
    uint8_t f = flags(id);
    bool special = (f & (kRawText | kRcData)) || id == GUMBO_TAG_PLAINTEXT;
    if (!special) return TextKind::Markup;
    if (frameset_ && id != GUMBO_TAG_NOFRAMES) return TextKind::Markup;
    if (counts_[GUMBO_TAG_SELECT] > 0) {
      if (id == GUMBO_TAG_TEXTAREA) pop_to(GUMBO_TAG_SELECT, SIZE_MAX, {});  // not a fragment's context
      if (counts_[GUMBO_TAG_SELECT] > 0 && id != GUMBO_TAG_SCRIPT) return TextKind::Markup;
    }
    if (id == GUMBO_TAG_PLAINTEXT) return TextKind::Plain;
    return (f & kRcData) ? TextKind::RcData : TextKind::Raw;
  }

  // Returns the position of the end tag that closes raw text or RCDATA named `name` (the
  // scan goes on there, reading it as an end tag), or npos when there is none.
  size_t raw_text_end(size_t from, std::string_view name, bool references) {
    for (size_t i = from;;) {
      size_t lt = in_.find("</", i);
      if (lt == npos) {
        if (references) fix_references(from, in_.size());
        return npos;
      }
      size_t k = lt + 2;
      bool match = in_.size() - k >= name.size();
      for (size_t j = 0; match && j < name.size(); ++j) match = ascii_lower(in_[k + j]) == ascii_lower(name[j]);
      size_t after = k + name.size();
      if (match && (after >= in_.size() || is_space(in_[after]) || in_[after] == '/' || in_[after] == '>')) {
        if (references) fix_references(from, lt);
        return lt;
      }
      i = lt + 2;
    }
  }

  // ---- the stack model ----

  void push(Id id, size_t end, std::string_view name) {
    // Only the nesting guard needs every element; the others need foreign content and select.
    if (!guards_.depth && id != GUMBO_TAG_SVG && id != GUMBO_TAG_MATH && id != GUMBO_TAG_SELECT) return;
    bool is_virtual = guards_.depth && stack_.size() >= max_depth_;
    stack_.push_back({id, is_virtual});
    ++counts_[id];
    if (id == GUMBO_TAG_SVG || id == GUMBO_TAG_MATH) ++foreign_;
    if (is_virtual) {
      mark_change_at(end);
      out_.append("</");
      out_.append(name);
      out_.append(">");
    }
  }

  void pop() {
    Entry e = stack_.back();
    stack_.pop_back();
    --counts_[e.id];
    if ((e.id == GUMBO_TAG_SVG || e.id == GUMBO_TAG_MATH) && foreign_ > 0) --foreign_;
  }

  // Pops to and including the nearest `id` when it stands within the top `reach` entries,
  // never past one of `stops`. Returns whether the entry popped was virtual.
  bool pop_to(Id id, size_t reach, std::initializer_list<GumboTag> stops) {
    if (counts_[id] == 0) return false;
    size_t n = stack_.size();
    for (size_t k = 0; k < n && k < reach; ++k) {
      Entry const& e = stack_[n - 1 - k];
      if (e.id == id) {
        bool was_virtual = e.is_virtual;
        for (size_t j = 0; j <= k; ++j) pop();
        return was_virtual;
      }
      for (GumboTag s : stops)
        if (e.id == s) return false;
    }
    return false;
  }

  void implied_closes(Id id) {
    constexpr size_t kReach = 32;
    switch (id) {
      case GUMBO_TAG_LI: pop_to(GUMBO_TAG_LI, kReach, {GUMBO_TAG_UL, GUMBO_TAG_OL, GUMBO_TAG_TABLE}); break;
      case GUMBO_TAG_DT:
      case GUMBO_TAG_DD:
        pop_to(GUMBO_TAG_DT, kReach, {GUMBO_TAG_DL, GUMBO_TAG_TABLE});
        pop_to(GUMBO_TAG_DD, kReach, {GUMBO_TAG_DL, GUMBO_TAG_TABLE});
        break;
      case GUMBO_TAG_OPTGROUP:
        pop_to(GUMBO_TAG_OPTION, 1, {});
        pop_to(GUMBO_TAG_OPTGROUP, 1, {});
        break;
      case GUMBO_TAG_OPTION: pop_to(GUMBO_TAG_OPTION, 1, {}); break;
      case GUMBO_TAG_TD:
      case GUMBO_TAG_TH:
        pop_to(GUMBO_TAG_TD, kReach, {GUMBO_TAG_TABLE, GUMBO_TAG_TR});
        pop_to(GUMBO_TAG_TH, kReach, {GUMBO_TAG_TABLE, GUMBO_TAG_TR});
        break;
      case GUMBO_TAG_TR: pop_to(GUMBO_TAG_TR, kReach, {GUMBO_TAG_TABLE}); break;
      case GUMBO_TAG_TBODY:
      case GUMBO_TAG_THEAD:
      case GUMBO_TAG_TFOOT:
        for (GumboTag g : {GUMBO_TAG_TBODY, GUMBO_TAG_THEAD, GUMBO_TAG_TFOOT}) pop_to(g, kReach, {GUMBO_TAG_TABLE});
        break;
      case GUMBO_TAG_SELECT:
      case GUMBO_TAG_INPUT:
      case GUMBO_TAG_KEYGEN: pop_to(GUMBO_TAG_SELECT, SIZE_MAX, {}); break;  // these close an open select
      default: break;
    }
    if (flags(id) & kClosesP)
      pop_to(GUMBO_TAG_P, kReach,
             {GUMBO_TAG_BUTTON, GUMBO_TAG_TABLE, GUMBO_TAG_TD, GUMBO_TAG_TH, GUMBO_TAG_TEMPLATE, GUMBO_TAG_OBJECT,
              GUMBO_TAG_CAPTION});
  }

  // ---- output ----

  // Copies the input up to `pos` into the output, which from now on replaces the input.
  void mark_change_at(size_t pos) {
    if (!changed_) {
      changed_ = true;
      out_.clear();
      out_.reserve(in_.size() + 16);
    }
    out_.append(in_.substr(copied_, pos - copied_));
    copied_ = pos;
  }

  // Leaves out the markup in [from, to). Where what precedes it could join what follows into
  // other markup (a '<' that would open a tag, an '&' that would start a character reference),
  // an empty comment keeps them apart.
  void drop(size_t from, size_t to) {
    mark_change_at(from);
    if (output_could_join()) out_.append("<!---->");
    copied_ = to;
  }

  bool output_could_join() const {
    if (!out_.empty() && out_.back() == '<') return true;
    constexpr size_t kLongestReference = 40;
    size_t stop = out_.size() > kLongestReference ? out_.size() - kLongestReference : 0;
    for (size_t k = out_.size(); k > stop; --k) {
      char c = out_[k - 1];
      if (c == '&') return true;
      if (!is_alpha(c) && !(c >= '0' && c <= '9') && c != '#') return false;
    }
    return false;
  }

  // Turns each numeric reference past U+10FFFF in [from, to) into "&#65533", keeping what
  // follows its digits (a ';' or not): the HTML standard gives such references U+FFFD.
  void fix_references(size_t from, size_t to) {
    if (!guards_.references) return;
    std::string_view part = in_.substr(0, to);
    for (size_t amp = part.find('&', from); amp != npos; amp = part.find('&', amp + 1)) {
      size_t end = out_of_range_reference(part, amp);
      if (!end) continue;
      mark_change_at(amp);
      out_.append(kReplacementReference);
      copied_ = end;
      amp = end - 1;
    }
  }

  std::string_view in_;
  uint32_t max_depth_;
  uint32_t max_attributes_;
  Guards guards_;
  String& out_;
  int foreign_;
  bool frameset_;
  std::array<uint8_t, kUnknownBase> const& flags_;
  bool changed_ = false;
  size_t copied_ = 0;
  std::vector<Entry, mem::StdAllocator<Entry>> stack_;
  std::vector<uint32_t, mem::StdAllocator<uint32_t>> counts_;
  // Tag names read lately (views of the input) with their ids, in the slots read_name() picks.
  struct Recent {
    std::string_view name;
    Id id = 0;
  };
  std::array<Recent, 64> recent_{};
};

// ---- entry point --------------------------------------------------------------------------

Guards guards_for(std::string_view html, ParseOptions const& options, MarkupStart start) {
  Guards g;
  if (start == MarkupStart::RawText) return g;
  g.references = has_out_of_range_reference(html);
  if (start == MarkupStart::RcData) return g;
  // Fewer '<' than the limit cannot nest deeper than it.
  uint32_t max_depth = options.max_depth == 0 ? 1 : options.max_depth;
  size_t tags = 0;
  for (size_t lt = html.find('<'); lt != npos && tags <= max_depth; lt = html.find('<', lt + 1)) ++tags;
  g.depth = tags > max_depth;
  // Every attribute takes at least two bytes: a separator and a name.
  g.attributes = html.size() / 2 > options.max_attributes;
  return g;
}

}  // namespace

std::string_view guard_input(std::string_view html, ParseOptions const& options, MarkupStart start, String& rewritten) {
  Guards guards = guards_for(html, options, start);
  if (!guards.depth && !guards.attributes && !guards.references) return html;
  Scanner scanner(html, options, guards, start, rewritten);
  return scanner.run(start);
}

}  // namespace quorvex::dom::detail
