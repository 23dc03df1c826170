// Developer tools: what the producers pay (a telemetry push, a forwarded log line), how many
// samples and lines reach a subscribed viewer per second, and the CPU an idle listener burns.
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>

#include "framework/tools/tools.hpp"
#include "quorvex/log.hpp"
#include "tools_client.hpp"

namespace {

using namespace quorvex;
using quorvex::testing_support::ToolsTestClient;

// Starts the server with its discovery file in a private temporary directory.
bool start_server() {
  static std::string dir = [] {
    char pattern[] = "/tmp/quorvex-bench-XXXXXX";
    char* made = ::mkdtemp(pattern);
    return std::string(made ? made : "/tmp");
  }();
  ::setenv("TMPDIR", dir.c_str(), 1);
  return tools_listen(0);
}

// A viewer that has said hello and subscribed to the given push.
bool connect_subscribed(ToolsTestClient& client, char const* method) {
  std::string token = detail::tools_server().token;
  if (!client.connect(tools_port())) return false;
  client.send_frame(R"({"method":"hello","id":1,"params":{"token":")" + token + R"("}})");
  if (!client.receive()) return false;
  if (!method) return true;
  client.send_frame(std::string(R"({"method":")") + method + R"(","id":2})");
  return client.receive().has_value();
}

void BM_TelemetryPush(benchmark::State& state) {
  FrameTelemetry t;
  for (auto _ : state) {
    ++t.frame;
    tools::push_frame(t);
  }
  state.SetItemsProcessed(state.iterations());
  detail::tools_clear_ring(detail::tools_server());
}

// Steady state with nobody subscribed: the queue is full, so each line also evicts the oldest.
void BM_LogForward(benchmark::State& state) {
  if (!start_server()) return state.SkipWithError("server did not start");
  std::string const text(80, 'x');
  for (auto _ : state) log(LogLevel::Info, text);
  state.SetItemsProcessed(state.iterations());
  tools_shutdown();
}

double thread_cpu_seconds(clockid_t clock) {
  timespec ts{};
  clock_gettime(clock, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

clockid_t listener_clock() {
  clockid_t clock{};
  pthread_getcpuclockid(detail::tools_server().listener.native_handle(), &clock);
  return clock;
}

// Samples or lines per second that reach a subscribed viewer, in batches of one ring or queue.
template <bool Logs>
void BM_Delivery(benchmark::State& state) {
  if (!start_server()) return state.SkipWithError("server did not start");
  ToolsTestClient client;
  if (!connect_subscribed(client, Logs ? "log.subscribe" : "telemetry.subscribe"))
    return state.SkipWithError("viewer did not connect");
  size_t const batch = Logs ? detail::kToolsMaxLogLines : detail::kToolsRingSize;
  std::string const text(80, 'x');
  FrameTelemetry t;
  uint64_t delivered = 0;
  clockid_t clock = listener_clock();
  double cpu0 = thread_cpu_seconds(clock);
  for (auto _ : state) {
    for (size_t i = 0; i < batch; ++i) {
      if constexpr (Logs) {
        log(LogLevel::Info, text);
      } else {
        ++t.frame;
        tools::push_frame(t);
      }
    }
    for (size_t got = 0; got < batch; ++got) {
      if (!client.receive()) return state.SkipWithError("push lost");
      ++delivered;
    }
  }
  state.SetItemsProcessed(int64_t(delivered));
  // What formatting and sending cost the listener, apart from the wait between its passes.
  state.counters["listener_ns_per_item"] = (thread_cpu_seconds(clock) - cpu0) * 1e9 / double(delivered);
  tools_shutdown();
}

// The listener's own CPU time while a connected viewer sends nothing, as a share of one core.
void BM_IdleListenerCpu(benchmark::State& state) {
  if (!start_server()) return state.SkipWithError("server did not start");
  ToolsTestClient client;
  if (!connect_subscribed(client, "telemetry.subscribe")) return state.SkipWithError("viewer did not connect");
  clockid_t clock = listener_clock();
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    double cpu0 = thread_cpu_seconds(clock);
    auto wall0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    cpu += thread_cpu_seconds(clock) - cpu0;
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
  }
  state.counters["cpu_pct"] = 100.0 * cpu / wall;
  state.counters["wakeups_per_s"] = 1000.0 / detail::kToolsPassMs;
  tools_shutdown();
}

BENCHMARK(BM_TelemetryPush);
BENCHMARK(BM_LogForward);
BENCHMARK(BM_Delivery<false>)->Name("BM_TelemetryDelivery")->UseRealTime()->MinTime(2);
BENCHMARK(BM_Delivery<true>)->Name("BM_LogDelivery")->UseRealTime()->MinTime(2);
BENCHMARK(BM_IdleListenerCpu)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
