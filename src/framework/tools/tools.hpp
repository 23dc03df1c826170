// Developer-tools server internals: the process-wide server record, the records its queues carry,
// and the steps of the protocol, the listener thread and the viewer launcher.
//
// Threads: one listener thread owns the client connection and does every socket read and write.
// The UI thread fills the telemetry ring and the answer queue and takes the command queue; any
// thread that logs fills the log queue. Each of the four queues has its own mutex, never held
// together with another and never across socket input or output or formatting. Flags, the
// pending count and the connection serial are atomics read without locking.
//
// Ownership: the server record lives from first use to process exit; an exit hook joins the
// listener before the record is destroyed. The client record belongs to the listener thread.
//
// Errors: nothing throws across these functions. Protocol violations close the connection without
// a reply; diagnostics go to standard error with the prefix "[tools] ". The token is secret: it is
// written only to the discovery file and compared in constant time, never printed or logged.
//
// Sections: limits and records; the server record; protocol (protocol.cpp); queues (queues.cpp);
// server and listener (server.cpp); discovery file and secrets (discovery.cpp); viewer launch
// (launch.cpp). The answers on the UI thread have their own header, answers.hpp.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "framework/core/json_reader.hpp"
#include "quorvex/telemetry.hpp"
#include "quorvex/tools.hpp"

namespace quorvex::detail {

// ---- Limits and records -------------------------------------------------------------------------

inline constexpr uint32_t kToolsMaxBody = 1048576;
inline constexpr size_t kToolsMaxBuffered = kToolsMaxBody + 4;
inline constexpr size_t kToolsRingSize = 256;
inline constexpr size_t kToolsMaxLogLines = 1024;
inline constexpr size_t kToolsMaxCommands = 32;
inline constexpr int32_t kToolsJsonDepth = 32;
inline constexpr int kToolsPassMs = 50;
inline constexpr int kToolsSendTimeoutMs = 2000;
// A connection that has not said hello by then is dropped, so a silent peer cannot hold the slot.
inline constexpr int kToolsHelloTimeoutMs = 5000;
inline constexpr int kToolsProtocol = 0;

inline constexpr int kToolsUnknownMethod = -32601;
inline constexpr int kToolsBusy = -32005;
inline constexpr int kToolsStaleNode = -32010;
inline constexpr int kToolsNoDocument = -32011;
inline constexpr int kToolsNoSuchStylesheet = -32012;

enum class ToolsCommandKind : uint8_t {
  DomDocument = 0,
  DomChildren = 1,
  DomHtml = 2,
  CssBoxModel = 3,
  Stylesheets = 4,
  StylesheetText = 5,
};

// A weak DOM handle as the viewer carries it: document id, 1-based slot, generation.
struct ToolsNodeId {
  uint32_t document = 0, slot = 0, generation = 0;
  friend constexpr bool operator==(ToolsNodeId, ToolsNodeId) = default;
};

// One viewer request waiting for the UI thread.
struct ToolsCommand {
  int64_t id = -1;
  ToolsCommandKind kind = ToolsCommandKind::DomDocument;
  ToolsNodeId node;
  int32_t sheet_index = 0;  // -1 when a stylesheet request carried no valid index
  uint64_t serial = 0;      // connection serial when the request was read
};

enum class ToolsSampleKind : uint8_t { Frame = 0, Idle = 1 };

struct ToolsSample {
  ToolsSampleKind kind = ToolsSampleKind::Frame;
  FrameTelemetry telemetry;
};

struct ToolsLogLine {
  int32_t level = 1;
  uint64_t frame = 0;
  double t_ms = 0;
  std::string text;
};

// The listener's view of the one viewer connection.
struct ToolsClient {
  int socket = -1;
  bool hello_done = false;
  std::vector<char> buffer;
  std::chrono::steady_clock::time_point accepted_at;
};

// ---- The server record ---------------------------------------------------------------------------

struct ToolsServer {
  std::atomic<bool> active{false};
  std::atomic<bool> telemetry_subscribed{false};
  std::atomic<bool> log_subscribed{false};
  std::thread listener;
  int listen_socket = -1;
  int port = 0;
  std::string token;
  std::string session_id;
  std::string discovery_path;

  std::mutex telemetry_mutex;
  std::array<ToolsSample, kToolsRingSize> ring;
  uint64_t ring_start = 0, ring_count = 0, ring_dropped = 0;

  std::mutex log_mutex;
  std::deque<ToolsLogLine> log_queue;
  uint64_t log_dropped = 0;

  std::mutex command_mutex;
  std::deque<ToolsCommand> commands;
  std::atomic<int32_t> pending{0};

  std::mutex response_mutex;
  std::deque<std::pair<uint64_t, std::string>> responses;

  std::atomic<uint64_t> serial{0};

