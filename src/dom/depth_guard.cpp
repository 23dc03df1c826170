// The nesting pre-scan. It follows the HTML tokenizer only as far as needed to find tags
// (comments, raw-text elements, quoted attribute values, CDATA, plaintext) and models the
// tree builder's stack of open elements roughly: explicit end tags pop to their match, and the
// commonest implied end tags (p, li, dt/dd, option, table parts) are applied. It only ever
// changes markup nested deeper than the limit, so its approximations do not touch ordinary
// documents. Tags are identified by the parser's tag numbers; other names by a small hash
// (a collision only makes the model a little rougher).
#include "dom/depth_guard.hpp"

#include <gumbo.h>

#include <array>
#include <initializer_list>
#include <vector>

#include "dom/internal.hpp"

namespace quorvex::dom::detail {

namespace {

using Id = uint16_t;
// Ids below this are parser tag numbers; the hash buckets for other names start here, so the two
// ranges cannot overlap.
constexpr Id kUnknownBase = GUMBO_TAG_LAST + 1;
constexpr Id kUnknownBuckets = 1024;
// Sizes the per-id counters, so an id from read_name can index them without a range check.
constexpr size_t kIdCount = size_t(kUnknownBase) + kUnknownBuckets;

enum Flag : uint8_t { kVoid = 1, kRawText = 2, kClosesP = 4 };

// Built on the first call and shared by later scanners, which hold a reference to it.
std::array<uint8_t, kUnknownBase> const& tag_flags() {
  static std::array<uint8_t, kUnknownBase> const table = [] {
    std::array<uint8_t, kUnknownBase> t{};
    for (GumboTag g :
         {GUMBO_TAG_AREA,   GUMBO_TAG_BASE,    GUMBO_TAG_BASEFONT, GUMBO_TAG_BGSOUND, GUMBO_TAG_BR,     GUMBO_TAG_COL,
          GUMBO_TAG_EMBED,  GUMBO_TAG_FRAME,   GUMBO_TAG_HR,       GUMBO_TAG_IMAGE,   GUMBO_TAG_IMG,    GUMBO_TAG_INPUT,
          GUMBO_TAG_KEYGEN, GUMBO_TAG_LINK,    GUMBO_TAG_META,     GUMBO_TAG_PARAM,   GUMBO_TAG_SOURCE, GUMBO_TAG_TRACK,
          GUMBO_TAG_WBR,    GUMBO_TAG_ISINDEX, GUMBO_TAG_MENUITEM, GUMBO_TAG_HTML,    GUMBO_TAG_HEAD,   GUMBO_TAG_BODY})
      t[g] |= kVoid;  // html, head and body never add depth either
    for (GumboTag g : {GUMBO_TAG_SCRIPT, GUMBO_TAG_STYLE, GUMBO_TAG_TEXTAREA, GUMBO_TAG_TITLE, GUMBO_TAG_XMP,
                       GUMBO_TAG_IFRAME, GUMBO_TAG_NOEMBED, GUMBO_TAG_NOFRAMES})
      t[g] |= kRawText;
    // p is in this list itself, so a new paragraph closes one that is still open.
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
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Makes one forward pass over the input. run jumps from one '<' to the next, step picks the
// handler, and start_tag and end_tag keep stack_ as the model of open elements. While nothing has
// to change, no output is written; after the first edit, out_ holds the rewritten form of the
// input up to copied_.
class Scanner {
 public:
  // A foreign context counts as one level with no stack entry behind it, so pop never takes it
  // away.
  Scanner(std::string_view in, uint32_t max_depth, bool foreign, String& out)
      : in_(in), max_(max_depth), out_(out), foreign_(foreign ? 1 : 0), flags_(tag_flags()) {
    counts_.assign(kIdCount, 0);
  }

  std::string_view run() {
    size_t i = 0;
    while (i < in_.size()) {
      size_t lt = in_.find('<', i);
      // A '<' as the last character cannot start markup; stopping here also lets step read the
      // character after it.
      if (lt == std::string_view::npos || lt + 1 >= in_.size()) break;
      i = step(lt);
      if (i == std::string_view::npos) break;
    }
    // Without an edit the input view itself is returned. Otherwise the unscanned or unchanged tail
    // is added, also when scanning stopped early, and the result points into out_.
    if (!changed_) return in_;
    out_.append(in_.substr(copied_));
    return {out_.data(), out_.size()};
  }

 private:
  struct Entry {
    Id id;
    // True when the start tag was closed at once in the output, so that the matching end tag must
    // be dropped.
    bool is_virtual;
  };

  uint8_t flags(Id id) const { return id < kUnknownBase ? flags_[id] : 0; }

  // Handles the markup at `lt` ('<'); returns where scanning resumes, npos to stop.
  size_t step(size_t lt) {
    std::string_view rest = in_.substr(lt);
    if (rest.starts_with("<!--")) {
      // "<!-->" and "<!--->" are complete empty comments. Searching for "-->" from lt + 4 would
      // miss their end and swallow the markup that follows.
      if (rest.size() > 4 && rest[4] == '>') return lt + 5;
      if (rest.substr(4).starts_with("->")) return lt + 6;
      size_t end = in_.find("-->", lt + 4);
      // An unclosed comment ends the scan, since no tag can follow inside it.
      return end == std::string_view::npos ? end : end + 3;
    }
    // Only foreign content has CDATA sections; elsewhere the same text falls through to the '!'
    // case and ends at the first '>'.
    if (foreign_ > 0 && rest.starts_with("<![CDATA[")) {
      size_t end = in_.find("]]>", lt + 9);
      return end == std::string_view::npos ? end : end + 3;
    }
    char c = rest[1];
    if (c == '!' || c == '?') return skip_to_gt(lt + 2);
    if (c == '/') {
      if (rest.size() > 2 && is_alpha(rest[2])) return end_tag(lt);
      return skip_to_gt(lt + 2);
    }
    if (is_alpha(c)) return start_tag(lt);
    // Here '<' is plain text, as in "a < b", and scanning goes on right behind it.
    return lt + 1;
  }

  size_t skip_to_gt(size_t from) {
    size_t gt = in_.find('>', from);
    return gt == std::string_view::npos ? gt : gt + 1;
  }

  // Reads the tag name at `from` into an id; returns the name's end.
  size_t read_name(size_t from, Id& id) {
    size_t i = from;
    uint32_t hash = 2166136261u;
    while (i < in_.size() && !is_space(in_[i]) && in_[i] != '/' && in_[i] != '>') {
      // Lower-casing first gives an unknown name the same id in either case, so <Foo> matches
      // </foo>.
      hash = (hash ^ uint8_t(ascii_lower(in_[i]))) * 16777619u;
      ++i;
    }
    GumboTag tag = gumbo_tagn_enum(in_.data() + from, unsigned(i - from));
    id = (tag != GUMBO_TAG_UNKNOWN && tag < GUMBO_TAG_LAST) ? Id(tag) : Id(kUnknownBase + hash % kUnknownBuckets);
    return i;
  }

  // Skips attributes to just past the closing '>' of a start tag; sets `self_closing`.
  size_t skip_attributes(size_t i, bool& self_closing) {
    self_closing = false;
    while (i < in_.size()) {
      char c = in_[i];
      if (c == '>') return i + 1;
      if (c == '/') {
        // The slash counts only directly before '>'. In an unquoted value, as in a=b/>, it belongs
        // to the value and never gets here.
        self_closing = i + 1 < in_.size() && in_[i + 1] == '>';
        ++i;
        continue;
      }
      if (c == '=') {
        ++i;
        while (i < in_.size() && is_space(in_[i])) ++i;
        // A quoted value is skipped as a whole, since it may contain '>', as in title="a>b".
        if (i < in_.size() && (in_[i] == '"' || in_[i] == '\'')) {
          size_t close = in_.find(in_[i], i + 1);
          if (close == std::string_view::npos) return close;
          i = close + 1;
        } else {
          while (i < in_.size() && !is_space(in_[i]) && in_[i] != '>') ++i;
        }
        continue;
      }
      ++i;
    }
    return std::string_view::npos;
  }

  // Entries must leave the stack through here, so that counts_ and foreign_ stay in step with it.
  void pop() {
    Entry e = stack_.back();
    stack_.pop_back();
    --counts_[e.id];
    if ((e.id == GUMBO_TAG_SVG || e.id == GUMBO_TAG_MATH) && foreign_ > 0) --foreign_;
  }

  // Pops to and including the nearest `id` when it stands within the top `reach` entries,
  // never past one of `stops`. Returns whether the entry popped was virtual.
  bool pop_to(Id id, size_t reach, std::initializer_list<GumboTag> stops) {
    // Answers an unmatched end tag without walking the stack, which matters because end_tag sets
    // no limit on the reach.
    if (counts_[id] == 0) return false;
    size_t n = stack_.size();
    for (size_t k = 0; k < n && k < reach; ++k) {
      Entry const& e = stack_[n - 1 - k];
      if (e.id == id) {
        // Read before popping, because e refers to an element of stack_ that is about to go.
        bool was_virtual = e.is_virtual;
        // Elements above the match go with it, so k + 1 entries are removed.
        for (size_t j = 0; j <= k; ++j) pop();
        return was_virtual;
      }
      for (GumboTag s : stops)
        if (e.id == s) return false;
    }
    return false;
  }

  void implied_closes(Id id) {
    // Bounds the work for each start tag, however deep the stack is.
    constexpr size_t kReach = 32;
    switch (id) {
      // The list stops keep an inner list from closing the outer item: in <ul><li><ul><li> the
      // search for the second li ends at the inner ul.
      case GUMBO_TAG_LI: pop_to(GUMBO_TAG_LI, kReach, {GUMBO_TAG_UL, GUMBO_TAG_OL, GUMBO_TAG_TABLE}); break;
      case GUMBO_TAG_DT:
      case GUMBO_TAG_DD:
        pop_to(GUMBO_TAG_DT, kReach, {GUMBO_TAG_DL, GUMBO_TAG_TABLE});
        pop_to(GUMBO_TAG_DD, kReach, {GUMBO_TAG_DL, GUMBO_TAG_TABLE});
        break;
      case GUMBO_TAG_OPTGROUP:
        // The option must go first, because it lies on top of the optgroup and a reach of 1 sees
        // only the top entry.
        pop_to(GUMBO_TAG_OPTION, 1, {});
        pop_to(GUMBO_TAG_OPTGROUP, 1, {});
        break;
      case GUMBO_TAG_OPTION: pop_to(GUMBO_TAG_OPTION, 1, {}); break;
      case GUMBO_TAG_TD:
      case GUMBO_TAG_TH:
        pop_to(GUMBO_TAG_TD, kReach, {GUMBO_TAG_TABLE, GUMBO_TAG_TR});
        pop_to(GUMBO_TAG_TH, kReach, {GUMBO_TAG_TABLE, GUMBO_TAG_TR});
        break;
      // Popping the row also removes a cell still open inside it.
      case GUMBO_TAG_TR: pop_to(GUMBO_TAG_TR, kReach, {GUMBO_TAG_TABLE}); break;
      case GUMBO_TAG_TBODY:
      case GUMBO_TAG_THEAD:
      case GUMBO_TAG_TFOOT:
        for (GumboTag g : {GUMBO_TAG_TBODY, GUMBO_TAG_THEAD, GUMBO_TAG_TFOOT}) pop_to(g, kReach, {GUMBO_TAG_TABLE});
        break;
      default: break;
    }
    if (flags(id) & kClosesP)
      pop_to(GUMBO_TAG_P, kReach,
             {GUMBO_TAG_BUTTON, GUMBO_TAG_TABLE, GUMBO_TAG_TD, GUMBO_TAG_TH, GUMBO_TAG_TEMPLATE, GUMBO_TAG_OBJECT,
              GUMBO_TAG_CAPTION});
  }

  // Copies the input not yet written up to pos. Edits must come in input order, with pos never
  // before copied_; the caller then adds text or moves copied_ past what is to be dropped.
  void mark_change_at(size_t pos) {
    if (!changed_) {
      changed_ = true;
      out_.clear();
    }
    out_.append(in_.substr(copied_, pos - copied_));
    copied_ = pos;
  }

  size_t start_tag(size_t lt) {
    Id id = 0;
    size_t after_name = read_name(lt + 1, id);
    bool self_closing = false;
    size_t end = skip_attributes(after_name, self_closing);
    if (end == std::string_view::npos) return end;
    // Void tags, raw text and implied closes are HTML rules. In foreign content the slash decides
    // instead, while in HTML <div/> still opens an element.
    if (foreign_ == 0) {
      // Everything after this tag is text, so there is nothing left to scan.
      if (id == GUMBO_TAG_PLAINTEXT) return std::string_view::npos;
      if (flags(id) & kVoid) return end;
      if (flags(id) & kRawText) return skip_raw_text(end, in_.substr(lt + 1, after_name - lt - 1));
      implied_closes(id);
    } else if (self_closing) {
      return end;
    }
    // Tested before the push, so entries at index max_ and above are the virtual ones. With a
    // limit of 2, <div><div><div>x</div></div></div> becomes <div><div><div></div>x</div></div>:
    // the third div is closed early and its own end tag dropped.
    bool is_virtual = stack_.size() >= max_;
    // Virtual elements are pushed too; otherwise their end tags would pop a real ancestor.
    stack_.push_back({id, is_virtual});
    ++counts_[id];
    if (id == GUMBO_TAG_SVG || id == GUMBO_TAG_MATH) ++foreign_;
    if (is_virtual) {
      mark_change_at(end);
      out_.append("</");
      // Repeats the name as the source spells it.
      out_.append(in_.substr(lt + 1, after_name - lt - 1));
      out_.append(">");
    }
    return end;
  }

  size_t end_tag(size_t lt) {
    Id id = 0;
    read_name(lt + 2, id);
    size_t end = skip_to_gt(lt + 2);
    if (end == std::string_view::npos) return end;
    // Searches the whole stack with no stops. An end tag without a match pops nothing and stays in
    // the output.
    if (pop_to(id, SIZE_MAX, {})) {
      mark_change_at(lt);  // drop the end tag of an element closed early
      copied_ = end;
    }
    return end;
  }

  size_t skip_raw_text(size_t from, std::string_view name) {
    for (size_t i = from;;) {
      size_t lt = in_.find("</", i);
      if (lt == std::string_view::npos) return lt;
      size_t k = lt + 2;
      // Keeps the comparison below inside the input when little text is left.
      bool match = in_.size() - k >= name.size();
      for (size_t j = 0; match && j < name.size(); ++j) match = ascii_lower(in_[k + j]) == ascii_lower(name[j]);
      if (match) {
        size_t after = k + name.size();
        // The name must end here, so "</scripts>" does not close a script.
        if (after >= in_.size() || is_space(in_[after]) || in_[after] == '/' || in_[after] == '>')
          return skip_to_gt(after);
      }
      i = lt + 2;
    }
  }

  std::string_view in_;
  uint32_t max_;
  String& out_;
  int foreign_;
  std::array<uint8_t, kUnknownBase> const& flags_;
  bool changed_ = false;
  // Input before this position is already in out_ or was dropped on purpose.
  size_t copied_ = 0;
  std::vector<Entry, mem::StdAllocator<Entry>> stack_;
  // Open elements for each id, kept so that pop_to can see at once that there is no match.
  std::vector<uint32_t, mem::StdAllocator<uint32_t>> counts_;
};

}  // namespace

// The result points into either html or rewritten, so both must outlive its use. rewritten is left
// alone when nothing has to change.
std::string_view limit_nesting(std::string_view html, uint32_t max_depth, bool foreign, String& rewritten) {
  if (max_depth == 0) max_depth = 1;
  // Fewer '<' than the limit cannot nest deeper than it.
  size_t tags = 0;
  // Stops counting once the limit is passed. With a limit of 3, input holding three '<' returns
  // unchanged and no Scanner is built.
  for (char c : html)
    if (c == '<' && ++tags > max_depth) break;
  if (tags <= max_depth) return html;
  Scanner scanner(html, max_depth, foreign, rewritten);
  return scanner.run();
}

}  // namespace quorvex::dom::detail
