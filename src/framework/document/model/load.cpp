// Document load.
//
// Sections: 1 reset, 2 the new DOM, 3 styles and blocks, 4 the driver and the public operations.
#include "framework/document/model/load.hpp"

#include <new>

#include "css/css.hpp"
#include "framework/document/collect/collect.hpp"
#include "framework/document/frame/scroll_state.hpp"
#include "framework/document/model/blocks.hpp"
#include "framework/document/model/weak_handles.hpp"
#include "framework/document/mutations/batch.hpp"
#include "framework/document/mutations/document_view_sink.hpp"
#include "framework/document/styles/rebuild.hpp"
#include "framework/document/styles/selector_deps.hpp"
#include "framework/document/styles/style_rules.hpp"
#include "framework/document/styles/stylesheets.hpp"
#include "quorvex/theme.hpp"

namespace quorvex::detail {

// ---------------------------------------------------------------------------------------------
// 1. Reset.

namespace {

// Marks a load in progress for its whole duration, also when it ends by an exception. The load
// is work that holds the document: other changes asked for meanwhile wait for its end.
class LoadGuard {
 public:
  explicit LoadGuard(DocumentImpl& doc) : doc_(doc), work_(doc) { doc_.model.loading = true; }
  ~LoadGuard() { doc_.model.loading = false; }
  LoadGuard(LoadGuard const&) = delete;
  LoadGuard& operator=(LoadGuard const&) = delete;

