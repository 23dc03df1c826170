// The document side of stylesheet attachment.
//
// Sections: 1 resources, 2 attaching and scanning, 3 media blocks, 4 author sheets.
#include "framework/document/styles/stylesheets.hpp"

#include <algorithm>
#include <cctype>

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

// Attaches a parsed sheet to the cascade and runs the engine's scanners over it.
void attach_and_scan(DocumentImpl& doc, std::shared_ptr<css::Stylesheet const> const& sheet, std::string_view css,
                     std::string_view base_url, bool scan_font_faces) {
  css::DocumentStyles* styles = css::DocumentStyles::of(*doc.model.dom);
  if (!styles || !styles->attach(sheet)) return;
  doc.styles.forget_selector_answers();
  size_t fonts_before = doc.styles.rules.font_face_rules.size();
  scan_attached_stylesheet(doc.styles.rules, sheet, css, base_url);
  if (!scan_font_faces) {
    auto& fonts = doc.styles.rules.font_face_rules;
    fonts.erase(fonts.begin() + std::ptrdiff_t(fonts_before), fonts.end());
  }
}

MediaViewport viewport_of(DocumentImpl const& doc) { return {doc.styles.viewport_width, doc.styles.viewport_height}; }

// Which of the sheet's media blocks apply at the document's viewport (none while it is unknown).
std::vector<uint8_t> applying_blocks(DocumentImpl const& doc, AttachedSheet const& sheet) {
  std::vector<uint8_t> wanted(sheet.media_count, 0);
  if (doc.styles.viewport_width <= 0) return wanted;
  for (size_t k = 0; k < sheet.media_count; ++k)
    wanted[k] = media_block_applies(doc.styles.rules.media_blocks[sheet.media_first + k], viewport_of(doc)) ? 1 : 0;
  return wanted;
}

// Attaches the given media blocks of a sheet as one stylesheet (the cascade walks the document
// once per attached sheet, whatever its size), in their order. The sheet made for a set of
// blocks is kept, so crossing the same breakpoints again parses nothing and keeps nothing more.
void attach_media_blocks(DocumentImpl& doc, AttachedSheet& sheet, std::vector<uint8_t> const& wanted) {
  std::string key(wanted.begin(), wanted.end());
  std::string css;
  for (size_t k = 0; k < wanted.size(); ++k) {
    size_t i = sheet.media_first + k;
    doc.styles.media_attached[i] = wanted[k];
    if (!wanted[k]) continue;
    // Font faces are scanned once per block: a registered face stays.
    if (!doc.styles.media_fonts_scanned[i]) {
      scan_font_face_rules(doc.styles.rules.media_blocks[i].css, {}, doc.styles.rules.font_face_rules);
      doc.styles.media_fonts_scanned[i] = 1;
    }
    css += doc.styles.rules.media_blocks[i].css;
    css += '\n';
  }
  if (css.empty()) return;
  auto& variant = sheet.media_variants[key];
  if (!variant) variant = css::Stylesheet::parse(css);
  if (variant) attach_and_scan(doc, variant, css, {}, false);
}

}  // namespace

void attach_stylesheet(DocumentImpl& doc, std::string_view css, std::string_view base_url, bool scan_font_faces) {
  if (css.empty() || !doc.model.dom) return;
  std::shared_ptr<css::Stylesheet const> sheet = css::Stylesheet::parse(css);
  if (!sheet) return;
  AttachedSheet record{sheet, std::string(css), std::string(base_url), doc.styles.rules.media_blocks.size(), 0, {}};
  attach_and_scan(doc, sheet, css, base_url, scan_font_faces);
  record_media_blocks(*sheet, doc.styles.rules.media_blocks);
  record.media_count = doc.styles.rules.media_blocks.size() - record.media_first;
  doc.styles.media_attached.resize(doc.styles.rules.media_blocks.size(), 0);
  doc.styles.media_fonts_scanned.resize(doc.styles.rules.media_blocks.size(), 0);
  AttachedSheet& added = doc.styles.stylesheets.emplace_back(std::move(record));
  attach_media_blocks(doc, added, applying_blocks(doc, added));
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
  // Everything again in canonical order; the scanned records follow the attached sheets.
  css::DocumentStyles* styles = css::DocumentStyles::of(*doc.model.dom);
  if (!styles || !styles->detach_all()) return false;
  doc.styles.rules.pseudo_rules.clear();
  doc.styles.rules.rule_fills.clear();
  doc.styles.rules.generated_content_rules.clear();
  doc.styles.rules.keyframe_sets.clear();
  for (size_t k = 0; k < doc.styles.stylesheets.size(); ++k) {
    AttachedSheet& s = doc.styles.stylesheets[k];
    attach_and_scan(doc, s.sheet, s.css, s.base_url, false);
    attach_media_blocks(doc, s, wanted[k]);
  }
  return true;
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

void add_author_text(DocumentImpl& doc, std::string_view text, std::string_view base_url, std::string& out) {
  scan_font_face_rules(text, base_url, doc.styles.rules.font_face_rules);
  out += text;
  out += '\n';
}

void take_linked_sheet(DocumentImpl& doc, dom::Element const* link, std::string& out) {
  if (!doc.model.resource_loader) return;
  std::string_view href = link->get_attribute("href");
  if (href.empty() || !rel_names_stylesheet(link->get_attribute("rel"))) return;
  std::string text;
  if (fetch_resource(doc, href, text)) add_author_text(doc, text, base_of(href), out);
}

}  // namespace

void collect_author_stylesheets(dom::Node* node, DocumentImpl& doc, std::string& out) {
  if (!node) return;
  dom::Node* n = node->first_child() ? node->next_in_tree(node) : nullptr;
  while (n) {
    dom::Element const* e = n->as_element();
    if (e && tag_view(e) == "style") {
      std::string text = e->text_content();
      if (!text.empty()) add_author_text(doc, text, {}, out);
      n = n->next_skipping_children(node);  // not into the style element
      continue;
    }
    if (e && tag_view(e) == "link") take_linked_sheet(doc, e, out);
    n = n->next_in_tree(node);
  }
}

}  // namespace quorvex::detail
