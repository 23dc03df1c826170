// A small DOM for the engine's rule matchers: a parsed document with a cascade whose state reader
// answers from a map, as a document's style store does.
#pragma once

#include <map>
#include <stdexcept>
#include <string_view>

#include "css/css.hpp"
#include "dom/dom.hpp"

namespace quorvex::detail::testing {

class StatefulPage {
 public:
  explicit StatefulPage(std::string_view html) : doc_(dom::Document::create()) {
    doc_->parse(html);
    css::DocumentStyles::of(*doc_)->set_element_state_reader(&read, this);
  }
  // The first element with that id.
  dom::Element& by_id(std::string_view id) const {
    for (dom::Node* n = doc_.get(); n; n = n->next_in_tree(nullptr))
      if (dom::Element* e = n->as_element(); e && e->id() == id) return *e;
    throw std::logic_error("no element with that id");
  }
  void set_state(dom::Element const& e, uint8_t bits) { states_[&e] = bits; }
  dom::Document& document() const { return *doc_; }

 private:
  static uint8_t read(dom::Element const& e, void* user) {
    auto const& states = static_cast<StatefulPage*>(user)->states_;
    auto it = states.find(&e);
    return it == states.end() ? 0 : it->second;
  }
  dom::DocumentPtr doc_;
  std::map<dom::Element const*, uint8_t> states_;
};

}  // namespace quorvex::detail::testing
