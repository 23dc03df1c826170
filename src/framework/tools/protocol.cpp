// The developer-tools wire protocol: frames, the hello handshake, request dispatch, replies and
// push bodies. Runs on the listener thread (the formatting helpers also on the UI thread).
//
// Sections: escaping; reply messages; frames on the socket; request fields; request handling;
// push bodies.
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>

#include "framework/core/json_writer.hpp"
#include "framework/tools/tools.hpp"

namespace quorvex::detail {
namespace {

// ---- Escaping -------------------------------------------------------------------------------------

constexpr char kHex[] = "0123456789abcdef";

// Bytes an escaped byte takes: 1, 2 (\t \n \r \" \\) or 6 (\u00XX).
size_t escaped_width(unsigned char c) {
  // These widths must agree with what append_escaped writes, because tools_json_escape_bounded
  // charges its budget by them.
  if (c == '\t' || c == '\n' || c == '\r' || c == '"' || c == '\\') return 2;
  return c < 0x20 ? 6 : 1;
}

void append_escaped(std::string& out, unsigned char c) {
  switch (c) {
    case '\t': out += "\\t"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    default: break;
  }
  if (c < 0x20) {
    char u[6] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
    out.append(u, 6);
  } else {
    out.push_back(char(c));
  }
}

// Length of the unit that starts at text[i]: a whole UTF-8 sequence when one starts there,
// otherwise the single byte (no validation beyond that).
size_t unit_length(std::string_view text, size_t i) {
  unsigned char lead = static_cast<unsigned char>(text[i]);
  size_t want = lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  // Bytes from 0xF8 up start no UTF-8 sequence, but the line above gave them 3 through its 0xE0
  // test.
  if (lead >= 0xF8) want = 1;
  size_t n = 1;
  while (n < want && i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80) ++n;
  // A broken sequence gives a shorter unit: E2 82 followed by the letter x counts as 2, and a
  // stray continuation byte as 1.
  return n;
}

}  // namespace

void tools_append_int(std::string& out, int64_t v) {
  // The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
  // room and its error code needs no check.
  char tmp[24];
  auto r = std::to_chars(tmp, tmp + sizeof tmp, v);
  out.append(tmp, size_t(r.ptr - tmp));
}

void tools_json_escape(std::string& out, std::string_view text) {
  for (char c : text) append_escaped(out, static_cast<unsigned char>(c));
}

bool tools_json_escape_bounded(std::string& out, std::string_view text, size_t max_bytes) {
  // No byte escapes to more than six, so a text of at most a sixth of the budget fits whatever it
  // holds, and the counting loop can be skipped.
  if (text.size() <= max_bytes / 6) {
    tools_json_escape(out, text);
    return true;
  }
  size_t budget = max_bytes;
  for (size_t i = 0; i < text.size();) {
    size_t n = unit_length(text, i);
    // A unit of several bytes holds only bytes from 0x80 up, which are written unescaped, so its
    // width is its length. Units are added whole or not at all, so neither an escape nor a
    // sequence is split. The three characters a"b with a budget of 3 give a\" and false.
    size_t width = n == 1 ? escaped_width(static_cast<unsigned char>(text[i])) : n;
    if (width > budget) return false;
    budget -= width;
    for (size_t k = 0; k < n; ++k) append_escaped(out, static_cast<unsigned char>(text[i + k]));
    i += n;
  }
  return true;
}

std::string_view tools_utf8_prefix(std::string_view text, size_t limit) {
  if (text.size() <= limit) return text;
  // Here text is longer than limit, so text[limit] exists. If that byte continues a sequence, the
  // cut moves back to the sequence's lead byte: for the bytes 61 C3 A9 and a limit of 2, it moves
  // to 1 and only the 61 is kept.
  size_t i = limit;
  while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
  return text.substr(0, i);
}

// ---- Reply messages -------------------------------------------------------------------------------

std::string tools_result_message(int64_t id, std::string_view result) {
  std::string out;
  // The wrapper takes 17 bytes besides the id, so 32 leaves room for an id of 15 characters; a
  // longer one only makes the string grow.
  out.reserve(result.size() + 32);
  out += "{\"id\":";
  tools_append_int(out, id);
  out += ",\"result\":";
  // The result goes in as it stands, so it must already be one complete JSON value.
  out += result;
  out += '}';
  return out;
}

std::string tools_error_message(int64_t id, int code, std::string_view message) {
  char buf[256];
  FixedWriter w(buf, sizeof buf);
  w.str("{\"id\":").num(id).str(",\"error\":{\"code\":").num(code).str(",\"message\":\"").str(message).str("\"}}");
  size_t n = w.finish();
  return std::string(buf, n);
}

// ---- Frames on the socket -------------------------------------------------------------------------

namespace {

// A send may take only part of the bytes, so the loop goes on from where it stopped. MSG_NOSIGNAL
// turns a closed peer into an error return instead of a SIGPIPE that could end the process. After
// false, part of a frame may have gone out, so the same frame must not be sent again on this
// connection.
bool send_all(int socket, char const* bytes, size_t length, int flags) {
  while (length > 0) {
    ssize_t n = ::send(socket, bytes, length, flags | MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    length -= size_t(n);
  }
  return true;
}

// Shifts make the byte order independent of the host: 300 is sent as 2C 01 00 00.
void write_le32(char* p, uint32_t n) {
  for (int i = 0; i < 4; ++i) p[i] = char((n >> (8 * i)) & 0xFF);
}

uint32_t read_le32(char const* p) {
  // Without the cast through unsigned char, a byte such as 0x80 would be sign-extended where char
  // is signed and would set the upper bits of the length.
  auto b = [p](int i) { return uint32_t(static_cast<unsigned char>(p[i])); };
  return b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24;
}

}  // namespace

bool tools_send_message(int socket, size_t length, char const* bytes) {
  // The header holds 32 bits, so a longer body cannot be described, and an empty one is refused
  // just as tools_consume_frames refuses a zero length.
  if (socket < 0 || length == 0 || length > UINT32_MAX) return false;
  char header[4];
  write_le32(header, uint32_t(length));
  // MSG_MORE keeps the header and the body in one segment instead of two small ones.
  return send_all(socket, header, 4, MSG_MORE) && send_all(socket, bytes, length, 0);
}

// Adds no header, so the bytes must already be framed, as tools_append_frame does; several frames
// can go out in one call this way.
bool tools_send_bytes(int socket, std::string_view bytes) {
  return socket >= 0 && send_all(socket, bytes.data(), bytes.size(), 0);
}

void tools_append_frame(std::string& out, std::string_view body) {
  char header[4];
  write_le32(header, uint32_t(body.size()));
  out.append(header, 4);
  out.append(body);
}

void tools_send_result(ToolsClient const& client, int64_t id, size_t length, char const* body) {
  std::string message = tools_result_message(id, std::string_view(body, length));
  tools_send_message(client.socket, message);
}

// ---- Request fields -------------------------------------------------------------------------------

namespace {

// An integral, finite number within [low, high]; doubles hold every bound used here exactly
// except 2^63, which callers pass as an exclusive limit.
bool integral_in(json::Value const* v, double low, double high_exclusive) {
  if (!v || v->kind != json::Value::Kind::Number) return false;
  double x = v->number;
  // The range is checked before the callers cast, because converting a double that does not fit
  // the integer type is undefined behaviour.
  return std::isfinite(x) && std::trunc(x) == x && x >= low && x < high_exclusive;
}

}  // namespace

// A missing, fractional or non-numeric id becomes -1, and the reply then carries -1. The upper
// bound is exclusive because the largest int64_t, 2^63 - 1, has no exact double and would round to
// 2^63.
int64_t tools_read_request_id(json::Value const* id) {
  constexpr double two63 = 9223372036854775808.0;
  return integral_in(id, -two63, two63) ? int64_t(id->number) : -1;
}

ToolsNodeId tools_read_node_id(json::Value const* params) {
  json::Value const* nid = params ? params->find("nid") : nullptr;
  // The id is taken whole or not at all: a wrong count or one bad part, such as 4294967296, gives
  // a default ToolsNodeId instead of a half-filled one.
  if (!nid || nid->kind != json::Value::Kind::Array || nid->array.size() != 3) return {};
  uint32_t parts[3];
  for (int i = 0; i < 3; ++i) {
    if (!integral_in(&nid->array[size_t(i)], 0, 4294967296.0)) return {};
    parts[i] = uint32_t(nid->array[size_t(i)].number);
  }
  return {parts[0], parts[1], parts[2]};
}

int32_t tools_read_sheet_index(json::Value const* params) {
  json::Value const* index = params ? params->find("index") : nullptr;
  // Negative indexes within the int32_t range pass through, and -1 also stands for a missing or
  // malformed one, so whoever uses the index must check it against the sheets.
  return integral_in(index, -2147483648.0, 2147483648.0) ? int32_t(index->number) : -1;
}

// Every byte is compared whatever the earlier ones were, so timing tells nothing of the token.
bool tools_token_matches(std::string_view given, std::string_view expected) {
  // An empty expected token matches nothing, so a token left empty, as tools_random_hex returns on
  // failure, admits no one.
  if (given.size() != expected.size() || expected.empty()) return false;
  unsigned char diff = 0;
  for (size_t i = 0; i < expected.size(); ++i) diff |= static_cast<unsigned char>(given[i] ^ expected[i]);
  return diff == 0;
}

std::string tools_hello_result(ToolsServer const& server) {
  char t0[32] = "unknown";
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  // The contents of t0 are unspecified when strftime returns 0, so the fallback word is copied in
  // again. A normal result takes 20 characters and the terminator, and gmtime_r supplies the UTC
  // that the Z promises.
  if (!gmtime_r(&now, &tm) || std::strftime(t0, sizeof t0, "%Y-%m-%dT%H:%M:%SZ", &tm) == 0) std::strcpy(t0, "unknown");
  std::string out = "{\"protocol\":";
  tools_append_int(out, kToolsProtocol);
  out += ",\"quorvex\":\"";
  out += kVersion;
  out += "\",\"session_id\":\"";
  out += server.session_id;
  out += "\",\"capabilities\":[\"telemetry\",\"log\",\"dom\",\"css\",\"resource\"],\"t0_wall\":\"";
  out += t0;
  out += "\"}";
  return out;
}

// ---- Request handling -----------------------------------------------------------------------------

namespace {

// The method and params refer into the parsed body, so a Request must not outlive the json::Value
// it was read from.
struct Request {
  std::string_view method;
  int64_t id = -1;
  json::Value const* params = nullptr;
};

Request read_request(json::Value const& body) {
  Request r;
  // A field of the wrong type is treated as absent. A numeric method leaves an empty name, which
  // no row of kMethods has, and a params array leaves a null pointer.
  if (json::Value const* m = body.find("method"); m && m->kind == json::Value::Kind::String) r.method = m->string;
  r.id = tools_read_request_id(body.find("id"));
  if (json::Value const* p = body.find("params"); p && p->kind == json::Value::Kind::Object) r.params = p;
  return r;
}

// Only a hello with the exact token keeps a new connection open.
bool handle_hello(ToolsServer const& server, ToolsClient& client, Request const& r) {
  // A refused hello gets no error reply; the false passes up through tools_handle_request and ends
  // tools_consume_frames.
  if (r.method != "hello" || !r.params) return false;
  json::Value const* token = r.params->find("token");
  if (!token || token->kind != json::Value::Kind::String || token->string.empty()) return false;
  if (!tools_token_matches(token->string, server.token)) return false;
  // From here on, requests go to kMethods, which has no hello row, so a second hello is answered
  // as an unknown method.
  client.hello_done = true;
  std::string result = tools_hello_result(server);
  tools_send_result(client, r.id, result.size(), result.data());
  return true;
}

enum class Served : uint8_t { Ping, TelemetrySubscribe, TelemetryUnsubscribe, LogSubscribe, LogUnsubscribe, Queued };

// The kind counts only in rows marked Queued; for the others it is a filler that serve never
// reads.
struct Method {
  std::string_view name;
  Served served;
  ToolsCommandKind kind;
};

// A new queued method needs a row here and, if it takes a node or a sheet index, a place in
// command_for too.
constexpr Method kMethods[] = {
    {"ping", Served::Ping, {}},
    {"telemetry.subscribe", Served::TelemetrySubscribe, {}},
    {"telemetry.unsubscribe", Served::TelemetryUnsubscribe, {}},
    {"log.subscribe", Served::LogSubscribe, {}},
    {"log.unsubscribe", Served::LogUnsubscribe, {}},
    {"dom.document", Served::Queued, ToolsCommandKind::DomDocument},
    {"dom.children", Served::Queued, ToolsCommandKind::DomChildren},
    {"dom.html", Served::Queued, ToolsCommandKind::DomHtml},
    {"css.box_model", Served::Queued, ToolsCommandKind::CssBoxModel},
    {"resource.stylesheets", Served::Queued, ToolsCommandKind::Stylesheets},
    {"resource.stylesheet_text", Served::Queued, ToolsCommandKind::StylesheetText},
};

Method const* find_method(std::string_view name) {
  for (Method const& m : kMethods)
    if (m.name == name) return &m;
  return nullptr;
}

ToolsCommand command_for(ToolsServer const& server, Request const& r, ToolsCommandKind kind) {
  ToolsCommand c;
  c.id = r.id;
  c.kind = kind;
  // A malformed nid is not rejected at this point: the command is queued with the default node id
  // that tools_read_node_id returns.
  if (kind == ToolsCommandKind::DomChildren || kind == ToolsCommandKind::DomHtml ||
      kind == ToolsCommandKind::CssBoxModel)
    c.node = tools_read_node_id(r.params);
  if (kind == ToolsCommandKind::StylesheetText) c.sheet_index = tools_read_sheet_index(r.params);
  // The serial is read once, so the command keeps this value even if the server's serial changes
  // while it waits in the queue.
  c.serial = server.serial.load();
  return c;
}

void send_error(ToolsClient const& client, int64_t id, int code, std::string_view message) {
  tools_send_message(client.socket, tools_error_message(id, code, message));
}

void send_empty_result(ToolsClient const& client, int64_t id) { tools_send_result(client, id, 2, "{}"); }

void serve(ToolsServer& server, ToolsClient const& client, Request const& r, Method const& m) {
  switch (m.served) {
    case Served::Ping: break;
    // The exchange tells a first subscription from a repeated one: subscribing again while already
    // subscribed does not clear the ring, so samples still waiting there are kept.
    case Served::TelemetrySubscribe:
      // Samples recorded before the subscription are never sent.
      if (!server.telemetry_subscribed.exchange(true)) tools_clear_ring(server);
      break;
    case Served::TelemetryUnsubscribe: server.telemetry_subscribed.store(false); break;
    case Served::LogSubscribe: server.log_subscribed.store(true); break;
    case Served::LogUnsubscribe: server.log_subscribed.store(false); break;
    // Returns instead of breaking, so that the empty result below is not sent as well; the client
    // would otherwise get that as its answer. Only a refused command is answered here, with the
    // busy error.
    case Served::Queued:
      if (!tools_queue_command(server, command_for(server, r, m.kind))) send_error(client, r.id, kToolsBusy, "busy");
      return;
  }
  send_empty_result(client, r.id);
}

}  // namespace

// False means the connection must not go on: the body is no JSON object or the hello failed. After
// the hello, an unknown method is only an error reply and still returns true.
bool tools_handle_request(ToolsServer& server, ToolsClient& client, size_t length, char const* body) {
  json::Value value;
  if (!json::parse_document(std::string_view(body, length), kToolsJsonDepth, value)) return false;
  if (value.kind != json::Value::Kind::Object) return false;
  Request r = read_request(value);
  if (!client.hello_done) return handle_hello(server, client, r);
  if (Method const* m = find_method(r.method))
    serve(server, client, r, *m);
  else
    send_error(client, r.id, kToolsUnknownMethod, "unknown method");
  return true;
}

bool tools_consume_frames(ToolsServer& server, ToolsClient& client) {
  std::vector<char>& buf = client.buffer;
  size_t pos = 0;
  // Since pos never passes the end of the buffer, this subtraction cannot wrap. Fewer than four
  // bytes are a partial header and stay for the next call.
  while (buf.size() - pos >= 4) {
    uint32_t length = read_le32(buf.data() + pos);
    // Checked before waiting for the body, so an oversize length is refused at once instead of
    // being buffered for.
    if (length == 0 || length > kToolsMaxBody) return false;
    if (buf.size() - pos - 4 < length) break;
    // The body is a pointer into client.buffer, so handling a request must not change that buffer.
    if (!tools_handle_request(server, client, length, buf.data() + pos + 4)) return false;
    pos += 4 + size_t(length);
  }
  // Handled frames are erased once, after the loop, so the rest moves only once. With 12 bytes
  // holding a 2-byte body and the start of a 10-byte one, pos stops at 6 and the last 6 bytes
  // stay. An early false skips this, so the buffer must not be consumed again.
  buf.erase(buf.begin(), buf.begin() + std::ptrdiff_t(pos));
  return buf.size() <= kToolsMaxBuffered;
}

// ---- Push bodies ----------------------------------------------------------------------------------

std::string tools_dropped_push(std::string_view method, uint64_t count) {
  // The fixed text and the longest count take 53 bytes, which leaves about 70 for the method name.
  char buf[128];
  FixedWriter w(buf, sizeof buf);
  w.str("{\"method\":\"").str(method).str("\",\"params\":{\"count\":").num(count).str("}}");
  size_t n = w.finish();
  return std::string(buf, n);
}

std::string tools_sample_push(ToolsSample const& sample) {
  char line[512];
  bool frame = sample.kind == ToolsSampleKind::Frame;
  size_t n = frame ? format_frame_jsonl(sample.telemetry, line, sizeof line)
                   : format_idle_jsonl(sample.telemetry.t_ms, sample.telemetry.skipped, line, sizeof line);
  // When the formatter writes nothing, the push is empty, since params would have no value; a
  // caller must test for that before framing it.
  if (n == 0) return {};
  std::string out = frame ? "{\"method\":\"telemetry.frame\",\"params\":" : "{\"method\":\"target.idle\",\"params\":";
  out.append(line, n);
  out += '}';
  return out;
}

namespace {

char const* level_word(int32_t level) {
  switch (level) {
    case 0: return "debug";
    case 2: return "warn";
    case 3: return "error";
    // Level 1 and any number outside 0 to 3 are shown as info.
    default: return "info";
  }
}

}  // namespace

std::string tools_log_push(ToolsLogLine const& line) {
  char head[400];  // the widest time (DBL_MAX in fixed notation) still fits
  FixedWriter w(head, sizeof head);
  w.str("{\"method\":\"log.line\",\"params\":{\"level\":\"").str(level_word(line.level));
  w.str("\",\"frame\":").num(line.frame).str(",\"t_ms\":").fixed2(line.t_ms).str(",\"text\":\"");
  size_t n = w.finish();
  // The tail's three bytes and the head come off the budget before the text is escaped, so even a
  // cut push ends as valid JSON within kToolsMaxBody. With a head of 100 bytes, the text gets
  // kToolsMaxBody - 103.
  constexpr std::string_view tail = "\"}}";
  std::string out(head, n);
  // Twice the text length is only a guess at its escaped size, capped at the frame limit so that a
  // huge line does not reserve memory it cannot use.
  out.reserve(n + std::min(line.text.size() * 2, size_t(kToolsMaxBody)) + tail.size());
  // A text that would make the push larger than a frame may be is cut, not sent oversize.
  tools_json_escape_bounded(out, line.text, kToolsMaxBody - n - tail.size());
  out += tail;
  return out;
}

}  // namespace quorvex::detail
