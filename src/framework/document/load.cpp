// Document load.
//
// Sections: 1 reset, 2 the new DOM, 3 styles and blocks, 4 the driver and the public operations.
#include "framework/document/load.hpp"

#include <new>

#include "css/css.hpp"
#include "framework/document/batch.hpp"
#include "framework/document/blocks.hpp"
#include "framework/document/collect.hpp"
#include "framework/document/document_view_sink.hpp"
#include "framework/document/rebuild.hpp"
#include "framework/document/scroll_state.hpp"
#include "framework/document/selector_deps.hpp"
#include "framework/document/style_rules.hpp"
#include "framework/document/stylesheets.hpp"
#include "framework/document/weak_handles.hpp"
#include "quorvex/theme.hpp"

namespace quorvex::detail {

// ---------------------------------------------------------------------------------------------
// 1. Reset.

namespace {

// Marks a load in progress for its whole duration, also when it ends by an exception.
class LoadGuard {
 public:
  explicit LoadGuard(DocumentImpl& doc) : doc_(doc) { doc_.loading = true; }
  ~LoadGuard() { doc_.loading = false; }
  LoadGuard(LoadGuard const&) = delete;
  LoadGuard& operator=(LoadGuard const&) = delete;

 private:
  DocumentImpl& doc_;
};

// The attached sheets and what was scanned from them; the DOM still holds its cascade.
void forget_stylesheets(DocumentImpl& doc) {
  doc.stylesheets.clear();
  doc.rules.clear();
  doc.media_attached.clear();
  doc.media_fonts_scanned.clear();
}

// Interaction state that does not survive a load.
void reset_interaction_state(DocumentImpl& doc) {
  doc.paint_dirty = true;
  doc.content_size = {};
  doc.dirty_rects.clear();
  doc.relayout_roots.clear();
  doc.activated_widgets.clear();
  doc.widget_changes.clear();
  doc.animated_block_count = 0;
  doc.dispatch_press = {};
  doc.splitter_drag = {};
  doc.float_drag = {};
  doc.float_resize = {};
  doc.tab_drag = {};
  doc.tab_drag_ghost.ghost = nullptr;
  doc.colorfield_drag = {};
  doc.tree_drag = {};
  doc.live_control_drag = {};
  invalidate_all_weak_slots(doc);
  doc.resolver.reset();
  forget_stylesheets(doc);
  clear_selector_dependency_caches(doc);
  doc.svg_path_cache.clear();
  doc.text_values.clear();
  doc.text_selections.clear();
  doc.text_carets.clear();
  doc.text_layouts.clear();
  doc.text_scroll_offsets.clear();
  doc.select_links.clear();
  doc.pointer_gesture.block = -1;
  doc.pointer_gesture.pending = false;
  doc.hover_chain.clear();
  doc.active_chain.clear();
  doc.hovered_block = doc.active_block = doc.focused_block = -1;
  // An open mutation batch stays open, but what it recorded names blocks of the old list, and
  // the new page is settled already.
  doc.attr_settle_ops.clear();
  doc.scoped_roots.clear();
  doc.root_refresh_pending = false;
  doc.batch_global = false;
}

// ---------------------------------------------------------------------------------------------
// 2. The new DOM.

// Creates the DOM with its cascade and hooks and parses `html` into it; false (with no DOM left)
// when any step fails.
bool create_and_parse_dom(DocumentImpl& doc) {
  mem::install_parser_hooks();
  doc.dom = dom::Document::create();
  if (!doc.dom) return false;
  css::DocumentStyles* styles = css::DocumentStyles::of(*doc.dom);
  if (!styles) {
    destroy_dom(doc);
    return false;
  }
  styles->set_element_state_reader(&element_state_of, &doc);
  install_dom_event_hooks(doc);
  if (!doc.dom->parse(doc.html)) {
    destroy_dom(doc);
    return false;
  }
  return true;
}

}  // namespace

void destroy_dom(DocumentImpl& doc) {
  // The resolver and the scanned records refer to the DOM's sheets and elements.
  doc.resolver.reset();
  forget_stylesheets(doc);
  if (!doc.dom) return;
  dom::Document* old = doc.dom;
  doc.dom = nullptr;
  // The hooks find the record through the DOM's user pointer, not through `dom`.
  dom::Document::destroy(old);
  doc.saved_hooks = {};
}

// ---------------------------------------------------------------------------------------------
// 3. Styles and blocks.

namespace {

// The user-agent, author and user sheets, matched in one walk over the document.
void attach_document_stylesheets(DocumentImpl& doc) {
  add_stylesheet(doc, css::Stylesheet::parse(theme::ua_default()), {});
  // The author sheets' font faces are read sheet by sheet, with their own base URLs.
  add_stylesheet(doc, parse_author_stylesheets(doc, author_stylesheets(doc.dom, doc)), {}, false);
  if (!doc.user_css.empty()) add_stylesheet(doc, css::Stylesheet::parse(doc.user_css), doc.user_css_base);
  if (!sync_cascade(doc)) forget_stylesheets(doc);  // memory ran out: a page without sheets
}

void style_and_collect(DocumentImpl& doc) {
  attach_document_stylesheets(doc);
  doc.resolver = make_style_resolver(doc.dom, doc.viewport_width, doc.viewport_height);
  doc.media_signature = media_match_signature(doc, doc.viewport_width);
  refresh_root_style(doc);
  collect_blocks(doc, document_dom_root(doc), doc.root_style, -1);
}

// ---------------------------------------------------------------------------------------------
// 4. The driver.

bool load_steps(DocumentImpl& doc, std::string_view html) {
  std::vector<ScrollStateEntry> scroll = snapshot_scroll_state(doc, false);
  if (doc.view_sink) doc.view_sink->reset_mappings();
  doc.html = std::string(html);  // a copy first: `html` may view the old text
  clear_blocks(doc);
  doc.style_store.reset();
  reset_interaction_state(doc);
  doc.animation_epoch = std::chrono::steady_clock::now();
  destroy_dom(doc);
  if (!create_and_parse_dom(doc)) return false;
  style_and_collect(doc);
  restore_scroll_state(doc, scroll);
  doc.animated_block_count = count_animated_blocks(doc.blocks);
  // A batch left open across the load parks the new DOM's insert hook as it did the old one's.
  if (doc.batch_active) park_insert_hook(doc);
  return true;
}

// After a failure part-way: the state a load leaves before its DOM exists, so that no later
// call finds a DOM without a resolver or blocks without their styles.
void abandon_load(DocumentImpl& doc) {
  clear_blocks(doc);
  doc.style_store.reset();
  destroy_dom(doc);
}

}  // namespace

bool set_html(DocumentImpl& doc, std::string_view html) {
  if (doc.loading) return false;
  LoadGuard guard(doc);
  try {
    if (load_steps(doc, html)) return true;
  } catch (std::bad_alloc const&) {}
  abandon_load(doc);
  return false;
}

}  // namespace quorvex::detail

namespace quorvex {

void Document::set_html(std::string_view html) { detail::set_html(*impl_, html); }

void Document::reload_stylesheets() {
  if (!impl_->html.empty()) detail::set_html(*impl_, impl_->html);
}

void Document::set_user_stylesheet(std::string_view css, std::string_view base_url) {
  impl_->user_css = std::string(css);
  impl_->user_css_base = std::string(base_url);
  if (!impl_->html.empty())
    detail::set_html(*impl_, impl_->html);
  else
    impl_->paint_dirty = true;
}

void Document::set_user_stylesheet(std::string_view css) { set_user_stylesheet(css, {}); }

}  // namespace quorvex