  // The process that started the listener: a forked child leaves its parent's server alone.
  int owner_pid = 0;
  std::atomic<int> hello_timeout_ms{kToolsHelloTimeoutMs};
};

ToolsServer& tools_server();

// ---- Protocol (protocol.cpp) ---------------------------------------------------------------------

// Appends text as the body of a JSON string; bytes of 0x20 and above pass unchanged.
void tools_json_escape(std::string& out, std::string_view text);
// The same, but stops before the escaped text would exceed max_bytes, never splitting an escape
// or a UTF-8 sequence. Returns false when the text was cut.
bool tools_json_escape_bounded(std::string& out, std::string_view text, size_t max_bytes);
// Cuts text to at most limit bytes without splitting a UTF-8 sequence.
std::string_view tools_utf8_prefix(std::string_view text, size_t limit);
// Appends a signed decimal, locale-independently.
void tools_append_int(std::string& out, int64_t v);

// Complete reply messages: {"id":N,"result":BODY} and {"id":N,"error":{"code":C,"message":"M"}}.
std::string tools_result_message(int64_t id, std::string_view result);
std::string tools_error_message(int64_t id, int code, std::string_view message);

// One frame: the 4-byte little-endian length, then the body. Never raises SIGPIPE.
bool tools_send_message(int socket, size_t length, char const* bytes);
inline bool tools_send_message(int socket, std::string_view body) {
  return tools_send_message(socket, body.size(), body.data());
}
// Frames already formed (see tools_append_frame), written in a loop; never raises SIGPIPE.
bool tools_send_bytes(int socket, std::string_view bytes);
void tools_append_frame(std::string& out, std::string_view body);
// A result reply; the outcome of the write is not examined.
void tools_send_result(ToolsClient const& client, int64_t id, size_t length, char const* body);

ToolsNodeId tools_read_node_id(json::Value const* params);
int64_t tools_read_request_id(json::Value const* id);
int32_t tools_read_sheet_index(json::Value const* params);
bool tools_token_matches(std::string_view given, std::string_view expected);
std::string tools_hello_result(ToolsServer const& server);

// Handles one frame body; false when the connection must be closed.
bool tools_handle_request(ToolsServer& server, ToolsClient& client, size_t length, char const* body);
// Handles every complete frame in the client's receive buffer and compacts it; false when the
// connection must be closed.
bool tools_consume_frames(ToolsServer& server, ToolsClient& client);

// Push bodies. A sample whose line does not fit 512 bytes gives an empty string.
std::string tools_dropped_push(std::string_view method, uint64_t count);
std::string tools_sample_push(ToolsSample const& sample);
// Log texts are cut so that the push fits one frame.
std::string tools_log_push(ToolsLogLine const& line);

// ---- Queues (queues.cpp) -------------------------------------------------------------------------

bool tools_has_pending_commands();
bool tools_take_commands(std::vector<ToolsCommand>& out);
void tools_push_response(uint64_t serial, std::string message);
// Listener side: false (and nothing queued) when 32 commands already wait.
bool tools_queue_command(ToolsServer& server, ToolsCommand const& command);
void tools_push_sample(ToolsServer& server, ToolsSample const& sample);
void tools_clear_ring(ToolsServer& server);

// ---- Server and listener (server.cpp) ------------------------------------------------------------

void tools_listener_main(ToolsServer& server);
void tools_drop_client(ToolsServer& server, ToolsClient& client);
void tools_exit_hook();
// The value of QUORVEX_TOOLS_LISTEN as a port request: -1 for "do not start".
int tools_port_from_env_value(char const* value);

// ---- Discovery file and secrets (discovery.cpp) --------------------------------------------------

// 2n lowercase hex digits from the system's random source; empty when it cannot be read.
std::string tools_random_hex(size_t n);
// TMPDIR (or /tmp) with "quorvex-tools" appended.
std::string tools_discovery_dir();
// The executable's path, at most 511 bytes; empty when unreadable.
std::string tools_executable_path();
// Writes the discovery file for the server; returns its path, or empty (after the message) when
// the directory is not private to this user or the file cannot be written.
std::string tools_write_discovery_file(ToolsServer const& server);

// ---- Viewer launch (launch.cpp) ------------------------------------------------------------------

inline constexpr char const* kToolsViewerName = "quorvextools";

std::string tools_parent_dir(std::string_view path);
// A file that may be started as the viewer: regular, owned by root or this user, not writable by
// group or others, executable by this process.
bool tools_viewer_trusted(std::string const& path);
std::string tools_find_viewer();
// The search beside an executable: its directory and up to seven ancestors.
std::string tools_find_viewer_from(std::string_view exe_path);
// The viewer in the absolute directories of PATH; relative entries are skipped.
std::string tools_find_on_path(std::string_view name);
// Starts path with "--pid <pid>" as a detached grandchild with no inherited descriptors beyond
// standard input, output and error; true once the new program is running.
bool tools_spawn_viewer(std::string const& path, int pid);
// Steady-clock milliseconds of the latest launch request; tests reset it to 0.
std::atomic<int64_t>& tools_launch_stamp();

}  // namespace quorvex::detail
