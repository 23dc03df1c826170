// The developer-tools input path over arbitrary bytes: the JSON reader on its own, the escaper's
// round trip through the reader, and a viewer's byte stream through framing, the hello handshake
// and request handling (replies go nowhere: the connection has no socket).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/tools/tools.hpp"

using namespace quorvex::detail;

namespace {

// The token the seeds' hello frames carry.
constexpr char kToken[] = "0123456789abcdef0123456789abcdef";

ToolsServer& prepared_server() {
  ToolsServer& server = tools_server();
  server.token = kToken;
  server.session_id = "0011223344556677";
  return server;
}

void check_escape_round_trip(std::string_view in) {
  std::string quoted = "\"";
  tools_json_escape(quoted, in);
  quoted += '"';
  json::Value v;
  if (!json::parse_document(quoted, 1, v) || v.string != in) __builtin_trap();
  std::string cut;
  tools_json_escape_bounded(cut, in, in.size() / 2);
  if (cut.size() > in.size() / 2 || quoted.compare(1, cut.size(), cut) != 0) __builtin_trap();
}

void feed(ToolsServer& server, std::string_view in) {
  ToolsClient client;
  size_t half = in.size() / 2;
  for (std::string_view piece : {in.substr(0, half), in.substr(half)}) {
    client.buffer.insert(client.buffer.end(), piece.begin(), piece.end());
    if (!tools_consume_frames(server, client)) break;
  }
  std::vector<ToolsCommand> commands;
  tools_take_commands(commands);
  for (ToolsCommand const& c : commands)
    if (c.kind > ToolsCommandKind::StylesheetText) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
  static ToolsServer& server = prepared_server();
  std::string_view in(reinterpret_cast<char const*>(data), size);
  json::Value value;
  json::parse_document(in, kToolsJsonDepth, value);
  check_escape_round_trip(in);
  feed(server, in);
  return 0;
}
