// The server's life (listen, shut down, exit) and the listener thread's loop.
//
// Sections: the record and status; starting; stopping and exit; the listener pass.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>

#include "framework/core/ascii.hpp"
#include "framework/tools/tools.hpp"
#include "quorvex/log.hpp"

namespace quorvex {

using detail::ToolsClient;
using detail::ToolsServer;

// ---- The record and status ------------------------------------------------------------------------

namespace detail {

ToolsServer& tools_server() {
  static ToolsServer server;
  return server;
}

int tools_port_from_env_value(char const* value) {
  if (!value || !*value || std::strcmp(value, "0") == 0) return -1;
  // Read as a base-10 integer with leading blanks and a sign; anything else counts as 0.
  char const* p = value;
  while (is_c_space(*p)) ++p;
  if (*p == '+') ++p;
  long long n = 0;
  auto r = std::from_chars(p, p + std::strlen(p), n);
  if (r.ec == std::errc::result_out_of_range) n = *p == '-' ? LLONG_MIN : LLONG_MAX;
  if (n < 2) return 0;
  return n > INT_MAX ? INT_MAX : int(n);
}

}  // namespace detail

bool tools_active() { return detail::tools_server().active.load(); }

int tools_port() {
  ToolsServer const& server = detail::tools_server();
  return server.active.load() ? server.port : 0;
}

// ---- Starting -------------------------------------------------------------------------------------

namespace {

// A listening IPv4 socket on 127.0.0.1 and the port it got, or -1. Non-blocking, so that a
// connection reset between poll and accept cannot stall the listener.
int open_listen_socket(int port, int& bound_port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(uint16_t(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(fd, 1) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0;
  if (!ok) {
    ::close(fd);
    return -1;
  }
  bound_port = ntohs(addr.sin_port);
  return fd;
}

void remove_discovery_file(ToolsServer& server) {
  if (server.discovery_path.empty()) return;
  ::unlink(server.discovery_path.c_str());
  server.discovery_path.clear();
}

bool start_listener(ToolsServer& server) {
  server.active.store(true);
  try {
    server.listener = std::thread(detail::tools_listener_main, std::ref(server));
    return true;
  } catch (...) {
    server.active.store(false);
    return false;
  }
}

}  // namespace

bool tools_listen(int port) {
  ToolsServer& server = detail::tools_server();
  if (server.active.load()) return true;
  if (port < 0 || port > 65535) return false;
  int bound = 0;
  int fd = open_listen_socket(port, bound);
  if (fd < 0) return false;
  std::string token = detail::tools_random_hex(16);
  std::string session = detail::tools_random_hex(8);
  if (token.empty() || session.empty()) {
    ::close(fd);
    return false;
  }
  server.listen_socket = fd;
  server.port = bound;
  server.token = std::move(token);
  server.session_id = std::move(session);
  server.owner_pid = int(::getpid());
  server.discovery_path = detail::tools_write_discovery_file(server);
  if (!start_listener(server)) {
    remove_discovery_file(server);
    ::close(fd);
    server.listen_socket = -1;
    server.port = 0;
    return false;
  }
  detail::set_tools_log_forwarder(&forward_log);
  static std::once_flag exit_hook;
  std::call_once(exit_hook, [] { std::atexit(detail::tools_exit_hook); });
  std::fprintf(stderr, "[tools] listening on 127.0.0.1:%d (pid %d)\n", bound, int(::getpid()));
  std::fflush(stderr);
  return true;
}

bool tools_listen_from_env() {
  int port = detail::tools_port_from_env_value(std::getenv("QUORVEX_TOOLS_LISTEN"));
  return port >= 0 && tools_listen(port);
}

// ---- Stopping and exit ----------------------------------------------------------------------------

void tools_shutdown() {
  ToolsServer& server = detail::tools_server();
  if (!server.active.exchange(false)) return;
  detail::set_tools_log_forwarder(nullptr);
  server.telemetry_subscribed.store(false);
  server.log_subscribed.store(false);
  // Joined before the socket is closed: the thread may still be polling it, and a closed
  // descriptor number can be reused by another thread at once.
  if (server.listener.joinable()) server.listener.join();
  if (server.listen_socket >= 0) ::close(server.listen_socket);
  server.listen_socket = -1;
  remove_discovery_file(server);
  server.port = 0;
}

namespace detail {

void tools_exit_hook() {
  ToolsServer& server = tools_server();
  if (server.owner_pid != 0 && server.owner_pid != int(::getpid())) {
    // A forked child exiting: the thread and the discovery file are its parent's.
    if (server.listener.joinable()) server.listener.detach();
    return;
  }
  tools_shutdown();
}

void tools_drop_client(ToolsServer& server, ToolsClient& client) {
  if (client.socket >= 0) ::close(client.socket);
  client.socket = -1;
  client.hello_done = false;
  client.buffer.clear();
  server.telemetry_subscribed.store(false);
  server.log_subscribed.store(false);
  server.serial.fetch_add(1);
  {
    std::lock_guard lock(server.command_mutex);
    server.pending.fetch_sub(int32_t(server.commands.size()));
    server.commands.clear();
  }
  std::lock_guard lock(server.response_mutex);
  server.responses.clear();
}

// ---- The listener pass ----------------------------------------------------------------------------

namespace {

using Clock = std::chrono::steady_clock;

bool ready(ToolsClient const& client) { return client.socket >= 0 && client.hello_done; }

void accept_viewer(ToolsServer& server, ToolsClient& client) {
  int fd = ::accept4(server.listen_socket, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return;
  if (client.socket >= 0) {  // one viewer at a time; the connected one is not disturbed
    ::close(fd);
    return;
  }
  timeval timeout{kToolsSendTimeoutMs / 1000, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  client.socket = fd;
  client.hello_done = false;
  client.buffer.clear();
  client.accepted_at = Clock::now();
}

void read_viewer(ToolsServer& server, ToolsClient& client) {
  char buf[4096];
  ssize_t n = ::recv(client.socket, buf, sizeof buf, 0);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (n <= 0) {
    tools_drop_client(server, client);
    return;
  }
  client.buffer.insert(client.buffer.end(), buf, buf + n);
  if (!tools_consume_frames(server, client)) tools_drop_client(server, client);
}

void drop_silent_viewer(ToolsServer& server, ToolsClient& client) {
  if (client.socket < 0 || client.hello_done) return;
  auto limit = std::chrono::milliseconds(server.hello_timeout_ms.load());
  if (Clock::now() - client.accepted_at > limit) tools_drop_client(server, client);
}

// The pushes of one pass, gathered into few writes. A failed write drops the connection and
// whatever was still gathered is discarded.
class Outbox {
 public:
  Outbox(ToolsServer& server, ToolsClient& client) : server_(server), client_(client) {}
  ~Outbox() { flush(); }

  bool push(std::string const& body) {
    if (body.empty() || client_.socket < 0) return client_.socket >= 0;
    if (body.size() >= kFlushBytes) return flush() && check(tools_send_message(client_.socket, body));
    tools_append_frame(bytes_, body);
    return bytes_.size() < kFlushBytes || flush();
  }

  bool flush() {
    if (bytes_.empty()) return client_.socket >= 0;
    bool ok = check(tools_send_bytes(client_.socket, bytes_));
    bytes_.clear();
    return ok;
  }

 private:
  static constexpr size_t kFlushBytes = 64 * 1024;

  bool check(bool sent) {
    if (!sent) tools_drop_client(server_, client_);
    return sent;
  }

  ToolsServer& server_;
  ToolsClient& client_;
  std::string bytes_;
};

struct Scratch {
  std::array<ToolsSample, kToolsRingSize> samples;
};

void send_telemetry(ToolsServer& server, ToolsClient& client, Scratch& scratch) {
  if (!ready(client) || !server.telemetry_subscribed.load()) {
    tools_clear_ring(server);
    return;
  }
  size_t count = 0;
  uint64_t dropped = 0;
  {
    std::lock_guard lock(server.telemetry_mutex);
    count = size_t(server.ring_count);
    for (size_t i = 0; i < count; ++i) scratch.samples[i] = server.ring[(server.ring_start + i) % kToolsRingSize];
    dropped = server.ring_dropped;
    server.ring_start = server.ring_count = server.ring_dropped = 0;
  }
  Outbox out(server, client);
  if (dropped && !out.push(tools_dropped_push("telemetry.dropped", dropped))) return;
  for (size_t i = 0; i < count; ++i)
    if (!out.push(tools_sample_push(scratch.samples[i]))) return;
}

void send_logs(ToolsServer& server, ToolsClient& client) {
  if (!ready(client) || !server.log_subscribed.load()) return;
  std::deque<ToolsLogLine> lines;
  uint64_t dropped = 0;
  {
    std::lock_guard lock(server.log_mutex);
    lines.swap(server.log_queue);
    dropped = std::exchange(server.log_dropped, 0);
  }
  Outbox out(server, client);
  if (dropped && !out.push(tools_dropped_push("log.dropped", dropped))) return;
  for (ToolsLogLine const& line : lines)
    if (!out.push(tools_log_push(line))) return;
}

void send_answers(ToolsServer& server, ToolsClient& client) {
  std::deque<std::pair<uint64_t, std::string>> answers;
  {
    std::lock_guard lock(server.response_mutex);
    answers.swap(server.responses);
  }
  if (!ready(client)) return;
  uint64_t serial = server.serial.load();
  Outbox out(server, client);
  for (auto const& [answer_serial, message] : answers) {
    if (answer_serial != serial) continue;  // meant for a connection that has gone
    if (!out.push(message)) return;
  }
}

void wait_and_read(ToolsServer& server, ToolsClient& client) {
  pollfd fds[2] = {{server.listen_socket, POLLIN, 0}, {client.socket, POLLIN, 0}};
  int n = ::poll(fds, client.socket >= 0 ? 2 : 1, kToolsPassMs);
  if (n <= 0 || !server.active.load()) return;
  // The viewer first: one that has just closed is dropped before a reconnecting one is accepted.
  if (fds[1].fd >= 0 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) read_viewer(server, client);
  if (fds[0].revents & POLLIN) accept_viewer(server, client);
}

}  // namespace

// poll rather than select: descriptor numbers of a large host can exceed select's fixed set.
void tools_listener_main(ToolsServer& server) {
  ToolsClient client;
  auto scratch = std::make_unique<Scratch>();
  while (server.active.load()) {
    try {
      wait_and_read(server, client);
      if (!server.active.load()) break;
      drop_silent_viewer(server, client);
      send_telemetry(server, client, *scratch);
      send_logs(server, client);
      send_answers(server, client);
    } catch (...) {
      // Out of memory for a hostile request: lose the connection, not the process.
      if (client.socket >= 0) tools_drop_client(server, client);
    }
  }
  if (client.socket >= 0) tools_drop_client(server, client);
}

}  // namespace detail
}  // namespace quorvex
