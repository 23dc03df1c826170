// Parse, mutate, serialise and destroy documents and fragments built from arbitrary bytes,
// checking the tree's link invariants, that everything the parser made is valid UTF-8 and
// within the attribute cap, and that all memory comes back.
//
// Input layout: byte 0 picks a document or a fragment context; byte 1 seeds the mutations and
// sets tiny limits so that short inputs reach the input guard (bit 7: nesting depth 1-8 from
// bits 0-2; bit 6: attributes per tag 0-7 from bits 3-5); the rest is markup. Mutations also
// parse slices of that markup as fragments. A document may lack a body: a frameset takes its
// place, and body() is then null by contract.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "dom/dom.hpp"

namespace qd = quorvex::dom;

namespace {

struct Context {
  char const* name;
  qd::Namespace ns;
};
constexpr Context kContexts[] = {
    {"body", qd::Namespace::Html},     {"tbody", qd::Namespace::Html},     {"select", qd::Namespace::Html},
    {"svg", qd::Namespace::Svg},       {"div", qd::Namespace::Html},       {"template", qd::Namespace::Html},
    {"table", qd::Namespace::Html},    {"tr", qd::Namespace::Html},        {"math", qd::Namespace::MathMl},
    {"g", qd::Namespace::Svg},         {"html", qd::Namespace::Html},      {"textarea", qd::Namespace::Html},
    {"script", qd::Namespace::Html},   {"x-y", qd::Namespace::Html},       {"head", qd::Namespace::Html},
    {"frameset", qd::Namespace::Html}, {"plaintext", qd::Namespace::Html},
};

void check(bool ok) {
  if (!ok) std::abort();
}

// An independent check of well-formed UTF-8 (Unicode's table of well-formed byte sequences).
bool valid_utf8(std::string_view s) {
  for (size_t i = 0; i < s.size();) {
    auto at = [&](size_t k) { return k < s.size() ? uint8_t(s[k]) : uint8_t(0); };
    auto in = [&](size_t k, int lo, int hi) { return at(k) >= lo && at(k) <= hi; };
    uint8_t b = at(i);
    size_t n =
        b < 0x80                                                                                                   ? 1
        : (b >= 0xC2 && b <= 0xDF && in(i + 1, 0x80, 0xBF))                                                        ? 2
        : (b == 0xE0 && in(i + 1, 0xA0, 0xBF) && in(i + 2, 0x80, 0xBF))                                            ? 3
        : (((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) && in(i + 1, 0x80, 0xBF) && in(i + 2, 0x80, 0xBF)) ? 3
        : (b == 0xED && in(i + 1, 0x80, 0x9F) && in(i + 2, 0x80, 0xBF))                                            ? 3
        : (b == 0xF0 && in(i + 1, 0x90, 0xBF) && in(i + 2, 0x80, 0xBF) && in(i + 3, 0x80, 0xBF))                   ? 4
        : (b >= 0xF1 && b <= 0xF3 && in(i + 1, 0x80, 0xBF) && in(i + 2, 0x80, 0xBF) && in(i + 3, 0x80, 0xBF))      ? 4
        : (b == 0xF4 && in(i + 1, 0x80, 0x8F) && in(i + 2, 0x80, 0xBF) && in(i + 3, 0x80, 0xBF))                   ? 4
                                                                                                                   : 0;
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// What the parser made: names, values and text are valid UTF-8, and no tag kept more
// attributes than the cap.
void check_parsed(qd::Node const* root, uint32_t max_attributes) {
  for (qd::Node const* n = root; n; n = n->next_in_tree(root)) {
    if (auto const* e = n->as_element()) {
      check(valid_utf8(e->local_name()));
      check(e->attributes().size() <= max_attributes);
      for (qd::Attribute const& a : e->attributes()) check(valid_utf8(a.name()) && valid_utf8(a.value()));
    } else if (auto const* c = n->as_character_data()) {
      check(valid_utf8(c->data()));
    }
  }
}

// Every link agrees with its counterpart; returns the number of nodes under and including root.
size_t check_links(qd::Node const* root) {
  size_t count = 0;
  for (qd::Node const* n = root; n; n = n->next_in_tree(root)) {
    ++count;
    qd::Node const* prev = nullptr;
    for (qd::Node const* c = n->first_child(); c; c = c->next_sibling()) {
      check(c->parent() == n);
      check(c->previous_sibling() == prev);
      prev = c;
    }
    check(n->last_child() == prev);
  }
  return count;
}

struct Rng {
  uint32_t state;
  uint32_t next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
};

void mutate(qd::Document* doc, Rng& rng, std::string_view markup) {
  std::vector<qd::Node*> nodes;
  for (int round = 0; round < 8; ++round) {
    nodes.clear();
    for (qd::Node* n = doc; n && nodes.size() < 4096; n = n->next_in_tree(nullptr)) nodes.push_back(n);
    qd::Node* a = nodes[rng.next() % nodes.size()];
    qd::Node* b = nodes[rng.next() % nodes.size()];
    qd::Element* e = a->as_element();
    size_t from = markup.empty() ? 0 : rng.next() % markup.size();
    std::string_view slice = markup.substr(from, rng.next() % 64);
    switch (rng.next() % 9) {
      case 0:
        if (e) e->set_attribute(slice.empty() ? "class" : slice.substr(0, 8), slice);
        break;
      case 1:
        if (e && !e->attributes().empty()) e->remove_attribute(e->attributes()[0].name());
        break;
      case 2: b->append_child(a); break;
      case 3:
        if (b->parent()) b->parent()->insert_before(a, b);
        break;
      case 4: a->remove(); break;
      case 5:
        if (!a->is_document()) qd::destroy(a);
        break;
      case 6: a->set_text_content(slice); break;
      case 7:
        if (e) {
          qd::Fragment* f = doc->parse_fragment(e, slice);
          if (f) {
            e->append_child(f);
            qd::destroy(f);
          }
        }
        break;
      case 8: {
        qd::Element* made = doc->create_element(slice.empty() ? "p" : slice.substr(0, 6));
        if (made && !b->append_child(made)) qd::destroy(made);
        break;
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  if (size < 2) return 0;
  auto before = quorvex::mem::stats();
  {
    qd::DocumentPtr doc(qd::Document::create());
    std::string_view markup(reinterpret_cast<char const*>(data + 2), size - 2);
    Rng rng{0x9E3779B9u ^ data[1]};
    unsigned pick = data[0] % (std::size(kContexts) + 1);
    qd::ParseOptions options;
    if (data[1] & 0x80) options.max_depth = 1 + (data[1] & 7);
    if (data[1] & 0x40) options.max_attributes = (data[1] >> 3) & 7;
    if (pick == 0) {
      check(doc->parse(markup, options));
    } else {
      Context const& c = kContexts[pick - 1];
      qd::Fragment* f = doc->parse_fragment(c.name, c.ns, markup, options);
      check(f != nullptr);
      check(doc->parse(""));
      check(doc->body() != nullptr);  // an empty document still has one
      check(doc->body()->append_child(f));
    }
    check_parsed(doc.get(), options.max_attributes);
    check(check_links(doc.get()) <= doc->node_count());
    std::string once = qd::outer_html(doc.get());
    (void)qd::dump_tree(doc.get());
    mutate(doc.get(), rng, markup);
    check(check_links(doc.get()) <= doc->node_count());
    std::string html = qd::outer_html(doc.get());
    qd::DocumentPtr again(qd::Document::create());
    check(again->parse(html));
    check(check_links(again.get()) == again->node_count());
  }
  auto after = quorvex::mem::stats();
  check(after.live_bytes == before.live_bytes);
  return 0;
}