 private:
  DocumentImpl& doc_;
  DocumentWork work_;  // last: the changes that waited run after `loading` was cleared
};

// Every part of the record resets what does not survive a load.
void reset_parts_for_load(DocumentImpl& doc) {
  doc.model.reset_for_load();
  doc.styles.reset_for_load();
  doc.frame.reset_for_load();
  doc.queues.reset_for_load();
  doc.mutations.reset_for_load();
  doc.input.reset_for_load();
  doc.text.reset_for_load();
  doc.controls.reset_for_load();
  doc.dock.reset_for_load();
  if (doc.passes) doc.passes->reset_for_load();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// 2. The new DOM.

namespace {

// Creates the DOM with its cascade and hooks and parses `html` into it; false (with no DOM left)
// when any step fails.
bool create_and_parse_dom(DocumentImpl& doc) {
  mem::install_parser_hooks();
  doc.model.dom = dom::Document::create();
  ++doc.model.dom_generation;
  if (!doc.model.dom) return false;
  css::DocumentStyles* styles = css::DocumentStyles::of(*doc.model.dom);
  if (!styles) {
    destroy_dom(doc);
    return false;
  }
  styles->set_element_state_reader(&element_state_of, &doc);
  install_dom_event_hooks(doc);
  if (!doc.model.dom->parse(doc.model.html)) {
    destroy_dom(doc);
    return false;
  }
  return true;
}

}  // namespace

void destroy_dom(DocumentImpl& doc) {
  // The resolver and the scanned records refer to the DOM's sheets and elements.
  doc.styles.resolver.reset();
  doc.styles.forget_stylesheets();
  if (!doc.model.dom) return;
  dom::Document* old = doc.model.dom;
  doc.model.dom = nullptr;
  // The hooks find the record through the DOM's user pointer, not through `dom`.
  dom::Document::destroy(old);
  doc.model.saved_hooks = {};
}

// ---------------------------------------------------------------------------------------------
// 3. Styles and blocks.

namespace {

// The user-agent, author and user sheets, matched in one walk over the document.
void attach_document_stylesheets(DocumentImpl& doc) {
  std::shared_ptr<css::Stylesheet> user_agent = css::Stylesheet::parse(theme::ua_default());
  if (user_agent) user_agent->user_agent = true;
  add_stylesheet(doc, std::move(user_agent), {});
  // The author sheets' font faces are read sheet by sheet, with their own base URLs.
  add_stylesheet(doc, parse_author_stylesheets(doc, author_stylesheets(doc.model.dom, doc)), {}, false);
  if (!doc.model.user_css.empty())
    add_stylesheet(doc, css::Stylesheet::parse(doc.model.user_css), doc.model.user_css_base);
  if (!sync_cascade(doc)) doc.styles.forget_stylesheets();  // memory ran out: a page without sheets
}

void style_and_collect(DocumentImpl& doc) {
  attach_document_stylesheets(doc);
  doc.styles.resolver = make_style_resolver(doc.model.dom, doc.styles.viewport_width, doc.styles.viewport_height);
  doc.styles.media_signature = media_match_signature(doc, doc.styles.viewport_width);
  refresh_root_style(doc);
  collect_blocks(doc, document_dom_root(doc), doc.styles.root_style, -1);
}

// ---------------------------------------------------------------------------------------------
// 4. The driver.

bool load_steps(DocumentImpl& doc, std::string_view html) {
  std::vector<ScrollStateEntry> scroll = snapshot_scroll_state(doc, false);
  doc.model.html = std::string(html);  // a copy first: `html` may view the old text
  reset_parts_for_load(doc);
  destroy_dom(doc);
  if (!create_and_parse_dom(doc)) return false;
  style_and_collect(doc);
  restore_scroll_state(doc, scroll);
  doc.styles.animated_blocks = animated_blocks_of(doc.model.blocks);
  doc.styles.running_animations = doc.styles.animated_blocks;
  doc.styles.animated_block_count = int32_t(doc.styles.animated_blocks.size());
  // A batch left open across the load parks the new DOM's insert hook as it did the old one's.
  if (doc.mutations.batch_active) park_insert_hook(doc);
  return true;
}

// After a failure part-way: the state a load leaves before its DOM exists, so that no later
// call finds a DOM without a resolver or blocks without their styles.
void abandon_load(DocumentImpl& doc) {
  clear_blocks(doc);
  doc.styles.style_store.reset();
  destroy_dom(doc);
}

}  // namespace

bool set_html(DocumentImpl& doc, std::string_view html) {
  if (doc.model.loading) return false;
  LoadGuard guard(doc);
  try {
    if (load_steps(doc, html)) return true;
  } catch (std::bad_alloc const&) {}
  abandon_load(doc);
  return false;
}

}  // namespace quorvex::detail

namespace quorvex {

namespace {

// During other work a load waits (deferred_changes.hpp); one asked for while a load runs is
// refused, as before.
bool load_waits(detail::DocumentImpl& doc) { return !doc.model.loading && detail::document_changes_wait(doc); }

void reload(detail::DocumentImpl& doc) {
  if (!doc.model.html.empty()) detail::set_html(doc, doc.model.html);
}

void set_user_sheet(detail::DocumentImpl& doc, std::string_view css, std::string_view base_url) {
  doc.model.user_css = std::string(css);
  doc.model.user_css_base = std::string(base_url);
  if (!doc.model.html.empty())
    detail::set_html(doc, doc.model.html);
  else
    doc.frame.paint_dirty = true;
}

}  // namespace

void Document::set_html(std::string_view html) {
  if (load_waits(*impl_)) {
    detail::defer_change(*impl_, [&doc = *impl_, html = std::string(html)] { detail::set_html(doc, html); });
    return;
  }
  detail::set_html(*impl_, html);
}

void Document::reload_stylesheets() {
  if (load_waits(*impl_)) {
    detail::defer_change(*impl_, [&doc = *impl_] { reload(doc); });
    return;
  }
  reload(*impl_);
}

void Document::set_user_stylesheet(std::string_view css, std::string_view base_url) {
  if (load_waits(*impl_)) {
    detail::defer_change(*impl_, [&doc = *impl_, css = std::string(css), base = std::string(base_url)] {
      set_user_sheet(doc, css, base);
    });
    return;
  }
  set_user_sheet(*impl_, css, base_url);
}

void Document::set_user_stylesheet(std::string_view css) { set_user_stylesheet(css, {}); }

}  // namespace quorvex
