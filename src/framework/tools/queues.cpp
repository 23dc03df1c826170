// The four bounded queues between the listener thread and the rest of the program. Each operation
// takes one queue's mutex only around copying, moving or appending; nothing here blocks on I/O.
#include "framework/tools/tools.hpp"

namespace quorvex {

using detail::tools_server;
using detail::ToolsServer;

namespace detail {

namespace {
std::atomic<void (*)()> g_request_waker{nullptr};
}  // namespace

void tools_push_sample(ToolsServer& server, ToolsSample const& sample) {
  std::lock_guard lock(server.telemetry_mutex);
  if (server.ring_count == kToolsRingSize) {
    server.ring_start = (server.ring_start + 1) % kToolsRingSize;
    ++server.ring_dropped;
    server.ring_count = kToolsRingSize - 1;
  }
  server.ring[(server.ring_start + server.ring_count) % kToolsRingSize] = sample;
  ++server.ring_count;
}

void tools_clear_ring(ToolsServer& server) {
  std::lock_guard lock(server.telemetry_mutex);
  server.ring_start = server.ring_count = server.ring_dropped = 0;
}

bool tools_queue_command(ToolsServer& server, ToolsCommand const& command) {
  {
    std::lock_guard lock(server.command_mutex);
    if (server.commands.size() >= kToolsMaxCommands) return false;
    server.commands.push_back(command);
  }
  server.pending.fetch_add(1);
  if (void (*wake)() = g_request_waker.load(std::memory_order_acquire)) wake();
  return true;
}

bool tools_has_pending_commands() { return tools_server().pending.load(std::memory_order_acquire) > 0; }

bool tools_take_commands(std::vector<ToolsCommand>& out) {
  ToolsServer& server = tools_server();
  size_t taken = 0;
  {
    std::lock_guard lock(server.command_mutex);
    taken = server.commands.size();
    if (taken == 0) return false;
    out.insert(out.end(), server.commands.begin(), server.commands.end());
    server.commands.clear();
  }
  server.pending.fetch_sub(int32_t(taken));
  return true;
}

void tools_push_response(uint64_t serial, std::string message) {
  ToolsServer& server = tools_server();
  std::lock_guard lock(server.response_mutex);
  server.responses.emplace_back(serial, std::move(message));
}

}  // namespace detail

bool tools_has_pending() { return detail::tools_has_pending_commands(); }

void tools::set_request_waker(void (*waker)()) { detail::g_request_waker.store(waker, std::memory_order_release); }

void forward_log(LogRecord const& record) {
  ToolsServer& server = tools_server();
  if (!server.active.load(std::memory_order_acquire)) return;
  detail::ToolsLogLine line;
  int32_t level = int32_t(record.level);
  line.level = level == 0 || level == 2 || level == 3 ? level : 1;
  line.frame = record.frame;
  line.t_ms = record.t_ms;
  // More than a frame can carry is never sent; keep the queue's memory bounded as well.
  line.text = detail::tools_utf8_prefix(record.text, detail::kToolsMaxBody);
  std::lock_guard lock(server.log_mutex);
  if (server.log_queue.size() >= detail::kToolsMaxLogLines) {
    server.log_queue.pop_front();
    ++server.log_dropped;
  }
  server.log_queue.push_back(std::move(line));
}

namespace tools {

bool wants_telemetry() { return tools_server().telemetry_subscribed.load(std::memory_order_relaxed); }

void push_frame(FrameTelemetry const& telemetry) {
  detail::tools_push_sample(tools_server(), {detail::ToolsSampleKind::Frame, telemetry});
}

void push_idle(double t_ms, uint64_t skipped) {
  detail::ToolsSample sample{detail::ToolsSampleKind::Idle, {}};
  sample.telemetry.dpi = 0;  // an idle sample is zero but for its version, time and skipped count
  sample.telemetry.t_ms = t_ms;
  sample.telemetry.skipped = skipped;
  detail::tools_push_sample(tools_server(), sample);
}

}  // namespace tools
}  // namespace quorvex
