// The document side of stylesheet attachment.
//
// Sections: 1 resources, 2 attaching and scanning, 3 media blocks, 4 author sheets.
#include "framework/document/styles/stylesheets.hpp"

#include <algorithm>

#include "css/css.hpp"
#include "framework/core/ascii.hpp"
#include "framework/document/model/dom_access.hpp"
#include "framework/document/styles/selector_deps.hpp"
#include "framework/style/sheet_rules.hpp"

namespace quorvex::detail {

// ---------------------------------------------------------------------------------------------
// 1. Resources.

bool fetch_resource(DocumentImpl const& doc, std::string_view url, std::string& out) {
  out.clear();
  if (!doc.model.resource_loader) return false;
  // A copy, so that a loader which replaces the document's loader does not destroy itself.
  Document::ResourceLoader loader = doc.model.resource_loader;
  try {
    out = loader(url);
  } catch (...) {
    out.clear();
  }
  return !out.empty();
}

// ---------------------------------------------------------------------------------------------
// 2. Attaching and scanning.

namespace {

MediaViewport viewport_of(DocumentImpl const& doc) { return {doc.styles.viewport_width, doc.styles.viewport_height}; }

// Which of the sheet's media blocks apply at the document's viewport (none while it is unknown).
std::vector<uint8_t> applying_blocks(DocumentImpl const& doc, AttachedSheet const& sheet) {
  std::vector<uint8_t> wanted(sheet.media_count, 0);
  if (doc.styles.viewport_width <= 0) return wanted;
  for (size_t k = 0; k < sheet.media_count; ++k)
    wanted[k] = media_block_applies(doc.styles.rules.media_blocks[sheet.media_first + k], viewport_of(doc)) ? 1 : 0;
  return wanted;
}

// Chooses the sheet's applying media blocks, combined into one stylesheet (the cascade walks the
// document once per attached sheet, whatever its size), in their order. The sheet made for a set
// of blocks is kept with its scan, so crossing the same breakpoints again makes and scans
// nothing.
void choose_media_blocks(DocumentImpl& doc, AttachedSheet& sheet, std::vector<uint8_t> const& wanted) {
  sheet.attached_variant = nullptr;
  std::vector<std::shared_ptr<css::Stylesheet const>> blocks;
  for (size_t k = 0; k < wanted.size(); ++k) {
    size_t i = sheet.media_first + k;
    doc.styles.media_attached[i] = wanted[k];
    if (!wanted[k]) continue;
    MediaBlock const& block = doc.styles.rules.media_blocks[i];
    // Font faces are read once per block: a registered face stays.
    if (!doc.styles.media_fonts_scanned[i] && block.sheet) {
      scan_font_face_rules(*block.sheet, {}, doc.styles.rules.font_face_rules);
      doc.styles.media_fonts_scanned[i] = 1;
    }
    blocks.push_back(block.sheet);
  }
  if (blocks.empty()) return;
  ScannedSheet& variant = sheet.media_variants[std::string(wanted.begin(), wanted.end())];
  if (!variant.sheet) {
    variant.sheet = css::Stylesheet::combine(blocks);
    variant.scan = scan_stylesheet(variant.sheet);
  }
  if (variant.sheet) sheet.attached_variant = &variant;
}

// Records a parsed top-level sheet with its scan and media blocks, and chooses its applying
// blocks; the cascade hears of it at the next sync_cascade().
void record_stylesheet(DocumentImpl& doc, std::shared_ptr<css::Stylesheet const> sheet, std::string_view base_url,
                       bool scan_font_faces) {
  AttachedSheet record;
  record.own = {sheet, scan_stylesheet(sheet)};
  record.base_url = std::string(base_url);
  if (scan_font_faces) scan_font_face_rules(*sheet, base_url, doc.styles.rules.font_face_rules);
  record.media_first = doc.styles.rules.media_blocks.size();
  record_media_blocks(*sheet, doc.styles.rules.media_blocks);
  record.media_count = doc.styles.rules.media_blocks.size() - record.media_first;
  doc.styles.media_attached.resize(doc.styles.rules.media_blocks.size(), 0);
  doc.styles.media_fonts_scanned.resize(doc.styles.rules.media_blocks.size(), 0);
  AttachedSheet& added = doc.styles.stylesheets.emplace_back(std::move(record));
  choose_media_blocks(doc, added, applying_blocks(doc, added));
}

// Forgets the sheets recorded from `first` on, with their media blocks.
void forget_from(DocumentImpl& doc, size_t first) {
  if (first >= doc.styles.stylesheets.size()) return;
  size_t blocks = doc.styles.stylesheets[first].media_first;
  doc.styles.stylesheets.erase(doc.styles.stylesheets.begin() + std::ptrdiff_t(first), doc.styles.stylesheets.end());
  doc.styles.rules.media_blocks.resize(blocks);
  doc.styles.media_attached.resize(blocks);
  doc.styles.media_fonts_scanned.resize(blocks);
}

}  // namespace

bool sync_cascade(DocumentImpl& doc) {
  if (!doc.model.dom) return false;
  css::DocumentStyles* styles = css::DocumentStyles::of(*doc.model.dom);
  if (!styles) return false;
  std::vector<std::shared_ptr<css::Stylesheet const>> sheets;
  for (AttachedSheet const& s : doc.styles.stylesheets) {
    sheets.push_back(s.own.sheet);
    if (s.attached_variant) sheets.push_back(s.attached_variant->sheet);
  }
  if (!styles->set_stylesheets(sheets)) return false;
  doc.styles.forget_selector_answers();
  doc.styles.rules.clear_scanned();
  for (AttachedSheet const& s : doc.styles.stylesheets) {
    add_scan(doc.styles.rules, s.own.scan);
    if (s.attached_variant) add_scan(doc.styles.rules, s.attached_variant->scan);
  }
  doc.styles.rules.reindex();
  return true;
}

void add_stylesheet(DocumentImpl& doc, std::shared_ptr<css::Stylesheet const> sheet, std::string_view base_url,
                    bool scan_font_faces) {
  if (sheet && doc.model.dom) record_stylesheet(doc, std::move(sheet), base_url, scan_font_faces);
}

void attach_parsed_stylesheet(DocumentImpl& doc, std::shared_ptr<css::Stylesheet const> sheet,
                              std::string_view base_url, bool scan_font_faces) {
  if (!sheet || !doc.model.dom) return;
  size_t const first = doc.styles.stylesheets.size();
  record_stylesheet(doc, std::move(sheet), base_url, scan_font_faces);
  if (!sync_cascade(doc)) forget_from(doc, first);  // the cascade has them not
}

void attach_stylesheet(DocumentImpl& doc, std::string_view css, std::string_view base_url) {
  if (css.empty() || !doc.model.dom) return;
  attach_parsed_stylesheet(doc, css::Stylesheet::parse(css), base_url);
}

// ---------------------------------------------------------------------------------------------
// 3. Media blocks.

uint64_t media_match_signature(DocumentImpl const& doc, int32_t width) {
  return media_match_signature(doc.styles.rules.media_blocks, {width, doc.styles.viewport_height});
}

bool sync_media_blocks(DocumentImpl& doc) {
  if (!doc.model.dom) return false;
  std::vector<std::vector<uint8_t>> wanted;
  bool changed = false;
  for (AttachedSheet const& s : doc.styles.stylesheets) {
    wanted.push_back(applying_blocks(doc, s));
    changed = changed || !std::equal(wanted.back().begin(), wanted.back().end(),
                                     doc.styles.media_attached.begin() + std::ptrdiff_t(s.media_first));
  }
  if (!changed) return false;
  // The sheets again in canonical order (those in front of the first change keep their matches);
  // the records follow the attached sheets.
  for (size_t k = 0; k < doc.styles.stylesheets.size(); ++k)
    choose_media_blocks(doc, doc.styles.stylesheets[k], wanted[k]);
  return sync_cascade(doc);
}

// ---------------------------------------------------------------------------------------------
// 4. Author sheets.

namespace {

// "rel" split at C white space, each token lower-cased, holds "stylesheet".
bool rel_names_stylesheet(std::string_view rel) {
  size_t i = 0;
  while (i < rel.size()) {
    while (i < rel.size() && is_c_space(rel[i])) ++i;
    size_t start = i;
    while (i < rel.size() && !is_c_space(rel[i])) ++i;
    if (i > start && iequals_ascii(rel.substr(start, i - start), "stylesheet")) return true;
  }
  return false;
}

// The href up to and including its last slash or backslash; empty when it has neither.
std::string_view base_of(std::string_view href) {
  size_t slash = href.find_last_of("/\\");
  return slash == std::string_view::npos ? std::string_view{} : href.substr(0, slash + 1);
}

void take_style_sheet(dom::Element const* style, std::vector<AuthorSheet>& out) {
  std::string text = style->text_content();
  if (!text.empty()) out.push_back({std::move(text), {}});
}

void take_linked_sheet(DocumentImpl const& doc, dom::Element const* link, std::vector<AuthorSheet>& out) {
  if (!doc.model.resource_loader) return;
  std::string_view href = link->get_attribute("href");
  if (href.empty() || !rel_names_stylesheet(link->get_attribute("rel"))) return;
  std::string text;
  if (fetch_resource(doc, href, text)) out.push_back({std::move(text), std::string(base_of(href))});
}

}  // namespace

std::vector<AuthorSheet> author_stylesheets(dom::Node* node, DocumentImpl const& doc) {
  std::vector<AuthorSheet> out;
  if (!node) return out;
  // Right after a parse the parser's notes spare a walk over the whole tree. They are asked for
  // again before each element: a resource loader that changes the tree ends them.
  std::span<dom::Element* const> noted;
  auto* document = node->is_document() ? static_cast<dom::Document*>(node) : nullptr;
  if (document && document->parsed_sheet_sources(noted)) {
    for (size_t i = 0; i < noted.size() && document->parsed_sheet_sources(noted); ++i) {
      if (tag_view(noted[i]) == "style")
        take_style_sheet(noted[i], out);
      else
        take_linked_sheet(doc, noted[i], out);
    }
    return out;
  }
  dom::Node* n = node->first_child() ? node->next_in_tree(node) : nullptr;
  while (n) {
    dom::Element const* e = n->as_element();
    if (e && tag_view(e) == "style") {
      take_style_sheet(e, out);
      n = n->next_skipping_children(node);  // not into the style element
      continue;
    }
    if (e && tag_view(e) == "link") take_linked_sheet(doc, e, out);
    n = n->next_in_tree(node);
  }
  return out;
}

std::shared_ptr<css::Stylesheet const> parse_author_stylesheets(DocumentImpl& doc,
                                                                std::vector<AuthorSheet> const& sheets) {
  if (sheets.empty()) return nullptr;
  std::vector<std::shared_ptr<css::Stylesheet const>> parsed;
  parsed.reserve(sheets.size());
  for (AuthorSheet const& s : sheets) {
    std::shared_ptr<css::Stylesheet const> sheet = css::Stylesheet::parse(s.text);
    if (!sheet) continue;
    scan_font_face_rules(*sheet, s.base_url, doc.styles.rules.font_face_rules);
    parsed.push_back(std::move(sheet));
  }
  if (parsed.size() == 1) return parsed[0];
  return css::Stylesheet::combine(parsed);
}

}  // namespace quorvex::detail
