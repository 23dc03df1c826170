// The developer-tools answers over arbitrary pages: a viewer's crawl of the whole tree (every node's
// children, HTML and box model), the stylesheet list and every text, and requests with node ids
// and stylesheet indices taken from the input. Every reply must be one JSON object that answers
// its request and fits one frame.
//
// Input layout: byte 0 seeds the extra requests; the rest is "user CSS \x01 HTML" (all HTML when
// there is no \x01). The resource loader answers every URL with the URL repeated.
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>

#include "framework/tools/answers.hpp"
#include "quorvex/document.hpp"

namespace {

using namespace quorvex;
using namespace quorvex::detail;

constexpr size_t kMaxCrawl = 300;

void check(bool ok) {
  if (!ok) std::abort();
}

// Asks one command and checks the reply's shape; returns the parsed reply.
json::Value ask(DocumentImpl& doc, ToolsCommandKind kind, ToolsNodeId node, int32_t index, int64_t id) {
  ToolsCommand command;
  command.id = id;
  command.kind = kind;
  command.node = node;
  command.sheet_index = index;
  std::string const reply = tools_answer(doc, command);
  check(!reply.empty() && reply.size() <= kToolsMaxBody);
  json::Value v;
  check(json::parse_document(reply, kToolsJsonDepth, v) && v.kind == json::Value::Kind::Object);
  json::Value const* echoed = v.find("id");
  check(echoed && echoed->number == double(id));
  check((v.find("result") != nullptr) != (v.find("error") != nullptr));
  return v;
}

ToolsNodeId node_id_of(json::Value const& node) {
  json::Value const* nid = node.find("nid");
  check(nid && nid->array.size() == 3);
  return {uint32_t(nid->array[0].number), uint32_t(nid->array[1].number), uint32_t(nid->array[2].number)};
}

// Breadth first from the root: every listed node resolves, and its HTML and box model answer.
void crawl(DocumentImpl& doc) {
  json::Value root = ask(doc, ToolsCommandKind::DomDocument, {}, 0, 1);
  json::Value const* result = root.find("result");
  if (!result) return;
  std::deque<ToolsNodeId> queue{node_id_of(*result->find("root"))};
  for (size_t asked = 0; !queue.empty() && asked < kMaxCrawl; ++asked) {
    ToolsNodeId const id = queue.front();
    queue.pop_front();
    json::Value children = ask(doc, ToolsCommandKind::DomChildren, id, 0, 2);
    check(children.find("result") != nullptr);
    for (json::Value const& child : children.find("result")->find("nodes")->array) queue.push_back(node_id_of(child));
    check(ask(doc, ToolsCommandKind::DomHtml, id, 0, 3).find("result") != nullptr);
    ask(doc, ToolsCommandKind::CssBoxModel, id, 0, 4);
  }
}

void sheets(DocumentImpl& doc) {
  json::Value list = ask(doc, ToolsCommandKind::Stylesheets, {}, 0, 5);
  size_t const count = list.find("result")->find("sheets")->array.size();
  for (int32_t i = -1; i <= int32_t(count); ++i) {
    bool const exists = i >= 0 && size_t(i) < count;
    check((ask(doc, ToolsCommandKind::StylesheetText, {}, i, 6).find("result") != nullptr) == exists);
  }
}

// Node ids and indices from the input: near the table's range, with a seeded generation.
void arbitrary(DocumentImpl& doc, uint8_t seed) {
  uint32_t const slots = uint32_t(doc.model.weak_slots.size()) + 2;
  for (uint32_t k = 0; k < 8; ++k) {
    ToolsNodeId id{seed & 1 ? doc.model.document_id : seed, (seed + k) % slots, uint32_t(seed >> 4) + (k & 1)};
    ask(doc, ToolsCommandKind(k % 7), id, int32_t(seed) - 128 + int32_t(k), 7);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  if (size < 1) return 0;
  std::string_view rest(reinterpret_cast<char const*>(data) + 1, size - 1);
  size_t split = rest.find('\x01');
  std::string_view css = split == std::string_view::npos ? std::string_view{} : rest.substr(0, split);
  std::string_view html = split == std::string_view::npos ? rest : rest.substr(split + 1);
  Document doc;
  doc.set_resource_loader([](std::string_view url) { return std::string(url) + std::string(url); });
  doc.set_user_stylesheet(css, "user/");
  doc.set_html(html);
  crawl(doc.impl());
  sheets(doc.impl());
  arbitrary(doc.impl(), data[0]);
  return 0;
}
