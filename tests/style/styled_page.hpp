// A small document with one stylesheet, resolved from the root down the way the document model
// resolves its blocks: each element against its parent's style, the root against a root style.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "css/css.hpp"
#include "dom/dom.hpp"
#include "framework/style/style_resolver.hpp"

namespace quorvex::detail::test {

class StyledPage {
 public:
  StyledPage(std::string_view html, std::string_view css, int32_t viewport_width = 800, int32_t viewport_height = 600)
      : document_(dom::Document::create()) {
    EXPECT_TRUE(document_ && document_->parse(html));
    attach(css);
    resolver_ = make_style_resolver(document_.get(), viewport_width, viewport_height);
  }

  // Attaches one more stylesheet (matches every element; the caller clears the cache).
  void attach(std::string_view css) { EXPECT_TRUE(styles().attach(css::Stylesheet::parse(css))); }

  // Resolves every element in document order against `root` (the html element's parent style).
  void resolve_all(ResolvedStyle const& root = ResolvedStyle{}) {
    styles_.clear();
    for (dom::Node* n = document_.get(); n; n = n->next_in_tree(nullptr)) {
      dom::Element* e = n->as_element();
      if (!e) continue;
      dom::Element* parent = e->parent_element();
      ResolvedStyle const& parent_style = parent ? styles_.at(parent) : root;
      styles_.insert_or_assign(e, resolver_->resolve(e, parent_style));
    }
  }

  dom::Element* element(std::string_view id) const {
    for (dom::Node* n = document_.get(); n; n = n->next_in_tree(nullptr))
      if (dom::Element* e = n->as_element(); e && e->id() == id) return e;
    ADD_FAILURE() << "no element #" << id;
    return nullptr;
  }

  // The style of the element with that id from the last resolve_all() (resolving first if none).
  ResolvedStyle const& style(std::string_view id) {
    if (styles_.empty()) resolve_all();
    static ResolvedStyle const none;
    dom::Element* e = element(id);
    auto it = e ? styles_.find(e) : styles_.end();
    return it == styles_.end() ? none : it->second;
  }

  StyleResolver& resolver() { return *resolver_; }
  dom::Document& document() { return *document_; }
  css::DocumentStyles& styles() { return *css::DocumentStyles::of(*document_); }

 private:
  dom::DocumentPtr document_;
  std::unique_ptr<StyleResolver> resolver_;
  std::unordered_map<dom::Element const*, ResolvedStyle> styles_;
};

}  // namespace quorvex::detail::test
