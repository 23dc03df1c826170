// Font and text properties with records of their own: font, font-family, list-style(-type),
// content, vertical-align, text-decoration and text-decoration-line.
#include "values/value_parsing.hpp"

namespace quorvex::css {
namespace {

// Depends on the order of the keyword ids: an unrelated keyword placed inside either range would
// be treated as a generic family.
bool is_generic_family(ValueId id) {
  return (id >= kw::Serif && id <= kw::Fangsong) || (id >= kw::UiSerif && id <= kw::UiRounded);
}

// Medium and math are tested singly, the rest as one range from xx-small to smaller. That range
// relies on the size keywords having adjacent ids.
bool is_font_size_keyword(ValueId id) {
  return id == kw::Medium || id == kw::Math || (id >= kw::XxSmall && id <= kw::Smaller);
}

// size_kind tells where the size is: a size keyword stands for itself, while kw::Length means that
// f.size holds the value.
bool read_font_size(TokenCursor& c, Font& f) {
  ValueToken const& t = c.peek();
  if (t.kind == ValueToken::Ident) {
    ValueId id = ident_id(t);
    if (!is_font_size_keyword(id)) return false;
    f.size_kind = id;
    c.consume();
    return true;
  }
  // The sign is looked at just when the read succeeded. Percentages pass too, and they also get
  // size_kind kw::Length, so f.size itself has to be asked which of the two it is.
  if (!read_length_percentage(c, f.size) || f.size.number < 0) return false;
  f.size_kind = kw::Length;
  return true;
}

// A bare number is tried first and stays a number, so 16px/1.5 keeps 1.5 as a multiplier.
bool read_font_line_height(TokenCursor& c, LengthPercentage& out) {
  if (is_ident(c.peek(), "normal")) {
    out = LengthPercentage::keyword(kw::Normal);
    c.consume();
    return true;
  }
  return read_number(c, out) || read_percentage(c, out) || read_length(c, out);
}

// Decides whether a family name can be written bare. Open Sans can; a name with a plus sign or a
// leading digit gets quotes.
bool needs_quotes(std::string_view name) {
  // The empty test has to come first, since name[0] is read right after it.
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return true;
  for (char ch : name) {
    // Bytes of 0x80 and above, which make up non-ASCII characters in UTF-8, count as plain. The
    // cast is needed because char may be signed, and such bytes would then compare as negative.
    bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' ||
                 ch == '_' || ch == ' ' || (unsigned char)ch >= 0x80;
    if (!plain) return true;
  }
  return false;
}

void append_family(std::string& out, FontFamily const& fam) {
  // A non-zero type is a global keyword that stands for the whole value, so the entries are not
  // looked at.
  if (fam.type != 0) {
    append_keyword(out, fam.type);
    return;
  }
  bool first = true;
  for (FontFamilyEntry const& e : fam.entries) {
    if (!first) out += ", ";
    first = false;
    if (e.generic) {
      append_keyword(out, e.id);
    } else if (needs_quotes(e.name)) {
      out += '"';
      for (char ch : e.name) {
        // A quote would end the string early and a backslash would swallow the next character, so
        // both get a backslash in front.
        if (ch == '"' || ch == '\\') out += '\\';
        out += ch;
      }
      out += '"';
    } else {
      out += e.name;
    }
  }
}

// Relies on the line keywords having adjacent ids from underline to blink.
bool is_decoration_line(ValueId id) { return id >= kw::Underline && id <= kw::Blink; }

// underline || overline || line-through || blink, or none alone.
bool read_decoration_line(TokenCursor& c, TextDecorationLine& line) {
  ValueId first = ident_id(c.peek());
  // None ends the reading at once. A line keyword after it is left on the cursor, which makes the
  // callers fail.
  if (first == kw::None) {
    line = TextDecorationLine{};
    c.consume();
    return true;
  }
  bool any = false;
  while (is_decoration_line(ident_id(c.peek()))) {
    ValueId id = ident_id(c.peek());
    // Line-through is the fallback of this chain. A keyword added to the range of
    // is_decoration_line would land in that slot unless it gets a case here.
    ValueId* slot = id == kw::Underline  ? &line.underline
                    : id == kw::Overline ? &line.overline
                    : id == kw::Blink    ? &line.blink
                                         : &line.line_through;
    // The slot is already taken, so a repeated keyword such as underline underline fails the
    // value.
    if (*slot != 0) return false;
    *slot = id;
    // The type remembers the first keyword, which makes it non-zero as soon as a line was read.
    // The slots hold the full set.
    if (!any) line.type = id;
    any = true;
    c.consume();
  }
  // False when the cursor did not stand on a line keyword; nothing has been consumed then.
  return any;
}

void append_decoration_line(std::string& out, TextDecorationLine const& line) {
  if (line.type == kw::None || kw::is_global(line.type)) {
    append_keyword(out, line.type);
    return;
  }
  bool first = true;
  // Written in this fixed order whatever the input order was: overline underline comes back as
  // underline overline.
  for (ValueId id : {line.underline, line.overline, line.line_through, line.blink}) {
    if (id == 0) continue;
    if (!first) out += ' ';
    first = false;
    append_keyword(out, id);
  }
}

}  // namespace

// Reads at most one style or weight, then the required size, an optional line height after a
// slash, and at least one family. In italic 16px/1.5 Arial the first token sets the style, 16px
// the size, 1.5 the line height and Arial the one entry.
bool parse_font(TokenCursor& c, PropertyValue& out) {
  Font f;
  ValueToken const& t = c.peek();
  if (t.kind == ValueToken::Ident) {
    ValueId id = ident_id(t);
    if (kw::is_global(id)) {
      f.type = id;
      c.consume();
      out = std::move(f);
      return true;
    }
    // An identifier that matches neither branch stays on the cursor, so read_font_size can take it
    // as a size keyword such as medium.
    if (id == kw::Italic || id == kw::Oblique) {
      f.style = id;
      c.consume();
    } else if (id == kw::Bold || id == kw::Bolder || id == kw::Lighter) {
      f.weight = LengthPercentage::keyword(id);
      c.consume();
    }
  } else if (t.kind == ValueToken::Number && t.number >= 1 && t.number <= 1000) {
    // A leading number from 1 to 1000 is a weight, as in 700 16px Arial. Numbers outside that
    // range are left for read_font_size to judge.
    read_number(c, f.weight);
  } else if (t.kind != ValueToken::Number && t.kind != ValueToken::Percentage && t.kind != ValueToken::Dimension) {
    // Strings, commas and other punctuation cannot start the value. Percentages and dimensions get
    // past this test because they can be the size.
    return false;
  }
  if (!read_font_size(c, f)) return false;
  if (is_delim(c.peek(), '/')) {
    c.consume();
    if (!read_font_line_height(c, f.line_height)) return false;
  }
  for (;;) {
    ValueToken const& e = c.peek();
    if (e.kind == ValueToken::Comma) {
      c.consume();
      continue;
    }
    if (e.kind != ValueToken::Ident && e.kind != ValueToken::String) break;
    // Only the generic family keywords are generic entries: a family that merely shares its
    // name with some other keyword ("Fixed", "Inherit Sans") stays a name.
    FontFamilyEntry entry;
    // A quoted name gets id 0, so "serif" in quotes is a family name and not the generic family.
    ValueId id = e.kind == ValueToken::Ident ? ident_id(e) : 0;
    if (is_generic_family(id)) {
      entry.generic = true;
      entry.id = id;
    } else {
      entry.name.assign(e.text);
    }
    f.family.entries.push_back(std::move(entry));
    c.consume();
  }
  // The size alone is not enough; a family is required.
  if (f.family.entries.empty()) return false;
  out = std::move(f);
  return true;
}

void serialize_font(std::string& out, PropertyValue const& v) {
  auto const* f = std::get_if<Font>(&v);
  if (!f) return;
  if (f->type != 0)
    append_keyword(out, f->type);
  else if (f->size_kind == kw::Length)
    append_length_percentage(out, f->size);
  else
    append_keyword(out, f->size_kind);
}

// CSS: a comma-separated list of strings and identifier runs (an identifier run is one name,
// its words joined by single spaces); a lone generic family keyword is a generic entry.
bool parse_font_family(TokenCursor& c, PropertyValue& out) {
  FontFamily fam;
  // A global keyword has to be the entire value. Tokens after it stay on the cursor and make
  // parse_property_value fail.
  ValueId first = ident_id(c.peek());
  if (kw::is_global(first)) {
    fam.type = first;
    c.consume();
    out = std::move(fam);
    return true;
  }
  for (;;) {
    ValueToken const& t = c.peek();
    FontFamilyEntry entry;
    if (t.kind == ValueToken::String) {
      entry.name.assign(t.text);
      c.consume();
    } else if (t.kind == ValueToken::Ident) {
      ValueId id = ident_id(t);
      if (kw::is_global(id)) return false;
      // Looks one token ahead, because a generic keyword counts as such just when it stands alone:
      // serif is generic, serif pro is the name of a family.
      bool single = c.peek_at(1).kind != ValueToken::Ident;
      if (single && is_generic_family(id)) {
        entry.generic = true;
        entry.id = id;
        c.consume();
      } else {
        while (c.peek().kind == ValueToken::Ident) {
          // Every word of a run is checked, so a global keyword inside an unquoted name fails the
          // whole value.
          if (is_global_ident(c.peek())) return false;
          if (!entry.name.empty()) entry.name += ' ';
          entry.name += c.peek().text;
          c.consume();
        }
      }
    } else {
      return false;
    }
    fam.entries.push_back(std::move(entry));
    // The one way out with success is right after an entry. After a comma the loop expects another
    // name, so a trailing comma as in Arial, is refused.
    if (c.at_end()) break;
    if (c.peek().kind != ValueToken::Comma) return false;
    c.consume();
  }
  out = std::move(fam);
  return true;
}

void serialize_font_family(std::string& out, PropertyValue const& v) {
  if (auto const* fam = std::get_if<FontFamily>(&v)) append_family(out, *fam);
}

// Stores either a keyword id or one of the marker constants in the same field. The two sets of
// numbers must not overlap, or the serializer could not tell them apart.
bool parse_list_style_type(TokenCursor& c, PropertyValue& out) {
  ValueToken const& t = c.peek();
  if (t.kind != ValueToken::Ident) return false;
  uint32_t code;
  ValueId id = ident_id(t);
  if (kw::is_global(id) || id == kw::None)
    code = id;
  else if (ascii_iequals(t.text, "disc"))
    code = kMarkerDisc;
  else if (ascii_iequals(t.text, "circle"))
    code = kMarkerCircle;
  else if (ascii_iequals(t.text, "square"))
    code = kMarkerSquare;
  else if (ascii_iequals(t.text, "decimal"))
    code = kMarkerDecimal;
  else
    return false;
  c.consume();
  out = KeywordValue{code};
  return true;
}

void serialize_list_style_type(std::string& out, PropertyValue const& v) {
  auto const* k = std::get_if<KeywordValue>(&v);
  if (!k) return;
  switch (k->id) {
    case kMarkerDisc: out += "disc"; break;
    case kMarkerCircle: out += "circle"; break;
    case kMarkerSquare: out += "square"; break;
    case kMarkerDecimal: out += "decimal"; break;
    // What is left are the keyword ids the parser lets through: none and the global ones.
    default: append_keyword(out, k->id); break;
  }
}

bool parse_content(TokenCursor& c, PropertyValue& out) {
  ValueToken const& t = c.peek();
  Content content;
  if (t.kind == ValueToken::String) {
    // Marks that the text field holds the value. For keywords the type is the keyword id, so this
    // constant must differ from those ids.
    content.type = kContentString;
    content.text.assign(t.text);
  } else {
    ValueId id = ident_id(t);
    // A token that is no identifier has no matching id and fails here, before anything is
    // consumed.
    if (!(kw::is_global(id) || id == kw::None || id == kw::Normal)) return false;
    content.type = id;
  }
  c.consume();
  out = std::move(content);
  return true;
}

void serialize_content(std::string& out, PropertyValue const& v) {
  auto const* content = std::get_if<Content>(&v);
  if (!content) return;
  if (content->type == kContentString)
    out += content->text;
  else
    append_keyword(out, content->type);
}

// [ first | last ] || <alignment-baseline> || <baseline-shift>, as CSS Inline defines the
// shorthand; the classic single keywords land in the alignment or shift slot.
bool parse_vertical_align(TokenCursor& c, PropertyValue& out) {
  VerticalAlign va;
  ValueId first = ident_id(c.peek());
  if (kw::is_global(first)) {
    va.type = first;
    c.consume();
    out = va;
    return true;
  }
  bool any = false;
  // The parts may come in any order, and a slot that is filled no longer matches its branch. So
  // middle 2px sets alignment and shift, while sub 2px fails because both want the shift slot.
  while (!c.at_end()) {
    ValueId id = ident_id(c.peek());
    if (va.source == 0 && (id == kw::First || id == kw::Last)) {
      va.source = id;
    } else if (va.alignment == 0 &&
               (id == kw::Baseline || id == kw::TextBottom || id == kw::TextTop || id == kw::Alphabetic ||
                id == kw::Ideographic || id == kw::Middle || id == kw::Central || id == kw::Mathematical)) {
      va.alignment = id;
    } else if (va.shift.type == 0 &&
               (id == kw::Sub || id == kw::Super || id == kw::Top || id == kw::Center || id == kw::Bottom)) {
      va.shift = LengthPercentage::keyword(id);
    } else if (va.shift.type == 0 && id == 0 && read_length_percentage(c, va.shift)) {
      // read_length_percentage has already moved the cursor, so this skips the consume() below,
      // which would drop the following token.
      any = true;
      continue;
    } else {
      return false;
    }
    c.consume();
    any = true;
  }
  if (!any) return false;
  out = va;
  return true;
}

void serialize_vertical_align(std::string& out, PropertyValue const& v) {
  auto const* va = std::get_if<VerticalAlign>(&v);
  if (!va) return;
  if (va->type != 0) {
    append_keyword(out, va->type);
    return;
  }
  bool first = true;
  auto sep = [&] {
    if (!first) out += ' ';
    first = false;
  };
  // The order is fixed as source, alignment, shift, so 2px middle is written as middle 2px. sep()
  // runs just for parts that are present, which keeps stray spaces out.
  if (va->source) sep(), append_keyword(out, va->source);
  if (va->alignment) sep(), append_keyword(out, va->alignment);
  if (va->shift.type) sep(), append_length_percentage(out, va->shift);
}

bool parse_text_decoration_line(TokenCursor& c, PropertyValue& out) {
  TextDecorationLine line;
  ValueId first = ident_id(c.peek());
  // The global keywords are handled here because read_decoration_line knows none and the line
  // keywords but not these.
  if (kw::is_global(first)) {
    line.type = first;
    c.consume();
  } else if (!read_decoration_line(c, line)) {
    return false;
  }
  out = line;
  return true;
}

void serialize_text_decoration_line(std::string& out, PropertyValue const& v) {
  if (auto const* line = std::get_if<TextDecorationLine>(&v)) append_decoration_line(out, *line);
}

// <line> || <style> || <colour>.
bool parse_text_decoration(TokenCursor& c, PropertyValue& out) {
  TextDecoration td;
  // Zero means that no line was given. It separates solid red, which has no line part, from none
  // solid, where none was written out and is serialized again.
  td.line.type = 0;
  ValueId first = ident_id(c.peek());
  if (kw::is_global(first)) {
    td.type = first;
    c.consume();
    out = td;
    return true;
  }
  bool has_line = false, any = false;
  while (!c.at_end()) {
    ValueId id = ident_id(c.peek());
    if (!has_line && (id == kw::None || is_decoration_line(id))) {
      // Takes all adjacent line keywords in one go. They have to stand together: in underline red
      // overline the last word finds the line part already used, and the value fails.
      if (!read_decoration_line(c, td.line)) return false;
      has_line = true;
    } else if (td.style == 0 &&
               (id == kw::Solid || id == kw::Double || id == kw::Dotted || id == kw::Dashed || id == kw::Wavy)) {
      td.style = id;
      // Needed in this branch alone; read_decoration_line and read_color advance the cursor
      // themselves, which is why the colour branch below has an empty body.
      c.consume();
    } else if (td.color.type == 0 && read_color(c, td.color) == ColorRead::Color) {
    } else {
      return false;
    }
    any = true;
  }
  if (!any) return false;
  out = td;
  return true;
}

void serialize_text_decoration(std::string& out, PropertyValue const& v) {
  auto const* td = std::get_if<TextDecoration>(&v);
  if (!td) return;
  if (td->type != 0) {
    append_keyword(out, td->type);
    return;
  }
  // Parts are gathered in a string of their own, since out may already hold text and would not
  // show whether this value needs a separator yet.
  std::string parts;
  if (td->line.type != 0) append_decoration_line(parts, td->line);
  if (td->style != 0) {
    if (!parts.empty()) parts += ' ';
    append_keyword(parts, td->style);
  }
  if (td->color.type != 0) {
    if (!parts.empty()) parts += ' ';
    append_color(parts, td->color);
  }
  out += parts;
}

}  // namespace quorvex::css
